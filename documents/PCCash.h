// CPCCash: the printed cash document: the income or expense voucher of the
// current cash document and, four lines below it on the same page, its copy
// titled as a receipt ("Stvrzenka"), in plain letters for any printer.
#pragma once
#include "app/PrintContextText.h"
#include "database/Recordset.h"

class CPCCash : public CPrintContextText {
    DECLARE_CLASS_RECORD()
public:
    // Prints the current row of the shared cash-document recordset.
    CPCCash();

    int RenderPage() override;
    // One voucher from the current line on; the line counter ends after it.
    void PrintVoucher(bool copy);

    // "Name,Street,ZIP City" of a client row, each separator only after a part that is there.
    static CString AddressText(CRecordset& client);

private:
    // One line across the printable width, without diacritics; the counter moves to the next line.
    void Line(const wchar_t* text);
    void Separator();
};
