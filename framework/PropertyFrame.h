// CPropertyFrame: the modal "Nastavení" dialog that shows, one tab per page,
// the property pages an object offers (the columns of a grid, the options of
// a printout...). The object lists its pages as page descriptors through
// IDependentObjects (kind 1); the frame makes each page with the descriptor's
// factory, runs modally over the main window and reports OK or Cancel.
#pragma once
#include <windows.h>

#include <new>

#include "framework/FormSwitchWnd.h"
#include "framework/FormWnd.h"

struct PageDescriptor {
    short iconId;              // 0: none
    short captionId;           // string-table caption; below 1: none
    CFormWnd* (*factory)();    // a new page form, or null
    void* object;              // what the page edits
    int order;                 // -1 not shown; 1000 and more only for users with right A
};

// A descriptor's factory for a page class: a new page, which the frame owns,
// or null when memory runs out.
template <class Page>
CFormWnd* NewPropertyPage() {
    return new (std::nothrow) Page;
}

// The program-wide ring of 16 descriptors built at run time: each call hands
// out the next entry, so a descriptor stays valid until 16 more were built.
PageDescriptor* NextPageDescriptor();

// What the page being made or shown by a property frame edits (its
// descriptor's object, handed to the page as its form parameter); null
// outside a frame.
void* CurrentPageObject();

class CPropertyFrame : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kTemplateId = 93;
    static constexpr int kMenuId = 79;
    static constexpr int kTabControlId = 1052;
    static constexpr unsigned kStyle = 0xD0FA000;

    CPropertyFrame(IDependentObjects* object, int firstPage);
    ~CPropertyFrame() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    // 1 OK, 2 Cancel; without pages, the answer to the message box that says so.
    virtual INT_PTR RunModal(CFormWnd* caller);

    IDependentObjects* m_object;
    int m_firstPage;
};

// Constructs a frame over the object, runs it and destroys it; its result.
INT_PTR ShowProperties(CFormWnd* caller, IDependentObjects* object, int firstPage);
