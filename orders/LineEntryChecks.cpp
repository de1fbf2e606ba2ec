/*
 * Parses, shows and checks a typed quantity before a dialog puts it on a line. Nothing here writes
 * to the document: the checks answer with a bool and the caller acts on it. They read client,
 * price list, price date and options from OrderModule() and quantities from StockModule(), so the
 * document context and its order type have to be set first.
 */
#include "orders/LineEntryChecks.h"

#include "foundation/Expression.h"
#include "orders/FormQuickEntrySettings.h"
#include "orders/ModOrder.h"
#include "orders/OrderMessages.h"
#include "products/ModPriceList.h"
#include "products/ProductServices.h"
#include "resources/OrderLineIds.h"
#include "resources/OrderModuleIds.h"
#include "stock/ModStock.h"
#include "tables/StockTables.h"

bool EvaluateQuantityExpression(std::wstring text, double& value) {
    // The text is a copy, so the caller's string keeps its commas: "1,5+1" is read as "1.5+1" and
    // gives 2.5. The output value is written only on success.
    for (wchar_t& c : text)
        if (c == L',') c = L'.';
    int errorPos = 0;
    LEXel* tokens = LexExpression(text.c_str(), &errorPos, nullptr);
    if (!tokens) return false;
    int errorEnd = 0, errorStart = 0;
    ExprItem* items = ParseExpression(tokens, &errorEnd, &errorStart);
    delete tokens;
    if (!items) return false;
    value = EvaluateExpression(items);
    FreeExprItems(items);
    return true;
}

CString TrimmedQuantityText(double value) {
    CString text;
    FormatQuantity(3, 0, value, text);
    text.TrimNumber();
    return text;
}

CString EntryStockText(const CString& idProduct, CRecordsetMaster* central, const CString& packaging) {
    CModStock& stock = StockModule();
    const double available = stock.GetAvailablePcs(idProduct.Text(), OrderModule().IDClient.Text());
    std::wstring text = TrimmedQuantityText(available).Text();
    // Find both tests for the product and moves the cursor onto its row, which is read next. With
    // 5 available, 120 in the central stock and the packaging "box" the text is "5 / 120 box";
    // when mobile and central stock are one, the second number is left out.
    if (!stock.GetMobileStockId().Equals(stock.GetGlobalStockId().Text()) && central &&
        central->Find(idProduct.Text(), ColumnKey(CDbfStockDetail::kIdProduct)))
        text += std::wstring(L" / ") + TrimmedQuantityText(central->GetField(CDbfStockDetail::kStockPcs).GetDouble()).Text();
    if (!packaging.IsEmpty()) text += std::wstring(L" ") + packaging.Text();
    return CString(text.c_str());
}

// The checks run as a chain. A refusal returns false at once; an accepted question lets the next
// check run only when its ask type is 0. With another ask type goOn turns false, which skips the
// later checks but still ends in true.
bool PassesEntryStockChecks(HWND window, const CString& product, double quantity, HWND quantityField) {
    CModOrder& module = OrderModule();
    CModStock& stock = StockModule();
    CFormQuickEntrySettings settings;
    const bool service = IsServiceProduct(product.Text());
    bool goOn = true;
    const int kind = module.StockKind();
    const bool optionR = module.HasOption(CModOrder::kOptionR);
    // a: no stock movement, but the limit of option M.
    if (kind == CModOrder::kStockNone && module.HasOption(CModOrder::kOptionM) && !optionR) {
        // Goes in by reference as the wanted quantity and is shown afterwards as what the stock
        // can give.
        double available = quantity;
        if (!service && !stock.LimitToAvailable(product.Text(), module.IDClient.Text(), available)) {
            if (!settings.AskByCheckType(window, settings.GetStockPcsAskType(), IDS_ORDER_ABOVE_STOCK,
                                         IDS_ORDER_ABOVE_STOCK_ASK, static_cast<int>(quantity),
                                         static_cast<int>(available)))
                return false;
            goOn = settings.GetStockPcsAskType() == 0;
        }
    }
    // b: what stays on stock after the quantity is taken.
    if (goOn && module.HasOption(CModOrder::kOptionM) && kind != CModOrder::kStockIn) {
        const int minimum = settings.GetStockPcsMin();
        if (minimum > 0 && !service) {
            const double available = stock.GetAvailablePcs(product.Text(), module.IDClient.Text());
            // Never below 0: with 3 available and 5 wanted, left is 0, and a minimum of 2 brings
            // the question. With 10 available and 4 wanted, left is 6 and the same minimum is met.
            const double left = available - quantity > 0 ? available - quantity : 0;
            if (left < minimum) {
                if (!settings.AskByCheckType(window, settings.GetStockPcsMinAskType(), IDS_ORDER_STOCK_BELOW_MIN,
                                             IDS_ORDER_STOCK_BELOW_MIN_ASK, static_cast<int>(left), minimum))
                    return false;
                goOn = settings.GetStockPcsMinAskType() == 0;
            }
        }
    }
    // c: overdrawing the stock.
    if (goOn && (module.ForbidsStockOverdraw() || module.ChecksStockLimitWithoutMovement())) {
        double available = quantity;
        if (!stock.LimitToAvailable(product.Text(), module.IDClient.Text(), available)) {
            // Both ways into this block already require option R to be absent, so option E alone
            // decides between a plain refusal and a question.
            if (module.HasOption(CModOrder::kOptionE) && !optionR) {
                (void)ShowOrderText(window, IDS_ORDER_NOT_ON_STOCK, MB_OK);
                SetFocus(quantityField);
                return false;
            }
            CString text;
            text.Format(OrderText(IDS_ORDER_NOT_ON_STOCK_ASK).Text(), static_cast<int>(quantity), L"",
                        static_cast<int>(available), L"");
            if (ShowOrderMessage(window, text, MB_YESNO) != IDYES) {
                SetFocus(quantityField);
                return false;
            }
        }
    }
    return true;
}

bool ConfirmEntryPriceList(HWND window, const CString& product, double quantity, HWND quantityField) {
    CModOrder& module = OrderModule();
    CModPriceList& prices = ModPriceList();
    double found = 0;
    int inclVat = 0;
    CString action;
    // An action price settles it, and the list price is then not looked up. Only whether a price
    // exists matters here; the amounts are dropped.
    if (prices.GetActionPrice(module.IDPriceList.Text(), &found, &inclVat, &action, product.Text(), 0, module.PriceDate,
                              quantity) ||
        prices.GetSetPrice(&found, &inclVat, product.Text(), module.IDPriceList.Text(), module.IDClient.Text(), quantity))
        return true;
    if (ShowOrderText(window, IDS_ORDER_NOT_IN_PRICE_LIST_ASK, MB_YESNO | MB_ICONERROR) == IDYES) return true;
    SetFocus(quantityField);
    return false;
}
