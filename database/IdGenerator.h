// Human-readable identifiers for new rows, built from templates such as
// "CL#R2#J3": fixed text, the representative's code, date parts and a
// zero-padded counter. A '#' starts a three-character code: '#', a letter and
// a width digit; "##" writes one '#'.
//   #J d  counter found by scanning the target table     #N d  counter kept in the counter table
//   #I d  number of the attempt while probing            #R d  representative code from character d on
//   #U d  user code from character d on                  #Y d  year (modulo 100 when d < 4)
//   #M d  month                                          #W d  week of the year
#pragma once
#include <windows.h>

#include "database/RecordsetMaster.h"
#include "foundation/Context.h"
#include "foundation/String.h"

class CDatabaseFile;

// What a template expands against: the logged-in user's codes and the moment.
struct IdTemplateEnv {
    CString representative;  // UserAID
    CString user;            // UserUID
    SYSTEMTIME now = {};
    int firstDayOfWeek = 0;  // 0 Monday ... 6 Sunday
};

// The user's codes now, the local time and the locale's first day of the week.
IdTemplateEnv CurrentIdTemplateEnv();

// value zero-padded to the width digit (a number with more digits is written in full).
CString FormatCounter(wchar_t digit, int value);
int GetCurrentYear();
int GetCurrentMonth();
int GetCurrentWeek();

// Clears out and writes the expansion into it. Without counters the codes #I, #J and #N stay as
// "#I", "#J" or "#N" and their digit: the key text of counter rows.
CString& ExpandIdTemplate(CString& out, const wchar_t* idTemplate, int attempt, int scanCounter, int keptCounter,
                          bool withCounters);
CString& ExpandIdTemplateIn(const IdTemplateEnv& env, CString& out, const wchar_t* idTemplate, int attempt,
                            int scanCounter, int keptCounter, bool withCounters);

// True when value has exactly the form of the template; the number at the last #J or #N code
// goes to *counter when counter is given.
bool MatchIdTemplate(const wchar_t* value, const wchar_t* idTemplate, int* counter);
bool MatchIdTemplateIn(const IdTemplateEnv& env, const wchar_t* value, const wchar_t* idTemplate, int* counter);

// A new identifier for column of table that no row holds. A #J counter continues after the highest
// matching identifier and goes on while the candidate is taken; #I templates take the first free
// attempt number. When the row count + 15 attempts find nothing free, out is empty and the result
// HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS): the caller tells the user and creates nothing.
[[nodiscard]] HRESULT GenerateId(CDatabaseFile* table, int column, const wchar_t* idTemplate, CString* out);

// The template for a form: its own setting "IDTemplate" when it has one, else defaultTemplate;
// then GenerateId with it.
[[nodiscard]] HRESULT GenerateIdForForm(IContext* form, CDatabaseFile* table, int column, const wchar_t* defaultTemplate,
                                        CString* out);
// The same with the default template taken from a string-table entry.
[[nodiscard]] HRESULT GenerateIdForFormByResource(IContext* form, CDatabaseFile* table, int column, UINT stringId,
                                                  CString* out);

// The order headers keep their numbers in the counter table under this table code.
inline constexpr const wchar_t kOrderTableCode[] = L"ORDR";
// The order template expanded with the last kept number (0 when none), changing nothing.
CString GetLastGeneratedId(const wchar_t* idTemplate);
// Gives the last kept order number back, so that it is issued again (never below 0; a missing counter
// row is created at 0). The new last number. The caller saves the counter table.
int ReleaseGeneratedId(const wchar_t* idTemplate);

// The counters kept per representative, target table and template in idgenerator.dbf. A counter
// row is keyed by the logged-in representative (AID), the table code and the template expanded
// without counters ("CP0012#N4"); a key longer than its column is never stored (it would be cut
// and never found again).
class CModIDGenerator : public CRecordsetMaster, public IContextModule {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kAid = 3, kTableName = 7, kTemplate = 8, kLastId = 9 };

    explicit CModIDGenerator(CDatabaseFile* table);

    // True when the counter table can hold a row of this table code and key.
    bool CanKeep(const wchar_t* tableCode, const wchar_t* key);
    // True when the row exists; the module then stands on it.
    bool FindCounterRow(const wchar_t* tableCode, const wchar_t* key);
    // Its last number, 0 when there is no row.
    int ReadCounter(const wchar_t* tableCode, const wchar_t* key);
    // The last number + 1, written back; a missing row is created first. 0 when no row can be kept.
    int NextCounter(const wchar_t* tableCode, const wchar_t* key);
    // last number := value, creating the row when missing.
    [[nodiscard]] bool SetCounter(const wchar_t* tableCode, const wchar_t* key, int value);

private:
    bool CreateCounterRow(const wchar_t* tableCode, const wchar_t* key);
};

// The one counter module, attached to the counter table on first use.
CModIDGenerator& ModIDGenerator();
