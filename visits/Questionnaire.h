// The answers of a research's questions at a visit: one answer row per
// question, created empty on the visit's day; how each question type shows
// and stores its answer; and which answer still keeps the visit open.
#pragma once
#include <vector>

#include "foundation/String.h"

class CRecordsetMaster;

namespace questionnaire {

enum class Kind { kYesNo, kChoice, kDecimal, kWhole, kDate, kTime, kText };

// The type from the first letter of the question's flags.
Kind KindOf(const wchar_t* flags);
// A letter "R" after the first makes the answer read-only.
bool IsReadOnly(const wchar_t* flags);

struct Choice {
    CString item;  // IDItem
    CString name;
};
// Puts the cursor over the questions on the question; false when there is none.
bool FindQuestion(CRecordsetMaster& questions, const wchar_t* idQuestion);

// The choices of a question ordered by name.
std::vector<Choice> ChoicesOf(const wchar_t* idQuestion);

// The text the value cell shows for a stored answer; choices are the question's (kChoice).
CString DisplayText(Kind kind, const CString& data, const std::vector<Choice>& choices);
// What an edit of the value cell stores: a decimal with four decimals ("," accepted), a whole
// number, or the text as typed. A choice stores the chosen item's code (see ChoiceData).
CString StoredText(Kind kind, const wchar_t* typed);
// The stored code of the choice shown under the text; empty for "<žádný>" or an unknown name.
CString ChoiceData(const std::vector<Choice>& choices, const wchar_t* shown);
// A click on a yes/no answer: "0" when it shows "1" now, else "1".
CString Toggled(const CString& data);

// The page's answers (visit, client and research; an empty value does not limit).
struct Scope {
    CString idVisit, idClient, idResearch;
};
// The number of the scope's answers; with create, first an empty answer for every question of the
// research that has none yet, in the order of the research's questions.
int FillAnswers(const Scope& scope, bool create);

// Puts the cursor (over the answers, without criteria) on the scope's answer at the position in
// table order; false when there is none.
bool StandOnAnswer(CRecordsetMaster& answers, const Scope& scope, int position);

// The position (in table order among the scope's answers) of the first answer that keeps the visit
// open: empty and not read-only; -1 when none does.
int FirstMissingAnswer(const Scope& scope);

}  // namespace questionnaire
