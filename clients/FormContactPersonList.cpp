/*
 * Lists the rows of the shared cursor g_rsContactPerson, for everybody or for the one client in
 * m_idClient. That id steers the rest: ResetFilter narrows the rows by it, InitNewRecord writes it
 * into a new row, and both ways into the shared detail form use it to decide whether the client
 * may be changed there.
 */
#include "clients/FormContactPersonList.h"

#include <memory>

#include "app/CommandBarButtons.h"
#include "clients/ContactPersonIds.h"
#include "clients/FormContactPersonDetail.h"
#include "database/Criteria.h"
#include "database/LookupTable.h"
#include "framework/UpdateOrTell.h"
#include "resources/ClientPersonsIds.h"
#include "resources/ListFormIds.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormContactPersonList, CFormRecordsetFilter);

namespace {

constexpr unsigned kListStyle = 0x98FA000;
constexpr int kMenuId = 79;
// Command bar: new, delete | filter, clear filter | export.
constexpr unsigned kButtons = 0x201E;
// 0x14 has bits 2 and 4 set: a separator before the third button (filter) and the fifth (export).
constexpr unsigned kSeparators = 0x14;

constexpr int kIdClient = 10;
constexpr uint16_t kClientName = (0xFE << 8) | 20;  // the Name of the client found by IDClient

// The descriptor points into the columns of the same object, so a copy would still refer to the
// original; the grids are therefore handed out by address.
struct PersonGrid {
    GridColumn columns[8] = {GridColumnOf(7),  GridColumnOf(8),  GridColumnOf(9),  GridColumnOf(11),
                             GridColumnOf(12), GridColumnOf(13), GridColumnOf(14),
                             GridColumnOf(kClientName, GridColumn::kKindText, kIdClient)};
    GridDescriptor descriptor = {IDS_CONTACT_PERSON_COLUMNS, 8, columns, nullptr, kListStyle, IDD_LIST_FORM, kMenuId,
                                 IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};
};

// Local statics are built on first use, so the descriptor is ready even while the global list
// below is being constructed, and it outlives the forms that point to it.
GridDescriptor* PersonGridFor(bool onCard) {
    static PersonGrid global, card;
    return onCard ? &card.descriptor : &global.descriptor;
}

}  // namespace

CFormContactPersonList g_formContactPersonList;

CFormContactPersonList::CFormContactPersonList(bool onCard, unsigned extraStyle)
    : CFormRecordsetFilter(PersonGridFor(onCard), &g_rsContactPerson, nullptr, &g_formContactPersonDetail) {
    StampClassRecord();
    m_contextName = "form_ContactPerson_list";
    m_style |= extraStyle;
    m_mode |= kModeRowsOpenDetail;
    if (onCard) m_mode |= kModeFollowParent;
}

INT_PTR CFormContactPersonList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

// The client's criterion is put back right after the clearing, so a reset on the card never shows
// other clients' persons.
void CFormContactPersonList::ResetFilter() {
    g_rsContactPerson.SetCriteria(-1, nullptr, 0, true);
    if (!m_idClient.IsEmpty())
        g_rsContactPerson.SetCriteria(kIdClient, std::make_unique<CCriteriaString>(m_idClient.Text()), 0, true);
}

void CFormContactPersonList::InitNewRecord() {
    if (!g_rsContactPerson.IsOnRow()) return;
    CString id;
    if (FAILED(contactperson::NewId(this, m_idClient.Text(), &id))) {
        // Every number of the template is taken: no person without a key.
        (void)g_rsContactPerson.Delete();
        MessageBeep(MB_ICONHAND);
        return;
    }
    g_rsContactPerson.GetField(7).SetText(id.Text());
    if (!m_idClient.IsEmpty()) g_rsContactPerson.GetField(kIdClient).SetText(m_idClient.Text());
    // Written only now, with key and client both set, so the table gets the new person in one
    // piece.
    UpdateOrTell(g_rsContactPerson, m_hWnd);
    g_formContactPersonDetail.m_clientChoice = m_idClient.IsEmpty() ? 1 : 0;
}

// The choice is set before the base opens the form, because the detail reads it when it enables
// the client box.
void CFormContactPersonList::OpenDetailForm(int row) {
    // A person shown for one client stays that client's; in the list of everybody it may change.
    g_formContactPersonDetail.m_clientChoice = m_idClient.IsEmpty() ? 1 : 0;
    CFormRecordsetFilter::OpenDetailForm(row);
}
