// Identifiers of new contact persons. A person made for a client is named
// after the client ("K_001", "K_002"); a person made without a client, or for
// a client whose key leaves no room for the counter, takes the general
// template of contact persons.
#pragma once
#include <windows.h>

#include "foundation/Context.h"
#include "foundation/String.h"

namespace contactperson {

constexpr int kIdWidth = 30;  // IDCPerson

// The template a new person of the client starts from when its form has none of its own: the
// client's key (each "#" doubled, so that the key is never read as template codes) followed by
// "_#J3"; the general template (string 229) for an empty key or one longer than 26 characters,
// whose identifiers would not fit.
CString DefaultTemplate(const wchar_t* idClient);

// The next free IDCPerson for a person of the client (null or empty: no client).
[[nodiscard]] HRESULT NewId(IContext* form, const wchar_t* idClient, CString* out);

}  // namespace contactperson
