// CFormClientSelect: the one dialog through which the program asks for a
// client. Built on the caller's stack for one run: single choice, single
// choice of a parent (organisations only), or multiple choice, in which the
// representative ticks clients and the caller's own table is brought in line
// with the ticks. Shows the client grid and shares the client list's settings.
#pragma once
#include "clients/ClientGrid.h"
#include "framework/FormRecordsetFilter.h"

class CFormClientSelect : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    // Fills a row added to the target for a newly ticked client (the client cursor stands on it).
    using FillNewRow = void (*)(CFormGrid* grid, CRecordsetMaster* target, CRecordset* client);

    static constexpr int kSearchComboCount = 4;
    static constexpr int kCmdMarkAll = 69;
    static constexpr int kCmdUnmarkAll = 70;

    // single 1: one client (parents 1: only organisations); single 0: ticks.
    CFormClientSelect(int single, int parents);
    ~CFormClientSelect() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    void PersistSettings(int direction) override;
    void ActivateCell(int row, int position, int doubleClick) override;
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void SortByColumn(int position, int mode, int sortType) override;
    void* const* GetDependentTable(int kind) override;

    // Multiple choice, before the run: one selection row per client the representative sees, ticked
    // when the target holds its IDClient in the key column.
    void LoadSelection(CRecordsetMaster& target, int keyColumn);
    // Multiple choice, after OK: unticked clients lose their target row; newly ticked ones get one,
    // filled by the callback while the client cursor stands on that client (found by its IDClient).
    void ApplySelection(CFormGrid* grid, FillNewRow fill, CRecordsetMaster& target, int keyColumn);
    // The code chosen in search combo i (0 type, 1 category, 2 group 1, 3 group 2); empty: any.
    void SetSearchCode(int index, const wchar_t* code);
    // Commands 69 and 70: ticks or unticks every row the search passes.
    void MarkAll(bool mark);

    bool IsSingle() const { return m_single; }

    CRecordsetMaster m_selection;  // the multiple choice's list: one row per client
    CRecordsetMaster m_clients;    // the single choice's list; stands on the chosen client after OK
    int m_chosenRow = -1;
    int m_parents = 0;

private:
    void FillSearchCombos();
    void OnSearchComboChanged(int index);
    void EndChoice(INT_PTR result);

    bool m_single;
    CString m_searchCodes[kSearchComboCount];
    std::vector<CString> m_comboCodes[kSearchComboCount];
    clientgrid::CVisitIndex m_visits;
};
