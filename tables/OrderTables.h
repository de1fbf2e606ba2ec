// Sales documents, their lines, serial numbers and proposals, and the code lists
// of delivery, distribution, payment and document types.
#pragma once
#include "database/DatabaseFileDBF.h"

class CDbfDeliveryType : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfDeliveryType() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfDistrType : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfDistrType() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfOrderType : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfOrderType() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfPaymentType : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfPaymentType() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfOrder : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfOrder() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfOrderDetail : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfOrderDetail() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfOrderDetailItem : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfOrderDetailItem() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfOrderProposal : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfOrderProposal() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

// The table objects, built before the program starts (in app/Tables.cpp, where the order
// of construction puts every referenced table before the tables that refer to it).
extern CDbfOrder g_dbfOrder;  // ORDR, order.dbf
extern CDbfOrderDetail g_dbfOrderDetail;  // ORDD, order_detail.dbf
extern CDbfOrderDetailItem g_dbfOrderDetailItem;  // ORDI, order_detail_item.dbf
extern CDbfOrderProposal g_dbfOrderProposal;  // ORDP, order_proposal.dbf
extern CDbfPaymentType g_dbfPaymentType;  // PMTT, payment_type.dbf
extern CDbfDeliveryType g_dbfDeliveryType;  // DLVT, delivery_type.dbf
extern CDbfDistrType g_dbfDistrType;  // DIST, Distr_type.dbf
extern CDbfOrderType g_dbfOrderType;  // ORDT, order_type.dbf
