// Price lists, discount lists and actions, their packages, prices and quantity tiers.
#pragma once
#include "database/DatabaseFileDBF.h"

class CDbfPriceList : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfPriceList() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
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
    static const TABLE_DEFINITION s_definition;
    CDbfPriceListDetail() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfPriceListDiscount : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfPriceListDiscount() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

// The table objects, built before the program starts (in app/Tables.cpp, where the order
// of construction puts every referenced table before the tables that refer to it).
extern CDbfPriceList g_dbfPriceList;  // PRLI, price_list.dbf
extern CDbfPriceListPackage g_dbfPriceListPackage;  // PRLP, price_list_Package.dbf
extern CDbfPriceListDetail g_dbfPriceListDetail;  // PRLD, price_list_detail.dbf
extern CDbfPriceListDiscount g_dbfPriceListDiscount;  // PRDI, price_list_Discount.dbf
