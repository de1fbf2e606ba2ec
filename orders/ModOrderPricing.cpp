// The prices of the current document's lines: the unit price a product gets
// (price list, action, package action), the discount list, the VAT split of a
// gross price, the item rounding and the bonus quantity.
#include <cmath>
#include <memory>
#include <vector>

#include "database/Criteria.h"
#include "database/Replication.h"
#include "orders/ModOrder.h"
#include "products/ModPriceList.h"
#include "products/ModVAT.h"
#include "products/ProductServices.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"

namespace {

// Price-list package columns (PRLP).
constexpr int kPackageId = 7;
// When nonzero, a package qualifies only if its other member products are ordered too or matched
// through their base unit; otherwise the summed quantity alone decides.
constexpr int kPackageIncludeAll = 10;
// Read only together with kPackageIncludeAll: lets a product of the same base unit stand in for a
// missing member.
constexpr int kPackageIncludeUnit = 11;
// Sort key of the package search, where the first package that qualifies wins.
constexpr int kPackagePriority = 12;
// Lowest summed quantity of the package, and also the lowest quantity of a single line that stands
// in for a missing member.
constexpr int kPackageMinPcs = 13;

// The price engine with its look-up cursors set up (nothing is done when they stand).
CModPriceList& PriceEngine() {
    CModPriceList& engine = ModPriceList();
    engine.PreparePriceListCursors();
    return engine;
}

// The VAT share of a gross amount, to four decimals.
double GrossShare(double rate) { return std::floor(rate / (1 + rate) * 10000 + 0.5000001) / 10000; }

}  // namespace

// The rate is a fraction, 0.2 for 20 %, as the callers multiply by 1 + rate. A null id is looked
// up as an empty one, and a failed look-up counts as rate 0.
double CModOrder::VatRate(const wchar_t* idVat) {
    double rate = 0;
    if (!ModVAT().GetVatRate(idVat ? idVat : L"", &rate)) rate = 0;
    return rate;
}

// Option D bases pricing on the delivered pieces instead of the ordered ones. Amounts, bonus and
// package tests take their quantity from here, so they switch together.
double CModOrder::LineQuantity(CRecordset& line) {
    return line.GetField(HasOption(kOptionD) ? CDbfOrderDetail::kDeliveredPcs : CDbfOrderDetail::kOrderPcs).GetDouble();
}

