#include "framework/PropertyFrame.h"

#include <commctrl.h>

#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"

DEFINE_CLASS_RECORD(CPropertyFrame, CFormWnd);

namespace {

constexpr int kRingSize = 16;
PageDescriptor g_ring[kRingSize];
int g_ringNext = 0;
PageDescriptor* g_currentPage = nullptr;

constexpr int kStringNoSettings = 78;
constexpr int kOrderHidden = -1;
constexpr int kOrderAdminOnly = 1000;

}  // namespace

PageDescriptor* NextPageDescriptor() {
    PageDescriptor* d = &g_ring[g_ringNext];
    g_ringNext = (g_ringNext + 1) % kRingSize;
    *d = PageDescriptor{};
    return d;
}

PageDescriptor* CurrentPageDescriptor() { return g_currentPage; }

CPropertyFrame::CPropertyFrame(IDependentObjects* object, int firstPage)
    : CFormWnd(kTemplateId, kStyle | kStyleRefit, kMenuId), m_object(object), m_firstPage(firstPage) {
    StampClassRecord();
    m_contextName = "property_frame";
}

CPropertyFrame::~CPropertyFrame() {
    for (PageEntry& p : m_pages) {
        if (p.form && p.form->m_hWnd) DestroyWindow(p.form->m_hWnd);
        delete p.form;
    }
}

INT_PTR CPropertyFrame::OnInitDialog(WPARAM, DialogCreation*) {
    m_mainControl = GetDlgItem(m_hWnd, kTabControlId);
    const int count = m_object ? m_object->EnumDependents(IDependentObjects::kPropertyPages, nullptr, -1) : 0;
    std::vector<void*> list(static_cast<size_t>(count > 0 ? count : 0));
    int used = count > 0 ? m_object->EnumDependents(IDependentObjects::kPropertyPages, list.data(), -1) : 0;
    if (used > count) used = count;
    // The pages behind the common ones are for the administrator only.
    if (m_object && !FrameworkUserHasRights(L"A")) {
        const int common = m_object->m_enumExtra > 1 ? m_object->m_enumExtra : 1;
        if (used > common) used = common;
    }
    const bool admin = FrameworkUserHasRights(L"A") != 0;
    CreateChrome();
    for (int i = 0; i < used; ++i) {
        auto* d = static_cast<PageDescriptor*>(list[static_cast<size_t>(i)]);
        if (!d || !d->factory || d->order == kOrderHidden) continue;
        if (d->order >= kOrderAdminOnly && !admin) continue;
        CString caption;
        if (d->captionId >= 1) caption.LoadResourceText(g_hInstance, static_cast<UINT>(d->captionId));
        CFormWnd* page = d->factory();
        if (!page) continue;
        // A page built at run time has a fixed place; the frame keeps the order of the list.
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(caption.Text());
        SendMessageW(m_mainControl, TCM_INSERTITEMW, m_pages.size(), reinterpret_cast<LPARAM>(&item));
        m_pages.push_back({page, d});
        PageDescriptor* const before = g_currentPage;
        g_currentPage = d;
        EmbedChild(page);
        g_currentPage = before;
        if (page->m_hWnd) ShowWindow(page->m_hWnd, SW_HIDE);
    }
    SelectPage(m_firstPage >= 0 && m_firstPage < PageCount() ? m_firstPage : 0);
    return 0;
}

void CPropertyFrame::SelectPage(int index) {
    if (index < 0 || index >= PageCount()) return;
    for (int i = 0; i < PageCount(); ++i) {
        HWND w = m_pages[static_cast<size_t>(i)].form->m_hWnd;
        if (w && i != index) ShowWindow(w, SW_HIDE);
    }
    m_current = index;
    SendMessageW(m_mainControl, TCM_SETCURSEL, index, 0);
    CFormWnd* page = m_pages[static_cast<size_t>(index)].form;
    if (page->m_hWnd) {
        EmbedChild(page);
        ShowWindow(page->m_hWnd, SW_SHOW);
        SetWindowPos(page->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
}

void CPropertyFrame::Layout(int x, int y, int width, int height) {
    CFormWnd::Layout(x, y, width, height);
    if (m_current >= 0 && m_current < PageCount()) EmbedChild(m_pages[static_cast<size_t>(m_current)].form);
}

LRESULT CPropertyFrame::OnNotify(WPARAM wParam, NMHDR* header) {
    if (header && header->hwndFrom == m_mainControl && header->code == TCN_SELCHANGE) {
        SelectPage(static_cast<int>(SendMessageW(m_mainControl, TCM_GETCURSEL, 0, 0)));
        return 0;
    }
    return CFormWnd::OnNotify(wParam, header);
}

LRESULT CPropertyFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case IDOK:
            // Every page takes its data from its controls and stores its settings.
            for (PageEntry& p : m_pages) {
                if (!p.form->m_hWnd) continue;
                PageDescriptor* const before = g_currentPage;
                g_currentPage = p.descriptor;
                p.form->OnCommand(IDOK, 0);
                g_currentPage = before;
            }
            EndDialog(m_hWnd, IDOK);
            return 1;
        case IDCANCEL:
            EndDialog(m_hWnd, IDCANCEL);
            return 1;
        default:
            return CFormWnd::OnCommand(wParam, lParam);
    }
}

INT_PTR CPropertyFrame::RunModal(CFormWnd* caller) {
    if (!m_object || m_object->EnumDependents(IDependentObjects::kPropertyPages, nullptr, -1) <= 0) {
        CString text;
        text.LoadResourceText(g_hInstance, kStringNoSettings);
        return seams::ShowMessageBox(caller ? caller->m_hWnd : nullptr, text.Text(), GetApplicationName(), MB_OK);
    }
    CFormWnd* owner = g_mainFrameForm ? g_mainFrameForm : caller;
    RECT rect = {};
    RECT* where = nullptr;
    if (owner && owner->m_hWnd && GetWindowRect(owner->m_hWnd, &rect)) where = &rect;
    CFormWnd* const active = g_activeForm;
    void* const parameter = g_formParameter;
    g_activeForm = this;
    m_modal = 1;
    const INT_PTR result = DoModal(owner, where, nullptr, 0);
    m_modal = 0;
    Deactivate(active);
    g_activeForm = active;
    g_formParameter = parameter;
    if (g_mainFrameForm) g_mainFrameForm->WindowProc(WM_ACTIVATE, WA_ACTIVE, 0);
    return result;
}

INT_PTR ShowProperties(CFormWnd* caller, IDependentObjects* object, int firstPage) {
    CPropertyFrame frame(object, firstPage);
    return frame.RunModal(caller);
}
