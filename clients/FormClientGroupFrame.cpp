#include "clients/FormClientGroupFrame.h"

#include "resources/ClientPersonsIds.h"
#include "resources/StringIds.h"
#include "tables/DbfGroup.h"

DEFINE_CLASS_RECORD(CFormClientGroupFrame, CFormSwitchWnd);

namespace {

// Tabs anchored to the page area, the window made when first shown; the pages bring the command bar.
constexpr unsigned kFrameStyle = 0x90F0000;
constexpr int kMenuId = 79;

using Rights = CFormCodeListPage::Rights;

SwitchPage g_pages[CFormClientGroupFrame::kPages] = {};
SwitchPageTable g_table = {kFrameStyle, IDD_CLIENT_GROUP_FRAME, kMenuId, IDC_CLIENT_GROUP_FRAME_TABS,
                           IDS_CLIENT_GROUP_PAGES, 0, 0, CFormClientGroupFrame::kPages, g_pages};

}  // namespace

CFormClientGroupFrame g_formClientGroupFrame;

CFormClientGroupFrame::CFormClientGroupFrame()
    : CFormSwitchWnd(&g_table),
      m_groups{CFormGroup({"form_Client_group1", &g_dbfClientGroup1, 1, IDS_CLIENT_GROUP_COLUMNS, IDS_IDTEMPLATE_223,
                           Rights::kAdministratorOnly}),
               CFormGroup({"form_Client_group2", &g_dbfClientGroup2, 2, IDS_CLIENT_GROUP_COLUMNS, IDS_IDTEMPLATE_223,
                           Rights::kAdministratorOnly}),
               CFormGroup({"form_Client_type", &g_dbfClientType, 3, IDS_CLIENT_GROUP_COLUMNS, IDS_IDTEMPLATE_223,
                           Rights::kAdministratorOnly}),
               CFormGroup({"form_Client_category", &g_dbfClientCategory, 4, IDS_CLIENT_GROUP_COLUMNS,
                           IDS_IDTEMPLATE_223, Rights::kAdministratorOnly})} {
    StampClassRecord();
    m_contextName = "form_client_group_frame";
    for (int i = 0; i < kPages; ++i) g_pages[i].form = &m_groups[i];
}

CFormClientGroupFrame::~CFormClientGroupFrame() {
    for (SwitchPage& page : g_pages) page.form = nullptr;
}

LRESULT CFormClientGroupFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    // OK and back close the frame with the pages' changes saved or discarded.
    if (HIWORD(wParam) <= 1 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        (void)CloseDetailForm(this, LOWORD(wParam) == IDOK ? 1 : 2);
        return 1;
    }
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}
