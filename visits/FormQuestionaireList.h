// CFormQuestionaireList: a research's questions at a visit, one answer row
// each, answered in place in the input form the question's type asks for (a
// click toggles a yes/no answer; a choice opens a combo, a date or time a
// picker, the rest an edit). The visit detail adds one page per research that
// asks questions; it refuses to close while an answer that can be given is
// missing.
#pragma once
#include "database/RecordsetMaster.h"
#include "framework/FormRecordsetFilter.h"
#include "visits/Questionnaire.h"

class CFormQuestionaireList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kQuestionPosition = 0;
    static constexpr int kValuePosition = 1;
    static constexpr int kCommentPosition = 2;

    CFormQuestionaireList();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void SetModeFlags(unsigned value, unsigned mask) override;
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void ActivateCell(int row, int position, int doubleClick) override;
    int BeginCellEdit(int row, int position, HWND editor) override;
    void SetCellText(int row, int position, const wchar_t* text) override;
    void SetCellDateTime(int row, int position, const CDateTime& value) override;
    // 741 while an answer that can be given is missing.
    int Validate() override;

    // Sets the filter and, with create, adds the missing answers; whether the page has a row.
    bool FillQuestionairePage(bool create);
    // Stores an answer as typed (or, for a yes/no question, toggles it) on the answer row at the
    // list position; false when the row is read-only or not there.
    bool WriteAnswer(int row, const wchar_t* typed);
    // The answer of the list row as the value column shows it.
    CString ShownAnswer(int row);

    questionnaire::Scope m_scope;  // visit, client and research

private:
    // The question of the answer the master stands on: kind, flags and choices.
    struct Question {
        questionnaire::Kind kind = questionnaire::Kind::kText;
        bool readOnly = false;
        CString name, comment;
    };
    Question QuestionOf(CRecordset& answer);
    // Stores the answer as typed (or toggles a yes/no answer) on the row the cursor stands on.
    bool WriteOn(CRecordsetMaster& answer, const wchar_t* typed);
    CString ValueText(CRecordset& answer, const Question& question);
    int m_editRow = -1;
};
