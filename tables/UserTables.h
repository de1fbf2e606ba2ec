// The users of the device and the cost centres.
#pragma once
#include "database/DatabaseFileDBF.h"

class CDbfUser : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfUser() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfCCenter : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfCCenter() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

// The table objects, built before the program starts (in app/Tables.cpp, where the order
// of construction puts every referenced table before the tables that refer to it).
extern CDbfUser g_dbfUser;  // USR, user.dbf
extern CDbfCCenter g_dbfCCenter;  // CCEN, CCenter.dbf
