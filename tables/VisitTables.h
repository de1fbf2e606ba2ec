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
    static const TABLE_DEFINITION s_definition;
    CDbfVisit() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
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
    static const TABLE_DEFINITION s_definition;
    CDbfVisitPlan() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfVisitPlanDetail : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfVisitPlanDetail() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfVisitPlanCalendar : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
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
