// The lists of activities: the module list (and the visit's page, built with
// its own context name), the "Aktivity" page of the client card, and the list
// of today's reminders shown after the login, with the call by which the
// login asks whether to show it.
#pragma once
#include "clients/FormClientDetail.h"
#include "database/RecordsetMaster.h"
#include "framework/FormRecordsetFilter.h"

// The clients, products, types and visits the cells name, found by their keys.
class CActivityLookups {
public:
    CActivityLookups() { m_visits.keyColumn = 0; }
    // The row of the key, or null; the row stays current until the next call of the same kind.
    CRecordset* Client(const wchar_t* idClient);
    CRecordset* Product(const wchar_t* idProduct);
    CRecordset* Type(const wchar_t* idType);
    CRecordset* Visit(const wchar_t* rowId);
    // Forgets the looked-up views (the tables may have changed).
    void Reset();

private:
    struct Lookup {
        CRecordsetMaster rows;
        int keyColumn = 7;
        bool built = false;
    };
    static CRecordset* Find(Lookup& lookup, CDatabaseFile* table, const wchar_t* key);
    Lookup m_clients, m_products, m_types, m_visits;
};

// What a cell of an activity list shows.
enum class ActivityCell {
    ClientName, ProductName, ProductComment, ProductNickname, TypeName, Created, ValidUntil, Reminder, Due, Comment,
    VisitStart,
};
CString ActivityCellText(ActivityCell cell, CRecordset& activity, CActivityLookups& lookups);

class CFormActivityList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kCmdShowAll = 72;

    explicit CFormActivityList(unsigned extraStyle = 0, const char* contextName = "form_activity_list");

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ResetFilter() override;
    void InitNewRecord() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    int ExchangeData(int direction) override;

    CString m_clientKey;  // IDClient; empty: every client
    CString m_visitKey;   // the visit's ROWID; empty: no visit
    bool m_showAll = false;  // toggle 72: every activity of the client, also those done at other visits

protected:
    CFormActivityList(GridDescriptor* descriptor, const char* contextName);
    CActivityLookups m_lookups;
};

// "Aktivity" on the client card: the activities of the client the card shows.
class CFormClientDetail::CFormActivity : public CFormActivityList {
public:
    CFormActivity();
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ResetFilter() override;
    void InitNewRecord() override;
    int ExchangeData(int direction) override;
};

class CFormActivityListStart : public CFormActivityList {
    DECLARE_CLASS_RECORD()
public:
    CFormActivityListStart();

    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;
    void ResetFilter() override;
    int Deactivate(CFormWnd* next) override;
    // Shows today's activities of the client (from a visit).
    int ShowRecord(const wchar_t* idClient) override;

    int m_showNext = 0;  // ShowNext: shown after the next login
};

extern CFormActivityList g_formActivityList;
extern CFormClientDetail::CFormActivity g_formClientActivity;
extern CFormActivityListStart g_formActivityListStart;

// After a login: true (1) when the start list is to be shown, i.e. "ShowNext" is on and some
// activity's reminder falls on today; the list's rows are then sorted by the reminder.
int RefreshStartActivities();
