// The rules of the "Organizace" page that need no window: the address type a
// client is shown with, the identifier of a new organisation above a branch,
// and the two remembered clients by which the card shows an opened branch and
// then comes back to the client shown before.
#pragma once
#include <functional>

#include "foundation/String.h"

namespace organisation {

constexpr int kClientIdWidth = 30;

// An empty AddressType becomes "D" for a branch (IDParent set), else "F" for a client that is the
// parent of another one, else "D". A stored type is kept as it is.
CString DefaultAddressType(const wchar_t* addressType, const wchar_t* idParent, bool hasBranches);

// The IDClient of a new organisation above the client: its own key followed by "_" when that
// fits the key's width and no client holds it yet; otherwise the next identifier of the page's
// template (generate gives it; false when none can be made). Empty when nothing can be given.
CString NewOrganisationId(const wchar_t* idClient, const std::function<bool(const wchar_t*)>& exists,
                          const std::function<bool(CString*)>& generate);

// The two remembered client ROWIDs. Opening (or creating) a client puts the target into the
// pending slot and the client shown so far into the return slot. Each activation of the card
// shows the pending client and moves the return slot into the pending one, so the activation
// after that shows the earlier client again and both slots end empty.
class ReturnPath {
public:
    // Another client may be opened only while nothing is pending.
    bool CanOpen() const { return m_pending.IsEmpty(); }
    // False (nothing changes) while a client is pending.
    bool Open(const wchar_t* currentRowId, const wchar_t* targetRowId);
    // For a new client: the return slot is set first and the new row's ROWID once it is written.
    void Remember(const wchar_t* currentRowId) { m_return = currentRowId; }
    void SetPending(const wchar_t* rowId) { m_pending = rowId; }
    // At the card's activation: the ROWID to show (empty: stay), the slots moved on.
    CString Advance();
    void Clear();

    const CString& Pending() const { return m_pending; }
    const CString& Return() const { return m_return; }

private:
    CString m_pending;
    CString m_return;
};

}  // namespace organisation
