#include "clients/OrganisationRules.h"

namespace organisation {

CString DefaultAddressType(const wchar_t* addressType, const wchar_t* idParent, bool hasBranches) {
    const CString stored(addressType ? addressType : L"");
    if (!stored.IsEmpty()) return stored;
    if (idParent && *idParent) return CString(L"D");
    return CString(hasBranches ? L"F" : L"D");
}

CString NewOrganisationId(const wchar_t* idClient, const std::function<bool(const wchar_t*)>& exists,
                          const std::function<bool(CString*)>& generate) {
    CString id(idClient ? idClient : L"");
    id.AppendText(L"_");
    // A key cut back to the field's width would be the client's own (it would become its own
    // parent), and an existing key would give two clients one identifier.
    if (id.Length() <= kClientIdWidth && !exists(id.Text())) return id;
    CString generated;
    if (!generate(&generated) || generated.IsEmpty() || exists(generated.Text())) return CString();
    return generated;
}

bool ReturnPath::Open(const wchar_t* currentRowId, const wchar_t* targetRowId) {
    if (!CanOpen()) return false;
    m_return = currentRowId;
    m_pending = targetRowId;
    return true;
}

CString ReturnPath::Advance() {
    CString show = m_pending;
    m_pending = m_return;
    m_return.Empty();
    return show;
}

void ReturnPath::Clear() {
    m_pending.Empty();
    m_return.Empty();
}

}  // namespace organisation
