// User-defined fields: their definitions, their choice lists and the value
// tables, one per entity, all over one shared definition.
#pragma once
#include "database/DatabaseFileDBF.h"
#include "tables/TableDefinitionCopy.h"

class CDbfUserFieldDef : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfUserFieldDef() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfUserFieldSel : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfUserFieldSel() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfUserField;
// Asked before a value row is deleted (the recordset stands on it): false keeps the row. Set by
// the user-defined-field bindings, which know which fields are read-only.
using UserFieldDeleteCheck = bool (*)(CDbfUserField* table, CRecordset* recordset);
extern UserFieldDeleteCheck g_pfnUserFieldDeleteCheck;

// The values of one entity's user-defined fields: RecROWID, IDField, Data.
class CDbfUserField : private TableDefinitionCopy, public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    // The definition the six value tables share, with the code "UDF".
    static const TABLE_DEFINITION s_definition;
    explicit CDbfUserField(const wchar_t* code);

    // A delete the check refuses becomes a rewrite of the unchanged row (non-zero); otherwise stamps.
    int OnRecordChange(CRecordset* recordset, int action) override;
};

// The table objects, built before the program starts (in app/Tables.cpp, where the order
// of construction puts every referenced table before the tables that refer to it).
extern CDbfUserFieldDef g_dbfUserFieldDef;  // UDFD, user_field_def.dbf
extern CDbfUserFieldSel g_dbfUserFieldSel;  // UDFS, user_field_sel.dbf
extern CDbfUserField g_dbfProductUdf;  // UDPR, product_udf.dbf
extern CDbfUserField g_dbfClientUdf;  // UDCL, client_udf.dbf
extern CDbfUserField g_dbfContractUdf;  // UCON, contract_udf.dbf
extern CDbfUserField g_dbfOrderUdf;  // UDOR, order_udf.dbf
extern CDbfUserField g_dbfVisitUdf;  // UDVS, visit_udf.dbf
extern CDbfUserField g_dbfResearchUdf;  // UDRS, research_udf.dbf
