/*
 * Gives the client grid its column definitions and the text of cells that are not simply read from
 * a row. The table kSources drives both FillColumns, which binds the columns to client rows or to
 * selection rows, and LookupColumnText, which makes the looked-up names that the selection binding
 * leaves computed. ComputedCellText answers receivables, visits and user fields, using two indexes
 * that keep a view sorted by client and set it up again when their table is replaced.
 * UpdateClientUserFieldColumns puts the current user-field names into the grid's column list and
 * saves it.
 */
#include "clients/ClientGrid.h"

#include <cstdio>
#include <cwchar>

#include "app/ModUserField.h"
#include "clients/ClientLinks.h"
#include "clients/ClientServices.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "foundation/PropertyString.h"
#include "framework/FormGrid.h"
#include "database/LookupTable.h"
#include "tables/ClientTables.h"
#include "resources/ClientIds.h"
#include "tables/TableCatalogue.h"

namespace clientgrid {

namespace {

// Client table columns the grid reads.
enum : uint16_t {
    // These positions are used both by kSources and by the direct GetField calls below, so they
    // have to match the layout of the client table.
    kCliIdClient = 7, kCliIdParent = 8, kCliAddressType = 9, kCliType = 10, kCliCategory = 11, kCliFlags = 12,
    kCliGroup1 = 13, kCliGroup2 = 14, kCliState = 15, kCliIdPriceList = 16, kCliIdDiscount = 17,
    kCliOrderDueDays = 18, kCliDeliveryDays = 19, kCliName = 20, kCliProductList = 36, kCliCredit = 37,
    kCliBlocked = 39, kCliNotPaying = 40, kCliComment = 52, kCliIdRegion = 53,
};
// Selection file columns.
enum : uint16_t { kSelIdClient = 1, kSelMark = 3, kSelIdParent = 10 };
// Lookup selectors and the column they show (code lists: Name 8; price lists: Name 14).
enum : uint16_t {
    // In a grid field the selector fills the high byte and the shown column the low byte:
    // kLookupRegion with kGroupName gives 0xE608.
    kLookupClient = 0xFE, kLookupPriceList = 0xF6, kLookupClientGroup1 = 0xED, kLookupClientGroup2 = 0xEC,
    kLookupClientType = 0xEB, kLookupClientCategory = 0xEA, kLookupRegion = 0xE6,
};
constexpr uint16_t kGroupName = 8;
constexpr uint16_t kPriceListName = 14;
// Visit table columns.
constexpr int kVisitIdClient = 8;
constexpr int kVisitDateStart = 11;
constexpr int kVisitComment = 16;

// With a selector, field counts columns in the row found, not in the client. Ceník, for example,
// takes the code in client column 16, looks up that price list and shows its column 14.
struct ColumnSource {
    uint16_t field;      // client column, or the shown column of a lookup
    uint16_t selector;   // 0: the client's own column
    uint16_t keyColumn;  // the client column whose value the lookup looks up
    uint16_t flags;
};

constexpr uint16_t kText = GridColumn::kKindText;
constexpr uint16_t kComputed = GridColumn::kKindComputed;

// The 53 columns, as they read the client row.
constexpr ColumnSource kSources[kColumnCount] = {
    {0, 0, 0, kComputed},                                         // 0 Výběr
    {kCliIdClient, 0, 0, kText},                                  // 1 ID
    {kCliIdParent, 0, 0, kText},                                  // 2 IDOrganizace
    {kCliName, kLookupClient, kCliIdParent, kText},               // 3 Organizace
    {kCliAddressType, 0, 0, kText},                               // 4 Typ Adresy
    {kGroupName, kLookupClientType, kCliType, kText},             // 5 Typ
    {kGroupName, kLookupClientCategory, kCliCategory, kText},     // 6 Kategorie
    {kCliFlags, 0, 0, kText},                                     // 7 Flags
    {kGroupName, kLookupClientGroup1, kCliGroup1, kText},         // 8 Skupina1
    {kGroupName, kLookupClientGroup2, kCliGroup2, kText},         // 9 Skupina2
    {kCliState, 0, 0, kText},                                     // 10 Stav
    {kCliIdPriceList, 0, 0, kText},                               // 11 IDCeník
    {kPriceListName, kLookupPriceList, kCliIdPriceList, kText},   // 12 Ceník
    {kCliIdDiscount, 0, 0, kText},                                // 13 IDSlevy
    {kPriceListName, kLookupPriceList, kCliIdDiscount, kText},    // 14 Sleva
    {kCliOrderDueDays, 0, 0, kText},                              // 15 Splatnost
    {kCliDeliveryDays, 0, 0, kText},                              // 16 Dodání
    {kCliName, 0, 0, kText},                                      // 17 Název
    {21, 0, 0, kText},                                            // 18 Ulice
    {22, 0, 0, kText},                                            // 19 Město
    {kGroupName, kLookupRegion, kCliIdRegion, kText},             // 20 Okres
    {23, 0, 0, kText}, {24, 0, 0, kText}, {25, 0, 0, kText}, {26, 0, 0, kText},  // 21-24 Email WWW Tel Mobil
    {27, 0, 0, kText}, {28, 0, 0, kText}, {29, 0, 0, kText}, {30, 0, 0, kText},  // 25-28 Fax PSČ Země ICO
    {31, 0, 0, kText}, {32, 0, 0, kText}, {33, 0, 0, kText}, {34, 0, 0, kText},  // 29-32 DIC Kontakt hodiny Banka
    {35, 0, 0, kText},                                            // 33 Účet
    {kCliProductList, 0, 0, kText},                               // 34 Zalistováno
    {kCliCredit, 0, 0, kText},                                    // 35 Kredit
    {kCliBlocked, 0, 0, kText},                                   // 36 Blokován
    {kCliNotPaying, 0, 0, kText},                                 // 37 Neplatič
    {0, 0, 0, kComputed | GridColumn::kFlagRight},                // 38 Pohledávky
    {0, 0, 0, kComputed | GridColumn::kFlagRight},                // 39 Poslední návštěva
    {0, 0, 0, kComputed | GridColumn::kFlagLeft},                 // 40 Poslední poznámka
    {0, 0, 0, kComputed | GridColumn::kFlagRight},                // 41 Příští návštěva
    {kCliComment, 0, 0, kText},                                   // 42 Komentář
    {0, 0, 0, kComputed | GridColumn::kFlagLeft}, {0, 0, 0, kComputed | GridColumn::kFlagLeft},  // 43-52
    {0, 0, 0, kComputed | GridColumn::kFlagLeft}, {0, 0, 0, kComputed | GridColumn::kFlagLeft},
    {0, 0, 0, kComputed | GridColumn::kFlagLeft}, {0, 0, 0, kComputed | GridColumn::kFlagLeft},
    {0, 0, 0, kComputed | GridColumn::kFlagLeft}, {0, 0, 0, kComputed | GridColumn::kFlagLeft},
    {0, 0, 0, kComputed | GridColumn::kFlagLeft}, {0, 0, 0, kComputed | GridColumn::kFlagLeft},
};

// The client grid's column list (string-table entry).
constexpr short kColumnSpecId = IDS_CLIENT_COLUMNS;

}  // namespace

// Each column is built from zero and assigned whole, so an array filled earlier for the other kind
// of row keeps nothing of its old binding.
void FillColumns(GridColumn (&columns)[kColumnCount], bool overSelection) {
    for (int c = 0; c < kColumnCount; ++c) {
        const ColumnSource& s = kSources[c];
        GridColumn column = {};
        column.flags = s.flags;
        if (!overSelection) {
            // Organizace becomes 0xFE14, that is selector 0xFE and column 20, keyed by client
            // column 8. A plain column keeps its number and a key of 0.
            column.field = s.selector ? static_cast<uint16_t>(s.selector << 8 | s.field) : s.field;
            column.keyColumn = s.keyColumn;
        } else if (c == kSelect) {
            // The mark is a real column of the selection row, so here it is a check box; over
            // client rows the same column stays computed.
            column.field = kSelMark;
            column.flags = GridColumn::kKindCheck;
        } else if ((s.flags & GridColumn::kKindMask) == kComputed) {
            // computed for the client the selection row names
        } else if (!s.selector) {
            // The client's own column, read from the client the row names.
            column.field = static_cast<uint16_t>(kLookupClient << 8 | s.field);
            // The key is now a column of the selection row, not of the client: Město reads client
            // column 22 of the client whose ID stands in selection column 1.
            column.keyColumn = kSelIdClient;
        } else if (s.selector == kLookupClient) {
            // Organizace: the parent the selection row keeps.
            column.field = static_cast<uint16_t>(kLookupClient << 8 | s.field);
            // A grid column has a single key, so it could not go from the row to the client and on
            // to the parent; the parent ID kept in the selection row makes one step enough.
            column.keyColumn = kSelIdParent;
        } else {
            // A name looked up from a code of the client: made by the chooser from the client row.
            column.flags = kComputed;
        }
        columns[c] = column;
    }
}

// The order list is static so that it is still there after the return; the columns array belongs
// to the caller and has to live as long as the descriptor is used.
GridDescriptor MakeDescriptor(GridColumn (&columns)[kColumnCount], unsigned style, unsigned templateId,
                              short listControlId, short editControlId) {
    // Default order: ID, Název, Ulice, Město, Typ, Kategorie, Skupina1, Skupina2.
    static const unsigned char kDefaultOrder[] = {1, 17, 18, 19, 5, 6, 8, 9, GridDescriptor::kOrderEnd};
    return GridDescriptor{kColumnSpecId, kColumnCount, columns, kDefaultOrder, style, templateId, 79,
                          listControlId, editControlId, 1, 2};
}

// Takes the client row itself, whichever row the grid shows. An index out of range or a computed
// column gives an empty text.
CString LookupColumnText(int column, CRecordset& client) {
    if (column < 0 || column >= kColumnCount) return CString();
    const ColumnSource& s = kSources[column];
    if ((s.flags & GridColumn::kKindMask) == kComputed) return CString();
    // Packs selector and field as FillColumns does for client rows, so a name reads the same in
    // both bindings.
    CRecordset* value = ResolveLookupRow(&client, s.selector ? static_cast<uint16_t>(s.selector << 8 | s.field) : s.field,
                                         s.keyColumn);
    if (!value) {
        // A code no row has reads "N/A"; no code at all shows nothing.
        if (!client.IsOnRow() || client.GetField(s.keyColumn).GetText().IsEmpty()) return CString();
        return CString(L"N/A");
    }
    // The column is checked against the row found, since field may count in another table than the
    // client's.
    if (!value->IsOnRow() || s.field >= value->FieldCount()) return CString();
    return CString(value->GetField(s.field).GetText());
}

// ---- Visits ------------------------------------------------------------------

void CVisitIndex::Reset() {
    // Both go together: with m_table left set, Ensure would take a table reopened at the same
    // address for one already attached.
    m_visits.Attach(nullptr);
    m_table = nullptr;
}

// Called before each search. While the table and the sort are unchanged it only makes sure slot 0
// is the current view, so asking for cell after cell does not sort again.
bool CVisitIndex::Ensure() {
    CDatabaseFile* table = FindTableByName(L"VIST");
    if (!table || !table->IsOpen()) {
        Reset();
        return false;
    }
    // Compared by pointer; a different table object means the view has to be attached anew.
    if (table != m_table) {
        m_visits.Attach(table);
        m_table = table;
    }
    const SortSlot& slot = m_visits.Slot(0);
    // The slot counts as usable only when sorted by client ID, because FindLastVisit needs a
    // client's visits side by side.
    if (slot.IsValid() && slot.key == ColumnKey(kVisitIdClient)) {
        if (m_visits.CurrentView() != 0) m_visits.SelectSortSlot(0);
        return true;
    }
    replication::ResetRecordsetCriteria(m_visits, true);
    // The slot is filled in natural order and sorted afterwards; when it cannot be built, the
    // search reports no visit.
    if (m_visits.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) < 0) return false;
    m_visits.SortSlotByColumn(0, ColumnKey(kVisitIdClient), 0);
    return true;
}

