// The client side of the local database: clients and their addresses, contact
// persons, listed products, activities, regions, contract types and contracts.
#pragma once
#include "database/DatabaseFileDBF.h"

class CDbfClient : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int {
        kIdClient = 7, kIdParent = 8, kState = 15, kIdPriceList = 16, kName = 20, kStreet = 21, kCity = 22, kZip = 28,
        kProductList = 36, kIdPaymentType = 41, kStockBlocked = 42, kParentName = 43, kParentStreet = 44,
        kParentCity = 45, kParentZip = 46, kName2 = 47, kName3 = 48, kIdDeliveryType = 49, kIdDistrType = 51,
        kGlobalList = 57,
    };
    static const TABLE_DEFINITION s_definition;
    CDbfClient() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A new client starts in state "N"; a deleted client takes its activities with it.
    int OnRecordChange(CRecordset* recordset, int action) override;
};

class CDbfContactPerson : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfContactPerson() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfProductList : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    // Number: empty when IDProduct names a product, "1"-"4" when it names a product group of that level.
    enum Column : int { kIdClient = 7, kIdProduct = 8, kNumber = 9 };
    static const TABLE_DEFINITION s_definition;
    CDbfProductList() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfActivity : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kIdClient = 7 };
    static const TABLE_DEFINITION s_definition;
    CDbfActivity() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfRegion : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfRegion() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfContractType : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfContractType() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfContract : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfContract() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

// The table objects, built before the program starts (in app/Tables.cpp, where the order
// of construction puts every referenced table before the tables that refer to it).
extern CDbfClient g_dbfClient;  // CLI, client.dbf
extern CDbfContactPerson g_dbfContactPerson;  // CPER, ContactPerson.dbf
extern CDbfProductList g_dbfProductList;  // PRLS, clientproduct.dbf
extern CDbfActivity g_dbfActivity;  // ACT, activity.dbf
extern CDbfRegion g_dbfRegion;  // REG, region.dbf
extern CDbfContractType g_dbfContractType;  // CNTT, contract_type.dbf
extern CDbfContract g_dbfContract;  // CONT, contract.dbf
