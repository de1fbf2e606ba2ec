// What the user-field page needs of the subsystems built on the shell: the
// client chooser and detail, the product picker and detail, the order form
// and the synchronised folder. Each of them registers itself at start-up;
// until then the page's links do nothing.
#pragma once
#include <windows.h>

#include "foundation/String.h"

class CFormWnd;

class IUserFieldLinks {
public:
    // The modal chooser over the main window (the picker over the page), preselecting current;
    // true with the chosen IDClient / IDProduct.
    virtual bool ChooseClient(CFormWnd* page, const wchar_t* current, CString& chosen) = 0;
    virtual bool ChooseProduct(CFormWnd* page, const wchar_t* current, CString& chosen) = 0;
    // Shows the record's detail form; false when it is not there.
    virtual bool ShowClient(const wchar_t* idClient) = 0;
    virtual bool ShowProduct(const wchar_t* idProduct) = 0;
    virtual bool OpenOrder(const wchar_t* idOrder) = 0;
    // The synchronised folder, ending with a path separator.
    virtual CString SyncFolder() = 0;

protected:
    ~IUserFieldLinks() = default;
};

void RegisterUserFieldLinks(IUserFieldLinks* links);
IUserFieldLinks* UserFieldLinks();

// Opens a file of a user field: value is a path below the synchronised folder, as the server sent it.
// A value that leads outside the folder, or names a file the shell would run, opens nothing and shows
// "Error(%x)open file '%s'" (E_ACCESSDENIED) on owner; so does a file that cannot be opened.
HRESULT OpenUserFieldFile(HWND owner, const wchar_t* syncFolder, const wchar_t* value);
