// CFormVisitList: visits with their client's data, opened in the visit
// detail. With flag 0 every visit (the visit frame's "Přehled"); with flag 1
// one client's visits in the first eight columns (the visit detail's and the
// client card's "Historie"), the visit being made left out.
#pragma once
#include <string>
#include <unordered_map>

#include "database/RecordsetMaster.h"
#include "foundation/String.h"
#include "framework/FormRecordsetFilter.h"
#include "visits/DayPlanValues.h"

// The list's own visit recordset, built before the list base that points at it; attached to the
// table on first use (the lists are globals, maybe built before the table object).
struct VisitListParts {
    CRecordsetMaster m_visits;
};

class CFormVisitList : private VisitListParts, public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    enum Cell : int {
        kCellDate, kCellLength, kCellType, kCellRating, kCellTotal, kCellVat, kCellDiscount, kCellComment,
        kCellClient, kCellName, kCellStreet, kCellCity, kCellContact, kCellClientType, kCellCategory, kCellGroup1,
        kCellGroup2, kCellName2, kCellParent, kCellParentName2, kCellCount,
    };
    static constexpr int kOneClientCells = 8;

    explicit CFormVisitList(int oneClient);

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;
    void ResetFilter() override;
    void OpenDetailForm(int row) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;

    // The client whose visits are shown (empty: every client) and the visit left out.
    void SetClientAndVisit(const wchar_t* idClient, const wchar_t* idVisit);
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    CRecordsetMaster& Visits();

    CString m_clientKey;
    CString m_visitKey;

private:
    const ClientTexts& Client(const CString& idClient);
    CString Name(CDatabaseFile& table, const CString& key);

    int m_oneClient;
    std::unordered_map<std::wstring, ClientTexts> m_clients;  // read once per fill
    std::unordered_map<std::wstring, CString> m_names;        // type and rating names, by table and key
};

// Start-up: the client card shows a client's visits on its "Historie" page.
void RegisterVisitCardPage();
void UnregisterVisitCardPage();
CFormVisitList& ClientCardVisits();
