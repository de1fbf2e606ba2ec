/*
 * Shows and edits the result rows of marketing researches, either as one global list or as a page
 * of a visit for a single research. The visit detail gets its pages from the registered provider,
 * which gives each form its visit, client and research, fills it, and later has it clean up on
 * leaving. The forms here work on the shared recordset g_rsResearch, so a form must set its own
 * criteria through ResetFilter before it relies on the rows. The detail and its entry page edit
 * the row that recordset stands on. After a write in the list, the sorted source is forgotten and
 * the cursor read again, as the row may have moved or changed its look.
 */
#include "visits/FormResearchList.h"

#include <commctrl.h>

#include <memory>
#include <string>

#include "app/CommandBarButtons.h"
#include "app/ModUserField.h"
#include "clients/FormClientDetail.h"
#include "database/Criteria.h"
#include "database/LookupTable.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "resources/ListFormIds.h"
#include "resources/MarketingIds.h"
#include "resources/ProductIds.h"
#include "stock/TopRowLayout.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/MarketingTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "visits/FormMarketShare.h"
#include "visits/FormProductMarketing.h"
#include "visits/ResearchLookups.h"
#include "visits/ResearchPages.h"
#include "visits/ResearchRules.h"
#include "visits/ResearchTexts.h"

DEFINE_CLASS_RECORD(CFormResearchList, CFormRecordsetFilter);
DEFINE_CLASS_RECORD(CFormResearchList::CFormDetail, CFormSwitchWnd);
DEFINE_CLASS_RECORD(CFormResearchList::CFormGeneral, CFormWnd);

using namespace research;

