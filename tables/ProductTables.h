// Products, their additional bar codes, the components of sets and the VAT rates.
#pragma once
#include "database/DatabaseFileDBF.h"

class CDbfProduct : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfProduct() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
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
    static const TABLE_DEFINITION s_definition;
    CDbfProductSet() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfVAT : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfVAT() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

// The table objects, built before the program starts (in app/Tables.cpp, where the order
// of construction puts every referenced table before the tables that refer to it).
extern CDbfProduct g_dbfProduct;  // PROD, product.dbf
extern CDbfBarCode g_dbfBarCode;  // CODE, BarCode.dbf
extern CDbfProductSet g_dbfProductSet;  // PRST, ProductSet.dbf
extern CDbfVAT g_dbfVAT;  // VAT, vat.dbf
