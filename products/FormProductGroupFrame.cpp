#include "products/FormProductGroupFrame.h"

#include "resources/ProductFormIds.h"
#include "resources/StringIds.h"
#include "tables/DbfGroup.h"

DEFINE_CLASS_RECORD(CFormProductGroupFrame, CFormSwitchWnd);

namespace {

// Tabs anchored to the page area, the window made when first shown. The pages
// bring the command bar (back, OK, new, delete), so the frame has none of its own.
constexpr unsigned kFrameStyle = 0x90F0000;
constexpr int kMenuId = 79;

using Rights = CFormCodeListPage::Rights;

SwitchPage g_groupPages[CFormProductGroupFrame::kLevels] = {};
SwitchPageTable g_groupTable = {kFrameStyle, IDD_PRODUCT_GROUP_FRAME, kMenuId, IDC_PRODUCT_GROUP_FRAME_TABS,
                                IDS_PRODUCT_GROUP_TABS, 0, 0, CFormProductGroupFrame::kLevels, g_groupPages};

}  // namespace

CFormProductGroupFrame g_formProductGroupFrame;

CFormProductGroupFrame::CFormProductGroupFrame()
    : CFormSwitchWnd(&g_groupTable),
      m_groups{CFormGroup({"form_product_group1", &g_dbfGroup1, 1, IDS_PRODUCT_GROUP_COLUMNS, IDS_IDTEMPLATE_113,
                           Rights::kFormOptions}),
               CFormGroup({"form_product_group2", &g_dbfGroup2, 2, IDS_PRODUCT_GROUP_COLUMNS, IDS_IDTEMPLATE_113,
                           Rights::kFormOptions}),
               CFormGroup({"form_product_group3", &g_dbfGroup3, 3, IDS_PRODUCT_GROUP_COLUMNS, IDS_IDTEMPLATE_113,
                           Rights::kFormOptions}),
               CFormGroup({"form_product_group4", &g_dbfGroup4, 4, IDS_PRODUCT_GROUP_COLUMNS, IDS_IDTEMPLATE_113,
                           Rights::kFormOptions})} {
    StampClassRecord();
    m_contextName = "form_product_group_frame";
    for (int i = 0; i < kLevels; ++i) g_groupPages[i].form = &m_groups[i];
}

CFormProductGroupFrame::~CFormProductGroupFrame() {
    for (SwitchPage& page : g_groupPages) page.form = nullptr;
}

LRESULT CFormProductGroupFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    // OK and back close the frame with the pages' changes saved or discarded.
    if (HIWORD(wParam) <= 1 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        (void)CloseDetailForm(this, LOWORD(wParam) == IDOK ? 1 : 2);
        return 1;
    }
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}
