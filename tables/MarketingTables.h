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
    static const TABLE_DEFINITION s_definition;
    CDbfMarketingResearch() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfMarketingDetail : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfMarketingDetail() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfMarketingClient : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfMarketingClient() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
};

class CDbfResearch : public CDatabaseFileDBF {
    DECLARE_CLASS_RECORD()
public:
    static const TABLE_DEFINITION s_definition;
    CDbfResearch() : CDatabaseFileDBF(&s_definition) { StampClassRecord(); }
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
