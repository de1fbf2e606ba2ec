// CFormProductGroupFrame: the product groups, one tab per group level, each a
// code-list page over its table (group1.dbf to group4.dbf). A new group takes
// its ID from the page's "IDTemplate" setting, else from "GR<level>#J3".
// Who may edit follows the form's access and options like any list form.
#pragma once
#include "app/FormCodeListPage.h"
#include "framework/FormSwitchWnd.h"

class CFormProductGroupFrame : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    using CFormGroup = CFormCodeListPage;
    static constexpr int kLevels = 4;

    CFormProductGroupFrame();
    ~CFormProductGroupFrame() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

    CFormGroup m_groups[kLevels];
};

extern CFormProductGroupFrame g_formProductGroupFrame;
