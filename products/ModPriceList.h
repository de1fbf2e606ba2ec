// The price engine: the price of a product in a price list (its own row,
// through its unit product, or through the chain of base lists), quantity
// tiers, set prices from components, net prices, discount lists, the actions
// valid for a document's price list and date, action packages and bonus
// rules. A pure layer over the price-list tables: an answer depends only on
// the rows, the "Options" setting under Forms\mod_price_list and, for the
// zero date, the clock. No query shows anything or writes a row, and a null
// out-parameter is never written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "foundation/Context.h"
#include "foundation/DateTime.h"
#include "foundation/Object.h"
#include "foundation/String.h"
#include "products/PriceLookupCache.h"

class CModPriceList : public CObject, public IContextModule {
    DECLARE_CLASS_RECORD()
public:
    CModPriceList();
    ~CModPriceList() override;

    // Its settings live under "Forms", not "modules".
    CString* GetSettingsPath() override { return BuildRegistryPath("Forms"); }

    // Sets up the look-up cursors; nothing when they are set up and their sorted views stand.
    void PreparePriceListCursors();
    // The price list and date of the action queries (the zero date: today). Nothing happens when
    // both are unchanged (the date compared by day).
    void SetPriceContext(const wchar_t* priceList, const CDateTime& date);

    // The price of one unit before tiers. foundIn (may be null) names the list whose row gave it.
    bool GetBasePrice(double* price, int* inclVAT, const wchar_t* idProduct, const wchar_t* idPriceList, bool useUnit,
                      bool useBase, CString* foundIn = nullptr);
    // Lowers *price by the tier that applies at the quantity; false when none applies.
    bool ApplyQuantityBreaks(double* price, int inclVAT, const wchar_t* idProduct, const wchar_t* idPriceList,
                             bool useUnit, bool useBase, double quantity);
    // The base price with its tiers; false only when there is no base price.
    bool GetPrice(double* price, int* inclVAT, const wchar_t* idProduct, const wchar_t* idPriceList, double quantity);
    // GetPrice, else the price of a set from its components that the client may buy; false (0) when
    // none of them has a price.
    bool GetSetPrice(double* price, int* inclVAT, const wchar_t* idProduct, const wchar_t* idPriceList,
                     const wchar_t* idClient, double quantity);
    // The base price without VAT, 0 without a price; foundIn as GetBasePrice.
    double GetProductNetPrice(const wchar_t* idProduct, const wchar_t* idPriceList, CString* foundIn = nullptr);
    // result := Coefficient / 100 x price + Offset of a visible discount list; false (0) for any other list.
    bool ApplyPriceListCoefficient(double price, double* result, const wchar_t* idDiscountList);

    // The action holding a plain row of the product in the context.
    bool GetProductActionInfo(const wchar_t* priceList, const wchar_t* idProduct, CString* actionID, CString* name,
                              CDateTime* start, CDateTime* end, const CDateTime& date);
    // The action price of a product: its action row with the action's tiers, else the first action
    // based on the context list (or with an empty base) applied to documentPrice.
    bool GetActionPrice(const wchar_t* priceList, double* price, int* inclVAT, CString* actionID,
                        const wchar_t* idProduct, double documentPrice, const CDateTime& date, double quantity);
    // The action price of a product inside an action package.
    bool GetActionPriceByKey(const wchar_t* priceList, const wchar_t* package, double* price, int* inclVAT,
                             CString* actionID, const wchar_t* idProduct, double unused, const CDateTime& date,
                             double quantity);
    // The action that holds the product in a package.
    bool FindActionListOfProduct(const wchar_t* idProduct, const wchar_t* priceList, CString* actionID,
                                 const CDateTime& date);
    // The bonus rule of the product: its action row in the current context, else its row in the
    // list (or the first base list holding a row of it).
    bool GetProductBonus(const wchar_t* idProduct, const wchar_t* idPriceList, CString* bonusProduct, double* bonusMul,
                         double* bonusPcs, const CDateTime& date);

    // Passes the products GetBasePrice finds a price for in the list.
    class CCriteriaProductInPriceList : public CCriteria {
        DECLARE_CLASS_RECORD()
    public:
        CCriteriaProductInPriceList(const wchar_t* idPriceList, const wchar_t* idClient, bool useBase, bool useUnit,
                                    std::unique_ptr<CCriteria> andCriterion = nullptr,
                                    std::unique_ptr<CCriteria> orCriterion = nullptr);
        bool Test(CField& value, CRecordset* recordset) override;

        CString m_priceList;
        CString m_client;  // kept, not used by the test
        bool m_useBase;
        bool m_useUnit;
    };

    CRecordsetMaster PriceListCursor;          // visible "P" lists by IDPriceList
    CRecordsetMaster RowCursor;                // visible rows by (IDPriceList, IDProduct)
    CRecordsetMaster TierCursor;               // visible tiers by (IDPriceList, IDProduct)
    CRecordsetMaster DiscountListCursor;       // visible "D" lists by IDPriceList
    CRecordsetMaster ActionListCursor;         // actions valid in the context, by IDPriceList
    CRecordsetMaster ActionRowCursor;          // their rows without a package, by IDProduct
    CRecordsetMaster ActionTierCursor;         // their tiers without a package, by IDProduct
    CRecordsetMaster PackageActionRowCursor;   // their packaged rows: by IDProduct; by (IDProduct, package)
    CRecordsetMaster PackageActionTierCursor;  // their packaged tiers by (IDProduct, package)

private:
    CRecordsetMaster m_allActionLists;  // every action list, by IDPriceList: the source slots' filter

public:

    CString ContextPriceList;
    CDateTime ContextDate;
    int HasActionRows = 0;
    int HasPackageActionRows = 0;

    // How many times the action cursors were rebuilt (for tests of the context cache).
    int ActionRebuildCount() const { return m_actionRebuilds; }

private:
    struct Walk;
    bool BasePrice(double* price, int* inclVAT, const CString& product, const CString& list, bool useUnit,
                   bool useBase, CString* foundIn, Walk& walk);
    bool QuantityBreaks(double* price, const CString& product, const CString& list, bool useUnit, bool useBase,
                        double quantity, double unitFactor, Walk& walk);
    bool Bonus(const CString& product, const CString& list, CString* bonusProduct, double* bonusMul,
               double* bonusPcs, Walk& walk);
    void EmptyActionCursors();
    void PrepareActionSource(CRecordsetMaster& cursor, int packageColumn, bool packaged);
    // The IDs of the valid action lists, in ActionListCursor's order.
    std::vector<std::wstring> ValidActionIds();
    // True when the action cursors already hold the rows of these lists: built for the same lists,
    // their views standing, and no row of PRLD or PRDI changed since.
    bool ActionCursorsHold(const std::vector<std::wstring>& ids) const;

    // The last slot of each action cursor holds the rows of every action list (see PrepareActionSource).
    static constexpr int kActionSourceSlot = 3;

    bool m_prepared = false;
    int m_actionRebuilds = 0;
    // What the action cursors were last built from (empty ids: not built).
    std::vector<std::wstring> m_actionIds;
    uint64_t m_actionRowChanges = 0;
    uint64_t m_actionTierChanges = 0;
    // Quick look-ups of rows and tiers by (list, product), and kept answers of the key searches.
    CPairIndex m_rowPairs;
    CPairIndex m_tierPairs;
    CKeyAnswers m_listAnswers;
    CKeyAnswers m_discountAnswers;
    CKeyAnswers m_actionRowAnswers;
    CKeyAnswers m_actionTierAnswers;
};

// The one price engine, built on first use (after the table objects it reads).
CModPriceList& ModPriceList();
