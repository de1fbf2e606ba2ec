// Navigation between forms: hide the form the user leaves, show the target
// in its host, and record the step in the program's history for back and
// forward. A step that the left form or the target refuses leaves history,
// active form and screen as they were.
#include <cstdint>

#include "framework/FormWnd.h"
#include "framework/FrameworkState.h"

namespace {

CFormWnd* OwnerFormOf(CFormWnd* form) {
    return form->m_pOwner && form->m_pOwner->IsKindOf("CFormWnd") ? static_cast<CFormWnd*>(form->m_pOwner) : nullptr;
}

}  // namespace

// The target is a form or a small code in the pointer's place: 1 goes back, 2 goes forward, and 0,
// 3 and 4 are turned down. The result is 1 when the step was made, or for kNavQuery when it could
// be made.
int CFormWnd::Navigate(CFormWnd* target, unsigned flags, void* parameter) {
    CFormHistory& history = FormHistory();
    const uintptr_t code = reinterpret_cast<uintptr_t>(target);
    const bool toForm = code > 4;
    const bool back = code == 1;
    if (!toForm && code != 1 && code != 2) return 0;

    if (back && history.IsEmpty()) return 0;
    if (back && (flags & kNavQuery)) return 1;
    if (code == 2 && (flags & kNavQuery)) {
        return history.Peek(history.Position() + 1).shown ? 1 : 0;
    }

    // Taken before the first change, so that a refusal at any later stage can put history and
    // globals back.
    const CFormHistory::Snapshot saved = history.Save();
    CFormWnd* const savedActive = g_activeForm;
    CFormWnd* const savedPrevious = g_previousForm;
    void* const savedParameter = g_formParameter;

    CFormWnd* previous = nullptr;
    CFormWnd* next = nullptr;
    CFormWnd* host = nullptr;
    if (toForm) {
        if (flags & kNavClearHistory) history.SetPosition(-1);
        history.DropAhead();
        if (flags & kNavLeaveActive) previous = g_activeForm;
        else if (FormHistoryEntry* current = history.Current()) previous = current->shown;
        // A target owned by a form is shown in that owner; only without one does the form that was
        // called become the host.
        host = OwnerFormOf(target);
        if (!host) host = this;
        next = target;
    } else if (back) {
        previous = history.Current()->shown;
        history.SetPosition(history.Position() - 1);
        if (history.IsEmpty()) {
            // Behind the first entry lies the main frame, which serves as both target and host;
            // giveUp tests next != host so that it is not hidden.
            next = host = g_mainFrameForm;
            history.Clear();
        } else {
            next = history.Current()->shown;
            host = history.Current()->host;
            history.DropAhead();
        }
    } else {
        const int position = history.Position() + 1;
        if (!history.Peek(position).shown) return 0;
        if (FormHistoryEntry* current = history.Current()) previous = current->shown;
        history.SetPosition(position);
        next = history.Current()->shown;
        host = history.Current()->host;
    }

    CFormWnd* const wasActive = g_activeForm;
    if (g_activeForm && !(flags & kNavKeepActiveData)) {
        g_activeForm->ExchangeData(1);
        g_activeForm = nullptr;
    }

    // A form that hosts the target must stay up, so it is not deactivated. If Deactivate refuses,
    // g_previousForm and g_formParameter still hold their old values and need no restoring.
    const bool leftPrevious = previous && previous != host;
    if (leftPrevious && !previous->Deactivate(next)) {
        history.Restore(saved);
        g_activeForm = savedActive;
        return 0;
    }
    if (!next) return 1;

    // The globals change before EmbedChild and Activate, so code run by these already finds the
    // new form and its parameter.
    g_previousForm = wasActive;
    g_activeForm = next;
    g_formParameter = parameter;

    // Puts everything back and shows the left form again, its controls as
    // they were: the target could not be shown.
    auto giveUp = [&]() {
        history.Restore(saved);
        if (next != host && next != previous && next->m_hWnd) next->Show(SW_HIDE);
        g_activeForm = savedActive;
        g_previousForm = savedPrevious;
        g_formParameter = savedParameter;
        if (leftPrevious && previous->m_hWnd) {
            const unsigned mode = previous->Mode();
            previous->SetMode(previous->Mode() | kModeNoAccessCheck);  // it was shown a moment ago
            previous->Activate(next, (mode >> 8) & 0xF);
            // The mode is read again because Activate may have changed other bits; the access
            // check bit alone returns to its earlier value.
            previous->SetMode((previous->Mode() & ~kModeNoAccessCheck) | (mode & kModeNoAccessCheck));
            previous->EnableControls((previous->Mode() & kModeChange) ? 1 : 0);
        }
        return 0;
    };

    if (!next->m_hWnd || (next->Style() & kStyleRefit)) {
        if (!host->EmbedChild(next)) return giveUp();
    }
    if ((next->Style() & kStyleFirstPage) && toForm) flags |= kNavFirstPage;
    // Back and forward only move the position and are not recorded. The entry is made before
    // Activate, and giveUp removes it if the target refuses.
    if (toForm && !(flags & (kNavClearHistory | kNavNoRecord))) history.Record(host, next);
    if (!next->Activate(previous, flags)) return giveUp();

    // The mode is read after Activate, which may have set it; the data is loaded last, into a form
    // already shown.
    next->EnableControls((next->Mode() & kModeChange) ? 1 : 0);
    if (!(flags & kNavNoLoad)) next->ExchangeData(0);
    return 1;
}