// Either output may be null, and both are left untouched when the result is false.
bool CVisitIndex::FindLastVisit(const wchar_t* idClient, CDateTime* start, CString* comment) {
    if (!idClient || !*idClient || !Ensure()) return false;
    if (!m_visits.Find(idClient, ColumnKey(kVisitIdClient))) return false;
    bool found = false;
    CDateTime last;
    int lastPosition = -1;
    do {
        // The view is sorted by client, so the first other ID ends this client's visits and the
        // rest of the table need not be read.
        if (!m_visits.GetField(kVisitIdClient).GetText().Equals(idClient)) break;
        CDateTime date = m_visits.GetField(kVisitDateStart).GetDateTime();
        // With equal starts the later row in the view wins: for 3 May, 9 May and 9 May the third
        // row is kept.
        if (!found || date.Compare(last) >= 0) {
            last = date;
            lastPosition = m_visits.Position();
            found = true;
        }
    } while (m_visits.MoveNext());
    // The walk has moved past the row wanted, so the view returns to it before the comment is
    // read.
    if (!found || !m_visits.Move(lastPosition)) return false;
    if (start) *start = last;
    if (comment) *comment = m_visits.GetField(kVisitComment).GetText();
    return true;
}

// ---- Receivables --------------------------------------------------------------------

