/*
 * Shows the answers of a questionnaire in a grid and lets the user change the value column.
 * m_scope, the visit, client and research, says which answers belong to the page; it has to be set
 * before the page is filtered, filled, written to or validated. Each answer row holds just a
 * question's id and the stored data, so the question is looked up for each use, and its kind
 * decides how the data is displayed, which control edits it and in what form it is stored. Edits
 * return through SetCellText or SetCellDateTime, and Validate keeps the page from passing while an
 * answer is missing.
 */
#include "visits/FormQuestionaireList.h"

#include <commctrl.h>

#include <memory>

#include "app/CommandBarButtons.h"
#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/DateTime.h"
#include "foundation/Seams.h"
#include "framework/UpdateOrTell.h"
#include "resources/GridIds.h"
#include "resources/UserFieldIds.h"
#include "resources/VisitIds.h"
#include "tables/MarketingTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormQuestionaireList, CFormRecordsetFilter);

namespace {

constexpr unsigned kListStyle = 0x98FA000;
constexpr int kMenuId = 79;
// Answer and question columns.
enum : int { kAnsVisit = 7, kAnsResearch = 8, kAnsClient = 9, kAnsQuestion = 10, kAnsData = 11 };
enum : int { kQuesId = 7, kQuesName = 8, kQuesFlags = 9, kQuesComment = 11 };

// The first and third columns both start from the question's id, and FormatCellText fetches the
// name for one and the comment for the other. All three are computed, since even the value is
// stored in a form that isn't meant for display.
GridColumn g_columns[] = {GridColumnOf(kAnsQuestion, GridColumn::kKindComputed),
                          GridColumnOf(kAnsData, GridColumn::kKindComputed),
                          GridColumnOf(kAnsQuestion, GridColumn::kKindComputed)};
GridDescriptor g_grid = {IDS_QUESTIONAIRE_COLUMNS, 3, g_columns, nullptr, kListStyle, IDD_QUESTIONAIRE, kMenuId,
                         IDC_QUESTIONAIRE_LIST, IDC_QUESTIONAIRE_EDIT, 1, 2};

// Returns a copy, so the caller doesn't depend on how long the loaded string lives; a text that
// can't be loaded comes back empty.
CString LoadText(UINT id) {
    CString* text = LoadTempString(id);
    return CString(text ? text->Text() : L"");
}

}  // namespace

CFormQuestionaireList::CFormQuestionaireList() : CFormRecordsetFilter(&g_grid, &g_rsQuestionaire) {
    StampClassRecord();
    m_contextName = "form_questionaire_list";
    m_mode |= kModeFollowParent;
    m_mode &= ~static_cast<unsigned>(kModeAdd | kModeDelete);
}

INT_PTR CFormQuestionaireList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, 0, 0, 0);
    return result;
}

// Answers come from the filling alone: the page never adds or deletes rows.
void CFormQuestionaireList::SetModeFlags(unsigned value, unsigned mask) {
    // The two bits are taken out of the value but not out of the mask, so a caller who asks for
    // them passes them on as switched off. The constructor's clearing alone would not last past
    // such a call.
    CFormRecordsetFilter::SetModeFlags(value & ~static_cast<unsigned>(kModeAdd | kModeDelete), mask);
}

LRESULT CFormQuestionaireList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int command = LOWORD(wParam);
    // A high word of 0 is a menu item or a button click and 1 an accelerator; those are swallowed
    // as handled. Other notifications from a control with the same id go on to the base.
    if ((command == kCmdAdd || command == kCmdDelete) && HIWORD(wParam) <= 1) return 1;
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

