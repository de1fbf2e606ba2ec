// The totals of the current document: three VAT classes with the delivery
// and distribution charges and the payment discount, rounded per rounding
// group, kept in running members and stored into the header.
#include <cmath>
#include <cwctype>

#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "orders/ModOrder.h"
#include "products/ModVAT.h"
#include "resources/OrderIds.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"

namespace {

// The share as a fraction with four decimals: 0.2 of 1.2 gives 0.1667. The tiny extra over one
// half lifts values that floating point leaves just under the halfway mark. whole must not be 0.
double ShareOf(double part, double whole) { return std::floor(part / whole * 10000 + 0.5000001) / 10000; }

// A numeric field that holds a value (not blanks).
bool IsFilled(CField& field) {
    // Looks at the text because the number alone cannot tell an entered 0 from a blank field.
    const CString& text = field.GetText();
    for (int i = 0; i < text.Length(); ++i)
        if (text[i] != L' ') return true;
    return false;
}

}  // namespace

// Maps a VAT ID to class 1, 2 or 3, or to 0 for none. The numbers repeat in threes: 1, 4 and 7 are
// class 1, and 5 is class 2 through (5 - 1) % 3 + 1. Outer blanks are accepted; null, a minus
// sign, zero or trailing characters give 0.
int CModOrder::VatClassOf(const wchar_t* idVat) {
    if (!idVat) return 0;
    while (*idVat == L' ') ++idVat;
    bool negative = false;
    if (*idVat == L'-') {
        negative = true;
        ++idVat;
    }
    if (!std::iswdigit(*idVat)) return 0;
    long n = 0;
    for (; std::iswdigit(*idVat); ++idVat) n = n * 10 + (*idVat - L'0');
    while (*idVat == L' ') ++idVat;
    if (*idVat || negative || n <= 0) return 0;
    return static_cast<int>((n - 1) % 3) + 1;
}

void CModOrder::WarnVatMix() {
    if (CString* text = LoadTempString(IDS_ORDER_VAT_MIX))
        (void)seams::ShowMessageBox(m_totalsWindow, text->Text(), GetApplicationName(), MB_OK | MB_ICONEXCLAMATION);
}

// The mix test has to come before the addition, as it compares the new amount with what class 1
// holds so far: a base without VAT followed by an amount with VAT warns, and so does the reverse
// in the default branch.
void CModOrder::AddToClass(const CString& idVat, double base, double vat) {
    switch (VatClassOf(idVat.Text())) {
    case 1:
        if (std::fabs(BaseVAT1) >= 0.0001 && std::fabs(TotalVAT1) < 0.0001 && std::fabs(vat) >= 0.0001) WarnVatMix();
        BaseVAT1 += base;
        TotalVAT1 += vat;
        break;
    case 2:
        BaseVAT2 += base;
        TotalVAT2 += vat;
        break;
    case 3:
        BaseVAT3 += base;
        TotalVAT3 += vat;
        break;
    default:
        // Without a VAT class the amount is a class-1 base without its VAT.
        if (std::fabs(BaseVAT1) >= 0.0001 && std::fabs(TotalVAT1) >= 0.0001 && std::fabs(base) >= 0.0001) WarnVatMix();
        BaseVAT1 += base;
        break;
    }
}

void CModOrder::ResetTotals() {
    if (HeaderCursor.IsOnRow() && !HeaderCursor.GetField(replication::kRowState).GetText().Equals(L"N")) return;
    BaseVAT1 = TotalVAT1 = BaseVAT2 = TotalVAT2 = BaseVAT3 = TotalVAT3 = 0;
    TotalDiscount = TotalAction = TotalRounding = SumBase = SumTotal = TotalDetail = TotalVATDetail = 0;
    DeliveryBase = DeliveryVAT = DistrBase = DistrVAT = 0;
    DeliveryIDVAT.Empty();
    DistrIDVAT.Empty();
    PaymentDiscount = 0;
}

