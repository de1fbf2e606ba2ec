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
