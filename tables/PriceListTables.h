// Price lists, discount lists and actions, their packages, prices and quantity tiers.
#pragma once
#include "database/DatabaseFileDBF.h"

class CDbfPriceList : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int {
        kIdType = 7, kIdPriceList = 8, kIdPriceListBase = 9, kCoefficient = 10, kOffset = 11, kDateStart = 12,
        kDateEnd = 13, kName = 14, kComment = 15,
    };
    static const TABLE_DEFINITION s_definition;
    CDbfPriceList() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A changed list re-stamps its rows and tiers so they travel with it; a deleted list takes them
    // with it (its packages stay, and keep the list from being deleted while they exist).
    int OnRecordChange(CRecordset* recordset, int action) override;
};

class CDbfPriceListPackage : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfPriceListPackage() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfPriceListDetail : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    // The column keeps its stored name MaualUpdate.
    enum Column : int {
        kIdPriceList = 7, kIdProduct = 8, kManualUpdate = 9, kPriceUnit = 10, kInclVat = 11, kIdPackage = 12,
        kIdProductBonus = 13, kBonusMul = 14, kBonusPcs = 15,
    };
    static const TABLE_DEFINITION s_definition;
    CDbfPriceListDetail() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A new row always starts as following its base list (MaualUpdate "0").
    int OnRecordChange(CRecordset* recordset, int action) override;
};

class CDbfPriceListDiscount : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kIdPriceList = 7, kIdProduct = 8, kIdPackage = 27 };
    static constexpr int kTierCount = 9;
    // Tier k (1-9) is Pcs, Price, Coefficient from this column on; the package column stands after tier 6.
    static constexpr int TierColumn(int k) { return k <= 6 ? 9 + 3 * (k - 1) : 28 + 3 * (k - 7); }
    static const TABLE_DEFINITION s_definition;
    CDbfPriceListDiscount() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

// The table objects, built before the program starts (in app/Tables.cpp, where the order
// of construction puts every referenced table before the tables that refer to it).
extern CDbfPriceList g_dbfPriceList;  // PRLI, price_list.dbf
extern CDbfPriceListPackage g_dbfPriceListPackage;  // PRLP, price_list_Package.dbf
extern CDbfPriceListDetail g_dbfPriceListDetail;  // PRLD, price_list_detail.dbf
extern CDbfPriceListDiscount g_dbfPriceListDiscount;  // PRDI, price_list_Discount.dbf
