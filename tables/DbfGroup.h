// Code-list tables: twelve tables over one shared definition, each with its own code.
#pragma once
#include "database/DatabaseFileDBF.h"
#include "tables/TableDefinitionCopy.h"

// One code list: the replication header, then IDGroup, Name, Value and IDParent.
class CDbfGroup : private TableDefinitionCopy, public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    // The definition the twelve instances share; its code is replaced by each instance's.
    static const TABLE_DEFINITION s_definition;
    explicit CDbfGroup(const wchar_t* code);
};

// The table objects, built before the program starts (in app/Tables.cpp, where the order
// of construction puts every referenced table before the tables that refer to it).
extern CDbfGroup g_dbfGroup1;  // PRG1, group1.dbf
extern CDbfGroup g_dbfGroup2;  // PRG2, group2.dbf
extern CDbfGroup g_dbfGroup3;  // PRG3, group3.dbf
extern CDbfGroup g_dbfGroup4;  // PRG4, group4.dbf
extern CDbfGroup g_dbfClientGroup1;  // CLG1, ClientGroup1.dbf
extern CDbfGroup g_dbfClientGroup2;  // CLG2, ClientGroup2.dbf
extern CDbfGroup g_dbfClientCategory;  // CLCT, ClientCategory.dbf
extern CDbfGroup g_dbfClientType;  // CLTP, ClientType.dbf
extern CDbfGroup g_dbfActivityType;  // ACTT, activity_type.dbf
extern CDbfGroup g_dbfDeliveryState;  // DLVS, delivery_state.dbf
extern CDbfGroup g_dbfVisitRating;  // VRAT, visit_rating.dbf
extern CDbfGroup g_dbfManufacturer;  // MANF, manufacturer.dbf