namespace {

constexpr unsigned kListStyle = 0x98FA000;
constexpr unsigned kPageStyle = kListStyle;
constexpr unsigned kDetailStyle = 0x90FA000;
constexpr unsigned kGeneralStyle = 0x4F000;
constexpr int kMenuId = 79;
// Command bar: new, delete | filter, clear filter | export.
constexpr unsigned kButtons = 0x201E;
constexpr unsigned kSeparators = 0x14;
// Detail command bar: first, previous, next, last.
constexpr unsigned kDetailButtons = 0x1E0;
constexpr int kUserFieldOrder = 100;

constexpr int kVisitLookup = 0xF8;
constexpr int kClientLookup = 0xFE;
constexpr int kProductLookup = 0xFA;
// Both group tables are read with these two columns, so FillGroupCombos can treat them alike.
constexpr int kGroupId = 7;
constexpr int kGroupName = 8;

using Res = CDbfResearch;

GridColumn Own(int field, unsigned kind = GridColumn::kKindText) {
    return GridColumnOf(static_cast<uint16_t>(field), kind);
}
GridColumn Number(int field) {
    return GridColumnOf(static_cast<uint16_t>(field), static_cast<unsigned>(GridColumn::kKindEditNumber) |
                                                          GridColumn::kFlagRight | GridColumn::kFlagTrimZeros);
}
GridColumn Looked(int selector, int field, int key) {
    return GridColumnOf(LookupField(selector, field), GridColumn::kKindText, static_cast<uint16_t>(key));
}
// The field is only a stand-by: FormatCellText works these columns out from their index, not from
// kResProduct.
GridColumn Computed(unsigned flags = GridColumn::kFlagRight) {
    return GridColumnOf(static_cast<uint16_t>(kResProduct), static_cast<unsigned>(GridColumn::kKindComputed) | flags);
}
// The form's address passes through CObject* before it becomes a number, so whoever reads extra
// has to turn it back into that same type.
GridColumn ClientLink() {
    GridColumn c = Own(kResIdClient);
    c.flags |= GridColumn::kFlagLink;
    c.extra = reinterpret_cast<uintptr_t>(static_cast<CObject*>(&g_formClientDetail));
    return c;
}

// The order of the columns is that of the kCol constants, since SpecColumn returns an index into
// this array. The descriptor points into its own object, so a ResearchGrid must stay at one
// address.
struct ResearchGrid {
    GridColumn columns[CFormResearchList::kColumnCount] = {
        Number(kResPrice), Number(kResPcs1), Number(kResFaces), Number(kResPcs2), Number(kResPcs3), Number(kResPcs4),
        Looked(kVisitLookup, CDbfVisit::kDateStart, kResIdVisit), ClientLink(),
        Looked(kClientLookup, CDbfClient::kName, kResIdClient), Own(kResFound, GridColumn::kKindCheck),
        Own(kResProduct), Looked(kProductLookup, kPrmkName, kResProduct), Own(kResAction, GridColumn::kKindCheck),
        Computed(), Computed(), Computed(), Computed(), Computed(), Computed(), Computed(GridColumn::kFlagLeft),
        Computed(GridColumn::kFlagLeft)};
    GridDescriptor descriptor;
    ResearchGrid(unsigned style, const unsigned char* order)
        : descriptor{IDS_RESEARCH_COLUMNS, CFormResearchList::kColumnCount, columns, order, style, IDD_RESEARCH_LIST,
                     kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2} {}
};

// Entries are indexes into ResearchGrid::columns, ended by kOrderEnd: 6 is the visit's start date,
// 11 the product name.
const unsigned char kGlobalOrder[] = {6, 7, 9, 11, 12, 0, 1, 2, 3, 4, 5, 13, GridDescriptor::kOrderEnd};
const unsigned char kPageOrder[] = {11, 9, 0, 1, 3, 4, 5, GridDescriptor::kOrderEnd};

// Each page has a descriptor of its own, so that its captions and filters are its own; a page
// that goes gives its descriptor back for the next.
struct PageGrid {
    // Held by pointer because forms keep the descriptor's address, which must survive the vector
    // growing.
    std::unique_ptr<ResearchGrid> grid;
    bool used = false;
};
std::vector<PageGrid>& PageGrids() {
    static std::vector<PageGrid> grids;
    return grids;
}

// The global list has one fixed grid. A page takes the first grid no other page uses, and a new
// one is made only when all are taken.
GridDescriptor* GridFor(bool page) {
    if (!page) {
        static ResearchGrid global(kListStyle, kGlobalOrder);
        return &global.descriptor;
    }
    for (PageGrid& entry : PageGrids())
        if (!entry.used) {
            entry.used = true;
            // A grid given back still carries the filters of the page that had it; they would hide
            // rows of the new page.
            for (GridColumn& column : entry.grid->columns) column.filterText[0] = 0;
            return &entry.grid->descriptor;
        }
    PageGrids().push_back({std::make_unique<ResearchGrid>(kPageStyle, kPageOrder), true});
    return &PageGrids().back().grid->descriptor;
}

// The global descriptor is not among the page grids, so for it nothing happens.
void ReleaseGrid(const GridDescriptor* descriptor) {
    for (PageGrid& entry : PageGrids())
        if (&entry.grid->descriptor == descriptor) entry.used = false;
}

// The result column a list position of the value columns shows.
int ValueField(int column) {
    switch (column) {
        case CFormResearchList::kColPrice: return kResPrice;
        case CFormResearchList::kColPcs1: return kResPcs1;
        case CFormResearchList::kColFaces: return kResFaces;
        case CFormResearchList::kColPcs2: return kResPcs2;
        case CFormResearchList::kColPcs3: return kResPcs3;
        case CFormResearchList::kColPcs4: return kResPcs4;
        case CFormResearchList::kColAction: return kResAction;
        // Callers read -1 as not a value column: SetCellText then leaves the cell to the base, and
        // FormatCellText shows no history in it.
        default: return -1;
    }
}

// The value a history row gives a value column.
CString HistoryValue(const ResultValues& last, int column) {
    switch (column) {
        case CFormResearchList::kColPrice: return last.price;
        case CFormResearchList::kColPcs1: return last.pcs[0];
        case CFormResearchList::kColFaces: return last.faces;
        case CFormResearchList::kColPcs2: return last.pcs[1];
        case CFormResearchList::kColPcs3: return last.pcs[2];
        case CFormResearchList::kColPcs4: return last.pcs[3];
        case CFormResearchList::kColAction: return last.action;
        default: return CString();
    }
}

// Only text with a decimal point is trimmed, so a whole count such as 100 stays as stored.
CString Shown(const CString& stored) {
    CString text = stored;
    if (text.FindChar(L'.') >= 0) text.TrimNumber();
    return text;
}


CString ResearchField(const CString& idResearch, int column) {
    return LookUpField(g_dbfMarketingResearch, CDbfMarketingResearch::kIdResearch, idResearch, column);
}

// Takes at most 127 characters. That is enough for the number edits, which are limited to 20, but
// a comment can be longer and is read in full by ExchangeData.
CString EditText(HWND page, int id) {
    wchar_t text[128] = {};
    GetDlgItemTextW(page, id, text, 128);
    return CString(text);
}

// The arrays of four below share one order: index i means the same count in the edits, the
// previous values, the labels, the default names and the research's name columns.
const int kCountEdits[4] = {IDC_RESEARCH_PCS1, IDC_RESEARCH_PCS2, IDC_RESEARCH_PCS3, IDC_RESEARCH_PCS4};
const int kLastEdits[4] = {IDC_RESEARCH_LAST_PCS1, IDC_RESEARCH_LAST_PCS2, IDC_RESEARCH_LAST_PCS3,
                           IDC_RESEARCH_LAST_PCS4};
const int kCountLabels[4] = {IDC_RESEARCH_LABEL_PCS1, IDC_RESEARCH_LABEL_PCS2, IDC_RESEARCH_LABEL_PCS3,
                             IDC_RESEARCH_LABEL_PCS4};
const wchar_t* const kCountDefaults[4] = {L"Kusů", L"Sklad", L"Jinde", L"Ostatní"};
const int kCountNameColumns[4] = {kMrrsPcs1Name, kMrrsPcs2Name, kMrrsPcs3Name, kMrrsPcs4Name};

// The eight edits of the entry page and their result columns.
const struct {
    int id;
    int column;
    // Numbers are shown trimmed and go through EvaluateEntryText before they are stored; the
    // others are stored as typed.
    bool number;
} kEntryEdits[] = {
    {IDC_RESEARCH_PRICE, kResPrice, true}, {IDC_RESEARCH_PCS1, kResPcs1, true},
    {IDC_RESEARCH_FACES, kResFaces, true}, {IDC_RESEARCH_PCS2, kResPcs2, true},
    {IDC_RESEARCH_PCS3, kResPcs3, true},   {IDC_RESEARCH_PCS4, kResPcs4, true},
    {IDC_RESEARCH_COMMENT, kResComment, false}, {IDC_RESEARCH_PRODUCT_ID, kResProduct, false},
};

// Stands in an empty edit that this week's rules ask for. It is a display text only: OnEditEnter
// clears it and ExchangeData stores it as empty.
constexpr wchar_t kUnknown[] = L"???";

bool IsCountEdit(int id) {
    for (int edit : kCountEdits)
        if (edit == id) return true;
    return false;
}
bool IsNumberEdit(int id) { return id == IDC_RESEARCH_PRICE || id == IDC_RESEARCH_FACES || IsCountEdit(id); }

// Made once and kept, because the system does not free a brush returned for WM_CTLCOLOREDIT; a new
// one for each message would pile up.
HBRUSH MandatoryBrush() {
    static HBRUSH brush = CreateSolidBrush(CFormResearchList::kMandatoryColour);
    return brush;
}

// ---- The visit detail's research pages ---------------------------------------------------

class ResearchPagesOfForms : public IResearchPageProvider {
public:
    // Collects the facts that decide which researches apply to the visit, then builds one form for
    // each of them that has a result page. The caller becomes the owner of the forms in the
    // returned pages.
    std::vector<ResearchPage> ResearchPages(const VisitPageContext& visit) override {
        VisitFacts facts;
        facts.start = visit.dateStart;
        facts.idVisitType = visit.idVisitType;
        facts.idClient = visit.idClient;
        facts.idParent = visit.idParent;
        facts.planEntry = visit.planEntry;
        facts.group1 = LookUpField(g_dbfClient, CDbfClient::kIdClient, visit.idClient, kClientGroup1);
        facts.group2 = LookUpField(g_dbfClient, CDbfClient::kIdClient, visit.idClient, kClientGroup2);
        std::vector<ResearchPage> pages;
        for (const Applying& research : ResearchesOfVisit(facts)) {
            if (!research.resultPage) continue;
            auto form = std::make_unique<CFormResearchList>(true);
            CResearchResults& results = form->Results();
            // Visit, client and research have to be set before FillResearchPage, which picks and
            // creates the rows by them.
            results.idVisit = visit.idVisit;
            results.idClient = visit.idClient;
            results.idResearch = research.idResearch;
            // A research without rows gets no page; the form is destroyed here and its grid
            // becomes free again.
            if (!form->FillResearchPage(visit.createRows)) continue;
            ResearchPage page;
            page.form = std::move(form);
            page.caption = research.resultCaption;
            page.priority = research.priority;
            pages.push_back(std::move(page));
        }
        return pages;
    }
    // The visit detail may pass in other kinds of page; the cast lets those through untouched.
    void LeavePage(CFormWnd* page) override {
        if (auto* list = dynamic_cast<CFormResearchList*>(page)) (void)list->LeavePage();
    }
    // Returns the one global form, pointed at this visit, so the caller does not own it and a
    // later call for another visit redirects it.
    CFormWnd* MarketSharePage(const VisitPageContext& visit) override {
        g_formMarketShareList.m_idVisit = visit.idVisit;
        g_formMarketShareList.m_idClient = visit.idClient;
        return &g_formMarketShareList;
    }

private:
    static constexpr int kClientGroup1 = 13;
    static constexpr int kClientGroup2 = 14;
};

ResearchPagesOfForms g_pagesOfForms;

// The slot is empty until the CFormDetail constructor puts its entry page in, and is emptied again
// by the destructor.
SwitchPage g_detailPages[1] = {};
SwitchPageTable g_detailTable = {kDetailStyle, IDD_RESEARCH_DETAIL, kMenuId, IDC_RESEARCH_DETAIL_TABS,
                                 IDS_RESEARCH_DETAIL_TABS, 0, 0, 1, g_detailPages};

}  // namespace

