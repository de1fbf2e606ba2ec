// CFormCodeListFrame: a frame of four code lists, one tab each, every tab a
// CFormCodeListPage. The tabs are anchored to the page area and the window is
// made when first shown; the pages bring the command bar (back, OK, new,
// delete), so the frame has none of its own. OK and back close the frame with
// the pages' changes saved or discarded. The product groups and the client
// code lists are two such frames that differ only in their definitions.
#pragma once
#include "app/FormCodeListPage.h"
#include "framework/FormSwitchWnd.h"

// The tab table the frame's base is built on; constructed before it.
struct CodeListFrameParts {
    static constexpr int kPages = 4;
    SwitchPage pages[kPages] = {};
    SwitchPageTable table = {};
};

class CFormCodeListFrame : private CodeListFrameParts, public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    using CFormGroup = CFormCodeListPage;
    using CodeListFrameParts::kPages;

    struct Definition {
        const char* contextName;  // static text: "form_product_group_frame", ...
        int templateId;           // the dialog holding the tab control
        int tabControlId;
        int captionsStringId;     // the ';'-separated tab captions
        CFormCodeListPage::Definition pages[kPages];
    };

    explicit CFormCodeListFrame(const Definition& definition);
    ~CFormCodeListFrame() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

    CFormGroup m_groups[kPages];
};