void CFormQuestionaireList::ResetFilter() {
    // Clears the criteria of the previous scope first: an id that is empty now sets no criterion
    // below, so an old one would otherwise stay in force. A scope with all three ids empty leaves
    // the answers unfiltered.
    g_rsQuestionaire.SetCriteria(-1, nullptr, 0, true);
    if (!m_scope.idVisit.IsEmpty())
        g_rsQuestionaire.SetCriteria(kAnsVisit, std::make_unique<CCriteriaString>(m_scope.idVisit.Text()), 0, true);
    if (!m_scope.idClient.IsEmpty())
        g_rsQuestionaire.SetCriteria(kAnsClient, std::make_unique<CCriteriaString>(m_scope.idClient.Text()), 0, true);
    if (!m_scope.idResearch.IsEmpty())
        g_rsQuestionaire.SetCriteria(kAnsResearch, std::make_unique<CCriteriaString>(m_scope.idResearch.Text()), 0,
                                     true);
}

bool CFormQuestionaireList::FillQuestionairePage(bool create) {
    // The filter is set for the current scope before the answers are filled in. The result tells
    // whether FillAnswers reported any, so a page with nothing to ask gives false.
    ResetFilter();
    return questionnaire::FillAnswers(m_scope, create) > 0;
}

CFormQuestionaireList::Question CFormQuestionaireList::QuestionOf(CRecordset& answer) {
    Question question;
    // Looked up through a separate recordset, so the answer row is not moved. An answer whose
    // question isn't found gets a default Question, with no name or comment.
    CRecordsetMaster questions(&g_dbfQuestion);
    const CString id = answer.GetField(kAnsQuestion).GetText();
    if (!questionnaire::FindQuestion(questions, id.Text())) return question;
    const CString flags = questions.GetField(kQuesFlags).GetText();
    question.kind = questionnaire::KindOf(flags.Text());
    question.readOnly = questionnaire::IsReadOnly(flags.Text());
    question.name = questions.GetField(kQuesName).GetText();
    question.comment = questions.GetField(kQuesComment).GetText();
    return question;
}

CString CFormQuestionaireList::ValueText(CRecordset& answer, const Question& question) {
    const CString data = answer.GetField(kAnsData).GetText();
    // The stored data of a choice is the item's code, not its name, so the list of choices is
    // needed to show it. Other kinds are displayed without that list.
    if (question.kind != questionnaire::Kind::kChoice) return questionnaire::DisplayText(question.kind, data, {});
    const CString id = answer.GetField(kAnsQuestion).GetText();
    return questionnaire::DisplayText(question.kind, data, questionnaire::ChoicesOf(id.Text()));
}

CString CFormQuestionaireList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    if (!recordset || !recordset->IsOnRow()) return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    const Question question = QuestionOf(*recordset);
    switch (m_columns.PositionToColumn(position)) {
        case kQuestionPosition: return question.name;
        case kCommentPosition: return question.comment;
        case kValuePosition: return ValueText(*recordset, question);
        default: return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    }
}

void CFormQuestionaireList::ActivateCell(int row, int position, int doubleClick) {
    if (m_columns.PositionToColumn(position) != kValuePosition || row < 0) {
        CFormRecordsetFilter::ActivateCell(row, position, doubleClick);
        return;
    }
    // A click in the value column does nothing while the page may not be changed. The move to the
    // row must come first, as the question is read from the current row.
    if (!(m_mode & kModeChange) || !MoveToRow(m_master, row) || !m_master->IsOnRow()) return;
    const Question question = QuestionOf(*m_master);
    if (question.readOnly) return;
    // A yes/no answer has no editor: activating the cell flips it and stores it at once, and the
    // null text is never looked at.
    if (question.kind == questionnaire::Kind::kYesNo) {
        (void)WriteAnswer(row, nullptr);
        return;
    }
    // The plain edit box is the default, replaced for the three kinds with a control of their own.
    // BeginCellEdit finds those controls by kind again, so the choice made here counts just for
    // the remaining kinds.
    HWND editor = GetDlgItem(m_hWnd, IDC_QUESTIONAIRE_EDIT);
    if (question.kind == questionnaire::Kind::kChoice) editor = GetDlgItem(m_hWnd, IDC_QUESTIONAIRE_COMBO);
    if (question.kind == questionnaire::Kind::kDate) editor = GetDlgItem(m_hWnd, IDC_QUESTIONAIRE_DATE);
    if (question.kind == questionnaire::Kind::kTime) editor = GetDlgItem(m_hWnd, IDC_QUESTIONAIRE_TIME);
    (void)BeginCellEdit(row, position, editor);
}