// Constructing the list also constructs the shared detail, which writes to the page table above.
CFormResearchList g_formResearchListM(false);

void RegisterResearchForms() { RegisterResearchPageProvider(&g_pagesOfForms); }

// The global list and all pages share this one detail form, built at the first call.
CFormResearchList::CFormDetail& CFormResearchList::Detail() {
    static CFormDetail detail;
    return detail;
}

// ---- The list ------------------------------------------------------------------------------

CFormResearchList::CFormResearchList(bool page)
    : CFormRecordsetFilter(GridFor(page), &g_rsResearch, nullptr, &Detail()), m_page(page) {
    StampClassRecord();
    m_contextName = page ? "form_research_listS" : "form_research_listM";
    m_mode |= kModeRowsOpenDetail;
    // A page takes its mode from the form that shows it; the global list has its own.
    if (page) m_mode |= kModeFollowParent;
}

CFormResearchList::~CFormResearchList() { ReleaseGrid(m_descriptor); }

// Each switch is on unless its setting is stored as 0: a missing setting reads as 1. Called from
// both ResetFilter and FillResearchPage, so a changed setting counts from the next filling on.
void CFormResearchList::LoadCopySwitches() {
    CString* path = GetSettingsPath();
    const wchar_t* base = path ? path->Text() : L"";
    auto read = [&](const wchar_t* name) {
        int value = 1;
        (void)CSettingValue(base, name).ReadInt(value, 1);
        return value != 0;
    };
    m_results.copy.action = read(L"HistoryCopyAction");
    m_results.copy.price = read(L"HistoryCopyPrice");
    m_results.copy.faces = read(L"HistoryCopyFaces");
    m_results.copy.stock = read(L"HistoryCopyStock");
}

INT_PTR CFormResearchList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // The global list has no research: its "last" columns are named after the default counts.
    if (!m_page) NameColumns();
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    FillGroupCombos();
    return result;
}

void CFormResearchList::Layout(int x, int y, int width, int height) {
    CFormRecordsetFilter::Layout(x, y, width, height);
    static const int kTopRow[] = {IDC_RESEARCH_GROUP1_LABEL, IDC_RESEARCH_GROUP1, IDC_RESEARCH_GROUP2_LABEL,
                                  IDC_RESEARCH_GROUP2};
    PlaceTopRow(m_hWnd, m_list.m_hWnd, kTopRow, 4);
}

// Turns a list position into a kCol index, so code that asks for a column keeps working when the
// shown order differs. With the page order 11, 9, 0, position 0 gives 11, the product name. A
// position without a column of this grid gives -1.
int CFormResearchList::SpecColumn(int position) {
    GridColumn* column = m_columns.GetColumn(position);
    if (!column || !m_descriptor) return -1;
    const std::ptrdiff_t index = column - m_descriptor->columns;
    return index >= 0 && index < m_descriptor->columnCount ? static_cast<int>(index) : -1;
}

