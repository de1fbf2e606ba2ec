#include "products/ModVAT.h"

#include "tables/ProductTables.h"

DEFINE_CLASS_RECORD(CModVAT, CObject);

CModVAT::CModVAT() : IContextModule("mod_order"), m_vat(&g_dbfVAT) { StampClassRecord(); }

bool CModVAT::GetVatRate(const wchar_t* idVat, double* rate) {
    CString key(idVat ? idVat : L"");
    key.TrimLeft();
    key.TrimRight();
    // IDVAT is a number column: only a numeric text can name a row (a non-number would read as 0).
    const bool found = !key.IsEmpty() && IsNumericText(key.Text()) &&
                       m_vat.Find(key.Text(), CDbfVAT::kIdVat, CRecordset::kFindInSlot);
    if (rate) *rate = found ? m_vat.GetField(CDbfVAT::kPercentVat).GetDouble() / 100.0 : 0.0;
    return found;
}

CModVAT& ModVAT() {
    static CModVAT module;
    return module;
}
