/*
 * Shows the persons of one client and keeps, for one visit, the set of those who were met.
 * ResetFilter limits both shared recordsets and fills m_met from the visit-person rows; the check
 * column is then drawn from that set alone. A click arrives in SetCellText and goes through
 * SetMet, which changes the table first and the set after it. m_idClient and m_idVisit must be set
 * before ResetFilter runs, since both criteria are made from them.
 */
#include "clients/FormVisitPersonList.h"

#include <memory>

#include "app/CommandBarButtons.h"
#include "clients/ContactPersonIds.h"
#include "clients/FormContactPersonDetail.h"
#include "database/Criteria.h"
#include "framework/UpdateOrTell.h"
#include "resources/ClientPersonsIds.h"
#include "resources/ListFormIds.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormVisitPersonList, CFormRecordsetFilter);

namespace {

constexpr unsigned kListStyle = 0x98FA000;
constexpr int kMenuId = 79;
// Command bar: new | filter, clear filter.
constexpr unsigned kButtons = 0x1A;
constexpr unsigned kSeparators = 0x2;

constexpr int kIdClient = 10;
constexpr int kPersonId = 7;
// Visit persons: IDContactPerson, IDVisit.
constexpr int kVisitPersonId = 7;
constexpr int kVisitId = 8;

// The person id stands here twice: first as the check column, whose text FormatCellText makes from
// m_met, then as an ordinary column. The check column must stay at index 0, the value of
// kMetPosition.
GridColumn g_columns[] = {GridColumnOf(kPersonId, GridColumn::kKindCheck), GridColumnOf(7),  GridColumnOf(8),
                          GridColumnOf(9),  GridColumnOf(11), GridColumnOf(12), GridColumnOf(13), GridColumnOf(14)};
GridDescriptor g_grid = {IDS_VISIT_PERSON_COLUMNS, 8, g_columns, nullptr, kListStyle, IDD_LIST_FORM, kMenuId,
                         IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

}  // namespace

CFormVisitPersonList::CFormVisitPersonList()
    : CFormRecordsetFilter(&g_grid, &g_rsContactPerson, nullptr, &g_formContactPersonDetail) {
    StampClassRecord();
    m_contextName = "form_VisitPerson_list";
    m_mode |= kModeRowsOpenDetail;
}

INT_PTR CFormVisitPersonList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

// Without a client the persons get no client criterion. LoadMet comes last because it walks
// g_rsVisitPerson under the criterion set just before.
void CFormVisitPersonList::ResetFilter() {
    g_rsContactPerson.SetCriteria(-1, nullptr, 0, true);
    if (!m_idClient.IsEmpty())
        g_rsContactPerson.SetCriteria(kIdClient, std::make_unique<CCriteriaString>(m_idClient.Text()), 0, true);
    g_rsVisitPerson.SetCriteria(-1, nullptr, 0, true);
    g_rsVisitPerson.SetCriteria(kVisitId, std::make_unique<CCriteriaString>(m_idVisit.Text()), 0, true);
    LoadMet();
}

// Clearing first means that a list without a visit shows nobody as met, rather than the persons of
// the visit before.
void CFormVisitPersonList::LoadMet() {
    m_met.clear();
    if (m_idVisit.IsEmpty()) return;
    for (bool on = g_rsVisitPerson.MoveFirst(true); on; on = g_rsVisitPerson.MoveNext(true))
        if (g_rsVisitPerson.GetField(kVisitId).GetText().Equals(m_idVisit.Text()))
            m_met.insert(g_rsVisitPerson.GetField(kVisitPersonId).GetText().Text());
}

bool CFormVisitPersonList::IsMet(const wchar_t* idCPerson) const {
    return idCPerson && *idCPerson && m_met.count(idCPerson) != 0;
}

// Asking for the state a person already has does nothing, so a second mark adds no second row.
// Without a visit nothing can be marked.
void CFormVisitPersonList::SetMet(const wchar_t* idCPerson, bool met) {
    if (!idCPerson || !*idCPerson || m_idVisit.IsEmpty() || IsMet(idCPerson) == met) return;
    if (met) {
        if (!g_rsVisitPerson.AddNew()) return;
        g_rsVisitPerson.GetField(kVisitId).SetText(m_idVisit.Text());
        g_rsVisitPerson.GetField(kVisitPersonId).SetText(idCPerson);
        // The set follows only a successful Update, so the check does not show a mark that was not
        // stored.
        if (g_rsVisitPerson.Update()) m_met.insert(idCPerson);
        return;
    }
    // Both ids must match, as the same person can have rows for other visits. The walk ends at the
    // match and does not move on from a deleted row.
    for (bool on = g_rsVisitPerson.MoveFirst(true); on; on = g_rsVisitPerson.MoveNext(true)) {
        if (!g_rsVisitPerson.GetField(kVisitPersonId).GetText().Equals(idCPerson) ||
            !g_rsVisitPerson.GetField(kVisitId).GetText().Equals(m_idVisit.Text()))
            continue;
        if (g_rsVisitPerson.Delete()) m_met.erase(idCPerson);
        return;
    }
}

CString CFormVisitPersonList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    // The position on screen is translated to the descriptor column first, so the check is still
    // found when the columns stand in another order.
    if (m_columns.PositionToColumn(position) != kMetPosition)
        return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    if (!recordset || !recordset->IsOnRow()) return CString();
    return IsMet(recordset->GetField(kPersonId).GetText().Text()) ? CString(L"1") : CString();
}

