/*
 * Builds the identifier template of a new contact person from the client's key and passes it to
 * the shared id generator, with the general template as the fallback.
 */
#include "clients/ContactPersonIds.h"

#include "database/IdGenerator.h"
#include "framework/FrameworkState.h"
#include "resources/StringIds.h"
#include "tables/ClientTables.h"

namespace contactperson {

namespace {

constexpr int kIdColumn = 7;
constexpr wchar_t kCounterSuffix[] = L"_#J3";
constexpr int kSuffixLength = 4;  // "_" and three digits once expanded

}  // namespace

CString DefaultTemplate(const wchar_t* idClient) {
    CString result;
    // The key is measured before its "#" are doubled, since each pair stands for one character:
    // "A#1" counts as 3 and gives "A##1_#J3".
    const int length = idClient ? lstrlenW(idClient) : 0;
    if (length == 0 || length + kSuffixLength > kIdWidth) {
        result.LoadResourceText(g_hInstance, IDS_IDTEMPLATE_229);
        return result;
    }
    for (const wchar_t* c = idClient; *c; ++c) {
        if (*c == L'#') result.AppendChar(L'#');
        result.AppendChar(*c);
    }
    result.AppendText(kCounterSuffix);
    return result;
}

HRESULT NewId(IContext* form, const wchar_t* idClient, CString* out) {
    const CString idTemplate = DefaultTemplate(idClient);
    return GenerateIdForForm(form, &g_dbfContactPerson, kIdColumn, idTemplate.Text(), out);
}

}  // namespace contactperson
