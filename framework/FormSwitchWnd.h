// CFormSwitchWnd: a form whose body is a set of pages, each page another
// form, shown as the tabs of a tab control (detail forms) or as the items of
// a list view with icon and description (the module list, the pane forms).
// A static page table lists the pages; the settings "FormAccess<i>" (list)
// and "PageAccess<i>" (tabs) may reorder or hide page i, and pages ordered
// from 1000 up appear only for users with the administrator's right "A".
// The switch form embeds its page forms, keeps the current page in step with
// its own activation, data exchange and access mode, and enumerates its
// pages' dependents after its own.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "framework/FormWnd.h"

class CFormWnd;
using SwitchPageFactory = CFormWnd* (*)();

// One page: a definition of the static table, and also the entry an item
// of the control points to (factory pages get an entry of their own).
struct SwitchPage {
    short iconId;     // icon resource of the page's image, 0 none
    short captionId;  // string id of the caption when above 0
    CFormWnd* form;   // the page form; null for items the derived form handles itself
    SwitchPageFactory factory;  // makes the form when the table has kPagesFromFactories
    void* parameter;  // the form parameter while the page is shown
    int order;        // 0 default, -1 hidden, 1000 and above for the administrator only
};

// The static table of one switch form. Its first three values are the
// form's style, template and command-bar menu. Orders that the settings
// change stay changed in the table for the rest of the run.
struct SwitchPageTable {
    unsigned style;        // 0x100000 (kStyleNoTabControl) shows the pages in a list view
    int templateId;        // 0: a plain window
    int menuId;            // command-bar menu
    int controlId;         // the tab control or list view in the template; 0: the form makes it
    int stringId;          // list: the column list (width;caption;...); tabs: the ';'-separated captions; 0 none
    unsigned controlStyle; // made control: its window style; template control: its extended style
    unsigned flags;        // kPagesFromFactories
    int pageCount;
    SwitchPage* pages;
};

class CFormSwitchWnd : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    enum : unsigned { kPagesFromFactories = 0x2 };
    // InsertPage flags.
    enum : unsigned { kPageHeapEntry = 0x1, kPageOwnsForm = 0x2 };
    // Posted to select a page after the notification that asked for it: wParam index, lParam flags.
    static constexpr UINT kMsgSelectPage = WM_USER + 202;

    explicit CFormSwitchWnd(SwitchPageTable* table);
    ~CFormSwitchWnd() override;

    LRESULT OnCreate(CREATESTRUCTW* create) override;
    LRESULT OnNotify(WPARAM wParam, NMHDR* header) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Destroy() override;
    BOOL Show(int command) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    void SetModeFlags(unsigned value, unsigned mask) override;
    void Layout(int x, int y, int width, int height) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int Deactivate(CFormWnd* next) override;
    int ExchangeData(int direction) override;
    void EnableControls(int enable) override;
    int Navigate(CFormWnd* target, unsigned flags, void* parameter) override;
    int EnumDependents(int kind, void** out, int extra) override;

    // A list item was opened (click, double click or Enter; flag 1 for the
    // double click or for Enter with double-click opening): selects its page.
    virtual void OnItemActivate(int item, int flag);
    // Selects the page and shows its form; 1 when it was shown.
    virtual int SelectPage(int index, unsigned flags);
    // Shows the page step tabs on (wrapping round), as Ctrl+Tab and Ctrl+Shift+Tab do; false when
    // the form shows no tabs.
    bool StepPage(int step);

    // (Re)builds all pages from the table, once the window exists.
    void BuildPages();
    // The item index of the new page; 0 when the page is hidden or needs a
    // right the user lacks; -1 when it could not be added.
    int InsertPage(int iconId, const wchar_t* caption, CFormWnd* form, void* parameter, unsigned flags,
                   SwitchPage* definition, int order);
    // The same for a form the page owns from now on (freed with the page, or at once when it does not come).
    int InsertOwnedPage(int iconId, const wchar_t* caption, std::unique_ptr<CFormWnd> form, void* parameter, int order);
    int AddPageFromTable(SwitchPage* definition, unsigned tableFlags, int order, const wchar_t* caption);
    // Removes the page (negative: all, last first); 1 when there was one.
    int RemovePage(int index);
    // The page's entry (negative: the selected or current one); null when none.
    SwitchPage* GetPage(int index);
    int GetPageCount();
    // The index of the page whose form is the active form; -1 when none.
    int FindActivePage();

    bool IsList() const { return (m_style & kStyleNoTabControl) != 0; }
    SwitchPageTable* Table() const { return m_table; }

private:
    int FindPageOf(const CFormWnd* form);

    // An entry made for a page and, with kPageOwnsForm, its form: both go with the page.
    struct OwnedPage {
        std::unique_ptr<SwitchPage> entry;
        std::unique_ptr<CFormWnd> form;
    };

    SwitchPageTable* m_table;
    std::vector<OwnedPage> m_ownedPages;
    std::vector<int> m_tabOrders;  // the order each tab was placed by, by tab index
    bool m_reselecting = false;  // putting the page of the form left back after a refused change

private:
    // The tab a change of the tab control's selection goes to: the neighbour of the current one
    // for an arrow key, else the one last clicked; -1 when none.
    int TabChangeTarget();
};

// Steps the pages of the innermost tabbed switch form holding the active form (Ctrl+Tab); false
// when there is none.
bool StepActiveTabPage(int step);

// The program-wide tab-click point: where (as the lParam of WM_LBUTTONDOWN)
// the left button was last pressed on a switch form's tab control.
extern LPARAM g_tabClickPoint;
// Subclass procedure of the switch forms' tab controls: records the tab-click point.
LRESULT CALLBACK TabControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
