// CFormMarketingResearchList: the research definitions. They come from the
// server; on the device a new research gets its identifier from the ID
// template and starts active.
#pragma once
#include "framework/FormRecordsetFilter.h"

class CFormMarketingResearchList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    CFormMarketingResearchList();
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ResetFilter() override;
    void InitNewRecord() override;
};

extern CFormMarketingResearchList g_formMarketingResearchList;
