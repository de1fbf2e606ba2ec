// The order (document) types: their list and the three-page editor of one
// type, and the lists of the payment and delivery types. Each box and combo
// of the editor stands for a part of the type's option text: the cash and
// stock kinds in its first two characters, one letter per option after them.
// Only a user with right A changes the types; everyone else may look.
#pragma once
#include <vector>

#include "foundation/String.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSwitchWnd.h"

// A list of one of the type tables, opened from the settings pane.
class CFormOrderTypeListBase : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    CFormOrderTypeListBase(GridDescriptor* grid, CRecordsetMaster* rows, CFormWnd* detail, const char* contextName);

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    void ResetFilter() override;
    void* const* GetDependentTable(int kind) override;

    // Add, delete, change and move for a user with right A, else moving only.
    static unsigned AllowedMode();

private:
    void* m_dependents[2];
};

class CFormOrderTypeList : public CFormOrderTypeListBase {
    DECLARE_CLASS_RECORD()
public:
    CFormOrderTypeList();
};

class CFormPaymentTypeList : public CFormOrderTypeListBase {
    DECLARE_CLASS_RECORD()
public:
    CFormPaymentTypeList();
};

class CFormDeliveryTypeList : public CFormOrderTypeListBase {
    DECLARE_CLASS_RECORD()
public:
    CFormDeliveryTypeList();
};

class CFormOrderType : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    // Name, number series, kinds, payment, price list, stock, delivery and the priced quantity.
    class CFormDetail : public CFormWnd {
    public:
        CFormDetail();
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int ExchangeData(int direction) override;
        void EnableControls(int enable) override;
        void* const* GetDependentTable(int kind) override;

    private:
        // Fills a combo with the rows of a table (key column, shown column); a first empty item with empty.
        void FillRows(int comboId, std::vector<CString>& keys, CDatabaseFile* table, int keyColumn, int nameColumn,
                      int sortColumn, bool empty);
        void SetControlStates();
        std::vector<CString> m_payments, m_priceLists, m_stocks, m_deliveries;
        std::vector<CString> m_cashKinds, m_stockKinds, m_stockTypes;  // the code of each combo item
    };

    // A page of option letters, one check box each.
    class CFormLetters : public CFormWnd {
    public:
        struct Box {
            int controlId;
            wchar_t letter;
        };
        CFormLetters(int templateId, const char* contextName, const Box* boxes, int count);
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int ExchangeData(int direction) override;
        void EnableControls(int enable) override;
        void* const* GetDependentTable(int kind) override;

    private:
        const Box* m_boxes;
        int m_count;
    };

    CFormOrderType();
    ~CFormOrderType() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    void* const* GetDependentTable(int kind) override;

    CFormDetail m_detail;
    CFormLetters m_options;
    CFormLetters m_optionsEx;
};

extern CFormOrderType g_formOrderType;
extern CFormOrderTypeList g_formOrderTypeList;
extern CFormPaymentTypeList g_formPaymentTypeList;
extern CFormDeliveryTypeList g_formDeliveryTypeList;
