// CFormClientList: the module list of the clients. Its three settings (IDs
// sorted as numbers, the chooser limited to branches, the ID template of new
// clients) are shared with the client chooser, which reads and stores them
// instead of its own; its property page edits them.
#pragma once
#include "clients/ClientGrid.h"
#include "framework/FormRecordsetFilter.h"

class CFormClientList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    // The page that edits the three settings of the list (and so of the chooser).
    class CPropertyPage : public CFormWnd {
    public:
        CPropertyPage();
        int ExchangeData(int direction) override;
        void PersistSettings(int direction) override;

    private:
        CFormClientList* Edited() const;
    };

    static constexpr int kCmdClientOrders = 72;

    CFormClientList();
    ~CFormClientList() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    void PersistSettings(int direction) override;
    int Reload() override;
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void InitNewRecord() override;
    void SortByColumn(int position, int mode, int sortType) override;
    void* const* GetDependentTable(int kind) override;

    // Scanned text: a visible client's ID selects its row; anything else is refused with the sound.
    // True when a row was selected.
    bool SelectScannedClient(const wchar_t* text);
    // Command 72: the order list of the one selected client. True when it was given the client.
    bool OpenClientOrders();
    // The list row (in the list's current order) of a client; -1 when not listed.
    int FindListRow(const wchar_t* idClient);

    int m_numericIds = 0;     // IDClientNumeric
    int m_onlyBranches = 0;   // SelectOnlyBranches
    CString m_idTemplate;     // IDTemplate; the default template when empty
    clientgrid::CellSources m_cells;
};

extern CFormClientList g_formClientList;
