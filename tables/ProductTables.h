// Products, their additional bar codes, the components of sets and the VAT rates.
#pragma once
#include "database/DatabaseFileDBF.h"

class CDbfProduct : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int {
        kIdProduct = 7, kFlags = 8, kGroup1 = 9, kGroup2, kGroup3, kGroup4, kCode = 13, kPackaging = 14, kIdVat = 15,
        kIdUnit = 16, kPcsPerOrder = 17, kPcsPerUnit = 18, kWeight = 19, kNickname = 20, kName = 21, kEuPrice = 22,
        kComment = 24, kDateStart = 25, kDateEnd = 26, kNoDiscount = 27, kPriceListOnly = 28, kRoundPcs = 29,
        kAddOrderPcs = 30,
    };
    static const TABLE_DEFINITION s_definition;
    CDbfProduct() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A new product starts with VAT rate 1 and five blank flag letters; every change is stamped.
    int OnRecordChange(CRecordset* recordset, int action) override;
};

class CDbfBarCode : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfBarCode() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfProductSet : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kIdSet = 7, kIdProduct = 8, kPcs = 9 };
    static const TABLE_DEFINITION s_definition;
    CDbfProductSet() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfVAT : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kIdVat = 7, kPercentVat = 8 };
    static const TABLE_DEFINITION s_definition;
    CDbfVAT() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

// The table objects, built before the program starts (in app/Tables.cpp, where the order
// of construction puts every referenced table before the tables that refer to it).
extern CDbfProduct g_dbfProduct;  // PROD, product.dbf
extern CDbfBarCode g_dbfBarCode;  // CODE, BarCode.dbf
extern CDbfProductSet g_dbfProductSet;  // PRST, ProductSet.dbf
extern CDbfVAT g_dbfVAT;  // VAT, vat.dbf
