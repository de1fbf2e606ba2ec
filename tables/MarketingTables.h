// Field research: marketing products, research definitions with their products,
// questions and addressees, results and answers; promotions.
#pragma once
#include "database/DatabaseFileDBF.h"

class CDbfProductMarketing : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfProductMarketing() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfMarketingResearch : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int {
        kIdResearch = 7, kDateStart = 8, kDateEnd = 9, kName = 10, kStatus = 12, kPriority = 13, kIdVisitType = 14,
        kPriceMask = 19, kStockMask = 20, kResearchTabName = 22, kQuestionTabName = 23, kHideResearch = 24,
        kHideQuestionaire = 25,
    };
    static const TABLE_DEFINITION s_definition;
    CDbfMarketingResearch() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // A changed research hands its state to its product and question rows; a deleted one takes
    // them with it (its addressees stay).
    int OnRecordChange(CRecordset* recordset, int action) override;
};

class CDbfMarketingDetail : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kIdResearch = 7, kIdProductOrQuestion = 8, kIdType = 9, kPriceMask = 11, kStockMask = 12 };
    static const TABLE_DEFINITION s_definition;
    CDbfMarketingDetail() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfMarketingClient : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    // IDType: empty for a client (or its head office), "1" and "2" for client groups, "P" for a plan entry.
    enum Column : int { kIdResearch = 7, kIdClient = 8, kIdType = 9 };
    static const TABLE_DEFINITION s_definition;
    CDbfMarketingClient() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfResearch : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kIdVisit = 7, kIdResearch = 8, kIdClient = 9, kIdProductMarketing = 10 };
    static const TABLE_DEFINITION s_definition;
    CDbfResearch() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
    // Every change moves DM, so a result whose DM still equals its DC was never changed.
    int OnRecordChange(CRecordset* recordset, int action) override;
};

class CDbfQuestion : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfQuestion() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfQuestionSel : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfQuestionSel() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfQuestionaire : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kIdVisit = 7 };
    static const TABLE_DEFINITION s_definition;
    CDbfQuestionaire() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfPromo : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfPromo() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfPromoDetail : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfPromoDetail() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfPromoClient : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfPromoClient() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

// The table objects, built before the program starts (in app/Tables.cpp, where the order
// of construction puts every referenced table before the tables that refer to it).
extern CDbfMarketingResearch g_dbfMarketingResearch;  // MRRS, marketing_research.dbf
extern CDbfMarketingDetail g_dbfMarketingDetail;  // MRDT, marketing_detail.dbf
extern CDbfMarketingClient g_dbfMarketingClient;  // MRCL, marketing_Client.dbf
extern CDbfProductMarketing g_dbfProductMarketing;  // PRMK, product_marketing.dbf
extern CDbfResearch g_dbfResearch;  // RES, research.dbf
extern CDbfQuestion g_dbfQuestion;  // QUES, question.dbf
extern CDbfQuestionSel g_dbfQuestionSel;  // QSEL, question_sel.dbf
extern CDbfQuestionaire g_dbfQuestionaire;  // QNAR, questionaire.dbf
extern CDbfPromo g_dbfPromo;  // PROM, promo.dbf
extern CDbfPromoDetail g_dbfPromoDetail;  // PRDE, promo_detail.dbf
extern CDbfPromoClient g_dbfPromoClient;  // PRCL, promo_client.dbf
