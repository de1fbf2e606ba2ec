// The order module: the one current sales document of the program. Its
// context names the visit, client, parent client, document number, price
// list, discount list and price date; its three cursors stand on the
// document's header, lines and serial/batch rows; its running totals mirror
// the header; its option word holds the parsed options of the document's
// order type; and it carries the user's order settings, read once at
// construction. Every order form, the catalogue, the proposals, the visit
// detail and the printout act on the document this context names.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "database/RecordsetMaster.h"
#include "documents/AmountRounding.h"
#include "foundation/Context.h"
#include "foundation/DateTime.h"
#include "foundation/Object.h"
#include "foundation/String.h"
#include "products/OrderDocumentLink.h"
#include "products/OrderTypeOptions.h"
#include "documents/CashPaymentQuery.h"

class CModStock;

class CModOrder : public CObject,
                  public IContextModule,
                  public IOrderTypeOptions,
                  public IOrderDocumentContext,
                  public ICashPaymentQuery {
    DECLARE_CLASS_RECORD()
public:
    // Option bits of OrderTypeFlags: the stock kind in bits 0-2, the cash kind in bits 3-4, then
    // one bit per option letter (the last five in the high word).
    enum : uint64_t {
        kStockKindMask = 0x7, kCashKindMask = 0x18,
        kOptionP = 1ull << 5, kOptionS = 1ull << 6, kOptionX = 1ull << 7, kOptionV = 1ull << 8,
        kOptionN = 1ull << 9, kOptionL = 1ull << 10, kOptionK = 1ull << 11, kOptionR = 1ull << 12,
        kOptionZ = 1ull << 13, kOptionE = 1ull << 14, kOptionI = 1ull << 15, kOptionA = 1ull << 16,
        kOptionU = 1ull << 17, kOptionD = 1ull << 18, kOptionC = 1ull << 19, kOptionB = 1ull << 20,
        kOptionO = 1ull << 21, kOptionG = 1ull << 22, kOptionH = 1ull << 23, kOptionT = 1ull << 24,
        kOptionM = 1ull << 25, kOptionW = 1ull << 26, kOptionF = 1ull << 27, kOptionLowerF = 1ull << 28,
        kOptionLowerP = 1ull << 29, kOptionLowerD = 1ull << 30, kOptionQ = 1ull << 31,
        kOptionLowerS = 1ull << 32, kOptionLowerT = 1ull << 33, kOptionLowerV = 1ull << 34,
        kOptionLowerU = 1ull << 35, kOptionJ = 1ull << 36,
    };
    enum StockKind : int { kStockNone = 0, kStockIn = 1, kStockOut = 2, kStockToStock = 3, kStockFromStock = 4 };
    enum CashKind : int { kCashNone = 0, kCashReceipt = 1, kCashIssue = 2 };
    // Lookup modes of GetOrderRecord and the line operations.
    enum : int {
        kLookupRowId = 0x1, kLookupProduct = 0x2, kLookupCurrent = 0x4, kLookupQuantityText = 0x10,
        kLookupAddQuantity = 0x40, kLookupNewLine = 0x100, kLookupSubtract = 0x800,
    };

    // Cursors over the order tables; settings read from the settings store; totals zero.
    CModOrder();
    ~CModOrder() override;
    CModOrder(const CModOrder&) = delete;
    CModOrder& operator=(const CModOrder&) = delete;

    // ---- Document context ----
    // Makes a document current (null texts count as empty; a null price list keeps the list and its
    // date; the zero date stands for now). With a document number the cursors go onto it and the
    // running totals take the stored ones.
    void SetContext(const wchar_t* idVisit, const wchar_t* idClient, const wchar_t* idParent, const wchar_t* idOrder,
                    const wchar_t* idPriceList, const wchar_t* idDiscount, CDateTime date);
    // Puts the three cursors onto the context's document; the header rows found when the header
    // cursor was rebuilt, else 0 (nothing is rebuilt while the document stays the same).
    int SelectDocumentRows();
    // Sort slot 1 of the item cursor: the document's serial and batch rows of one product by IDItem.
    void SelectProductItems(const wchar_t* idProduct);
    // Takes an order type into the context: its options into OrderTypeFlags, its stock, its price list.
    void ApplyOrderType(const wchar_t* options, const wchar_t* idStock, const wchar_t* stockType,
                        const wchar_t* idPriceList);
    // 1 when the payment type exists and its priority is within the document's limit, then stored.
    int SetPaymentType(const wchar_t* idPayType);
    // 1 when the choice of the combo (bound to the shared price-list cursor) may be given to the
    // current client, or when nothing is chosen.
    int CheckDiscountListForClient(HWND window, int comboId);
    // The same for a discount list of the given coefficient.
    int CheckDiscountCoefficientForClient(double coefficient);
    // Makes the stock module work on the document's stock; false (told with a window) when the
    // order type's stock kind needs a client stock that is missing.
    bool SelectDocumentStock(HWND window);

    // ---- Lines and client checks ----
    // 1 with the line cursor on the line the mode names (creating it where the mode allows), else 0.
    int GetOrderRecord(int mode, const wchar_t* text, const wchar_t* relatedRowId, double relatedPcs);
    bool IsProductValid(const wchar_t* idProduct);
    int NextLineNumber();
    int RenumberLines();
    // 1 when the document must be refused because the client is blocked (told with the window).
    int CheckClientBlocked(HWND window);
    // 1 passed, 0 refused (or the answer to the question with ask). store 1 writes and saves the
    // client's new credit, store 2 writes it without saving.
    int CheckClientCredit(HWND window, int show, int ask, int store, int reverse);
    bool IsCashPayment() const override;
    bool IsOrderTypeValid();

    // ---- Line pricing ----
    void RecalcLine(HWND window, int updateTotals);
    // The unit price the product gets in the open document; every output may be null.
    double GetProductPrice(const wchar_t* idProduct, double quantity, const CDateTime& priceDate, double* basePrice,
                           double* actionPrice, int* inclVat, CString* actionId);
    bool FindQualifyingPackage(const wchar_t* idProduct, double& quantity, CString& packageId,
                               const CDateTime& priceDate);
    bool IsPackageFulfilled(const wchar_t* idProduct, const wchar_t* actionListId, const wchar_t* packageId,
                            double& quantity);
    void RepriceLine(HWND window, int updateTotals);
    void RepriceAllLines(HWND window, int updateTotals);
    bool SetLinePrice(HWND window, int mode, const wchar_t* priceText, int inclVat, int recalc,
                      const wchar_t* idProduct);
    void SetLineDiscount(HWND window, int mode, const wchar_t* idDiscountList, int recalc, const wchar_t* lineKey);
    int SetDocumentDiscount(HWND window, const wchar_t* idDiscountList);

    // ---- Rounding and totals ----
    // The value rounded by the group's mode and step of this module's settings (see RoundAmount).
    double Round(double value, int group, bool fallback) const;
    // The VAT class (1-3) of an IDVAT text; 0 for none (0, negative, empty or not a number).
    static int VatClassOf(const wchar_t* idVat);
    void ResetTotals();
    void RecalcTotals();
    void UpdateTotalsForLine(HWND window);
    void CalcDeliveryAndDistribution();
    int CalcPaymentDiscount();
    void FinishTotals(int complete);
    void StoreTotals();
    void GetVatClassRateTexts(CString& class1, CString& class2, CString& class3, const CDateTime& date);

    // ---- Adding lines, document checks, stock checks ----
    // Sets the ordered quantity of the line the mode names (creating it where the mode allows) and
    // its delivered quantity by the stock kind; with price the line takes the product's prices. cut
    // (may be null) comes back 1 when the ordered quantity had to be cut to the stock. 1, or 0 when
    // the product cannot be added (told with a window).
    int AddProduct(HWND window, int mode, double quantity, int* cut, int updateTotals, int price,
                   const wchar_t* idProduct);
    // A quantity typed with a decimal comma or point.
    static double ParseQuantity(const wchar_t* text);
    // The line of a product taken over from another document: ordered, transferred and delivered
    // quantities and the prices. 1 when the line was found or created.
    int AddTransferLine(HWND window, int mode, double quantity, int recalc, const wchar_t* idProduct);
    // Every row of the recordset listing another document's lines (the shared second line cursor
    // when none is given) through AddTransferLine. Subtracting touches only lines already there. 0.
    int TakeOverTransferLines(HWND window, int mode, CRecordset* source = nullptr);
    // The delivered quantity of a line, rounded to the product's allowed quantities (which may ask
    // in the window and refuse: 0). 1 when set.
    int SetLineDeliveredPcs(HWND window, int mode, double quantity, int updateTotals, int reprice,
                            const wchar_t* idProduct);
    // Whether the document fits its order type (stock, serial rows, stock cover, prices, validity);
    // stockType is the letter of the client stock the type needs, or null. 1 passed, 0 refused.
    int CheckDocumentForType(HWND window, int checkStock, const wchar_t* stockType);
    // The order type's value limits; refused or declined 0. Without a window nothing is shown and
    // only a refusal gives 0.
    int CheckTotalLimits(HWND window, int checkMinimum);
    // The line cursor on the product's own line (not a set's component); false when none.
    bool FindOwnLine(const CString& product);
    // Whether the quantity of the product may be entered against the stock (may ask). 1 allowed.
    int CheckStockForQuantity(HWND window, const wchar_t* idProduct, double quantity);
    // 1 when every line's delivered quantity is on the stock; with fix the short lines are lowered
    // to it (and 1), without it 0 at the first short line.
    int LimitDeliveredToStock(HWND window, int fix);
    // Brings the delivered quantities of serial- and batch-tracked lines to their items and tells
    // (unless silent) where they disagree. 1 when every such line agrees.
    int SyncDeliveredWithItems(HWND window, int silent);
    // Spreads the quantity over the products of the unit product in proportion to the central
    // stock; the quantity added (0 when none could be, told in a box).
    double AddReplacementProducts(double quantity, HWND window, const wchar_t* idUnitProduct);

    // ---- Numbering, dates, new documents and copies, the order type ----
    // Appends a new open document for the context's visit and client and makes it current. 0.
    int NewDocument();
    // A copy of the current document with its lines made current; 1, or 0 when declined or the
    // source is missing.
    int CopyDocument(HWND window);
    // A number of the new series unless the document holds the series' last one; the last number
    // of the old series is given back when the document held it. 0.
    int Renumber(const wchar_t* newTemplate, const wchar_t* oldTemplate);
    // The delivery and/or due date of the open document from the client and the payment type.
    void UpdateDates(int setDelivery, int setDue);
    // The VAT date of the open document from the date (an invalid or zero date: the issue date)
    // under the order type's rules, stored on request; VATDateEditable (0 for a closed document).
    int SetVATDate(int store, CDateTime date);
    // Keeps a typed VAT date between the first day of the previous month and the issue date; 1 when
    // it had to be moved.
    int ClampVATDate();
    // Moves the document to another order type; 1 done (or emptied after the invalid-type
    // question), 0 refused or declined.
    int ChangeOrderType(HWND window, const wchar_t* idOrderType, int silent);

    // ---- Closing, cancelling and importing ----
    // Closes the open document, or cancels (storno) a closed one, as one change of every table it
    // touches: 1 when done, 0 when refused, declined or failed (nothing of it then stays).
    int CloseDocument(HWND window);
    // True when the product must not stay in a document of a type that takes only categories (B) or
    // only products (O); told with the window.
    bool CheckOrderTypeGoods(HWND window, const wchar_t* idProduct);
    // Books the document's total at the default cash desk (pending); false when the desk refused.
    bool BookCashPayment(HWND window, int storno);
    // Posts the document's goods by the stock kind (pending); false when the movement failed.
    bool PostStockMovement(HWND window, int storno);
    // The document's serial and batch rows into the current document of a stock-documents module.
    void CopySerialItemsToStockDocument(CModStock& documents);
    // Adds the records of a text file in fixed columns (product, quantity, price) to the document;
    // the records whose product cannot be added are told and go to the error file. The count added;
    // 0 without an order type or a readable file.
    int ImportText(HWND window, CString path);

    // ---- What the lower subsystems ask ----
    uint32_t OrderTypeFlags() const override { return static_cast<uint32_t>(OrderTypeFlagsWord); }
    // The open document's price list; empty while no document is open.
    CString DocumentPriceList() override { return IDOrder.IsEmpty() ? CString() : IDPriceList; }

    int StockKind() const { return static_cast<int>(OrderTypeFlagsWord & kStockKindMask); }
    int CashKind() const { return static_cast<int>((OrderTypeFlagsWord & kCashKindMask) >> 3); }
    bool HasOption(uint64_t bit) const { return (OrderTypeFlagsWord & bit) != 0; }
    // The header cursor on the context's document; false when it has no such row.
    bool PositionHeader();
    // The header stands on an open document (ROWSTAT "N").
    bool IsDocumentOpen();
    // Reads the settings again (the order form loads them before each list filter).
    void LoadSettings() { ReadSettings(); }
    // Order-type predicates of the line entry: stock limits checked, checked without a stock
    // movement, stock overdraw forbidden.
    bool ChecksStockLimit() const { return HasOption(kOptionM) && StockKind() != kStockIn; }
    bool ChecksStockLimitWithoutMovement() const {
        return StockKind() == kStockNone && HasOption(kOptionM) && !HasOption(kOptionR);
    }
    bool ForbidsStockOverdraw() const {
        const int kind = StockKind();
        return (kind == kStockOut || kind == kStockToStock || kind == kStockFromStock) && !HasOption(kOptionR);
    }

    CRecordsetMaster HeaderCursor;  // ORDR
    CRecordsetMaster LineCursor;    // ORDD
    CRecordsetMaster ItemCursor;    // ORDI
    uint64_t OrderTypeFlagsWord = 0;
    CString IDPaymentType;
    int OrderTypePayPriority = -1;
    int ClientPayPriority = -1;

    // Running totals.
    double BaseVAT1 = 0, TotalVAT1 = 0, BaseVAT2 = 0, TotalVAT2 = 0, BaseVAT3 = 0, TotalVAT3 = 0;
    double TotalDiscount = 0, TotalAction = 0, TotalRounding = 0, SumBase = 0, SumTotal = 0;
    double TotalDetail = 0, TotalVATDetail = 0;
    double DeliveryBase = 0;
    CString DeliveryIDVAT;
    double DeliveryVAT = 0, DistrBase = 0;
    CString DistrIDVAT;
    double DistrVAT = 0;
    int PaymentDiscount = 0;

    CDateTime PriceDate;
    CString IDVisit, IDClient, IDParent, IDOrder;
    CString NumberTemplate;
    CString IDPriceList, IDDiscount, IDStock, StockType;

    // ---- Settings (Forms\form_order_detail, rounding under its subkey Rounding) ----
    CString IDClientOwn;
    CString IDSupplier;
    int DisplSumWithVat = 0;
    int PrintDraft = 0;
    int SimpleEntry = 0;
    int EnableCatalogue = 0;
    int HideUnavailable = 0;
    int HideNotInPriceList = 0;  // not read here: the order forms load and store it
    CString PrintOptions;
    int OnlyOneOpenOrder = 0;
    int DisableCancel = 0;
    int CancelReplicated = 0;
    int DisablePriceChange = 0;
    int DisableZeroPrice = 0;
    int ChangeIssueDate = 0;
    int ChangeDueDate = 1;
    int DateAutomation = 0;
    int ClientDataCheck = 0;
    int AskCreateCopy = 0;
    CString DefOrderType;
    int CreateVisit = 1;
    CString DefVisitType;
    RoundingSettings Rounding;  // RoundingParams (six characters), RoundingOptions and the six steps
    int VATDateEditable = 0;

private:
    void ReadSettings();
    // Hands the document's price list and price date to the price engine.
    void SetEnginePriceContext();
    // The priced quantity of a line: delivered under option D, else ordered.
    double LineQuantity(CRecordset& line);
    // Adds an amount with its VAT into its class as the totals do, warning about amounts without
    // VAT mixed with class-1 VAT.
    void AddToClass(const CString& idVat, double base, double vat);
    // One charge (delivery or distribution) from its type row into its class; nothing without one.
    void CalcCharge(CDatabaseFile& table, const CString& idType, bool distribution, double& base, double& vat,
                    CString& idVat);
    // The rate of a VAT ID as a fraction (0 when unknown).
    static double VatRate(const wchar_t* idVat);
    void WarnVatMix();
    // The product row in the private product cursor; false when missing.
    bool FindProduct(const wchar_t* idProduct);
    bool FindClient(const wchar_t* idClient);
    // The checks a close makes before it changes anything (listing, type, limits, client data, an old
    // issue date); false when the close must stop.
    bool CheckBeforeClose(HWND window);
    // Moves the issue date to today and the delivery and due dates by as many days, and saves them.
    void MoveDatesToToday();
    // The undelivered rest into the client's proposal, the ordered goods into the stock proposals.
    void AddToProposals(HWND window);
    // The closed or cancelled state, the visit's totals and the client's credit, all pending.
    bool FinishClose(HWND window, int storno);

    // The line cursor's line takes the product's prices for the quantity (the action price
    // standing in for a missing base price with the fallback) and is saved.
    void SetLinePrices(const CString& product, double quantity, bool zeroFallback);
    // A line of the document named by its ROWID, with where it stood in the line cursor's view.
    struct LineRef {
        CString rowId;
        CBookmark at;
    };
    // The document's lines in the line cursor's order (all, or those of tracked products).
    std::vector<LineRef> DocumentLines(bool trackedOnly = false);
    // The line cursor on the line: at its bookmark when that row still is the line, else found by
    // walking the document's lines. False when the document has no such line.
    bool MoveToLine(const LineRef& line);
    // The number template in use: the IDTemplate setting, else the given one, else the default.
    CString NumberTemplateFor(const CString& given);
    // A new document number of the series (empty when none is free).
    CString NewDocumentNumber(const CString& given);
    // The last number issued in the series (empty when none).
    CString LastIssuedNumber(const CString& given);
    // The payment type a new order type leaves the document: its own under option p, else the
    // header's when its priority is allowed, else the highest allowed one.
    void ChoosePaymentTypeForType(const CString& typePayment);
    // The answer to an order type that does not exist: the document emptied when the user agrees.
    int EmptyForInvalidType(HWND window);

    CRecordsetMaster m_products;
    CRecordsetMaster m_clients;
    CRecordsetMaster m_payTypes;
    CRecordsetMaster m_orderTypes;
    CRecordsetMaster m_priceLists;
    HWND m_totalsWindow = nullptr;
    // What each cursor was last built for: the document, and the table's live rows then (rows that
    // came or went through other cursors make it build again).
    CString m_headerClient, m_headerOrder, m_linesOrder, m_itemsOrder;
    int m_headerRows = -1, m_lineRows = -1, m_itemRows = -1;  // owner of the warnings of the running recalculation
};

// Where the import keeps the records it could not add: the file's own name with "_err." in place
// of each of its dots, in the same folder.
CString OrderImportErrorPath(const CString& path);
// The one order module, built on first use (after the tables it reads).
CModOrder& OrderModule();
// Stands for the order module towards the lower subsystems from start-up on: the module itself is
// built (reading its settings) on the first question, once the tables are open.
class COrderModuleLink : public IOrderTypeOptions, public IOrderDocumentContext, public ICashPaymentQuery {
public:
    uint32_t OrderTypeFlags() const override { return OrderModule().OrderTypeFlags(); }
    CString DocumentPriceList() override { return OrderModule().DocumentPriceList(); }
    bool IsCashPayment() const override { return OrderModule().IsCashPayment(); }
};
COrderModuleLink& OrderModuleLink();
// The priority of a payment type (PMTT Priority) in out; 1 when found, else 0 and -1.
int GetPaymentTypePriority(const wchar_t* idPayType, int& priority);
// "Kredit : " and the client's credit (or "neni aktivní"); the bare label for an unknown client.
CString GetClientCreditText(const wchar_t* idClient);