int CFormQuestionaireList::BeginCellEdit(int row, int position, HWND editor) {
    // Repeats the checks of ActivateCell, so a direct call can't open an editor on a cell that may
    // not be edited. 0 means that no editing has begun.
    if (m_columns.PositionToColumn(position) != kValuePosition || row < 0 || !(m_mode & kModeChange)) return 0;
    if (!MoveToRow(m_master, row) || !m_master->IsOnRow()) return 0;
    const Question question = QuestionOf(*m_master);
    if (question.readOnly || question.kind == questionnaire::Kind::kYesNo) return 0;
    const CString data = m_master->GetField(kAnsData).GetText();
    const CString id = m_master->GetField(kAnsQuestion).GetText();
    m_editRow = row;
    switch (question.kind) {
        case questionnaire::Kind::kChoice: {
            HWND combo = GetDlgItem(m_hWnd, IDC_QUESTIONAIRE_COMBO);
            if (!combo) return 0;
            SendMessageW(combo, CB_RESETCONTENT, 0, 0);
            (void)ComboAddItem(combo, LoadText(IDS_EMPTY_CHOICE).Text(), 0);
            // Entry 0 is the empty choice and the real ones count from 1, so data equal to the
            // second choice's item selects 2. Empty data, or a code no longer among the choices,
            // leaves 0 selected. This relies on the box keeping the entries in the order they were
            // added.
            int chosen = 0, index = 1;
            for (const questionnaire::Choice& choice : questionnaire::ChoicesOf(id.Text())) {
                (void)ComboAddItem(combo, choice.name.Text(), index);
                if (choice.item.Equals(data.Text())) chosen = index;
                ++index;
            }
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
            return CFormRecordsetFilter::BeginCellEdit(row, position, combo);
        }
        case questionnaire::Kind::kDate:
        case questionnaire::Kind::kTime: {
            const bool date = question.kind == questionnaire::Kind::kDate;
            HWND picker = GetDlgItem(m_hWnd, date ? IDC_QUESTIONAIRE_DATE : IDC_QUESTIONAIRE_TIME);
            if (!picker) return 0;
            SetDatePickerFormat(picker, date ? IDS_USER_FIELD_DATE_FORMAT : IDS_USER_FIELD_TIME_FORMAT);
            CDateTime value;
            // The kind has to be set before Parse, which reads the text in that form. It must be
            // the same kind that SetCellDateTime stores: date and time for a date question, time
            // alone for a time question.
            value.SetKind(date ? CDateTime::kIsoDateAndTime : CDateTime::kTime);
            if (!data.IsEmpty() && value.Parse(data.Text())) {
                SYSTEMTIME t = value.Time();
                SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
            } else {
                // Empty or unreadable data shows as no date. The control accepts GDT_NONE only
                // when it has the DTS_SHOWNONE style.
                SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0);
            }
            return CFormRecordsetFilter::BeginCellEdit(row, position, picker);
        }
        default:
            return CFormRecordsetFilter::BeginCellEdit(row, position, editor ? editor : GetDlgItem(m_hWnd, IDC_QUESTIONAIRE_EDIT));
    }
}

