// The users of the device and the cost centres.
#pragma once
#include "database/DatabaseFileDBF.h"

class CDbfUser : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    // Columns after the replication header.
    enum Column : int {
        kName = 7,
        kUserAid = 8,
        kUserUid = 9,
        kLetters = 10,   // "Privilegia": the access letters
        kPassword = 11,  // the password's hash, empty for none
        kComment = 12,
        kCostCentre = 13,
        kMaxDiscount = 14,
        kHasPda = 24,
    };

    static const TABLE_DEFINITION s_definition;
    CDbfUser() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }

    // A user made on the device gets a new code from the template "OZ#J4"
    // and works under the creating user's representative code; updates and
    // deletes are stamped as in every replicated table.
    int OnRecordChange(CRecordset* recordset, int action) override;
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