// Works from the prices already stored in the line and looks up no new unit price; RepriceLine
// does that first and then calls this. Without a current row nothing happens.
void CModOrder::RecalcLine(HWND window, int updateTotals) {
    CRecordset& line = LineCursor;
    if (!line.IsOnRow()) return;
    const double q = LineQuantity(line);
    const double price = line.GetField(CDbfOrderDetail::kUnitPrice).GetDouble();
    // The action is held as a reduction per unit: a unit price of 10 with an action price of 8
    // gives 2. A line without an action id gets none, whatever its action price field holds.
    double action = 0;
    if (HasOption(kOptionA) && !line.GetField(CDbfOrderDetail::kIdAction).GetText().IsEmpty())
        action = price - line.GetField(CDbfOrderDetail::kActionPrice).GetDouble();
    double discount = 0;
    const CString list = line.GetField(CDbfOrderDetail::kIdDiscount).GetText();
    // The discount is taken from the price left after the action, so the order of these two steps
    // matters. It is an amount per unit, and a list that cannot be applied gives 0.
    if (!list.IsEmpty() && !PriceEngine().ApplyPriceListCoefficient(price - action, &discount, list.Text())) discount = 0;
    double totalDiscount = discount * q;
    double totalAction = action * q;
    // With price 10, action 2, discount 0.5 and quantity 3 this is 30 - 1.5 - 6 = 22.5.
    double amount = price * q - totalDiscount - totalAction;
    // Orders that pay money out carry negative amounts. The sign turns before the VAT split so
    // that base and VAT follow it.
    if (CashKind() == kCashIssue) {
        amount = -amount;
        totalDiscount = -totalDiscount;
        totalAction = -totalAction;
    }
    const double rate = VatRate(line.GetField(CDbfOrderDetail::kIdVat).GetText().Text());
    double base, vat;
    if (line.GetField(CDbfOrderDetail::kInclVat).GetInt() == 1) {
        // For a gross price the VAT is cut out of the amount: at rate 0.2 the share is 0.1667, so
        // 120 gives 20.004, rounded to 20.00, and the base is the remaining 100.00.
        vat = std::floor(GrossShare(rate) * amount * 100 + 0.5000001) / 100;
        base = amount - vat;
    } else {
        base = amount;
        vat = rate * base;
    }
    // Base and VAT are rounded only after the split, each under its own rounding letter.
    base = Round(base, kRoundItemBase, false);
    vat = Round(vat, kRoundItemVat, false);

    const CString product = line.GetField(CDbfOrderDetail::kIdProduct).GetText();
    CString bonusProduct;
    double bonusMul = 0, bonusPcs = 0;
    if (PriceEngine().GetProductBonus(product.Text(), IDPriceList.Text(), &bonusProduct, &bonusMul, &bonusPcs,
                                       PriceDate)) {
        // A rule without a multiple (an empty field from the server) gives no bonus.
        const double bonus = bonusMul < 0.001 ? 0 : std::trunc(q / bonusMul) * bonusPcs;
        // Only full multiples earn a bonus: quantity 25 with a multiple of 10 and 2 bonus pieces
        // gives trunc(2.5) * 2 = 4.
        line.GetField(CDbfOrderDetail::kBonusPcs).SetDouble(bonus);
        // The bonus product is cleared when no pieces are due, so a reduced quantity leaves no
        // stale product behind.
        line.GetField(CDbfOrderDetail::kIdProductBonus).SetText(bonus < 0.001 ? L"" : bonusProduct.Text());
    }
    line.GetField(CDbfOrderDetail::kBase).SetDouble(base);
    line.GetField(CDbfOrderDetail::kTotalAction).SetDouble(totalAction);
    line.GetField(CDbfOrderDetail::kTotalDiscount).SetDouble(totalDiscount);
    line.GetField(CDbfOrderDetail::kTotalVat).SetDouble(vat);
    (void)line.Update();
    // Loops over many lines can pass 0 here and total once at the end, as SetDocumentDiscount
    // does.
    if (updateTotals) UpdateTotalsForLine(window);
}

// Returns the action price if an action applies, otherwise the base price. The output pointers may
// each be null; through them RepriceLine gets both prices, the VAT flag and the action id
// separately.
double CModOrder::GetProductPrice(const wchar_t* idProduct, double quantity, const CDateTime& priceDate,
                                  double* basePrice, double* actionPrice, int* inclVat, CString* actionId) {
    CModPriceList& prices = PriceEngine();
    double base = 0;
    int baseInclVat = 0;
    if (!prices.GetSetPrice(&base, &baseInclVat, idProduct, IDPriceList.Text(), IDClient.Text(), quantity)) base = 0;
    double action = 0;
    int actionInclVat = 0;
    CString actionList;
    bool applied = false;
    if (HasOption(kOptionA)) {
        // A copy, because the package search replaces it with the quantity summed over the
        // package, while the ordinary action must be asked with the line's own quantity.
        double packageQuantity = quantity;
        CString package;
        // A qualifying package takes precedence. Once one is found the ordinary action is not
        // tried, even if the package yields no price; the base price then stands.
        if (FindQualifyingPackage(idProduct, packageQuantity, package, priceDate)) {
            applied = prices.GetActionPriceByKey(IDPriceList.Text(), package.Text(), &action, &actionInclVat, &actionList,
                                                 idProduct, 0, priceDate, packageQuantity);
        } else if (prices.GetActionPrice(IDPriceList.Text(), &action, &actionInclVat, &actionList, idProduct, base,
                                         priceDate, quantity)) {
            applied = true;
            // At rate 0.2, a net base of 100 against a gross action of 90 becomes 120 against 90,
            // and the flag returned is gross. A product that is not found counts with rate 0.
            if (actionInclVat != baseInclVat) {
                // Both prices gross, so that the action's reduction compares like with like.
                const double rate = FindProduct(idProduct) ? VatRate(m_products.GetField(CDbfProduct::kIdVat).GetText().Text()) : 0;
                if (!baseInclVat) {
                    base *= 1 + rate;
                    baseInclVat = 1;
                }
                if (!actionInclVat) action *= 1 + rate;
            }
        }
    }
    // Clears whatever a failed look-up may have left in the outputs, so that a line never gets an
    // action id without an applied action.
    if (!applied) {
        action = 0;
        actionList.Empty();
    }
    if (basePrice) *basePrice = base;
    if (actionPrice) *actionPrice = action;
    if (inclVat) *inclVat = baseInclVat;
    if (actionId) *actionId = actionList;
    return applied ? action : base;
}