namespace {
constexpr int kReceivableClient = 8;
constexpr int kReceivableNotPaid = 14;
}  // namespace

void CReceivableIndex::Reset() {
    m_rows.Attach(nullptr);
    m_table = nullptr;
}

// Works like CVisitIndex::Ensure, except that no criteria are reset before the slot is built.
bool CReceivableIndex::Ensure() {
    CDatabaseFile* table = FindTableByName(L"RECV");
    if (!table || !table->IsOpen()) {
        Reset();
        return false;
    }
    if (table != m_table) {
        m_rows.Attach(table);  // every owner's rows, as the overdue sum counts them
        m_table = table;
    }
    const SortSlot& slot = m_rows.Slot(0);
    if (slot.IsValid() && slot.key == ColumnKey(kReceivableClient)) {
        if (m_rows.CurrentView() != 0) m_rows.SelectSortSlot(0);
        return true;
    }
    if (m_rows.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) < 0) return false;
    m_rows.SortSlotByColumn(0, ColumnKey(kReceivableClient), 0);
    return true;
}

// No client, no open table and no matching row all give 0, so the caller cannot tell them from a
// client who owes nothing.
double CReceivableIndex::SumOverdue(const wchar_t* idClient) {
    if (!idClient || !Ensure() || !m_rows.Find(idClient, ColumnKey(kReceivableClient))) return 0;
    double sum = 0;
    do {
        if (!m_rows.GetField(kReceivableClient).GetText().Equals(idClient)) break;
        // Rows not overdue are passed over, not ended at: 100 overdue, 50 not yet due and 25.5
        // overdue sum to 125.5, shown as "125.50".
        if (IsReceivableOverdue(m_rows)) sum += m_rows.GetField(kReceivableNotPaid).GetDouble();
    } while (m_rows.MoveNext());
    return sum;
}