// The order of the steps matters: the charges and the discount tiers read TotalDetail and
// TotalVATDetail, the discount also reduces the charges already added to the classes, and rounding
// follows once all amounts are in.
void CModOrder::RecalcTotals() {
    if (!IsDocumentOpen()) return;
    ResetTotals();
    LineCursor.Requery();
    (void)SelectDocumentRows();
    CRecordset lines(&LineCursor);
    for (bool on = lines.MoveFirst(); on; on = lines.MoveNext()) {
        AddToClass(lines.GetField(CDbfOrderDetail::kIdVat).GetText(), lines.GetField(CDbfOrderDetail::kBase).GetDouble(),
                   lines.GetField(CDbfOrderDetail::kTotalVat).GetDouble());
        TotalDiscount += lines.GetField(CDbfOrderDetail::kTotalDiscount).GetDouble();
        TotalAction += lines.GetField(CDbfOrderDetail::kTotalAction).GetDouble();
    }
    // Taken before charges and discount, so these two stay pure line sums and the delivery charge
    // does not count in the base of the distribution charge.
    TotalDetail = BaseVAT1 + BaseVAT2 + BaseVAT3;
    TotalVATDetail = TotalVAT1 + TotalVAT2 + TotalVAT3;
    CalcDeliveryAndDistribution();
    (void)CalcPaymentDiscount();
    for (double* base : {&BaseVAT1, &BaseVAT2, &BaseVAT3}) *base = Round(*base, kRoundSumBase, true);
    // With V or B the VAT is only brought to cents here; FinishTotals does the further rounding
    // for these options, moving the differences between the amounts.
    const bool cents = Rounding.HasOption(L'V') || Rounding.HasOption(L'B');
    for (double* vat : {&TotalVAT1, &TotalVAT2, &TotalVAT3})
        *vat = cents ? RoundToCents(*vat) : Round(*vat, kRoundSumVat, true);
    FinishTotals(1);
    StoreTotals();
}

void CModOrder::UpdateTotalsForLine(HWND window) {
    if (IsDocumentOpen()) {
        // The window is the owner of the VAT warning and is held only for this recalculation. The
        // credit check below runs even with no document open.
        m_totalsWindow = window;
        RecalcTotals();
        m_totalsWindow = nullptr;
    }
    (void)CheckClientCredit(window, 1, 0, 0, 0);
}

// Calculates one charge and adds it to its VAT class. With no type, an unknown type, or one with
// neither price nor coefficient, the amounts stay 0 and idVat stays empty.
void CModOrder::CalcCharge(CDatabaseFile& table, const CString& idType, bool distribution, double& base, double& vat,
                           CString& idVat) {
    base = vat = 0;
    idVat.Empty();
    if (idType.IsEmpty()) return;
    CRecordsetMaster types(&table);
    if (!types.Find(idType.Text(), CDbfDeliveryType::kIdType)) return;
    CField& price = types.GetField(CDbfDeliveryType::kPrice);
    CField& coefficient = types.GetField(CDbfDeliveryType::kCoefficient);
    if (distribution ? (!IsFilled(price) && !IsFilled(coefficient))
                     : (price.GetDouble() == 0 && coefficient.GetDouble() == 0))
        return;
    idVat = types.GetField(CDbfDeliveryType::kIdVat).GetText();
    const double rate = VatRate(idVat.Text());
    const bool inclVat = types.GetField(CDbfDeliveryType::kInclVat).GetInt() != 0;
    // Limits below 1 are no limits.
    const double freeTotal = types.GetField(CDbfDeliveryType::kFreeTotal).GetDouble();
    const bool freeInclVat = types.GetField(CDbfDeliveryType::kFreeInclVat).GetInt() != 0;
    // Reaching the free limit leaves both amounts 0 but keeps idVat set. With a limit of 100,
    // lines of 90 net plus 18 VAT are free only if the limit includes VAT.
    if (freeTotal >= 1 && freeTotal <= TotalDetail + (freeInclVat ? TotalVATDetail : 0)) return;
    // A filled price wins over the percentage; without one, a coefficient of 5 on lines of 200
    // gives 10.
    const double charge = IsFilled(price) ? price.GetDouble()
                                          : (TotalDetail + (inclVat ? TotalVATDetail : 0)) * coefficient.GetDouble() / 100;
    if (inclVat) {
        // Takes the VAT out of a gross charge: at a rate of 0.2, a charge of 12 gives 0.1667 * 12
        // = 2.0004, rounded to 2.00, and a base of 10. Getting the base by subtraction keeps the
        // two summing to the charge.
        vat = std::floor(ShareOf(rate, 1 + rate) * charge * 100 + 0.5000001) / 100;
        base = charge - vat;
    } else {
        base = charge;
        vat = charge * rate;
    }
    AddToClass(idVat, base, vat);
}

void CModOrder::CalcDeliveryAndDistribution() {
    if (!PositionHeader()) return;
    CalcCharge(g_dbfDeliveryType, HeaderCursor.GetField(CDbfOrder::kIdDeliveryType).GetText(), false, DeliveryBase,
               DeliveryVAT, DeliveryIDVAT);
    CalcCharge(g_dbfDistrType, HeaderCursor.GetField(CDbfOrder::kIdDistrType).GetText(), true, DistrBase, DistrVAT,
               DistrIDVAT);
}

