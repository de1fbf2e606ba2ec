// Sales documents, their lines, serial numbers and proposals, and the code lists
// of delivery, distribution, payment and document types.
#pragma once
#include "database/DatabaseFileDBF.h"

class CDbfDeliveryType : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    // Columns; the distribution types keep the same layout.
    enum Column : int { kIdType = 7, kName = 8, kPrice = 9, kIdVat = 10, kInclVat = 11, kFreeTotal = 12,
                        kFreeInclVat = 13, kCoefficient = 14 };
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
    enum Column : int { kIdOrderType = 7, kOptions = 8, kIdStock = 9, kIdPriceList = 10, kComment = 11,
                        kIdDeliveryType = 12, kIdPaymentType = 13, kStockType = 14 };
    static const TABLE_DEFINITION s_definition;
    CDbfOrderType() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfPaymentType : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    // The four discount tiers follow Discount1 in threes (DiscountN, TotalN, InclVATN).
    enum Column : int { kIdPayType = 7, kName = 8, kPriority = 9, kFlags = 10, kDueDays = 11, kDiscount1 = 12,
                        kTotal1 = 13, kInclVat1 = 14, kAdDiscount = 24 };
    static const TABLE_DEFINITION s_definition;
    CDbfPaymentType() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfOrder : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int {
        kIdVisit = 7, kIdOrderType = 8, kIdOrder = 9, kIdOrderTransfer = 10, kIdReference = 11, kIdClient = 12,
        kIdParent = 13, kIdClientTransfer = 14, kIdPriceList = 15, kIdDiscount = 16, kIssueDate = 17, kDueDate = 18,
        kDeliveryDate = 19, kBaseVat1 = 20, kBaseVat2 = 21, kBaseVat3 = 22, kTotalVat2 = 23, kTotalVat3 = 24,
        kTotalDiscount = 25, kTotalAction = 26, kComment = 27, kReplicated = 28, kIdCCenter = 29,
        kIdDeliveryType = 30, kIdPaymentType = 31, kIdStock = 32, kIdStockDoc = 33, kTotalRounding = 34,
        kTotalDetail = 35, kTotalVatDetail = 36, kDeliveryBase = 37, kDeliveryIdVat = 38, kDeliveryVat = 39,
        kPriceDate = 40, kIdDistrType = 41, kDistrBase = 42, kDistrIdVat = 43, kDistrVat = 44,
        kPaymentDiscount = 45, kVatDate = 46, kTotalVat1 = 47,
    };
    static const TABLE_DEFINITION s_definition;
    CDbfOrder() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A deleted header takes its lines (through their own hook) and its serial and batch rows along.
    int OnRecordChange(CRecordset* recordset, int action) override;
};

class CDbfOrderDetail : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int {
        kIdOrder = 7, kIdClient = 8, kIdProduct = 9, kIdDiscount = 10, kIdAction = 11, kCargoPcs = 12,
        kTransferPcs = 13, kDeliveredPcs = 14, kOrderPcs = 15, kUnitPrice = 16, kActionPrice = 17, kBase = 18,
        kIdVat = 19, kTotalVat = 20, kTotalDiscount = 21, kTotalAction = 22, kComment = 23, kInclVat = 24,
        kIdProductBonus = 25, kBonusPcs = 26, kLine = 27, kNoDiscount = 28, kPriceListOnly = 29, kIdRelated = 30,
        kRelPcs = 31,
    };
    static const TABLE_DEFINITION s_definition;
    CDbfOrderDetail() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A deleted line takes its component lines along, and the serial and batch rows of its product
    // once no other line of the document holds that product.
    int OnRecordChange(CRecordset* recordset, int action) override;
};

class CDbfOrderDetailItem : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    // IDOrder holds 15 characters here against 13 in the headers and lines.
    enum Column : int { kIdOrder = 7, kIdProduct = 8, kIdItem = 9, kCount = 10, kComment = 11, kExpiration = 12 };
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
