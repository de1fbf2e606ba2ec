// The VAT module: the rate of a VAT ID. It shares its settings context with
// the order module ("mod_order") and keeps its own cursor over the VAT table.
#pragma once
#include "database/RecordsetMaster.h"
#include "foundation/Context.h"
#include "foundation/Object.h"

class CModVAT : public CObject, public IContextModule {
    DECLARE_CLASS_RECORD()
public:
    CModVAT();

    // rate := PercentVAT / 100 of the VAT row whose IDVAT is the text (both trimmed); true when found,
    // else rate := 0. The cursor stays on the row found. A null rate is not written.
    bool GetVatRate(const wchar_t* idVat, double* rate);

    CRecordsetMaster& Cursor() { return m_vat; }

private:
    CRecordsetMaster m_vat;
};

// The one VAT module, built on first use (after the table objects it reads).
CModVAT& ModVAT();
