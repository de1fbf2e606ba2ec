// The default property pages of a form: its name and its option letters
// (which record operations it allows, whether its name becomes the main
// window's title). Shown in the property frame of forms that offer them; the
// form they edit is the object of the page's descriptor. Their settings take
// effect at the edited form's next activation.
#pragma once
#include "foundation/DX.h"
#include "foundation/String.h"
#include "framework/FormWnd.h"

// What both pages share: the name, the options and where they are stored.
class CPropertyPageBase : public CFormWnd {
public:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;

    CString m_name;
    CString m_options;

protected:
    struct PageLayout {
        int nameEdit;
        int titleBox;  // the "F" box, which also unlocks the name
        const CDX::FlagEntry* flags;
        int flagCount;
    };
    CPropertyPageBase(int templateId, const char* contextName, const PageLayout& layout);
    // The form whose settings the page edits; null outside a property frame.
    CFormWnd* EditedForm() const;

private:
    PageLayout m_layout;
};

class CPropertyPageDetail : public CPropertyPageBase {
public:
    CPropertyPageDetail();
};

class CPropertyPageList : public CPropertyPageBase {
public:
    CPropertyPageList();
};

// Factories named by page descriptors: a new page, null when memory is short.
CFormWnd* CreatePropertyPageDetail();
CFormWnd* CreatePropertyPageList();
