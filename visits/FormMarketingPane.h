// CFormMarketingPane: the marketing module, an icon pane whose entries open
// the marketing products, the manufacturers, the research results and the
// research definitions. Its one property page lets an administrator allow
// changes in those forms (the pane's "Options" letters, handed on to them).
#pragma once
#include "framework/FormIconPane.h"

class CFormMarketingPane : public CFormIconPane {
    DECLARE_CLASS_RECORD()
public:
    // The page of the pane's properties: one box, changes allowed or not.
    class CPropertyPage : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        CPropertyPage();
        int ExchangeData(int direction) override;
        void PersistSettings(int direction) override;

        bool m_allow = true;
    };

    // The letters the ticked box stores, and the unticked one.
    static constexpr const wchar_t* kAllowLetters = L"CADN";
    static constexpr const wchar_t* kDenyLetters = L"N";

    CFormMarketingPane();
    // The stored letters become the pane's rights, which its entries take when opened.
    int Activate(CFormWnd* previous, unsigned flags) override;
    int EnumDependents(int kind, void** out, int extra) override;
};

extern CFormMarketingPane g_formMarketingPane;
