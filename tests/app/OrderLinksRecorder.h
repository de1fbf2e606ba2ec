// The order link as the order module registers it, for the tests of forms
// that open orders: it records the orders it was asked to open and answers
// nothing else.
#pragma once
#include <string>
#include <vector>

#include "app/UserFieldLinks.h"

class OrderLinksRecorder : public IUserFieldLinks {
public:
    bool ChooseClient(CFormWnd*, const wchar_t*, CString&) override { return false; }
    bool ChooseProduct(CFormWnd*, const wchar_t*, CString&) override { return false; }
    bool ShowClient(const wchar_t*) override { return false; }
    bool ShowProduct(const wchar_t*) override { return false; }
    bool OpenOrder(const wchar_t* idOrder) override {
        opened.push_back(idOrder);
        return true;
    }
    CString SyncFolder() override { return CString(); }

    std::vector<std::wstring> opened;
};