void CFormVisitPersonList::SetCellText(int row, int position, const wchar_t* text) {
    if (m_columns.PositionToColumn(position) != kMetPosition) {
        CFormRecordsetFilter::SetCellText(row, position, text);
        return;
    }
    // The clicked row must be the current one before the id is read, or another person would be
    // marked.
    if (!MoveToRow(m_master, row) || !m_master->IsOnRow()) return;
    const CString id = m_master->GetField(kPersonId).GetText();
    // Only the text "0" takes the mark away; null or any other text sets it.
    SetMet(id.Text(), !(text && lstrcmpW(text, L"0") == 0));
    m_cursor.Requery();
    if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
}

// The new row gets its id and client and is stored before the detail opens, so the modal form
// works on an existing person. The person is marked as met only when the form ends with 1 and the
// recordset still stands on a row.
void CFormVisitPersonList::AddMetPerson() {
    if (!g_rsContactPerson.AddNew()) {
        MessageBeep(0);
        return;
    }
    CString id;
    // Without an id the row just added is taken out again, so no person without a key stays
    // behind.
    if (FAILED(contactperson::NewId(this, m_idClient.Text(), &id))) {
        (void)g_rsContactPerson.Delete();
        MessageBeep(MB_ICONHAND);
        return;
    }
    g_rsContactPerson.GetField(kPersonId).SetText(id.Text());
    g_rsContactPerson.GetField(kIdClient).SetText(m_idClient.Text());
    UpdateOrTell(g_rsContactPerson, m_hWnd);

    CFormContactPersonDetail detail(true);
    detail.m_clientChoice = 0;
    detail.SetModeFlags(kModeAdd | kModeChange | kModeMove, 15);
    if (detail.DoModalForm(this, nullptr) == 1 && g_rsContactPerson.IsOnRow()) {
        const CString person = g_rsContactPerson.GetField(kPersonId).GetText();
        SetMet(person.Text(), true);
    }
    // This runs whichever way the detail ended, since the table was changed before it opened.
    ForgetSortedSource();
    ApplyColumnFilters((m_mode & kModeSorted) != 0);  // the list again, the new person in it
}

LRESULT CFormVisitPersonList::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The high word is 0 for a menu or button click and 1 for an accelerator; higher codes are
    // other control notifications and go to the base class.
    if (LOWORD(wParam) == kCmdAdd && HIWORD(wParam) <= 1) {
        AddMetPerson();
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}
