// Stocks with their quantities, serial numbers and batches, the stock documents
// with their lines and items, and quantities blocked for clients.
#pragma once
#include "database/DatabaseFileDBF.h"

class CDbfStock : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    // IDDoc: the IDClient of the client holding a consignment stock (Type "G").
    enum Column : int { kIdStock = 7, kIdDoc = 8, kType = 9, kState = 10, kFlags = 11, kLabel = 12, kDate = 13, kComment = 14 };
    static const TABLE_DEFINITION s_definition;
    CDbfStock() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A deleted stock takes its quantities, serial numbers and batches with it.
    int OnRecordChange(CRecordset* recordset, int action) override;
};

class CDbfStockDetail : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int {
        kIdStock = 7, kIdDoc = 8, kIdProduct = 9, kStockPcs = 10, kReqPcs = 11, kOldStockPcs = 12, kBlocked = 13,
        kClientBlocked = 14,
    };
    static const TABLE_DEFINITION s_definition;
    CDbfStockDetail() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A new row starts with its quantities at 0 (the earlier quantity stays empty).
    int OnRecordChange(CRecordset* recordset, int action) override;
};

// The columns of the serial-number and batch rows, the same on a stock and on a document line.
struct StockItemColumns {
    enum Column : int {
        kIdStock = 7, kIdDoc = 8, kIdProduct = 9, kIdItem = 10, kStockPcs = 11, kReqPcs = 12, kOldStPcs = 13,
        kComment = 14, kExpiration = 15,
    };
};

class CDbfStockItem : public CDatabaseFileDBF, public StockItemColumns {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfStockItem() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfStockIO : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    // Label: the other stock of a move.
    enum Column : int { kIdStock = 7, kIdDoc = 8, kType = 9, kState = 10, kFlags = 11, kLabel = 12, kDate = 13, kComment = 14 };
    static const TABLE_DEFINITION s_definition;
    CDbfStockIO() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A deleted document takes its own lines and items with it, never those of a document with
    // the same IDDoc in another stock.
    int OnRecordChange(CRecordset* recordset, int action) override;
};

class CDbfStockIODetail : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kIdStock = 7, kIdDoc = 8, kIdProduct = 9, kStockPcs = 10, kReqPcs = 11, kOldStockPcs = 12 };
    static const TABLE_DEFINITION s_definition;
    CDbfStockIODetail() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A new line starts at 0; a deleted line takes the items of its product on its document and stock.
    int OnRecordChange(CRecordset* recordset, int action) override;
};

class CDbfStockIOItem : public CDatabaseFileDBF, public StockItemColumns {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfStockIOItem() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfStockBlocked : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kIdStock = 7, kIdClient = 8, kIdProduct = 9, kPcs = 10 };
    static const TABLE_DEFINITION s_definition;
    CDbfStockBlocked() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A new row blocks nothing until its caller says how much.
    int OnRecordChange(CRecordset* recordset, int action) override;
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
