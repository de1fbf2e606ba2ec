/*
 * Keeps the answers to a research's questions: FillAnswers creates the missing rows, DisplayText
 * and StoredText convert between the stored text and the cell, and FirstMissingAnswer finds what
 * is still open. The first letter of a question's flags decides the conversion. StandOnAnswer and
 * FirstMissingAnswer count positions alike, in table order among the rows of the scope, so a
 * position from one can be used in the other as long as the rows do not change.
 */
#include "visits/Questionnaire.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <string>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "foundation/DateTime.h"
#include "tables/MarketingTables.h"

namespace questionnaire {

namespace {

// Answer, question, choice and research line columns.
enum : int { kAnsVisit = 7, kAnsResearch = 8, kAnsClient = 9, kAnsQuestion = 10, kAnsData = 11 };
enum : int { kSelQuestion = 7, kSelItem = 8, kSelName = 9 };
enum : int { kDetResearch = 7, kDetQuestion = 8, kDetType = 9 };
enum : int { kQuesId = 7, kQuesName = 8, kQuesFlags = 9, kQuesComment = 11 };

constexpr wchar_t kNoChoice[] = L"<žádný>";

bool Matches(CRecordsetMaster& row, int column, const CString& wanted) {
    // An empty wanted value passes every row, which is how an empty member of a scope does not
    // limit.
    return wanted.IsEmpty() || row.GetField(column).GetText().Equals(wanted.Text());
}

bool InScope(CRecordsetMaster& answer, const Scope& scope) {
    return Matches(answer, kAnsVisit, scope.idVisit) && Matches(answer, kAnsClient, scope.idClient) &&
           Matches(answer, kAnsResearch, scope.idResearch);
}

CString FlagsOf(const wchar_t* idQuestion) {
    CRecordsetMaster questions(&g_dbfQuestion);
    // An unknown question gives empty flags, which make it a text question that is not read-only.
    if (!FindQuestion(questions, idQuestion)) return {};
    return questions.GetField(kQuesFlags).GetText();
}

// "2.5000" as "2.5".
CString TrimmedNumber(const CString& data) {
    CString copy(data);
    if (copy.IsEmpty()) return copy;
    const double value = ParseDouble(copy.Buffer());
    CString text;
    FormatQuantity(4, -1, value, text);
    text.TrimLeft();
    text.TrimRight();
    // Zeros are cut only after a decimal point, so "100" keeps its own. "2.0000" loses its zeros
    // and then the point, leaving "2".
    if (text.FindChar(L'.') >= 0) {
        std::wstring s(text.Text());
        while (!s.empty() && s.back() == L'0') s.pop_back();
        if (!s.empty() && s.back() == L'.') s.pop_back();
        text = s.c_str();
    }
    return text;
}

}  // namespace

bool FindQuestion(CRecordsetMaster& questions, const wchar_t* idQuestion) {
    if (!idQuestion || !*idQuestion) return false;
    // The question lists are short, and new questions may not be in the file yet.
    for (bool on = questions.MoveFirst(); on; on = questions.MoveNext())
        if (questions.GetField(kQuesId).GetText().Equals(idQuestion)) return true;
    return false;
}

Kind KindOf(const wchar_t* flags) {
    // The case of the letter counts: "d" is a date, while "D" falls through to text.
    switch (flags ? flags[0] : 0) {
        case L'B': return Kind::kYesNo;
        case L'C': return Kind::kChoice;
        case L'F': return Kind::kDecimal;
        case L'I': return Kind::kWhole;
        case L'd': return Kind::kDate;
        case L't': return Kind::kTime;
        default: return Kind::kText;
    }
}

// The test of the first letter keeps flags + 1 from going past the end of an empty text. An "R" in
// first place does not count.
bool IsReadOnly(const wchar_t* flags) { return flags && flags[0] && wcschr(flags + 1, L'R') != nullptr; }

std::vector<Choice> ChoicesOf(const wchar_t* idQuestion) {
    std::vector<Choice> choices;
    CRecordsetMaster rows(&g_dbfQuestionSel);
    const CString question(idQuestion ? idQuestion : L"");
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
        if (rows.GetField(kSelQuestion).GetText().Equals(question.Text()))
            choices.push_back({rows.GetField(kSelItem).GetText(), rows.GetField(kSelName).GetText()});
    // Choices with the same name stay in table order, and ChoiceData returns the first of them.
    // The order is by character code, not by the rules of a language.
    std::stable_sort(choices.begin(), choices.end(),
                     [](const Choice& a, const Choice& b) { return wcscmp(a.name.Text(), b.name.Text()) < 0; });
    return choices;
}

CString DisplayText(Kind kind, const CString& data, const std::vector<Choice>& choices) {
    switch (kind) {
        // An unanswered yes/no looks like "0", but its stored text stays empty, so
        // FirstMissingAnswer still reports it.
        case Kind::kYesNo: return data.IsEmpty() ? CString(L"0") : data;
        case Kind::kChoice:
            for (const Choice& choice : choices)
                if (choice.item.Equals(data.Text())) return choice.name;
            // Reached for an empty answer as well as for a code that is no longer among the
            // choices.
            return CString(kNoChoice);
        case Kind::kDecimal: return TrimmedNumber(data);
        case Kind::kDate:
        case Kind::kTime: {
            CDateTime value;
            // The kind is set twice: here for reading the stored date and time, and again below
            // for showing only the part the question asks for.
            value.SetKind(CDateTime::kIsoDateAndTime);
            if (data.IsEmpty() || !value.Parse(data.Text())) {
                // A time that cannot be read is shown as stored, whereas such a date shows as an
                // empty cell.
                if (kind == Kind::kTime) return data;
                return {};
            }
            value.SetKind(kind == Kind::kDate ? CDateTime::kDate : CDateTime::kTime);
            const CString* text = value.Format();
            return text ? *text : CString();
        }
        default: return data;
    }
}

CString StoredText(Kind kind, const wchar_t* typed) {
    CString text(typed ? typed : L"");
    if (kind == Kind::kDecimal) {
        // An emptied cell must stay empty: "0.0000" would count as an answer and no longer keep
        // the visit open.
        if (text.IsEmpty()) return text;
        CString stored;
        FormatFixed(4, -1, ParseDouble(text.Buffer()), stored);
        stored.TrimLeft();
        return stored;
    }
    if (kind == Kind::kWhole) {
        if (text.IsEmpty()) return text;
        wchar_t number[24];
        // Only the leading number is kept: "12 ks" is stored as "12", and a text without digits as
        // "0".
        swprintf(number, 24, L"%d", _wtoi(text.Text()));
        return CString(number);
    }
    return text;
}

CString ChoiceData(const std::vector<Choice>& choices, const wchar_t* shown) {
    for (const Choice& choice : choices)
        if (choice.name.Equals(shown ? shown : L"")) return choice.item;
    return {};
}

// An empty answer has no "1" in front, so the first click stores "1", in line with the "0" it
// shows.
CString Toggled(const CString& data) { return CString(data.Text()[0] == L'1' ? L"0" : L"1"); }

int FillAnswers(const Scope& scope, bool create) {
    CRecordsetMaster answers(&g_dbfQuestionaire);
    // Holds the questions that already have a row in the scope, so a second call with create adds
    // nothing for them.
    std::vector<std::wstring> answered;
    int count = 0;
    for (bool on = answers.MoveFirst(); on; on = answers.MoveNext()) {
        if (!InScope(answers, scope)) continue;
        ++count;
        answered.push_back(answers.GetField(kAnsQuestion).GetText().Text());
    }
    if (!create) return count;
    CRecordsetMaster lines(&g_dbfMarketingDetail);
    for (bool on = lines.MoveFirst(); on; on = lines.MoveNext()) {
        // Only research lines of type "Q" are questions.
        if (!lines.GetField(kDetType).GetText().Equals(L"Q") || !Matches(lines, kDetResearch, scope.idResearch))
            continue;
        const std::wstring question = lines.GetField(kDetQuestion).GetText().Text();
        if (std::find(answered.begin(), answered.end(), question) != answered.end()) continue;
        // A failed add or save ends the filling. The rows stored before it remain and are in the
        // returned count.
        if (!answers.AddNew()) break;
        answers.GetField(kAnsVisit).SetText(scope.idVisit.Text());
        answers.GetField(kAnsClient).SetText(scope.idClient.Text());
        answers.GetField(kAnsResearch).SetText(scope.idResearch.Text());
        answers.GetField(kAnsQuestion).SetText(question.c_str());
        if (!answers.Update()) break;
        // A question listed twice in the research gets one answer row, because the second line
        // finds it here.
        answered.push_back(question);
        ++count;
    }
    return count;
}

bool StandOnAnswer(CRecordsetMaster& answers, const Scope& scope, int position) {
    for (bool on = answers.MoveFirst(); on; on = answers.MoveNext()) {
        if (!InScope(answers, scope)) continue;
        // Only rows of the scope use up the position, so 0 is the scope's first answer wherever it
        // stands in the table.
        if (position-- == 0) return true;
    }
    return false;
}

int FirstMissingAnswer(const Scope& scope) {
    CRecordsetMaster answers(&g_dbfQuestionaire);
    int position = 0;
    for (bool on = answers.MoveFirst(); on; on = answers.MoveNext()) {
        if (!InScope(answers, scope)) continue;
        if (answers.GetField(kAnsData).GetText().IsEmpty()) {
            // The flags are looked up only for empty answers, since each lookup walks the question
            // table.
            const CString question = answers.GetField(kAnsQuestion).GetText();
            if (!IsReadOnly(FlagsOf(question.Text()).Text())) return position;
        }
        // Filled and read-only answers move the position on too, otherwise it would not match
        // StandOnAnswer.
        ++position;
    }
    return -1;
}

}  // namespace questionnaire
