// Cash desks and cash documents, receivables, deliveries, reclamations with their
// items, and the journey book.
#pragma once
#include "database/DatabaseFileDBF.h"

class CDbfCash : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfCash() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfCashDetail : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfCashDetail() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfReceivable : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfReceivable() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfDelivery : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfDelivery() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfReclaim : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfReclaim() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfReclaimItem : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfReclaimItem() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfJourney : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfJourney() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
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