// Refills both combos and keeps the choice by its code, since its index may shift. Entry 0 stands
// for all groups and has an empty code. A code that has left the table falls back to entry 0. The
// codes run parallel to the entries, so the combos must keep the order in which strings are added.
void CFormResearchList::FillGroupCombos() {
    if (!m_hWnd) return;
    CString all;
    all.LoadResourceText(g_hInstance, IDS_ALL_GROUPS);
    const struct {
        int id;
        CDatabaseFile* table;
        std::vector<CString>* codes;
    } combos[] = {{IDC_RESEARCH_GROUP1, &g_dbfGroup1, &m_group1Codes}, {IDC_RESEARCH_GROUP2, &g_dbfGroup2, &m_group2Codes}};
    for (const auto& c : combos) {
        HWND combo = GetDlgItem(m_hWnd, c.id);
        if (!combo) continue;
        // Read first: GroupCode needs both the selection and the codes that are cleared next.
        const CString kept = GroupCode(c.id);
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        c.codes->clear();
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(all.Text()));
        c.codes->push_back(CString());
        int chosen = 0;
        if (c.table->IsOpen()) {
            CRecordsetMaster rows(c.table);
            for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
                const CString code = rows.GetField(kGroupId).GetText();
                SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rows.GetField(kGroupName).GetText().Text()));
                // The size before the push is this row's index in the combo: the first group finds
                // 1, as entry 0 is already there.
                if (!kept.IsEmpty() && code.Equals(kept.Text())) chosen = static_cast<int>(c.codes->size());
                c.codes->push_back(code);
            }
        }
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    }
}

// No selection gives -1 and the entry for all groups gives 0; both mean no restriction and return
// an empty code.
CString CFormResearchList::GroupCode(int comboId) {
    if (!m_hWnd) return CString();
    const std::vector<CString>& codes = comboId == IDC_RESEARCH_GROUP1 ? m_group1Codes : m_group2Codes;
    const LRESULT chosen = SendDlgItemMessageW(m_hWnd, comboId, CB_GETCURSEL, 0, 0);
    return chosen > 0 && static_cast<size_t>(chosen) < codes.size() ? codes[static_cast<size_t>(chosen)] : CString();
}

// Puts the shared research recordset on this page's research. The global list has no research id
// and leaves that recordset where it is.
int CFormResearchList::Activate(CFormWnd* previous, unsigned flags) {
    FillGroupCombos();
    if (!m_results.idResearch.IsEmpty())
        (void)g_rsMarketingResearch.Find(m_results.idResearch.Text(), ColumnKey(CDbfMarketingResearch::kIdResearch));
    return CFormRecordsetFilter::Activate(previous, flags);
}

// Puts this form's criteria on the shared recordset, which another list may have filtered in the
// meantime. The remembered mandatory rules go too, so they are worked out again for the new rows.
void CFormResearchList::ResetFilter() {
    LoadCopySwitches();
    m_results.RestrictToGroups(GroupCode(IDC_RESEARCH_GROUP1).Text(), GroupCode(IDC_RESEARCH_GROUP2).Text());
    m_results.SetCriteria(g_rsResearch);
    m_mandatory.clear();
}

// Has to run before the list view is built: OnInitDialog calls it ahead of the base, and a page is
// named by FillResearchPage before it is handed to the visit detail.
void CFormResearchList::NameColumns() {
    // The count captions are the research's: the stored layout goes, the renamed one is kept.
    m_columns.DeleteSetting(L"ColNames");
    CString defaults;
    defaults.LoadResourceText(g_hInstance, IDS_RESEARCH_COLUMNS);
    CString names[4];
    for (int i = 0; i < 4; ++i) names[i] = ResearchField(m_results.idResearch, kCountNameColumns[i]);
    SaveColumnNames(ResultColumnNames(defaults.Text(), names).Text());
}

// Returns whether the research has rows for the visit, which decides if the page exists at all.
// With create false it makes no rows and saves nothing.
bool CFormResearchList::FillResearchPage(bool create) {
    NameColumns();
    m_results.create = create;
    LoadCopySwitches();
    m_mandatory.clear();
    const bool filled = m_results.Fill(g_rsResearch, create);
    if (create) {
        // The rows made for the visit are kept at once: they are the page's, not the detail's changes.
        CRecordsetMaster table(&g_dbfResearch);
        (void)table.SaveTable();
    }
    return filled;
}

// Returns how many rows CleanUp deleted. Only then do the sorted source and the list hold rows
// that are gone and need rebuilding. The page may never have been opened, hence the window check.
int CFormResearchList::LeavePage() {
    const int deleted = m_results.CleanUp();
    if (deleted > 0) {
        ForgetSortedSource();
        if (m_hWnd) (void)ApplyColumnFilters(false);
    }
    return deleted;
}

// Remembers the answer per product because GetCellStyle asks for it cell by cell while drawing.
// ResetFilter and FillResearchPage empty the memory.
Mandatory CFormResearchList::MandatoryOf(const CString& product) {
    const std::wstring key(product.Text());
    auto at = m_mandatory.find(key);
    if (at != m_mandatory.end()) return at->second;
    const Mandatory m = m_results.MandatoryFor(product.Text(), CurrentWeekBit());
    m_mandatory[key] = m;
    return m;
}

