// Visits with their types, persons met and photos; the visit plan's routes, route
// lines and calendar entries.
#pragma once
#include "database/DatabaseFileDBF.h"

class CDbfVisitType : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfVisitType() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfVisit : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int {
        kIdVisitPlanCalendar = 7, kIdClient = 8, kIdParent = 9, kIdRating = 10, kDateStart = 11, kDateEnd = 12,
        kComment = 16, kIdVisitType = 17,
    };
    static const TABLE_DEFINITION s_definition;
    CDbfVisit() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A new visit starts now; a deleted visit takes its open orders, research results, answers,
    // reclamations and receivables with it (photos and persons met stay).
    int OnRecordChange(CRecordset* recordset, int action) override;
};

class CDbfVisitPerson : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfVisitPerson() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfPhoto : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfPhoto() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfVisitPlan : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    // UserUID: the user the route belongs to, empty for every user (so in the two tables below).
    enum Column : int { kRPattern = 8, kROption = 9, kName = 10, kDescription = 11, kStart = 12, kUserUid = 13 };
    static const TABLE_DEFINITION s_definition;
    CDbfVisitPlan() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfVisitPlanDetail : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kIdVisitPlan = 7, kIdClient = 8, kOrder = 9, kComment = 10, kUserUid = 11, kIdVisitType = 12 };
    static const TABLE_DEFINITION s_definition;
    CDbfVisitPlanDetail() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfVisitPlanCalendar : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kDate = 7, kIdVisitPlan = 8, kIdClient = 9, kComment = 10, kUserUid = 11, kIdVisitType = 12 };
    static const TABLE_DEFINITION s_definition;
    CDbfVisitPlanCalendar() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

// The table objects, built before the program starts (in app/Tables.cpp, where the order
// of construction puts every referenced table before the tables that refer to it).
extern CDbfVisitType g_dbfVisitType;  // VSTY, visit_type.dbf
extern CDbfVisit g_dbfVisit;  // VIST, visit.dbf
extern CDbfVisitPerson g_dbfVisitPerson;  // VPER, visit_person.dbf
extern CDbfPhoto g_dbfPhoto;  // FOTO, photo.dbf
extern CDbfVisitPlan g_dbfVisitPlan;  // VSPL, visit_plan.dbf
extern CDbfVisitPlanDetail g_dbfVisitPlanDetail;  // VPLD, visit_plan_det.dbf
extern CDbfVisitPlanCalendar g_dbfVisitPlanCalendar;  // VPLC, visit_plan_cal.dbf
