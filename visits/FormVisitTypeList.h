// The visit types and ratings of the settings pane. A visit type says which
// pages a visit of its kind shows and in which order (the page values); the
// list edits them on its detail page. The ratings are a code list (ID and
// description) whose new rows are numbered by the rating template.
#pragma once
#include "app/FormCodeListPage.h"
#include "framework/FormRecordsetFilter.h"

class CFormVisitTypeList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    class CFormDetail : public CFormWnd {
    public:
        CFormDetail();
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int ExchangeData(int direction) override;
        void* const* GetDependentTable(int kind) override;
    };

    CFormVisitTypeList();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ResetFilter() override;
    void InitNewRecord() override;
    void* const* GetDependentTable(int kind) override;
};

extern CFormVisitTypeList g_formVisitTypeList;
extern CFormVisitTypeList::CFormDetail g_formVisitTypeDetail;
// The ratings list ("form_visit_rating_list").
extern CFormCodeListPage g_formVisitRatingList;
