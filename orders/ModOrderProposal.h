// CModOrderProposal: the order proposal of one client (ORDP), the goods the
// client is to be offered on a later document. A closed order that did not
// deliver everything it was asked for adds the rest here.
#pragma once
#include <windows.h>

#include "foundation/String.h"

class CRecordset;

class CModOrderProposal {
public:
    // Columns of ORDP.
    enum Column : int { kIdClient = 7, kIdProduct = 8, kIdDiscount = 9, kOrderPcs = 10, kUnitPrice = 11,
                        kInclVat = 13 };

    explicit CModOrderProposal(const wchar_t* idClient) : IDClient(idClient ? idClient : L"") {}

    // For every line of the recordset's view (order lines) whose ordered quantity exceeds the
    // delivered one, the rest is added to the client's proposal row of the product (added when
    // missing). The rows stay pending: the caller saves ORDP.
    void AddUndeliveredToProposal(HWND window, CRecordset& lines);

    CString IDClient;
};