// Turns the typed text into the stored form and writes it to the row the recordset stands on, so
// the caller must have positioned it. False means that the question is read-only and nothing was
// changed.
bool CFormQuestionaireList::WriteOn(CRecordsetMaster& answer, const wchar_t* typed) {
    const Question question = QuestionOf(answer);
    if (question.readOnly) return false;
    CField& data = answer.GetField(kAnsData);
    CString stored;
    switch (question.kind) {
        // The new value comes from the stored one, not from the typed text, which is why a null is
        // allowed for this kind.
        case questionnaire::Kind::kYesNo: stored = questionnaire::Toggled(data.GetText()); break;
        case questionnaire::Kind::kChoice: {
            const CString id = answer.GetField(kAnsQuestion).GetText();
            // The reverse of the display: the name picked in the box is turned back into the
            // item's code.
            stored = questionnaire::ChoiceData(questionnaire::ChoicesOf(id.Text()), typed);
            break;
        }
        default: stored = questionnaire::StoredText(question.kind, typed); break;
    }
    data.SetText(stored.Text());
    UpdateOrTell(answer, m_hWnd);
    if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
    return true;
}

bool CFormQuestionaireList::WriteAnswer(int row, const wchar_t* typed) {
    // With the list on screen, the row is one of the grid's own recordset, which is moved there.
    if (m_list.m_hWnd) return MoveToRow(m_master, row) && m_master->IsOnRow() && WriteOn(*m_master, typed);
    // Without the list: the page's answers in the table's order.
    CRecordsetMaster answers(&g_dbfQuestionaire);
    // StandOnAnswer counts the rows within m_scope, so the same row number means the same answer
    // whether or not the window exists.
    return questionnaire::StandOnAnswer(answers, m_scope, row) && WriteOn(answers, typed);
}

// Reads by the same two ways as WriteAnswer and gives the text as the value cell shows it; a row
// that can't be reached gives an empty text.
CString CFormQuestionaireList::ShownAnswer(int row) {
    if (m_list.m_hWnd) {
        if (!MoveToRow(m_master, row) || !m_master->IsOnRow()) return {};
        return ValueText(*m_master, QuestionOf(*m_master));
    }
    CRecordsetMaster answers(&g_dbfQuestionaire);
    if (!questionnaire::StandOnAnswer(answers, m_scope, row)) return {};
    return ValueText(answers, QuestionOf(answers));
}

void CFormQuestionaireList::SetCellText(int row, int position, const wchar_t* text) {
    if (m_columns.PositionToColumn(position) != kValuePosition) {
        CFormRecordsetFilter::SetCellText(row, position, text);
        return;
    }
    (void)WriteAnswer(row, text);
}

void CFormQuestionaireList::SetCellDateTime(int row, int position, const CDateTime& value) {
    // Works on the grid's recordset alone, so unlike WriteAnswer it has no way round for a page
    // without its list.
    if (m_columns.PositionToColumn(position) != kValuePosition || !MoveToRow(m_master, row)) return;
    const Question question = QuestionOf(*m_master);
    if (question.readOnly) return;
    CDateTime stored(value);
    stored.SetKind(question.kind == questionnaire::Kind::kTime ? CDateTime::kTime : CDateTime::kIsoDateAndTime);
    // A cleared picker hands over a value that is not valid, and that is stored as empty data, so
    // the question counts as unanswered in the display again.
    const CString* text = value.IsValid() ? stored.Format() : nullptr;
    m_master->GetField(kAnsData).SetText(text ? text->Text() : L"");
    UpdateOrTell(*m_master, m_hWnd);
    if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
}

int CFormQuestionaireList::Validate() {
    // An editor still open holds text that isn't in the table yet; ending the edit first lets the
    // check below see it. s_cell is shared between grids, so an edit that belongs to another grid
    // is left alone.
    if (s_cell.editor && s_cell.grid == this) EndCellEdit(true);
    // A negative result means that no answer is missing. Otherwise the user is told and 0 is
    // returned, which marks the page as not valid.
    if (questionnaire::FirstMissingAnswer(m_scope) < 0) return 1;
    (void)seams::ShowMessageBox(m_hWnd, LoadText(IDS_QUESTIONAIRE_MISSING).Text(), GetApplicationName(),
                                MB_OK | MB_ICONWARNING);
    return 0;
}
