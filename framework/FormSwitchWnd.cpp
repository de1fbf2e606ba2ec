/*
 * Runs a form whose pages are other forms, picked through a tab control or a list view. The lParam
 * of a page's item points to its SwitchPage entry, which comes from the table or is allocated for
 * the page, and lookups go from item to entry to form. BuildPages fills the control through
 * InsertPage; a user's choice is posted as kMsgSelectPage and reaches SelectPage, which navigates
 * to the form. RemovePage deletes an item before its entry is freed. With tabs, m_tabOrders runs
 * parallel to the items and has to change together with them.
 */
#include "framework/FormSwitchWnd.h"

#include <commctrl.h>

#include <cstdint>
#include <cwchar>
#include <vector>

#include "database/SettingValue.h"
#include "foundation/PropertyString.h"
#include "foundation/String.h"
#include "framework/CtlControl.h"
#include "framework/CtlListView.h"
#include "framework/FrameworkState.h"
#include "framework/Subclass.h"
#include "framework/SwitchPageOrder.h"

DEFINE_CLASS_RECORD(CFormSwitchWnd, CFormWnd);

// Packed client position of the last left press on a subclassed tab control. TabControlProc stores
// it before the control handles the press, because TCN_SELCHANGING does not name the new tab and
// TabChangeTarget has to find it by a hit test.
LPARAM g_tabClickPoint = 0;