int CModOrder::CalcPaymentDiscount() {
    CString payment = IDPaymentType;
    if (PositionHeader()) payment = HeaderCursor.GetField(CDbfOrder::kIdPaymentType).GetText();
    if (payment.IsEmpty() || !m_payTypes.Find(payment.Text(), CDbfPaymentType::kIdPayType)) return 0;
    // A payment type whose kAdDiscount is 0 gives no discount on top of an IDDiscount.
    if (m_payTypes.GetField(CDbfPaymentType::kAdDiscount).GetInt() == 0 && !IDDiscount.IsEmpty()) return 0;
    PaymentDiscount = 0;
    // The tiers are tested in order and the last one met wins.
    for (int k = 0; k < 4; ++k) {
        CField& total = m_payTypes.GetField(CDbfPaymentType::kTotal1 + 3 * k);
        const bool inclVat = m_payTypes.GetField(CDbfPaymentType::kInclVat1 + 3 * k).GetInt() != 0;
        if (IsFilled(total) && total.GetDouble() <= TotalDetail + (inclVat ? TotalVATDetail : 0))
            PaymentDiscount = m_payTypes.GetField(CDbfPaymentType::kDiscount1 + 3 * k).GetInt();
    }
    // Bases and VAT shrink alike, so their ratio holds: a discount of 3 gives 0.97. TotalDetail,
    // DeliveryBase and DistrBase keep their undiscounted values.
    const double factor = (100.0 - PaymentDiscount) / 100;
    if (factor != 1)
        for (double* amount : {&BaseVAT1, &BaseVAT2, &BaseVAT3, &TotalVAT1, &TotalVAT2, &TotalVAT3}) *amount *= factor;
    return 1;
}

// With complete set, rounds the total and, depending on the options, works the rounding into the
// classes. Otherwise only SumBase and SumTotal are formed from the members as they are.
void CModOrder::FinishTotals(int complete) {
    if (complete && IsDocumentOpen()) {
        SumBase = BaseVAT1 + BaseVAT2 + BaseVAT3;
        const double g = SumBase + TotalVAT1 + TotalVAT2 + TotalVAT3;
        SumTotal = g;
        const double h = Round(g, kRoundSumTotal, true);
        TotalRounding = h - g;
        if (Rounding.HasOption(L'B')) {
            // The total's rounding goes back into the classes in proportion to their gross amounts.
            double m = Round(std::fabs(g), kRoundSumTotal, true) - std::fabs(g);
            if (g < 0) m = -m;
            if (std::fabs(m) >= 0.01) {
                const double whole = SumTotal;
                // Suppose g is 200.40 and rounds to 200, so m is -0.40. A class with base 83.50
                // and VAT 16.70 has share 0.5 and takes -0.20, of which 0.1667 or -0.03334 goes to
                // VAT and -0.16666 to the base, leaving 100.00 gross. An empty class, or one of
                // opposite sign to the total, takes nothing.
                auto spread = [&](double& base, double& vat) {
                    const double share = (base + vat) / whole;
                    if (share > 0) {
                        const double t = ShareOf(vat, vat + base) * share * m;
                        base += share * m - t;
                        vat += t;
                    }
                };
                spread(BaseVAT1, TotalVAT1);
                spread(BaseVAT2, TotalVAT2);
                const double c = BaseVAT3 + TotalVAT3;
                if (c / whole > 0) {
                    const double k = ShareOf(TotalVAT3, c);
                    const double spreadC = c / whole * m + c;
                    TotalVAT3 = k * spreadC;
                    BaseVAT3 = spreadC - TotalVAT3;
                }
                // In these two cases one base is set to what the other amounts leave of h, so that
                // the six amounts add up to the rounded total.
                if (TotalVAT3 == 0)
                    BaseVAT2 = h - BaseVAT1 - TotalVAT1 - TotalVAT2 - BaseVAT3 - TotalVAT3;
                else if (TotalVAT2 == 0)
                    BaseVAT3 = h - BaseVAT1 - TotalVAT1 - BaseVAT2 - TotalVAT3 - TotalVAT2;
                // The rounding is now inside the classes; keeping it here as well would count it
                // twice in SumTotal.
                TotalRounding = 0;
            }
        }
        // With V and a letter set for this group, rounding a VAT amount moves the difference into
        // its base: if 16.67 rounds to 17, a base of 83.33 becomes 83.00 and the gross stays 100.
        const wchar_t vatLetter = Rounding.Letter(kRoundSumVat);
        if (Rounding.HasOption(L'V') && vatLetter != 0 && vatLetter != L' ') {
            for (auto [base, vat] : {std::pair{&BaseVAT1, &TotalVAT1}, std::pair{&BaseVAT2, &TotalVAT2},
                                     std::pair{&BaseVAT3, &TotalVAT3}}) {
                if (std::fabs(*vat) <= 0.01) continue;
                const double rounded = Round(*vat, kRoundSumVat, true);
                *base += *vat - rounded;
                *vat = rounded;
            }
        }
    }
    // Summed again because the steps above may have shifted amounts between the classes.
    SumBase = BaseVAT1 + BaseVAT2 + BaseVAT3;
    SumTotal = SumBase + TotalVAT1 + TotalVAT2 + TotalVAT3 + TotalRounding;
}

