/*
 * Runs a modal dialog whose tab pages are supplied by the object it is opened for. ShowProperties
 * makes the frame, RunModal first checks that the object has pages at all, and OnInitDialog then
 * collects the page descriptors and turns each usable one into a form on a tab. An object can take
 * its descriptors from the shared ring here, and a page finds the object it edits through
 * CurrentPageObject.
 */
#include "framework/PropertyFrame.h"

#include <commctrl.h>

#include <vector>

#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"

DEFINE_CLASS_RECORD(CPropertyFrame, CFormSwitchWnd);

namespace {

constexpr int kRingSize = 16;
PageDescriptor g_ring[kRingSize];
int g_ringNext = 0;

constexpr int kStringNoSettings = 78;

// Tab pages, no static pages: the object's descriptors are added at run time.
SwitchPageTable g_frameTable = {CPropertyFrame::kStyle, CPropertyFrame::kTemplateId, CPropertyFrame::kMenuId,
                                CPropertyFrame::kTabControlId, 0, 0, 0, 0, nullptr};

}  // namespace

// The ring has 16 slots, so a descriptor survives 15 further calls and the sixteenth clears it for
// reuse. Callers must not free it or hold on to it.
PageDescriptor* NextPageDescriptor() {
    PageDescriptor* d = &g_ring[g_ringNext];
    g_ringNext = (g_ringNext + 1) % kRingSize;
    *d = PageDescriptor{};
    return d;
}

// The cast is unchecked: g_formParameter has to be null or point to a SwitchPage when this is
// called.
void* CurrentPageObject() {
    auto* entry = static_cast<SwitchPage*>(g_formParameter);
    return entry ? entry->parameter : nullptr;
}

CPropertyFrame::CPropertyFrame(IDependentObjects* object, int firstPage)
    : CFormSwitchWnd(&g_frameTable), m_object(object), m_firstPage(firstPage) {
    StampClassRecord();
    m_style |= kStyleRefit;
    m_contextName = "property_frame";
}

CPropertyFrame::~CPropertyFrame() = default;

INT_PTR CPropertyFrame::OnInitDialog(WPARAM, DialogCreation*) {
    m_mainControl = GetDlgItem(m_hWnd, kTabControlId);
    BuildPages();
    // A null buffer asks for the count alone, which sizes the list for the second call.
    const int count = m_object ? m_object->EnumDependents(IDependentObjects::kPropertyPages, nullptr, -1) : 0;
    if (count <= 0) return 0;
    std::vector<void*> list(static_cast<size_t>(count));
    int used = m_object->EnumDependents(IDependentObjects::kPropertyPages, list.data(), -1);
    // The second call may report more than the first, and reading past the list is prevented here.
    if (used > count) used = count;
    // The pages behind the common ones are for the administrator only.
    if (!FrameworkUserHasRights(L"A")) {
        // At least one page remains: m_enumExtra of 0 gives 1, and 3 out of 5 pages keeps the
        // first three.
        const int common = m_object->m_enumExtra > 1 ? m_object->m_enumExtra : 1;
        if (used > common) used = common;
    }
    for (int i = 0; i < used; ++i) {
        auto* d = static_cast<PageDescriptor*>(list[static_cast<size_t>(i)]);
        // A descriptor without a factory cannot make a form, so it is passed over and the
        // remaining pages still appear.
        if (!d || !d->factory) continue;
        CString caption;
        if (d->captionId >= 1) caption.LoadResourceText(g_hInstance, static_cast<UINT>(d->captionId));
        CFormWnd* page = d->factory();
        if (page) InsertPage(d->iconId, caption.Text(), page, d->object, kPageHeapEntry | kPageOwnsForm, nullptr, d->order);
    }
    // Comes after the loop, as the first page must exist before it can be selected.
    SelectPage(m_firstPage, 0x3000);
    return 0;
}

LRESULT CPropertyFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case IDOK:
            // Every page takes its data from its controls and stores its settings.
            CFormSwitchWnd::OnCommand(wParam, lParam);
            // Ends the dialog only after the base class has handled OK, while the pages and their
            // controls still exist.
            EndDialog(m_hWnd, IDOK);
            return 1;
        case IDCANCEL:
            // The base handler is left out here, so the pages are not told to store anything.
            EndDialog(m_hWnd, IDCANCEL);
            return 1;
        default:
            return CFormSwitchWnd::OnCommand(wParam, lParam);
    }
}

INT_PTR CPropertyFrame::RunModal(CFormWnd* caller) {
    // With nothing to show, no dialog is created, and the caller gets the message box's result in
    // place of the dialog's.
    if (!m_object || m_object->EnumDependents(IDependentObjects::kPropertyPages, nullptr, -1) <= 0) {
        CString text;
        text.LoadResourceText(g_hInstance, kStringNoSettings);
        return seams::ShowMessageBox(caller ? caller->m_hWnd : nullptr, text.Text(), GetApplicationName(), MB_OK);
    }
    // The main frame is preferred as owner and the caller is the fallback; without a window
    // rectangle to go by, where stays null.
    CFormWnd* owner = g_mainFrameForm ? g_mainFrameForm : caller;
    RECT rect = {};
    RECT* where = nullptr;
    if (owner && owner->m_hWnd && GetWindowRect(owner->m_hWnd, &rect)) where = &rect;
    return DoModalForm(owner, where);
}

INT_PTR ShowProperties(CFormWnd* caller, IDependentObjects* object, int firstPage) {
    // The frame lives on the stack, which works because RunModal returns only once the dialog has
    // ended.
    CPropertyFrame frame(object, firstPage);
    return frame.RunModal(caller);
}
