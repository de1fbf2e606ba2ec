// Stocks with their quantities, serial numbers and batches, the stock documents
// with their lines and items, and quantities blocked for clients.
#pragma once
#include "database/DatabaseFileDBF.h"

class CDbfStock : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfStock() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfStockDetail : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfStockDetail() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfStockItem : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfStockItem() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfStockIO : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfStockIO() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfStockIODetail : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfStockIODetail() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfStockIOItem : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfStockIOItem() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfStockBlocked : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfStockBlocked() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

// The table objects, built before the program starts (in app/Tables.cpp, where the order
// of construction puts every referenced table before the tables that refer to it).
extern CDbfStock g_dbfStock;  // STCK, stock.dbf
extern CDbfStockDetail g_dbfStockDetail;  // STDE, stock_det.dbf
extern CDbfStockItem g_dbfStockItem;  // STIT, stock_item.dbf
extern CDbfStockIO g_dbfStockIO;  // STIO, stockio.dbf
extern CDbfStockIODetail g_dbfStockIODetail;  // SIDE, stockio_det.dbf
extern CDbfStockIOItem g_dbfStockIOItem;  // SIIT, stockio_item.dbf
extern CDbfStockBlocked g_dbfStockBlocked;  // STBL, stock_blocked.dbf