// The header row is updated only when some value differs, so a recalculation with the same result
// writes nothing. SumBase and SumTotal are not among the stored values.
void CModOrder::StoreTotals() {
    if (!IsDocumentOpen()) return;
    CRecordset& h = HeaderCursor;
    bool changed = false;
    auto money = [&](int column, double value) {
        CField& field = h.GetField(column);
        // Compared as stored: a difference below the column's last decimal is no change.
        const double half = 0.5 * std::pow(10.0, -field.Decimals());
        // With two decimals half is 0.005: 10.004 counts as equal to a stored 10.00, while 10.006
        // is written.
        if (std::fabs(field.GetDouble() - value) >= half) {
            field.SetDouble(value);
            changed = true;
        }
    };
    auto text = [&](int column, const CString& value) {
        CField& field = h.GetField(column);
        if (field.GetText().DiffersFrom(value.Text())) {
            field.SetText(value.Text());
            changed = true;
        }
    };
    money(CDbfOrder::kBaseVat1, BaseVAT1);
    money(CDbfOrder::kTotalVat1, TotalVAT1);
    money(CDbfOrder::kBaseVat2, BaseVAT2);
    money(CDbfOrder::kTotalVat2, TotalVAT2);
    money(CDbfOrder::kBaseVat3, BaseVAT3);
    money(CDbfOrder::kTotalVat3, TotalVAT3);
    money(CDbfOrder::kTotalDiscount, TotalDiscount);
    money(CDbfOrder::kTotalAction, TotalAction);
    money(CDbfOrder::kTotalRounding, TotalRounding);
    money(CDbfOrder::kTotalDetail, TotalDetail);
    money(CDbfOrder::kTotalVatDetail, TotalVATDetail);
    money(CDbfOrder::kDeliveryBase, DeliveryBase);
    text(CDbfOrder::kDeliveryIdVat, DeliveryIDVAT);
    money(CDbfOrder::kDeliveryVat, DeliveryVAT);
    money(CDbfOrder::kDistrBase, DistrBase);
    text(CDbfOrder::kDistrIdVat, DistrIDVAT);
    money(CDbfOrder::kDistrVat, DistrVAT);
    money(CDbfOrder::kPaymentDiscount, PaymentDiscount);
    if (changed) (void)h.Update();
}

// Gives the percentage text of each class for the date. The VAT table is read first; where a class
// has several rates there, the document's own lines decide.
void CModOrder::GetVatClassRateTexts(CString& class1, CString& class2, CString& class3, const CDateTime& date) {
    CString* texts[4] = {nullptr, &class1, &class2, &class3};
    bool ambiguous[4] = {};
    for (int c = 1; c <= 3; ++c) texts[c]->Empty();
    CRecordsetMaster rates(&g_dbfVAT);
    for (bool on = rates.MoveFirst(); on; on = rates.MoveNext()) {
        const CDateTime& created = rates.GetField(replication::kCreated).GetDateTime();
        // Rates created after the date are passed over; a row without a valid creation date still
        // counts.
        if (created.IsValid() && created.Compare(date) > 0) continue;
        const int c = VatClassOf(rates.GetField(CDbfVAT::kIdVat).GetText().Text());
        if (!c) continue;
        CString percent;
        FormatFixed(2, 0, rates.GetField(CDbfVAT::kPercentVat).GetDouble(), percent);
        if (!texts[c]->IsEmpty()) {
            ambiguous[c] = true;
            if (c == 1) continue;  // class 1 keeps its first rate
        }
        *texts[c] = percent;
    }
    if (!ambiguous[1] && !ambiguous[2] && !ambiguous[3]) return;
    (void)SelectDocumentRows();
    CRecordset lines(&LineCursor);
    for (bool on = lines.MoveFirst(); on; on = lines.MoveNext()) {
        const CString idVat = lines.GetField(CDbfOrderDetail::kIdVat).GetText();
        const int c = VatClassOf(idVat.Text());
        // An ambiguous class takes the rate of its lines, the last such line winning, and a class
        // still empty is filled by its first line. A class with one clear rate keeps it.
        if (!c || (!texts[c]->IsEmpty() && !ambiguous[c])) continue;
        FormatFixed(2, 0, VatRate(idVat.Text()) * 100, *texts[c]);
    }
}