namespace {

CFormWnd* AsForm(CDialog* dialog) {
    return dialog && dialog->IsKindOf("CFormWnd") ? static_cast<CFormWnd*>(dialog) : nullptr;
}

// The entry an item points to, whatever it holds; null past the items.
SwitchPage* ItemEntry(HWND control, bool list, int index) {
    // A control without a selection reports index -1, so that case ends here as null.
    if (!control || index < 0) return nullptr;
    if (list) {
        LVITEMW item = {};
        item.mask = LVIF_PARAM;
        item.iItem = index;
        if (!SendMessageW(control, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
        return reinterpret_cast<SwitchPage*>(item.lParam);
    }
    TCITEMW item = {};
    item.mask = TCIF_PARAM;
    if (!SendMessageW(control, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item))) return nullptr;
    return reinterpret_cast<SwitchPage*>(item.lParam);
}

// Restores the form parameter and the active form a page insertion set for the page form.
class InsertionScope {
public:
    // Code that runs while the page is inserted sees this entry and form in the two globals. As a
    // scope object it puts the old values back on each of the several returns of InsertPage.
    InsertionScope(SwitchPage* entry, CFormWnd* form) : m_parameter(g_formParameter), m_active(g_activeForm) {
        g_formParameter = entry;
        g_activeForm = form;
    }
    ~InsertionScope() {
        g_formParameter = m_parameter;
        g_activeForm = m_active;
    }
    InsertionScope(const InsertionScope&) = delete;
    InsertionScope& operator=(const InsertionScope&) = delete;

private:
    void* m_parameter;
    CFormWnd* m_active;
};

}  // namespace

// ---- Construction -----------------------------------------------------------

CFormSwitchWnd::CFormSwitchWnd(SwitchPageTable* table)
    : CFormWnd(table->templateId, table->style, table->menuId), m_table(table) {
    StampClassRecord();
}

CFormSwitchWnd::~CFormSwitchWnd() {
    // Heap entries and the forms made for them belong to the pages.
    if (m_hWnd && IsWindow(m_hWnd)) RemovePage(-1);
}

// ---- Pages ------------------------------------------------------------------

int CFormSwitchWnd::GetPageCount() {
    if (!m_mainControl) return 0;
    return static_cast<int>(SendMessageW(m_mainControl, IsList() ? LVM_GETITEMCOUNT : TCM_GETITEMCOUNT, 0, 0));
}

// A negative index stands for the selected item. A list entry may come back with a null form,
// while a tab entry without a form is reported as null; code that runs for tabs alone can
// therefore use the form unchecked, and code shared with lists has to test it.
SwitchPage* CFormSwitchWnd::GetPage(int index) {
    if (!m_mainControl) return nullptr;
    if (IsList()) {
        if (index < 0) index = static_cast<int>(SendMessageW(m_mainControl, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
        return ItemEntry(m_mainControl, true, index);
    }
    if (index < 0) index = static_cast<int>(SendMessageW(m_mainControl, TCM_GETCURSEL, 0, 0));
    SwitchPage* entry = ItemEntry(m_mainControl, false, index);
    return entry && entry->form ? entry : nullptr;
}

int CFormSwitchWnd::FindPageOf(const CFormWnd* form) {
    // A null form would otherwise match the first entry that has no form.
    if (!form) return -1;
    const int count = GetPageCount();
    for (int i = 0; i < count; ++i) {
        SwitchPage* entry = ItemEntry(m_mainControl, IsList(), i);
        if (entry && entry->form == form) return i;
    }
    return -1;
}

int CFormSwitchWnd::FindActivePage() { return FindPageOf(g_activeForm); }

// Returns the index of the new item, -1 when the page could not be inserted, and 0 when
// ResolveOrder turns it down; 0 is also the index of a first item.
int CFormSwitchWnd::InsertPage(int iconId, const wchar_t* caption, CFormWnd* form, void* parameter, unsigned flags,
                               SwitchPage* definition, int order) {
    // Our own entry, and a form a factory made for it, are held here; they go
    // when the page does not come, and go over to the page when it does.
    OwnedPage owned;
    SwitchPage* entry = definition;
    if (!definition || (flags & kPageHeapEntry)) {
        // An allocated entry carries its own form, parameter and order, so a form made by a
        // factory is not written into the table's definition. Ownership of the form is taken in
        // this branch alone, so kPageOwnsForm has no effect for a definition used directly.
        owned.entry = std::make_unique<SwitchPage>(SwitchPage{0, 0, form, nullptr, parameter, order});
        if (flags & kPageOwnsForm) owned.form.reset(form);
        entry = owned.entry.get();
        flags |= kPageHeapEntry;
    }
    if (!m_mainControl) return -1;
    // Called once the item is in place. The move hands over the heap pointers without moving the
    // entry itself, so the address stored in the item's lParam stays valid.
    auto keepEntry = [&] {
        if (owned.entry) m_ownedPages.push_back(std::move(owned));
    };

    int resolved = 0;
    // Decided before the control or any window is touched, so a page that is turned down leaves
    // nothing to undo.
    if (!switchpages::ResolveOrder(order, entry->order, FrameworkUserHasRights(L"A") != 0, resolved)) {
        return 0;
    }

    InsertionScope scope(entry, form);
    const int count = GetPageCount();
    std::vector<int> orders;
    orders.reserve(static_cast<size_t>(count));
    // A list reads the orders from the entries. Tabs use m_tabOrders instead, because a definition
    // keeps its own order even when its tab was placed by another one. The resize brings the copy
    // to the item count, filling with 0 where orders are lacking.
    if (IsList()) {
        for (int i = 0; i < count; ++i) {
            SwitchPage* other = ItemEntry(m_mainControl, true, i);
            orders.push_back(other ? other->order : 0);
        }
    } else {
        orders = m_tabOrders;
        orders.resize(static_cast<size_t>(count));
    }

    if (IsList()) {
        const int position = switchpages::ListPosition(orders, resolved);
        if (form) {
            // An on-demand form is not embedded now and just gets this form as owner, unless it
            // already has one. Other list forms are embedded before their item exists, so a
            // failure leaves no item behind.
            if (form->Style() & kStyleOnDemand) {
                if (!form->m_pOwner) form->m_pOwner = this;
            } else if (!EmbedChild(form)) {
                return -1;
            }
        }
        // The caption may hold several fields: the first becomes the item text, the others fill
        // the subitems from 1 on. Three fields thus fill the item and subitems 1 and 2.
        CPropertyString fields;
        fields.Parse(caption);
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = position;
        item.pszText = const_cast<wchar_t*>(fields.GetCount() ? fields[0].Text() : L"");
        item.lParam = reinterpret_cast<LPARAM>(entry);
        if (iconId) {
            item.mask |= LVIF_IMAGE;
            item.iImage = CtlListView(m_mainControl).AddIcon(iconId);
        }
        // The control's answer, not the position asked for, is the index used for the subitems and
        // returned to the caller.
        const int index = static_cast<int>(SendMessageW(m_mainControl, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (index < 0) {
            return -1;
        }
        for (int k = 1; k < fields.GetCount(); ++k) {
            LVITEMW sub = {};
            sub.iSubItem = k;
            sub.pszText = const_cast<wchar_t*>(fields[k].Text());
            SendMessageW(m_mainControl, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&sub));
        }
        keepEntry();
        return index;
    }

    const int position = switchpages::TabPosition(orders, resolved);
    // The tab keeps the order it was placed by; a definition keeps its own,
    // so that a page for the administrator stays his when the pages are
    // built again for another user.
    if (entry != definition) entry->order = resolved;
    TCITEMW item = {};
    item.mask = TCIF_PARAM;
    item.lParam = reinterpret_cast<LPARAM>(entry);
    if (caption) {
        item.mask |= TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(caption);
    }
    if (iconId) {
        item.mask |= TCIF_IMAGE;
        item.iImage = CtlTab(m_mainControl).AddIcon(iconId);
    }
    const int index = static_cast<int>(SendMessageW(m_mainControl, TCM_INSERTITEMW, position, reinterpret_cast<LPARAM>(&item)));
    if (index < 0) {
        return -1;
    }
    // The vector is first brought to the item count from before the insertion, so that begin() +
    // index is a valid place. With orders 1 and 5 and a new order 3 at index 1 it becomes 1, 3, 5.
    m_tabOrders.resize(static_cast<size_t>(count));
    m_tabOrders.insert(m_tabOrders.begin() + index, resolved);
    // The count already includes the new item, so 1 means the first tab. Its form is embedded at
    // once; for later tabs just the item is inserted here.
    if (form && GetPageCount() == 1) {
        if (!EmbedChild(form)) {
            // The tab must not keep pointing to an entry that is freed.
            SendMessageW(m_mainControl, TCM_DELETEITEM, index, 0);
            m_tabOrders.erase(m_tabOrders.begin() + index);
            return -1;
        }
        if (IsWindowVisible(m_hWnd)) form->Show(SW_SHOW);
    }
    keepEntry();
    return index;
}

int CFormSwitchWnd::InsertOwnedPage(int iconId, const wchar_t* caption, std::unique_ptr<CFormWnd> form, void* parameter,
                                    int order) {
    // The released pointer is owned again as soon as InsertPage, which gets no definition,
    // allocates an entry. The form is therefore deleted when the insertion fails, and the caller
    // must not use it afterwards.
    return InsertPage(iconId, caption, form.release(), parameter, kPageOwnsForm, nullptr, order);
}

// A positive captionId replaces the caption passed in. With factories the form is made here, a
// null result ends with -1, and an order of 0 falls back to the one in the definition.
int CFormSwitchWnd::AddPageFromTable(SwitchPage* definition, unsigned tableFlags, int order, const wchar_t* caption) {
    CString text;
    if (definition->captionId > 0) {
        if (CString* loaded = LoadTempString(static_cast<UINT>(definition->captionId))) text = *loaded;
        caption = text.Text();
    }
    CFormWnd* form = definition->form;
    unsigned flags = tableFlags;
    if (tableFlags & kPagesFromFactories) {
        form = definition->factory ? definition->factory() : nullptr;
        if (!form) return -1;
        flags |= kPageHeapEntry;
        if (order == 0) order = definition->order;
    }
    return InsertPage(definition->iconId, caption, form, definition->parameter, flags, definition, order);
}

int CFormSwitchWnd::RemovePage(int index) {
    if (index < 0) {
        int removed = 0;
        // Going from the last item to the first keeps the remaining indexes valid: three pages go
        // as 2, 1, 0. The sum counts the items that had an entry.
        for (int i = GetPageCount() - 1; i >= 0; --i) removed += RemovePage(i);
        return removed;
    }
    // Every item goes, also one whose entry has no form (GetPage skips those).
    SwitchPage* entry = ItemEntry(m_mainControl, IsList(), index);
    if (!entry) return 0;
    // The item goes first, so the control no longer holds the entry's address while the form is
    // destroyed and the entry freed. The order at the same index goes with it, or the later tabs
    // would be paired with the wrong orders.
    SendMessageW(m_mainControl, IsList() ? LVM_DELETEITEM : TCM_DELETEITEM, index, 0);
    if (!IsList() && index < static_cast<int>(m_tabOrders.size())) m_tabOrders.erase(m_tabOrders.begin() + index);
    if (entry->form && entry->form->m_hWnd) entry->form->Destroy();
    for (auto owned = m_ownedPages.begin(); owned != m_ownedPages.end(); ++owned) {
        if (owned->entry.get() != entry) continue;
        // The entry outlives its form for a moment, and its form pointer is cleared first so that
        // nothing reached through the entry during the deletion finds a half-destroyed form.
        if (owned->form) {
            entry->form = nullptr;
            owned->form.reset();
        }
        // The global must not keep the address of an entry about to be freed.
        if (g_formParameter == entry) g_formParameter = nullptr;
        m_ownedPages.erase(owned);
        break;
    }
    return 1;
}

void CFormSwitchWnd::BuildPages() {
    if (!m_hWnd) return;
    CreateChrome();
    if (!m_mainControl) return;
    // A rebuild first takes down the pages as they were: their own entries
    // and forms are freed, their windows destroyed.
    RemovePage(-1);
    const CString path = SettingsStorePath();
    // A stored order replaces the one in the table: page 2 of a list reads FormAccess2, page 2 of
    // a tab form PageAccess2. The number is the position in the table, not the item index. The
    // value is written into the table itself, so it remains for later builds. A form without a
    // context name reads no settings.
    auto applySetting = [&](const wchar_t* format, int i) {
        if (!m_contextName) return;
        wchar_t key[32];
        swprintf(key, 32, format, i);
        CSettingValue setting(path.Text(), key);
        if (setting.Exists()) m_table->pages[i].order = setting.GetInt();
    };

    if (IsList()) {
        // RemovePage leaves an item whose entry is null in place; this clears such items too.
        SendMessageW(m_mainControl, LVM_DELETEALLITEMS, 0, 0);
        CtlListView list(m_mainControl);
        // Columns survive the removal of the items, so they are inserted just once and a rebuild
        // does not double them.
        if (m_table->stringId && list.ColumnCount() == 0)
            (void)list.InsertColumnsFromResource(static_cast<UINT>(m_table->stringId));
        for (int i = 0; i < m_table->pageCount; ++i) {
            SwitchPage& definition = m_table->pages[i];
            applySetting(L"FormAccess%d", i);
            CString caption;
            bool hasCaption = false;
            if (definition.captionId > 0) {
                if (CString* loaded = LoadTempString(static_cast<UINT>(definition.captionId))) {
                    caption = *loaded;
                    hasCaption = true;
                }
            }
            CFormWnd* form = definition.form;
            unsigned flags = 0;
            int order = 0;
            // With factories, each build makes new forms, and the pages own them together with
            // their entries; a factory that yields no form drops its page. Without factories the
            // item points straight to the table's definition and nothing is owned.
            if (m_table->flags & kPagesFromFactories) {
                form = definition.factory ? definition.factory() : nullptr;
                if (!form) continue;
                flags = kPageOwnsForm | kPageHeapEntry;
                order = definition.order;
            }
            InsertPage(definition.iconId, hasCaption ? caption.Text() : nullptr, form, definition.parameter, flags,
                       &definition, order);
        }
        return;
    }

    SendMessageW(m_mainControl, TCM_DELETEALLITEMS, 0, 0);
    m_tabOrders.clear();
    CPropertyString captions;
    if (m_table->stringId) (void)captions.LoadString(g_hInstance, static_cast<UINT>(m_table->stringId));
    for (int i = 0; i < m_table->pageCount; ++i) {
        SwitchPage& definition = m_table->pages[i];
        applySetting(L"PageAccess%d", i);
        // All tab captions come from one string resource, split into fields by table position. A
        // page beyond the last field gets an empty caption, unless its own captionId supplies one
        // in AddPageFromTable.
        const wchar_t* caption = i < captions.GetCount() ? captions[i].Text() : L"";
        AddPageFromTable(&definition, m_table->flags, definition.order, caption);
    }
    SubclassControl(m_mainControl, TabControlProc);
}

// ---- Selection --------------------------------------------------------------

int CFormSwitchWnd::SelectPage(int index, unsigned flags) {
    SwitchPage* entry = GetPage(index);
    if (!entry) return 0;
    if (index < 0)
        index = static_cast<int>(IsList() ? SendMessageW(m_mainControl, LVM_GETNEXTITEM, -1, LVNI_SELECTED)
                                          : SendMessageW(m_mainControl, TCM_GETCURSEL, 0, 0));
    if (IsList()) {
        LVITEMW state = {};
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        SendMessageW(m_mainControl, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&state));
    } else {
        SendMessageW(m_mainControl, TCM_SETCURSEL, index, 0);
        // Only the selected tab counts as pressed. A change by the arrow keys moves the selection
        // without moving the pressed mark, and the tab control takes the next click on a tab for
        // the end of that press instead of a change of page.
        const int count = GetPageCount();
        for (int i = 0; i < count; ++i) {
            TCITEMW state = {};
            state.mask = TCIF_STATE;
            state.dwStateMask = TCIS_BUTTONPRESSED;
            state.dwState = i == index ? TCIS_BUTTONPRESSED : 0;
            SendMessageW(m_mainControl, TCM_SETITEMW, i, reinterpret_cast<LPARAM>(&state));
        }
    }
    CFormWnd* form = entry->form;
    // A page that follows its parent takes over the low four mode bits before it is shown; a mode
    // of 0x2D passes on 0x0D.
    if (form && (form->Mode() & kModeFollowParent)) form->SetModeFlags(m_mode & 15, 15);

    // Kept before the navigation, which may change g_activeForm; the way back after a failure
    // needs the form shown until now.
    CFormWnd* const active = g_activeForm;
    if (!IsList()) flags |= kNavLeaveActive | kNavNoRecord;
    // The base version is named on purpose: the override would find this form's page and call
    // SelectPage again without end.
    if (CFormWnd::Navigate(form, flags, entry)) return 1;
    // Back to the page of the form that was shown; once only, so that a
    // page that cannot be shown again does not send us round.
    if (!IsList() && !m_reselecting) {
        m_reselecting = true;
        Navigate(active, 0, nullptr);
        m_reselecting = false;
    }
    return 0;
}

int CFormSwitchWnd::Navigate(CFormWnd* target, unsigned flags, void* parameter) {
    // Values up to 4 are not treated as form addresses and go to the base class unchanged, as does
    // a form that is none of the pages.
    if (reinterpret_cast<uintptr_t>(target) > 4) {
        const int index = FindPageOf(target);
        if (index >= 0) return SelectPage(index, flags);
    }
    return CFormWnd::Navigate(target, flags, parameter);
}

void CFormSwitchWnd::OnItemActivate(int item, int) {
    // Posted rather than called, so the list finishes its own notification before the page
    // changes. A click beside the items reports -1 and is ignored.
    if (item != -1) PostMessageW(m_hWnd, kMsgSelectPage, static_cast<WPARAM>(item), 0);
}

// ---- Activation and the current page ---------------------------------------

int CFormSwitchWnd::Activate(CFormWnd* previous, unsigned flags) {
    if (!CFormWnd::Activate(previous, flags)) return 0;
    // A list waits for the user's choice, while a tab form has to show a page at once: the
    // selected one, or the first when none is selected or kNavFirstPage asks for it.
    if (!IsList()) {
        int index = m_mainControl ? static_cast<int>(SendMessageW(m_mainControl, TCM_GETCURSEL, 0, 0)) : -1;
        if (index < 0 || (flags & kNavFirstPage)) index = 0;
        SelectPage(index, flags | kNavKeepActiveData | kNavNoLoad);
    }
    return 1;
}

int CFormSwitchWnd::Deactivate(CFormWnd* next) {
    if (!IsList()) {
        SwitchPage* current = GetPage(-1);
        // The page is asked before this form is, so a refusal leaves this form's own deactivation
        // undone.
        if (current && !current->form->Deactivate(next)) return 0;
    }
    return CFormWnd::Deactivate(next);
}

int CFormSwitchWnd::ExchangeData(int direction) {
    if (IsList()) return 0;
    SwitchPage* current = GetPage(-1);
    if (!current || !current->form->m_hWnd) return 0;
    return current->form->ExchangeData(direction);
}

// Reaches the selected page alone, and just when it follows its parent; SetModeFlags below goes
// through all pages, shown or not.
void CFormSwitchWnd::EnableControls(int enable) {
    SwitchPage* current = GetPage(-1);
    if (!current || !current->form || !current->form->m_hWnd) return;
    if (current->form->Mode() & kModeFollowParent) current->form->EnableControls(enable);
}

void CFormSwitchWnd::SetModeFlags(unsigned value, unsigned mask) {
    CFormWnd::SetModeFlags(value, mask);
    const int count = GetPageCount();
    for (int i = 0; i < count; ++i) {
        SwitchPage* entry = ItemEntry(m_mainControl, IsList(), i);
        if (entry && entry->form && (entry->form->Mode() & kModeFollowParent)) entry->form->SetModeFlags(value, mask);
    }
}

BOOL CFormSwitchWnd::Show(int command) {
    const BOOL result = CFormWnd::Show(command);
    if (!IsList()) {
        SwitchPage* current = GetPage(-1);
        if (current && current->form->m_hWnd) current->form->Show(command);
    }
    return result;
}

void CFormSwitchWnd::Layout(int x, int y, int width, int height) {
    if (IsList()) {
        CFormWnd::Layout(x, y, width, height);
        if (m_mainControl) SendMessageW(m_mainControl, LVM_ARRANGE, LVA_ALIGNTOP, 0);
    } else {
        // The tab control follows its anchors; a switch form neither scrolls
        // nor has caption buttons of its own.
        AnchorMainControl(x, y, width, height);
    }
    // The page is fitted into the new area by embedding it again, with m_repositioning set for
    // that one call. A page without a window is skipped, so a resize does not create one.
    SwitchPage* current = GetPage(-1);
    if (current && current->form && current->form->m_hWnd) {
        m_repositioning = 1;
        EmbedChild(current->form);
        m_repositioning = 0;
    }
}

// ---- Messages ---------------------------------------------------------------

LRESULT CFormSwitchWnd::OnNotify(WPARAM wParam, NMHDR* header) {
    if (header && m_mainControl && header->hwndFrom == m_mainControl) {
        switch (header->code) {
            // Sent while the old tab is still selected. The active form first validates, then is
            // told which form comes next; either can refuse, and a result of 1 keeps the old tab.
            case TCN_SELCHANGING: {
                if (!g_activeForm) break;
                bool veto = !g_activeForm->Validate();
                if (!veto) {
                    SwitchPage* page = GetPage(TabChangeTarget());
                    veto = !g_activeForm->Deactivate(page ? page->form : nullptr);
                }
                if (veto) {
                    // A dialog procedure hands back a notification result through DWLP_MSGRESULT;
                    // without it the control would not see the refusal. A window made without a
                    // template needs just the return value.
                    if (m_templateId) SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, 1);
                    return 1;
                }
                break;
            }
            case TCN_SELCHANGE:
                // The control already reports the new tab here. The message is posted so that the
                // control is done with the click or key before the forms change.
                PostMessageW(m_hWnd, kMsgSelectPage, SendMessageW(m_mainControl, TCM_GETCURSEL, 0, 0), 0);
                break;
            case LVN_KEYDOWN: {
                const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(header);
                if (key->wVKey == VK_RETURN) {
                    const int item = static_cast<int>(SendMessageW(m_mainControl, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
                    if (item >= 0) OnItemActivate(item, (m_style & kStyleListDoubleClick) ? 1 : 0);
                } else if (key->wVKey == VK_BACK) {
                    PostMessageW(m_hWnd, WM_COMMAND, IDCANCEL, 0);
                }
                break;
            }
            case NM_CLICK:
                // The style bits decide whether one click or two open an item; with neither set,
                // Enter still does.
                if (IsList() && (m_style & kStyleListSingleClick))
                    OnItemActivate(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem, 0);
                break;
            case NM_DBLCLK:
                if (IsList() && (m_style & kStyleListDoubleClick))
                    OnItemActivate(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem, 1);
                break;
            default:
                break;
        }
    }
    return CFormWnd::OnNotify(wParam, header);
}

namespace {

// IDOK to the page forms from index on, each with its entry as the form
// parameter; a page that had it stays on the command chain, so that the
// command does not come back to it through its owner or as the active form.
LRESULT OkToPages(CFormSwitchWnd& form, int index, WPARAM wParam, LPARAM lParam) {
    const int count = form.GetPageCount();
    for (; index < count; ++index) {
        SwitchPage* entry = ItemEntry(form.MainControl(), form.IsList(), index);
        if (entry && entry->form && entry->form->m_hWnd) break;
    }
    // The end of the recursion: once no page with a window is left, this form's own handling of
    // IDOK runs, and its result is the one returned. The results of the pages are dropped.
    if (index >= count) return form.CFormWnd::OnCommand(wParam, lParam);
    SwitchPage* entry = ItemEntry(form.MainControl(), form.IsList(), index);
    void* const parameter = g_formParameter;
    g_formParameter = entry;
    entry->form->OnCommand(wParam, lParam);
    g_formParameter = parameter;
    CommandHopGuard handled(entry->form);
    // Recursion instead of a loop keeps the guard of each page handled so far alive. With three
    // open pages, all three guards are on the chain when the base handler finally runs.
    return OkToPages(form, index + 1, wParam, lParam);
}

}  // namespace

LRESULT CFormSwitchWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // An IDOK that returns here while this form is already passing it on goes to the base class,
    // or the pages would receive it over and over.
    if (LOWORD(wParam) != IDOK || CommandHopGuard::IsOnChain(this)) return CFormWnd::OnCommand(wParam, lParam);
    CommandHopGuard guard(this);
    return OkToPages(*this, 0, wParam, lParam);
}

LRESULT CFormSwitchWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_DESTROY reaches a window before its children are destroyed, so the control can still be
    // asked for its items. After Destroy has removed the pages, this call finds none.
    if (message == WM_DESTROY) RemovePage(-1);
    else if (message == kMsgSelectPage) SelectPage(static_cast<int>(wParam), static_cast<unsigned>(lParam));
    return CFormWnd::WindowProc(message, wParam, lParam);
}

void CFormSwitchWnd::Destroy() {
    RemovePage(-1);
    CFormWnd::Destroy();
}

INT_PTR CFormSwitchWnd::OnInitDialog(WPARAM, DialogCreation*) {
    m_mainControl = GetDlgItem(m_hWnd, m_table->controlId);
    if (m_mainControl && m_table->controlStyle) {
        // For a control from the dialog template, controlStyle holds extended control styles, and
        // passing it as mask too leaves the other bits alone. In OnCreate the same field supplies
        // ordinary window styles.
        const UINT message = IsList() ? LVM_SETEXTENDEDLISTVIEWSTYLE : TCM_SETEXTENDEDSTYLE;
        SendMessageW(m_mainControl, message, m_table->controlStyle, m_table->controlStyle);
    }
    BuildPages();
    return 0;
}

LRESULT CFormSwitchWnd::OnCreate(CREATESTRUCTW*) {
    // A controlId of 0 means that the form makes its own control, sized to the client area.
    if (m_table->controlId == 0) {
        RECT client;
        GetClientRect(m_hWnd, &client);
        m_mainControl = CreateWindowExW(0, IsList() ? WC_LISTVIEWW : WC_TABCONTROLW, L"",
                                        m_table->controlStyle | WS_CHILD | WS_CLIPSIBLINGS, 0, 0, client.right,
                                        client.bottom, m_hWnd, nullptr, g_hInstance, nullptr);
    }
    // A result of -1 from WM_CREATE makes the creation of the window fail, so no form without its
    // control is left.
    if (!m_mainControl) return -1;
    BuildPages();
    return 0;
}

int CFormSwitchWnd::EnumDependents(int kind, void** out, int extra) {
    // The pages exist only with the window.
    if (!m_hWnd) {
        // Embedding in the owner is tried first, because the pages to be counted are built when
        // the window is created.
        if (CFormWnd* owner = AsForm(m_pOwner)) owner->EmbedChild(this);
    }
    int total = CFormWnd::EnumDependents(kind, out, extra);
    const int count = GetPageCount();
    for (int i = 0; i < count; ++i) {
        SwitchPage* entry = ItemEntry(m_mainControl, IsList(), i);
        // Each page writes behind what is already stored. With 2 entries of its own and pages
        // giving 3 and 1, the pages start at 2 and 5 and the total is 6. A null out just counts.
        if (entry && entry->form) total += entry->form->EnumDependents(kind, out ? out + total : nullptr, extra);
    }
    return total;
}

namespace {

// The key the tab control is handling now; 0 while it handles none.
WPARAM g_tabKey = 0;

}  // namespace

int CFormSwitchWnd::TabChangeTarget() {
    const int current = static_cast<int>(SendMessageW(m_mainControl, TCM_GETCURSEL, 0, 0));
    if (g_tabKey) {
        // The arrow keys step to the neighbouring tab; the click point is stale then.
        if (g_tabKey == VK_LEFT || g_tabKey == VK_UP) return current - 1;
        if (g_tabKey == VK_RIGHT || g_tabKey == VK_DOWN) return current + 1;
        return -1;
    }
    TCHITTESTINFO hit = {};
    // The casts keep the sign of the packed coordinates: a low word of 0xFFFE means -2, not 65534.
    hit.pt.x = static_cast<short>(LOWORD(g_tabClickPoint));
    hit.pt.y = static_cast<short>(HIWORD(g_tabClickPoint));
    return static_cast<int>(SendMessageW(m_mainControl, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

// False means that this form cannot step, so the caller goes on to an outer one. True means the
// request is used up, also with a single page or when the active form refuses to be left.
bool CFormSwitchWnd::StepPage(int step) {
    if (IsList() || !m_mainControl || !IsWindowVisible(m_mainControl)) return false;
    const int count = GetPageCount();
    if (count < 2) return true;
    const int current = static_cast<int>(SendMessageW(m_mainControl, TCM_GETCURSEL, 0, 0));
    // The second modulo keeps the result from going negative: with three tabs, stepping -1 from 0
    // gives (-1 + 3) % 3 = 2, and stepping +1 from 2 gives 0.
    const int target = ((current + step) % count + count) % count;
    // As a click on the tab: the page shown may refuse to be left.
    if (g_activeForm) {
        SwitchPage* page = GetPage(target);
        if (!g_activeForm->Validate() || !g_activeForm->Deactivate(page ? page->form : nullptr)) return true;
    }
    // TCM_SETCURSEL sends no change notifications, hence the checks by hand above and the posted
    // message that brings the page in.
    SendMessageW(m_mainControl, TCM_SETCURSEL, target, 0);
    PostMessageW(m_hWnd, kMsgSelectPage, target, 0);
    return true;
}

// Walks from the active form outwards through the owners, so with nested tab forms the innermost
// one that can step takes the request.
bool StepActiveTabPage(int step) {
    for (CDialog* owner = g_activeForm; owner; owner = owner->m_pOwner) {
        if (!owner->IsKindOf("CFormSwitchWnd")) continue;
        auto* form = static_cast<CFormSwitchWnd*>(owner);
        if (form->StepPage(step)) return true;
    }
    return false;
}

LRESULT CALLBACK TabControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) g_tabClickPoint = lParam;
    if (message != WM_KEYDOWN) return CallSubclassedProc(control, message, wParam, lParam);
    // Esc on the tabs leaves the form as it does in any field of its pages.
    if (wParam == VK_ESCAPE) {
        PostMessageW(GetParent(control), WM_COMMAND, IDCANCEL, 0);
        return 0;
    }
    // TCN_SELCHANGING arrives inside the call below, and TabChangeTarget needs the key just then.
    // The previous value is put back afterwards, so nested key handling keeps its own key and a
    // later mouse click finds 0.
    const WPARAM outer = g_tabKey;
    g_tabKey = wParam;
    const LRESULT result = CallSubclassedProc(control, message, wParam, lParam);
    g_tabKey = outer;
    return result;
}
