/*
 * Answers the user-field code's requests with the program's own choosers, shared recordsets,
 * detail forms and exchange settings. One stateless object at namespace scope does this, so the
 * address handed over at registration stays good while the program runs.
 */
#include "program/ProgramUserFieldLinks.h"

#include <string>

#include "app/UserFieldLinks.h"
#include "clients/ActivityLinks.h"
#include "clients/FormClientDetail.h"
#include "exchange/FormDataXchg.h"
#include "framework/FrameworkState.h"
#include "orders/FormOrderDetail.h"
#include "products/FormProductDetail.h"
#include "tables/ClientTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"

namespace {

// Stands the detail form's recordset on the record and shows the form; false when the record is not there.
bool ShowRecord(CRecordsetMaster& rows, int column, const wchar_t* id, CFormWnd& detail) {
    // The tests run before Find, so a null or empty id, or a missing main frame, leaves the shared
    // recordset where it stood.
    if (!id || !*id || !g_mainFrameForm || !rows.Find(id, column)) return false;
    g_mainFrameForm->Navigate(&detail, 2, nullptr);
    return true;
}

class CProgramUserFieldLinks : public IUserFieldLinks {
public:
    bool ChooseClient(CFormWnd*, const wchar_t*, CString& chosen) override {
        CString id;
        // The leading :: is needed, since the plain name would find this member instead of the
        // free function. The local id keeps the caller's text untouched unless a client was
        // chosen.
        if (::ChooseClient(false, &id) != 1) return false;
        chosen = id;
        return true;
    }
    bool ChooseProduct(CFormWnd*, const wchar_t*, CString& chosen) override {
        CString id;
        if (PickActivityProduct(&id) != 1) return false;
        chosen = id;
        return true;
    }
    bool ShowClient(const wchar_t* idClient) override {
        return ShowRecord(ClientListCursor, CDbfClient::kIdClient, idClient, g_formClientDetail);
    }
    bool ShowProduct(const wchar_t* idProduct) override {
        return ShowRecord(g_rsProductList, CDbfProduct::kIdProduct, idProduct, g_formProductDetail);
    }
    // Documents opened from elsewhere are shown read-only.
    bool OpenOrder(const wchar_t* idOrder) override { return g_formOrderDetail.OpenOrder(idOrder, 0) == 1; }
    CString SyncFolder() override {
        std::wstring folder = FormDataXchg().GetSyncDir();
        // Callers can append a file name directly: "D:\Sync" becomes "D:\Sync\". An empty setting
        // stays empty, as a lone backslash would mean the root of the current drive.
        if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
        return CString(folder.c_str());
    }
};

CProgramUserFieldLinks g_links;

}  // namespace

void RegisterProgramUserFieldLinks() { RegisterUserFieldLinks(&g_links); }
