/*
 * Lists visits from the visit table, joined on the fly with texts of their client, type and
 * rating, and opens a chosen one in the visit detail. One class serves two layouts: all columns
 * for every client, or the first eight for a single client. SetClientAndVisit stores the keys,
 * ResetFilter turns them into criteria, and FormatCellText supplies the cells that are not plain
 * fields. Looked-up texts are cached in two maps that are emptied when the list is loaded again.
 * The end of the file plugs a one-client list into the client card.
 */
#include "visits/FormVisitList.h"

#include <memory>

#include "clients/FormClientDetail.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "resources/ListFormIds.h"
#include "resources/VisitIds.h"
#include "tables/SharedRecordsets.h"
#include "tables/DbfGroup.h"
#include "tables/VisitTables.h"
#include "visits/FormVisitDetail.h"

DEFINE_CLASS_RECORD(CFormVisitList, CFormRecordsetFilter);

namespace {

constexpr unsigned kText = GridColumn::kKindText;

using Visit = CDbfVisit;
constexpr int kTotalVoVat = 13, kTotalVat = 14, kTotalDiscount = 15;
constexpr unsigned kListStyle = 0x98FA000;
constexpr int kMenuId = 79;

GridColumn Computed(unsigned flags = 0) { return GridColumnOf(0, GridColumn::kKindComputed | flags); }

// The entries stand in the order of CFormVisitList::Cell, because FormatCellText takes the column
// index as a Cell value. Moving one here means moving it in the enum too.
GridColumn g_columns[CFormVisitList::kCellCount] = {
    GridColumnOf(Visit::kDateStart),
    Computed(GridColumn::kFlagRight),
    Computed(),
    Computed(),
    GridColumnOf(kTotalVoVat, kText | GridColumn::kFlagRight),
    GridColumnOf(kTotalVat, kText | GridColumn::kFlagRight),
    GridColumnOf(kTotalDiscount, kText | GridColumn::kFlagRight),
    GridColumnOf(Visit::kComment),
    GridColumnOf(Visit::kIdClient, kText | GridColumn::kFlagLink, 0,
                 reinterpret_cast<uintptr_t>(&g_formClientDetail)),
    Computed(), Computed(), Computed(), Computed(), Computed(), Computed(), Computed(), Computed(), Computed(),
    Computed(), Computed(),
};
// Copies of the leading entries, so both layouts share cell numbers and one caption string. This
// array must stay below g_columns, as globals in one source file are initialised from top to
// bottom.
GridColumn g_clientColumns[CFormVisitList::kOneClientCells] = {
    g_columns[0], g_columns[1], g_columns[2], g_columns[3], g_columns[4], g_columns[5], g_columns[6], g_columns[7],
};

GridDescriptor g_allGrid = {IDS_VISIT_LIST_COLUMNS, CFormVisitList::kCellCount, g_columns, nullptr, kListStyle,
                            IDD_LIST_FORM, kMenuId, IDC_LIST_VIEW, 0, 1, 2};
GridDescriptor g_clientGrid = {IDS_VISIT_LIST_COLUMNS, CFormVisitList::kOneClientCells, g_clientColumns, nullptr,
                               kListStyle, IDD_LIST_FORM, kMenuId, IDC_LIST_VIEW, 0, 1, 2};

}  // namespace

CFormVisitList::CFormVisitList(int oneClient)
    : CFormRecordsetFilter(oneClient ? &g_clientGrid : &g_allGrid, &m_visits, nullptr, &g_formVisitDetail),
      m_oneClient(oneClient) {
    StampClassRecord();
    m_contextName = oneClient ? "form_visit_list_S" : "form_visit_list";
    m_mode |= kModeRowsOpenDetail;
}

CRecordsetMaster& CFormVisitList::Visits() {
    // m_visits and the list's m_cursor are attached as a pair on the first call. Entry points of
    // this class call Visits() before they touch m_visits directly.
    if (!m_visits.Table()) {
        m_visits.Attach(&g_dbfVisit);
        m_cursor.Attach(&m_visits, &g_dbfVisit);
    }
    return m_visits;
}

INT_PTR CFormVisitList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    (void)Visits();
    return CFormRecordsetFilter::OnInitDialog(wParam, creation);
}

void CFormVisitList::SetClientAndVisit(const wchar_t* idClient, const wchar_t* idVisit) {
    // A null key is stored as empty, which means no restriction. The keys take effect the next
    // time ResetFilter runs, not at once.
    m_clientKey = idClient ? idClient : L"";
    m_visitKey = idVisit ? idVisit : L"";
}

