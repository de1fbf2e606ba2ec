// Cash desks and cash documents, receivables, deliveries, reclamations with their
// items, and the journey book.
#pragma once
#include "database/DatabaseFileDBF.h"

class CDbfCash : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kIdCash = 7, kName = 9, kCredit = 10 };
    static const TABLE_DEFINITION s_definition;
    CDbfCash() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A deleted desk takes its own documents with it, and no other desk's.
    int OnRecordChange(CRecordset* recordset, int action) override;
};

class CDbfCashDetail : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int {
        kIdCash = 7, kDate = 8, kAmount = 9, kBalance = 10, kIO = 11, kType = 12, kReference = 13, kIdDoc = 15,
        kIdClient = 16, kIdClientText = 17, kPurpose = 18, kIdPaymentType = 19,
    };
    static const TABLE_DEFINITION s_definition;
    CDbfCashDetail() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A cash document is only stamped: it has no dependants of its own.
    int OnRecordChange(CRecordset* recordset, int action) override;
};

class CDbfReceivable : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int {
        kIdVisit = 7, kIdClient = 8, kIdOrder = 9, kTotal = 10, kDateIssue = 11, kDateDue = 12, kComment = 13,
        kNotPaid = 14, kDatePaid = 15, kIdPaymentType = 16, kNotAcked = 17,
    };
    static const TABLE_DEFINITION s_definition;
    CDbfReceivable() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfDelivery : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int {
        kIdDelivery = 7, kIdOrder = 8, kIdInvoice = 9, kIdClient = 10, kDateShipped = 11, kState = 12,
        kDateState = 13, kDateDelivery = 14, kCod = 15, kCarrier = 16, kComment = 17,
    };
    static const TABLE_DEFINITION s_definition;
    CDbfDelivery() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfReclaim : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int {
        kIdVisit = 7, kIdReclaim = 8, kIdClient = 9, kIdProduct = 10, kIdOrder = 11, kWarranty = 12, kComplete = 13,
        kDateReclaim = 14, kPriceOriginal = 15, kPriceRevalue = 16, kPcsRevalue = 17, kIdProductSupply = 18,
        kPriceSupply = 19, kPcsSupply = 20, kIdProductSupply2 = 21, kPriceSupply2 = 22, kPcsSupply2 = 23, kComment = 24,
        kReclaimPcs = 25,
    };
    static const TABLE_DEFINITION s_definition;
    CDbfReclaim() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A deleted reclamation takes its reclaimed items with it, so that none is left without it.
    int OnRecordChange(CRecordset* recordset, int action) override;
};

class CDbfReclaimItem : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kIdReclaim = 7, kIdProduct = 8, kIdItem = 9, kCount = 10, kComment = 11, kExpiration = 12 };
    static const TABLE_DEFINITION s_definition;
    CDbfReclaimItem() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // An item is only stamped: it has no dependants of its own.
    int OnRecordChange(CRecordset* recordset, int action) override;
};

class CDbfJourney : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int {
        kIdJourney = 7, kPlate = 8, kDriver = 9, kCourse = 10, kPurpose = 11, kOdoBefore = 12, kOdoAfter = 13,
        kDepartureTime = 14, kArrivalTime = 15,
    };
    static const TABLE_DEFINITION s_definition;
    CDbfJourney() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A new journey is numbered from the journey template of the string table.
    int OnRecordChange(CRecordset* recordset, int action) override;
};

// The table objects, built before the program starts (in app/Tables.cpp, where the order
// of construction puts every referenced table before the tables that refer to it).
extern CDbfCash g_dbfCash;  // CASH, cash.dbf
extern CDbfCashDetail g_dbfCashDetail;  // CSHD, cash_det.dbf
extern CDbfDelivery g_dbfDelivery;  // DLVR, delivery.dbf
extern CDbfReceivable g_dbfReceivable;  // RECV, receivable.dbf
extern CDbfReclaim g_dbfReclaim;  // RECL, reclaim.dbf
extern CDbfReclaimItem g_dbfReclaimItem;  // RECI, reclaim_item.dbf
extern CDbfJourney g_dbfJourney;  // JRNY, journey.dbf
