// The system tables of replication and the engine: deletion records, ID counters,
// the exchange's table directory, stored settings and relation rows.
#pragma once
#include "database/DatabaseFileDBF.h"

class CDbfObject : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfObject() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // Deletion records are written by the stamping itself and are never stamped.
    int OnRecordChange(CRecordset*, int) override { return 0; }
};

class CDbfIDGenerator : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfIDGenerator() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfTables : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfTables() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfSettings : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfSettings() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfRelation : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfRelation() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

// The table objects, built before the program starts. No foreign key points into or out of
// these tables, so their order of construction among the other tables does not matter.
extern CDbfObject g_dbfObject;  // OBJ, object.dbf
extern CDbfIDGenerator g_dbfIDGenerator;  // IDG, idgenerator.dbf
extern CDbfTables g_dbfTables;  // TBL, tables.dbf
extern CDbfSettings g_dbfSettings;  // SETT, settings.dbf
extern CDbfRelation g_dbfRelation;  // REL, relation.dbf