// quantity goes in as the line's own and comes out as the package total, but only on success; on
// false both it and packageId are unchanged.
bool CModOrder::FindQualifyingPackage(const wchar_t* idProduct, double& quantity, CString& packageId,
                                      const CDateTime& priceDate) {
    CString actionList;
    if (!PriceEngine().FindActionListOfProduct(idProduct, IDPriceList.Text(), &actionList, priceDate)) return false;
    CRecordsetMaster packages(&g_dbfPriceListPackage);
    replication::ResetRecordsetCriteria(packages, true);
    (void)packages.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    packages.SortSlotByColumn(0, ColumnKey(kPackagePriority), 0);
    // The walk covers packages of other action lists too; those drop out in IsPackageFulfilled,
    // which finds no member rows for them in this list.
    for (bool on = packages.MoveFirst(); on; on = packages.MoveNext()) {
        const CString package = packages.GetField(kPackageId).GetText();
        // Each package starts from the original quantity, since IsPackageFulfilled adds to its
        // argument even when it ends up returning false.
        double accumulated = quantity;
        if (IsPackageFulfilled(idProduct, actionList.Text(), package.Text(), accumulated)) {
            packageId = package;
            quantity = accumulated;
            return true;
        }
    }
    return false;
}

// Example: members A and B, minimum 10. Pricing 4 of A with a line of 6 B gives 10, so the package
// qualifies and quantity returns as 10.
bool CModOrder::IsPackageFulfilled(const wchar_t* idProduct, const wchar_t* actionListId, const wchar_t* packageId,
                                   double& quantity) {
    if (std::fabs(quantity) < 0.001) return false;
    CRecordsetMaster packages(&g_dbfPriceListPackage);
    if (!packageId || !packages.Find(packageId, kPackageId)) return false;
    const bool includeAll = packages.GetField(kPackageIncludeAll).GetInt() != 0;
    const bool includeUnit = packages.GetField(kPackageIncludeUnit).GetInt() != 0;
    const double minPcs = packages.GetField(kPackageMinPcs).GetDouble();

    CRecordsetMaster rows(&g_dbfPriceListDetail);
    // The members are the rows that carry both this action list and this package.
    rows.SetCriteria(CDbfPriceListDetail::kIdPriceList, std::make_unique<CCriteriaString>(actionListId ? actionListId : L""),
                     0, true);
    rows.SetCriteria(CDbfPriceListDetail::kIdPackage, std::make_unique<CCriteriaString>(packageId), 0, false);
    std::vector<CString> members;
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true))
        members.push_back(rows.GetField(CDbfPriceListDetail::kIdProduct).GetText());
    if (members.empty()) return false;

    // The document's quantity of each product, read once.
    (void)SelectDocumentRows();
    struct Line {
        CString product;
        double pcs;
    };
    std::vector<Line> lines;
    {
        // The walk moves its own recordset rather than LineCursor, which RepriceLine may be
        // standing on.
        CRecordset scan(&LineCursor);
        for (bool on = scan.MoveFirst(); on; on = scan.MoveNext())
            lines.push_back({scan.GetField(CDbfOrderDetail::kIdProduct).GetText(), LineQuantity(scan)});
    }
    // Gives the first line of the product, or null if the document has none.
    auto lineOf = [&](const CString& product) -> const Line* {
        for (const Line& line : lines)
            if (line.product.Equals(product.Text())) return &line;
        return nullptr;
    };
    bool member = false;
    for (const CString& product : members) {
        if (product.Equals(idProduct)) {
            member = true;  // the caller's quantity stands for its own line
            continue;
        }
        if (const Line* line = lineOf(product)) {
            quantity += line->pcs;
            // A line with practically no pieces counts as missing and goes on to the tests below.
            if (std::fabs(line->pcs) >= 0.001) continue;
        }
        // From here on the member is missing. That matters only if the package demands all
        // members, and without the unit rule it fails the package at once.
        if (!includeAll) continue;
        if (!includeUnit) return false;
        // Both ids are reduced to their base unit products for comparison; the conversion factor
        // is not used. A missing member that shares the base unit of the priced product is met by
        // that product itself.
        CString unit = product, pricedUnit(idProduct);
        double ignored = 1;
        (void)ConvertToBaseUnit(unit, ignored);
        (void)ConvertToBaseUnit(pricedUnit, ignored);
        if (unit.Equals(pricedUnit.Text())) continue;
        bool found = false;
        for (const Line& line : lines) {
            CString lineUnit = line.product;
            (void)ConvertToBaseUnit(lineUnit, ignored);
            // One single line must reach the minimum by itself, counted in its own pieces. It
            // satisfies the missing member but adds nothing to quantity here.
            if (lineUnit.Equals(unit.Text()) && std::fabs(line.pcs) >= minPcs) {
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    // Compared by magnitude, so negative quantities can qualify as well.
    if (minPcs > std::fabs(quantity)) return false;
    // A package that is otherwise met still gives nothing to a product outside it.
    return member;
}

// Fetches fresh prices into the current line and leaves the amounts to RecalcLine, whose Update
// also stores the fields set here.
void CModOrder::RepriceLine(HWND window, int updateTotals) {
    CRecordset& line = LineCursor;
    if (!line.IsOnRow()) return;
    const CString product = line.GetField(CDbfOrderDetail::kIdProduct).GetText();
    double base = 0, action = 0;
    int inclVat = 0;
    CString actionId;
    (void)GetProductPrice(product.Text(), LineQuantity(line), PriceDate, &base, &action, &inclVat, &actionId);
    line.GetField(CDbfOrderDetail::kIdAction).SetText(actionId.Text());
    // Unit prices are rounded before they are stored, so the amounts are computed from the rounded
    // prices.
    if (Rounding.HasLetter(kRoundItemUnit)) {
        base = Round(base, kRoundItemUnit, false);
        action = Round(action, kRoundItemUnit, false);
    }
    line.GetField(CDbfOrderDetail::kActionPrice).SetDouble(action);
    line.GetField(CDbfOrderDetail::kUnitPrice).SetDouble(base);
    line.GetField(CDbfOrderDetail::kInclVat).SetInt(inclVat);
    // Must come before RecalcLine, which reads the VAT id from the line. If the product is not
    // found the line keeps the id it has.
    if (FindProduct(product.Text()))
        line.GetField(CDbfOrderDetail::kIdVat).SetText(m_products.GetField(CDbfProduct::kIdVat).GetText().Text());
    RecalcLine(window, updateTotals);
}

void CModOrder::RepriceAllLines(HWND window, int updateTotals) {
    (void)PositionHeader();
    (void)SelectDocumentRows();
    for (bool on = LineCursor.MoveFirst(); on; on = LineCursor.MoveNext()) RepriceLine(window, updateTotals);
}

// Returns false, with no new price written, when price changes are disabled, the line cannot be
// obtained, the line is bound to its price list, or a zero price is barred.
bool CModOrder::SetLinePrice(HWND window, int mode, const wchar_t* priceText, int inclVat, int recalc,
                             const wchar_t* idProduct) {
    // Option Q lets an order type change prices despite the general ban.
    if (DisablePriceChange && !HasOption(kOptionQ)) return false;
    if (!GetOrderRecord(mode, idProduct, nullptr, 0)) return false;
    CRecordset& line = LineCursor;
    if (line.GetField(CDbfOrderDetail::kPriceListOnly).GetInt() == 1) return false;
    CString typed(priceText ? priceText : L"");
    // ParseDouble is given a writable buffer, hence the copy in typed; a null text is parsed as an
    // empty one.
    double price = ParseDouble(typed.Buffer() ? typed.Buffer() : const_cast<wchar_t*>(L""));
    if (Rounding.HasLetter(kRoundItemUnit)) price = Round(price, kRoundItemUnit, false);
    // Tested after rounding, so a small price that rounds to zero is refused too.
    if (DisableZeroPrice && std::fabs(price) < 0.001) return false;
    line.GetField(CDbfOrderDetail::kUnitPrice).SetDouble(price);
    line.GetField(CDbfOrderDetail::kInclVat).SetInt(inclVat);
    // An id left here would make RecalcLine deduct the typed price minus the action price, which
    // is now 0, and so bring the line to nothing.
    line.GetField(CDbfOrderDetail::kIdAction).SetText(L"");
    line.GetField(CDbfOrderDetail::kActionPrice).SetDouble(0);
    line.GetField(CDbfOrderDetail::kTotalAction).SetDouble(0);
    // A typed price is the client's own: the discount list no longer applies to it.
    line.GetField(CDbfOrderDetail::kIdDiscount).SetText(L"");
    line.GetField(CDbfOrderDetail::kTotalDiscount).SetDouble(0);
    (void)line.Update();
    if (recalc) {
        // The bookmark returns LineCursor to this line, wherever recalculating and totalling leave
        // it.
        const CBookmark kept = LineCursor.GetBookmark();
        RecalcLine(window, 1);
        (void)LineCursor.SetBookmark(kept);
    }
    return true;
}

// A null list removes the discount. Without recalc only the list id changes, and the stored
// amounts stay as they were until the next RecalcLine.
void CModOrder::SetLineDiscount(HWND window, int mode, const wchar_t* idDiscountList, int recalc,
                                const wchar_t* lineKey) {
    if (!GetOrderRecord(mode, lineKey, nullptr, 0)) return;
    // Lines marked as not discountable keep what they have; SetDocumentDiscount respects the same
    // mark.
    if (LineCursor.GetField(CDbfOrderDetail::kNoDiscount).GetInt() != 0) return;
    LineCursor.GetField(CDbfOrderDetail::kIdDiscount).SetText(idDiscountList ? idDiscountList : L"");
    (void)LineCursor.Update();
    if (recalc) {
        const CBookmark kept = LineCursor.GetBookmark();
        RecalcLine(window, 1);
        (void)LineCursor.SetBookmark(kept);
    }
}

// Replaces the discount list on the order and on its discountable lines, overwriting lists set
// line by line; null clears them.
int CModOrder::SetDocumentDiscount(HWND window, const wchar_t* idDiscountList) {
    IDDiscount = idDiscountList ? idDiscountList : L"";
    (void)PositionHeader();
    (void)SelectDocumentRows();
    for (bool on = LineCursor.MoveFirst(); on; on = LineCursor.MoveNext()) {
        if (LineCursor.GetField(CDbfOrderDetail::kNoDiscount).GetInt() == 0) {
            LineCursor.GetField(CDbfOrderDetail::kIdDiscount).SetText(IDDiscount.Text());
            (void)LineCursor.Update();
        }
        // Runs for the lines barred from discount as well. Totals are held back here and built
        // once after the loop.
        RecalcLine(window, 0);
    }
    RecalcTotals();
    // The credit check comes after the new totals, and its result is what the caller receives.
    return CheckClientCredit(window, 1, 0, 0, 0);
}