LRESULT CFormVisitList::OnCommand(WPARAM wParam, LPARAM lParam) {
    // On the client card the card's own commands (closing, stepping) are the card's.
    if (m_oneClient && (m_mode & kModeFollowParent) && CFormClientDetail::IsCardCommand(wParam))
        return g_formClientDetail.OnCommand(wParam, lParam);
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

int CFormVisitList::ExchangeData(int direction) {
    // Loading drops both caches, so a client or type renamed since the last load appears with its
    // new text. Within one load each key is looked up once, however many visits share it.
    if (direction == 0) {
        m_clients.clear();
        m_names.clear();
    }
    return CFormRecordsetFilter::ExchangeData(direction);
}

void CFormVisitList::ResetFilter() {
    (void)Visits();
    // The old criteria have to go first, or those of the previous client would remain. With client
    // C1 and visit V7 the result is C1's visits except V7; with both keys empty it is the full
    // list.
    replication::ResetRecordsetCriteria(m_visits, false);
    if (!m_clientKey.IsEmpty())
        m_visits.SetCriteria(Visit::kIdClient, std::make_unique<CCriteriaString>(m_clientKey.Text(), CCriteria::kEqual),
                             0, true);
    if (!m_visitKey.IsEmpty())
        m_visits.SetCriteria(replication::kRowId,
                             std::make_unique<CCriteriaString>(m_visitKey.Text(), CCriteria::kNotEqual), 0, false);
}

void CFormVisitList::OpenDetailForm(int row) {
    if (!(m_mode & kModeRowsOpenDetail)) return;
    // Row -1 means the selected row, and it must be a single one.
    if (row == -1) {
        const std::vector<int> rows = SelectedRows();
        if (rows.size() != 1) return;
        row = rows[0];
    }
    if (!MoveToRow(&Visits(), row)) return;
    // The id is taken from this list's recordset, then the shared one is freed of criteria, so
    // that a filter set elsewhere cannot hide the record from the detail form.
    const CString id = m_visits.GetField(replication::kRowId).GetText();
    replication::ResetRecordsetCriteria(g_rsVisit, false);
    (void)g_formVisitDetail.ShowRecord(id.Text());
}

const ClientTexts& CFormVisitList::Client(const CString& idClient) {
    auto found = m_clients.find(idClient.Text());
    // The reference returned points into the map. It survives later insertions but not the
    // clearing in ExchangeData, so callers should use it at once.
    if (found == m_clients.end()) found = m_clients.emplace(idClient.Text(), ReadClientTexts(idClient.Text())).first;
    return found->second;
}

CString CFormVisitList::Name(CDatabaseFile& table, const CString& key) {
    if (key.IsEmpty()) return CString();
    // The letter keeps equal keys of the two tables apart: key 5 is stored as "T5" for a type and
    // "R5" for a rating. A third table passed in would share the "R" slots.
    const std::wstring slot = std::wstring(&table == &g_dbfVisitType ? L"T" : L"R") + key.Text();
    auto found = m_names.find(slot);
    if (found != m_names.end()) return found->second;
    // An unknown key is shown as it is. That result is cached as well, so the table is not scanned
    // again for each row with the same key.
    CString name = key;
    CRecordsetMaster rows(&table);
    replication::ResetRecordsetCriteria(rows, true);
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true)) {
        if (!rows.GetField(7).GetText().Equals(key.Text())) continue;
        name = rows.GetField(8).GetText();
        break;
    }
    m_names.emplace(slot, name);
    return name;
}

CString CFormVisitList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int cell = m_columns.PositionToColumn(position);
    // Cells from kCellName on come from the client, and length, type and rating are worked out
    // here. The rest, such as date or comment, are plain fields for the base, as is a recordset
    // that stands on no row.
    if (!recordset || !recordset->IsOnRow() || (cell != kCellLength && cell != kCellType && cell != kCellRating &&
                                                cell < kCellName))
        return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    switch (cell) {
    case kCellLength:
        return VisitLengthText(recordset->GetField(Visit::kDateStart).GetDateTime(),
                               recordset->GetField(Visit::kDateEnd).GetDateTime());
    case kCellType: return Name(g_dbfVisitType, recordset->GetField(Visit::kIdVisitType).GetText());
    case kCellRating: return Name(g_dbfVisitRating, recordset->GetField(Visit::kIdRating).GetText());
    default: break;
    }
    // The client is read after the first switch has returned for length, type and rating, so those
    // cells cost no client lookup.
    const ClientTexts& c = Client(recordset->GetField(Visit::kIdClient).GetText());
    switch (cell) {
    case kCellName: return c.name;
    case kCellStreet: return c.street;
    case kCellCity: return c.city;
    case kCellContact: return c.contact;
    case kCellClientType: return c.clientType;
    case kCellCategory: return c.category;
    case kCellGroup1: return c.group1;
    case kCellGroup2: return c.group2;
    case kCellName2: return c.name2;
    // "N/A" marks a client that was not found, as opposed to an empty cell for a client without a
    // parent.
    case kCellParent: return c.found ? c.parent : CString(L"N/A");
    case kCellParentName2: return c.found ? c.parentName2 : CString(L"N/A");
    default: return CString();
    }
}

// ---- The client card's page -----------------------------------------------------------------

namespace {

class CCardVisits : public CFormVisitList {
public:
    // The follow-parent flag makes OnCommand pass the card's commands on to the client card; a
    // plain one-client list keeps them.
    CCardVisits() : CFormVisitList(1) { m_mode |= kModeFollowParent; }
};

CCardVisits g_cardVisits;

class CHistoryPage : public IClientCardPage {
public:
    CFormWnd* PageForm() override { return &g_cardVisits; }
    // The empty visit id leaves no visit out, so the card shows all of the client's visits.
    void SetClient(const wchar_t* idClient, const wchar_t*) override { g_cardVisits.SetClientAndVisit(idClient, L""); }
};

CHistoryPage g_historyPage;

}  // namespace

// The card is given the address of a global, which has to stay registered no longer than it lives;
// unregistering replaces it with null.
void RegisterVisitCardPage() { RegisterClientCardPage(CFormClientDetail::kPageHistory, &g_historyPage); }
void UnregisterVisitCardPage() { RegisterClientCardPage(CFormClientDetail::kPageHistory, nullptr); }
CFormVisitList& ClientCardVisits() { return g_cardVisits; }
