// The activity types: a list and a detail over the code list of activity
// types, editable only by a user with right A.
#pragma once
#include "framework/FormRecordsetFilter.h"

class CFormActivityType : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    class CFormDetail : public CFormWnd {
    public:
        CFormDetail();
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int Activate(CFormWnd* previous, unsigned flags) override;
        int ExchangeData(int direction) override;
        void* const* GetDependentTable(int kind) override;
    };

    CFormActivityType();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    void ResetFilter() override;
    void InitNewRecord() override;

    // 15 for a user with right A, else 8 (read-only).
    static unsigned AllowedMode();
};

extern CFormActivityType g_formActivityType;
extern CFormActivityType::CFormDetail g_formActivityTypeDetail;