// Columns worked out from other data come first, then the previous result for untouched rows, and
// the base formats whatever is left.
CString CFormResearchList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int column = SpecColumn(position);
    if (!recordset || !recordset->IsOnRow()) return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    const CString product = recordset->GetField(kResProduct).GetText();
    const ResultValues* last = m_results.HistoryOf(product.Text());
    // The total is not stored; it is added up from the four counts of the row, so counts of 2, 3,
    // 0 and 1 give 6.
    if (column == kColTotal) {
        CString counts[4];
        for (int i = 0; i < 4; ++i) counts[i] = recordset->GetField(kCountColumns[i]).GetText();
        const double total = EntryValue(counts[0].Text()) + EntryValue(counts[1].Text()) +
                             EntryValue(counts[2].Text()) + EntryValue(counts[3].Text());
        CString text;
        FormatFixed(2, 0, total, text);
        return text;
    }
    if (column >= kColLastPrice && column <= kColLastPcs4) {
        if (!last) return CString();
        // Relies on the kColLastPcs constants following one another: kColLastPcs3 minus
        // kColLastPcs1 is 2, the third count.
        return Shown(column == kColLastPrice ? last->price : last->pcs[column - kColLastPcs1]);
    }
    if (column == kColGroup1 || column == kColGroup2) {
        // Two lookups: the product gives the group's code, and the group table gives the name of
        // that code.
        const CString code = LookUpField(g_dbfProductMarketing, kPrmkId, product, column == kColGroup1 ? kPrmkGroup1 : kPrmkGroup2);
        return CodeName(column == kColGroup1 ? g_dbfGroup1 : g_dbfGroup2, code);
    }
    // An untouched row shows what the client's previous result had.
    if (ValueField(column) >= 0 && last && CResearchResults::IsUntouched(*recordset))
        return column == kColAction ? HistoryValue(*last, column) : Shown(HistoryValue(*last, column));
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

// The row comes from m_cursor, so the cursor must stand on the row being drawn. Without a
// research, as in the global list, the base's style is kept.
void CFormResearchList::GetCellStyle(const wchar_t* text, int position, CellStyle* style) {
    CFormRecordsetFilter::GetCellStyle(text, position, style);
    if (!m_cursor.IsOnRow() || m_results.idResearch.IsEmpty()) return;
    if (CResearchResults::IsUntouched(m_cursor)) style->text = kUntouchedColour;
    const int column = SpecColumn(position);
    if (column != kColPrice && column != kColPcs1 && column != kColPcs2 && column != kColPcs3 && column != kColPcs4)
        return;
    const Mandatory m = MandatoryOf(m_cursor.GetField(kResProduct).GetText());
    // The price and the four counts are asked for separately, so a product may have only one of
    // the two coloured.
    if (column == kColPrice ? m.price : m.counts) style->background = kMandatoryColour;
}

void CFormResearchList::SetCellText(int row, int position, const wchar_t* text) {
    const int column = SpecColumn(position);
    const int field = ValueField(column);
    // The action flag is a value column but is set by ticking, so ToggleCheckCell handles it and
    // not the typed text.
    if (field < 0 || column == kColAction) {
        CFormRecordsetFilter::SetCellText(row, position, text);
        return;
    }
    // The master has to stand on the edited row first, since SetValue writes to its current row.
    if (!(m_mode & kModeChange) || !MoveToRow(m_master, row)) return;
    const CString value = EvaluateEntryText(text);
    // The message for a refused value shows the text as typed, not the evaluated one.
    if (!m_results.SetValue(*m_master, field, value.Text())) ReportRefusedCell(text);
    ForgetSortedSource();
    m_cursor.Requery();
}

void CFormResearchList::ToggleCheckCell(int row, int position) {
    const int column = SpecColumn(position);
    if (column != kColFound && column != kColAction) {
        CFormRecordsetFilter::ToggleCheckCell(row, position);
        return;
    }
    if (!(m_mode & kModeChange) || !MoveToRow(m_master, row)) return;
    (void)m_results.ToggleFlag(*m_master, column == kColFound ? kResFound : kResAction);
    ForgetSortedSource();
    m_cursor.Requery();
    // The whole list is redrawn, because the other cells of the row also depend on whether it is
    // untouched.
    if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
}

// Adding takes both the add and the change mode. The list is rebuilt only for kAdded, the one
// outcome handled here that brings a new row; the outcome goes back to the caller in each case.
CResearchResults::ScanOutcome CFormResearchList::AddScanned(const wchar_t* code) {
    const bool mayAdd = (m_mode & kModeAdd) && (m_mode & kModeChange);
    const CResearchResults::ScanOutcome outcome = m_results.AddScanned(code, mayAdd);
    if (outcome == CResearchResults::kNotWritten) MessageBeep(MB_ICONHAND);
    if (outcome == CResearchResults::kAdded) {
        ForgetSortedSource();
        (void)ApplyColumnFilters(true);
        if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
    }
    return outcome;
}

// The filter is set before the chooser opens so that it starts from this visit's rows. If the
// choice is given up, nothing is applied. Afterwards the filter is set again, as the rows and
// their mandatory rules may be different.
void CFormResearchList::ChooseProducts() {
    ResetFilter();
    std::vector<std::pair<CString, bool>> marks;
    if (!ChooseMarketingProducts(this, m_results, marks)) return;
    m_results.ApplyChoice(marks);
    ResetFilter();
    ForgetSortedSource();
    (void)ApplyColumnFilters(true);
}