// ---- Computed cells --------------------------------------------------------------

CString UserFieldCellText(CModUserField& binding, CRecordset& client, int order) {
    return binding.GetValueTextByOrderFor(&client, order);
}

// False means the column is not one made here, such as a looked-up name, and out is untouched.
// True means the cell is settled, even when its text is "N/A".
bool ComputedCellText(int column, CRecordset& client, bool onlyBranches, CellSources& sources, CString* out) {
    if (!client.IsOnRow() || !out) return false;
    const CString id = client.GetField(kCliIdClient).GetText();
    switch (column) {
    case kReceivables:
    {
        wchar_t text[64];
        swprintf(text, 64, L"%.2f", sources.receivables.SumOverdue(id.Text()));
        *out = text;
        return true;
    }
    case kLastVisit:
    case kLastNote: {
        *out = L"N/A";
        // With onlyBranches set, a client of address type F shows "N/A" without a search, even if
        // visits are stored for it.
        if (onlyBranches && client.GetField(kCliAddressType).GetText().Equals(L"F")) return true;
        CDateTime start;
        CString comment;
        if (!sources.visits.FindLastVisit(id.Text(), &start, &comment)) return true;
        // A visit whose comment is empty gives an empty cell; "N/A" is kept for clients with no
        // visit found.
        if (column == kLastNote) {
            *out = comment;
            return true;
        }
        // The start is switched to the date kind before formatting, so the cell shows the day
        // alone.
        start.SetKind(CDateTime::kDate);
        CString* text = start.Format();
        *out = text && !text->IsEmpty() ? text->Text() : L"N/A";
        return true;
    }
    case kNextVisit: {
        // Planned visits do not come from the visit index, so this cell works even when
        // sources.visits finds nothing.
        CDateTime next = NextPlannedVisit(id.Text());
        *out = L"N/A";
        if (!next.IsValid()) return true;
        next.SetKind(CDateTime::kDate);
        CString* text = next.Format();
        if (text && !text->IsEmpty()) *out = text->Text();
        return true;
    }
    default:
        // Orders count from 1, hence the + 1: the first user column asks for order 1.
        if (column >= kFirstUserField && column <= kLastUserField) {
            *out = UserFieldCellText(g_udfClient, client, column - kFirstUserField + 1);
            return true;
        }
        return false;
    }
}

}  // namespace clientgrid

// The stored entry is removed first, then the captions are replaced in the form's own column list,
// and last the whole list is joined and saved.
void UpdateClientUserFieldColumns(CFormGrid& form) {
    // A stored list (in any layer) would keep the old captions: it goes, and is written anew.
    const CString path = form.SettingsStorePath();
    CSettingValue stored(path.Text(), L"ColNames", false);
    if (stored.SeekRow(false)) {
        CRecordsetMaster& settings = SettingsRecordset();
        // Saved with the other settings at the latest; a failed save here leaves it for then.
        if (settings.Delete()) (void)settings.SaveTable();
    }
    CPropertyString* spec = form.m_columns.GetColumnSpec();
    // The list holds two items for each column, so 53 columns need 106; a shorter one is left
    // alone, because the loop below would index past its end.
    if (!spec || spec->GetCount() < 2 * clientgrid::kColumnCount) return;
    for (int order = 1; order <= 10; ++order) {
        // The caption is the second item of a column's pair: order 1 is column 43, whose caption
        // is item 87.
        const int column = clientgrid::kFirstUserField + order - 1;
        (*spec)[2 * column + 1] = g_udfClient.GetFieldNameByOrder(order);
    }
    // Without a joined text nothing is saved, yet the list in memory already has the new captions.
    CString* joined = spec->Join();
    if (joined) form.SaveColumnNames(joined->Text());
}