LRESULT CFormResearchList::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Compared as a whole before it is split into id and code, because here lParam carries the
    // text and not a control's window.
    if (wParam == kCmdScannedText) {
        (void)AddScanned(reinterpret_cast<const wchar_t*>(lParam));
        return 1;
    }
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if ((id == IDC_RESEARCH_GROUP1 || id == IDC_RESEARCH_GROUP2) && code == CBN_SELCHANGE) {
        ForgetSortedSource();
        // The list is not refiltered inside the combo's own notification; the timer does it just
        // after.
        SetTimer(m_hWnd, kTimerPickedFilter, 1, nullptr);
        return 1;
    }
    if (id == kCmdAdd && code <= 1) {
        // New rows belong to a visit, so a list without one, such as the global list, only beeps.
        if (m_results.idVisit.IsEmpty() || !(m_mode & kModeAdd)) {
            MessageBeep(MB_ICONHAND);
            return 1;
        }
        ChooseProducts();
        return 1;
    }
    // Rows are cleaned up before the form closes, whether by OK or by Back.
    if ((id == IDOK || id == IDCANCEL) && code <= 1) {
        (void)LeavePage();
        if (m_page) {
            // The visit detail that shows the page decides about OK and Back.
            if (auto* owner = dynamic_cast<CFormWnd*>(m_pOwner)) return owner->OnCommand(wParam, lParam);
            return 1;
        }
        (void)CloseListForm(this, id);
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

// ---- The detail ----------------------------------------------------------------------------

CFormResearchList::CFormDetail::CFormDetail() : CFormSwitchWnd(&g_detailTable), m_userFields(&g_udfResearch) {
    StampClassRecord();
    m_contextName = "form_marketing_research_detail";
    m_mode |= kModeFollowParent;
    // The page table is global and holds one entry page, so it serves a single detail form.
    g_detailPages[0].form = &m_general;
    m_general.m_pOwner = this;
    m_userFields.m_pOwner = this;
}

// The entry page is a member and dies with the detail; the global table must not keep its address.
CFormResearchList::CFormDetail::~CFormDetail() { g_detailPages[0].form = nullptr; }

// A null ends the list. The array is static because the caller uses it after the return.
void* const* CFormResearchList::CFormDetail::GetDependentTable(int kind) {
    static void* recordsets[] = {&g_rsResearch, &g_udfResearch.Values(), nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

// The research of the current row decides which user fields the detail offers and what their tab
// is called, so the page is updated before the base activates the tabs. An empty caption is passed
// as null.
int CFormResearchList::CFormDetail::Activate(CFormWnd* previous, unsigned flags) {
    if (g_rsResearch.IsOnRow()) {
        const CString idResearch = g_rsResearch.GetField(kResIdResearch).GetText();
        (void)g_rsMarketingResearch.Find(idResearch.Text(), ColumnKey(CDbfMarketingResearch::kIdResearch));
        const CString caption = ResearchField(idResearch, kMrrsUfTabName);
        if (m_hWnd)
            (void)m_userFields.UpdatePage(this, kUserFieldOrder, idResearch.Text(),
                                          caption.IsEmpty() ? nullptr : caption.Text());
    }
    const int result = CFormSwitchWnd::Activate(previous, flags);
    SetCommandBarButtons(this, kDetailButtons, 0, 0);
    return result;
}

LRESULT CFormResearchList::CFormDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int command = LOWORD(wParam);
    if ((command == IDOK || command == IDCANCEL) && HIWORD(wParam) <= 1) {
        (void)CloseDetailForm(this, command);
        return 1;
    }
    if (command >= kCmdFirstRecord && command <= kCmdLastRecord) {
        static const wchar_t kLetters[] = L"ABCD";
        // The four record commands follow one another and map to A to D: kCmdFirstRecord + 2 gives
        // C. The range must stay at four, as the letters end there.
        MoveDetailRecord(this, &g_rsResearch, kLetters[command - kCmdFirstRecord]);
        return 1;
    }
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}

// ---- The entry page ------------------------------------------------------------------------

CFormResearchList::CFormGeneral::CFormGeneral() : CFormWnd(IDD_RESEARCH_GENERAL, kGeneralStyle, kMenuId) {
    StampClassRecord();
    m_mode |= kModeFollowParent;
    m_contextName = "form_marketing_research_detail";
}

// Covers the price and the four counts; any other edit, the faces included, is never mandatory.
bool CFormResearchList::CFormGeneral::IsMandatoryEdit(int id) const {
    if (id == IDC_RESEARCH_PRICE) return m_mandatory.price;
    return IsCountEdit(id) && m_mandatory.counts;
}

// Adds up what the edits show, not what the row holds, so the total follows the typing before
// anything is saved.
void CFormResearchList::CFormGeneral::ShowTotal() {
    if (!m_hWnd) return;
    CString counts[4];
    for (int i = 0; i < 4; ++i) counts[i] = EditText(m_hWnd, kCountEdits[i]);
    SetDlgItemTextW(m_hWnd, IDC_RESEARCH_TOTAL, TotalOfCounts(counts).Text());
}

// Direction 0 fills the controls from the current row of g_rsResearch, any other stores them back.
// It returns 0 without a window or when the row could not be written, and 1 otherwise, including
// when there is no row or change is off and nothing is stored.
int CFormResearchList::CFormGeneral::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CRecordsetMaster& row = g_rsResearch;
    const bool onRow = row.IsOnRow();
    if (direction == 0) {
        const CString product = onRow ? row.GetField(kResProduct).GetText() : CString();
        const CString idResearch = onRow ? row.GetField(kResIdResearch).GetText() : CString();
        SetDlgItemTextW(m_hWnd, IDC_RESEARCH_PRODUCT_NAME, LookUpField(g_dbfProductMarketing, kPrmkId, product, kPrmkName).Text());
        const CString manufacturer = LookUpField(g_dbfProductMarketing, kPrmkId, product, kPrmkManufacturer);
        SetDlgItemTextW(m_hWnd, IDC_RESEARCH_MANUFACTURER,
                        CodeName(g_dbfManufacturer, manufacturer).Text());
        for (int i = 0; i < 4; ++i) {
            const CString name = ResearchField(idResearch, kCountNameColumns[i]);
            SetDlgItemTextW(m_hWnd, kCountLabels[i], name.IsEmpty() ? kCountDefaults[i] : name.Text());
        }
        // A recordset of its own, so the search does not move the shared g_rsMarketingResearch.
        CRecordsetMaster research(&g_dbfMarketingResearch);
        bool hideAction = false;
        if (!idResearch.IsEmpty() && research.Find(idResearch.Text(), ColumnKey(CDbfMarketingResearch::kIdResearch)))
            hideAction = (static_cast<uint32_t>(research.GetField(kMrrsHideFields).GetInt()) & kHidePromotionBit) != 0;
        ShowWindow(GetDlgItem(m_hWnd, IDC_RESEARCH_ACTION), hideAction ? SW_HIDE : SW_SHOW);
        for (const auto& edit : kEntryEdits) {
            const CString text = onRow ? row.GetField(edit.column).GetText() : CString();
            SetDlgItemTextW(m_hWnd, edit.id, (edit.number ? Shown(text) : text).Text());
            // A limit of 0 gives the comment the longest text the control can hold; the other
            // edits take 20 characters.
            SendDlgItemMessageW(m_hWnd, edit.id, EM_SETLIMITTEXT, edit.column == kResComment ? 0 : 20, 0);
        }
        CheckDlgButton(m_hWnd, IDC_RESEARCH_FOUND,
                       onRow && row.GetField(kResFound).GetText().Text()[0] == L'1' ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(m_hWnd, IDC_RESEARCH_ACTION,
                       onRow && row.GetField(kResAction).GetText().Text()[0] == L'1' ? BST_CHECKED : BST_UNCHECKED);
        // The weeks that ask for the price or the counts show what is missing.
        CResearchResults rules;
        // A temporary object with just the research id is enough to ask for the mandatory rules;
        // the list's own results are not touched.
        rules.idResearch = idResearch;
        m_mandatory = onRow ? rules.MandatoryFor(product.Text(), CurrentWeekBit()) : Mandatory();
        if (m_mandatory.price && EditText(m_hWnd, IDC_RESEARCH_PRICE).IsEmpty())
            SetDlgItemTextW(m_hWnd, IDC_RESEARCH_PRICE, kUnknown);
        if (m_mandatory.counts)
            for (int id : kCountEdits)
                if (EditText(m_hWnd, id).IsEmpty()) SetDlgItemTextW(m_hWnd, id, kUnknown);
        // The previous result: the second newest of the client's results of the product.
        CString last[4];
        if (onRow) {
            // Searches through a separate recordset, because these criteria on g_rsResearch would
            // change the list and the row being edited.
            CRecordsetMaster results(&g_dbfResearch);
            results.SetCriteria(kResIdClient, std::make_unique<CCriteriaString>(row.GetField(kResIdClient).GetText().Text(),
                                                                                CCriteria::kEqual), 0, true);
            results.SetCriteria(kResProduct, std::make_unique<CCriteriaString>(product.Text(), CCriteria::kEqual), 0, false);
            CDateTime newest, second;
            bool haveNewest = false, haveSecond = false;
            CString newestValues[6], secondValues[6];
            for (bool on = results.MoveFirst(true); on; on = results.MoveNext(true)) {
                const CDateTime created = results.GetField(replication::kCreated).GetDateTime();
                CString values[6] = {results.GetField(kResPcs1).GetText(), results.GetField(kResPcs2).GetText(),
                                     results.GetField(kResPcs3).GetText(), results.GetField(kResPcs4).GetText(),
                                     results.GetField(kResPrice).GetText(), results.GetField(kResFaces).GetText()};
                // Finds the two newest in one pass, whatever the row order. For rows created on
                // days 3, 1, 5 and 4, the newest goes 3, 3, 5, 5 and the second none, 1, 3, 4, so
                // day 4 is shown. A row as old as the newest can still become the second.
                if (!haveNewest || created.Compare(newest) > 0) {
                    if (haveNewest) {
                        second = newest;
                        for (int i = 0; i < 6; ++i) secondValues[i] = newestValues[i];
                        haveSecond = true;
                    }
                    newest = created;
                    for (int i = 0; i < 6; ++i) newestValues[i] = values[i];
                    haveNewest = true;
                } else if (!haveSecond || created.Compare(second) > 0) {
                    second = created;
                    for (int i = 0; i < 6; ++i) secondValues[i] = values[i];
                    haveSecond = true;
                }
            }
            if (haveSecond) {
                for (int i = 0; i < 4; ++i) {
                    last[i] = Shown(secondValues[i]);
                    SetDlgItemTextW(m_hWnd, kLastEdits[i], last[i].Text());
                }
                // Positions 4 and 5 of the copied values are the price and the faces. They fill
                // only an edit that is empty or shows the placeholder, so a value already entered
                // stays. Once in the edit, the old value is stored by the next save like a typed
                // one.
                for (const auto& [id, value] : {std::pair{IDC_RESEARCH_PRICE, 4}, std::pair{IDC_RESEARCH_FACES, 5}}) {
                    const CString shown = EditText(m_hWnd, id);
                    if (shown.IsEmpty() || shown.Equals(kUnknown))
                        SetDlgItemTextW(m_hWnd, id, Shown(secondValues[value]).Text());
                }
            } else {
                for (int id : kLastEdits) SetDlgItemTextW(m_hWnd, id, L"");
            }
        }
        // Without a previous result the four values are still empty, so the total is worked out
        // from empty counts.
        SetDlgItemTextW(m_hWnd, IDC_RESEARCH_LAST_TOTAL, TotalOfCounts(last).Text());
        ShowTotal();
        return 1;
    }
    if (!onRow || !(m_mode & kModeChange)) return 1;
    bool changed = false;
    for (const auto& edit : kEntryEdits) {
        if (edit.column == kResProduct) continue;  // read-only
        CString text = EditText(m_hWnd, edit.id);
        // The placeholder becomes empty before the comparison, so it never reaches the table.
        if (text.Equals(kUnknown)) text.Empty();
        else if (edit.number) text = EvaluateEntryText(text.Text());
        // The evaluated number goes back into the edit, which then shows exactly what is stored.
        if (edit.number) SetDlgItemTextW(m_hWnd, edit.id, text.Text());
        CField& field = row.GetField(edit.column);
        // Compared in the form the edit shows; otherwise an untouched number with zeros after its
        // decimals would count as changed.
        const CString stored = edit.number ? Shown(field.GetText()) : field.GetText();
        if (stored.Equals(text.Text())) continue;
        if (edit.column == kResComment && edit.number == false) {
            // The comment is a memo: longer than the edit's buffer above, so read in full.
            const int length = GetWindowTextLengthW(GetDlgItem(m_hWnd, edit.id));
            // One character more than the text, for the terminator that GetDlgItemTextW writes;
            // the resize takes it off again.
            std::wstring full(static_cast<size_t>(length) + 1, L'\0');
            GetDlgItemTextW(m_hWnd, edit.id, full.data(), length + 1);
            full.resize(static_cast<size_t>(length));
            // A stored comment over 127 characters never equals the shortened copy, so whether it
            // really changed is decided here.
            if (field.GetText().Equals(full.c_str())) continue;
            field.SetText(full.c_str());
        } else {
            field.SetText(text.Text());
        }
        changed = true;
    }
    for (const auto& [id, column] : {std::pair{IDC_RESEARCH_FOUND, static_cast<int>(kResFound)},
                                     std::pair{IDC_RESEARCH_ACTION, static_cast<int>(kResAction)}}) {
        // Flags are stored as 1 or 0. An empty flag differs from 0, so saving an unticked box
        // writes the 0.
        const wchar_t* value = IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED ? L"1" : L"0";
        if (row.GetField(column).GetText().Equals(value)) continue;
        row.GetField(column).SetText(value);
        changed = true;
    }
    ShowTotal();
    // All changed fields go in one update, and none is made when nothing differs. A refusal
    // returns 0 so that the caller can stay on the page.
    if (changed && !UpdateOrTell(row, m_hWnd)) return 0;
    return 1;
}

// Clears the placeholder on entry, so the user types into an empty edit and not around the
// question marks.
void CFormResearchList::CFormGeneral::OnEditEnter(int id) {
    if (IsNumberEdit(id) && EditText(m_hWnd, id).Equals(kUnknown)) SetDlgItemTextW(m_hWnd, id, L"");
}

// Rewrites the price after each keystroke as CashRegisterText gives it. Setting the text raises
// EN_CHANGE again at once, and m_typing stops that second call from formatting its own result.
void CFormResearchList::CFormGeneral::OnEditChange(int id) {
    if (id == IDC_RESEARCH_PRICE && !m_typing) {
        const CString typed = EditText(m_hWnd, id);
        if (typed.Equals(kUnknown)) return;
        const CString shown = CashRegisterText(typed.Text());
        if (shown.Equals(typed.Text())) return;
        m_typing = true;
        SetDlgItemTextW(m_hWnd, id, shown.Text());
        // Setting the text puts the caret at the start; it goes back to the end for the next
        // digit.
        SendDlgItemMessageW(m_hWnd, id, EM_SETSEL, static_cast<WPARAM>(shown.Length()), shown.Length());
        m_typing = false;
        return;
    }
    if (IsCountEdit(id)) ShowTotal();
}

// Replaces what was typed with its evaluated value when the edit loses the focus. An empty edit
// and the placeholder are left alone.
void CFormResearchList::CFormGeneral::OnEditLeave(int id) {
    if (!IsNumberEdit(id)) return;
    const CString typed = EditText(m_hWnd, id);
    if (typed.Equals(kUnknown) || typed.IsEmpty()) return;
    const CString value = EvaluateEntryText(typed.Text());
    if (!value.Equals(typed.Text())) {
        // Keeps OnEditChange from reformatting the evaluated price as if it were being typed.
        m_typing = true;
        SetDlgItemTextW(m_hWnd, id, value.Text());
        m_typing = false;
    }
    ShowTotal();
}

LRESULT CFormResearchList::CFormGeneral::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    switch (HIWORD(wParam)) {
        case EN_SETFOCUS: OnEditEnter(id); return 1;
        case EN_CHANGE: OnEditChange(id); return 1;
        case EN_KILLFOCUS: OnEditLeave(id); return 1;
        default: break;
    }
    // The detail owns this page and decides about closing and moving between records, so these
    // commands are passed to it. Without an owner they go to the base.
    if ((id == IDOK || id == IDCANCEL || (id >= kCmdFirstRecord && id <= kCmdLastRecord)) && HIWORD(wParam) <= 1) {
        if (auto* owner = dynamic_cast<CFormWnd*>(m_pOwner)) return owner->OnCommand(wParam, lParam);
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

// Both colours are needed for a mandatory edit: SetBkColor paints behind the characters and the
// returned brush fills the rest. For this message wParam is the device context and lParam the
// edit's window.
LRESULT CFormResearchList::CFormGeneral::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CTLCOLOREDIT) {
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        if (IsMandatoryEdit(id)) {
            SetBkColor(reinterpret_cast<HDC>(wParam), kMandatoryColour);
            return reinterpret_cast<LRESULT>(MandatoryBrush());
        }
    }
    return CFormWnd::WindowProc(message, wParam, lParam);
}
