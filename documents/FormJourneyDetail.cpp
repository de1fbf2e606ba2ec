/*
 * Moves one journey between the current row of g_rsJourney and the dialog's controls. Loading
 * fills the combos first, then shows the dates, texts and readings, and works out the distance
 * last; saving takes the same fields back and updates the row. m_odometerTyped ties the methods
 * together: a change in a reading sets it, and OnPlateChosen leaves the readings alone once it is
 * set. Code that writes the readings itself also triggers that change notification, so it must put
 * the flag right afterwards.
 */
#include "documents/FormJourneyDetail.h"

#include <commctrl.h>

#include <cwchar>
#include <string>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "documents/JourneyBook.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/ComboFill.h"
#include "framework/CtlCommandBar.h"
#include "framework/DetailCommand.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "framework/Subclass.h"
#include "resources/DocumentIds.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormJourneyDetail, CFormWnd);

CFormJourneyDetail g_formJourneyDetail;

namespace {

constexpr int kMenuId = 79;

void* g_journeyRecordsets[] = {&g_rsJourney, nullptr};

// The combos offered from the listed journeys, with their columns.
const ControlColumn kTextCombos[] = {
    {IDC_JOURNEY_PLATE, CDbfJourney::kPlate},
    {IDC_JOURNEY_DRIVER, CDbfJourney::kDriver},
    {IDC_JOURNEY_PURPOSE, CDbfJourney::kPurpose},
    {IDC_JOURNEY_COURSE, CDbfJourney::kCourse},
};

// Returns an empty string for a missing window as well as for an empty one. The buffer has one
// character more than the text, for the terminating zero.
CString WindowText(HWND window) {
    CString text;
    const int length = window ? GetWindowTextLengthW(window) : 0;
    if (length > 0) {
        std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
        GetWindowTextW(window, buffer.data(), length + 1);
        text = buffer.c_str();
    }
    return text;
}

void ShowDate(HWND picker, const CDateTime& value) {
    SYSTEMTIME time = value.Time();
    DateTime_SetSystemtime(picker, GDT_VALID, &time);
}

void ShowDateAndTime(HWND dialog, int pickerId, int timeId, const CDateTime& value) {
    ShowDate(GetDlgItem(dialog, pickerId), value);
    SetDlgItemTextW(dialog, timeId, journey::TimeText(value).Text());
}

}  // namespace

LRESULT CALLBACK JourneyTimeEditProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    // Characters below 32 pass, because Backspace and the Ctrl shortcuts arrive as such control
    // characters.
    if (message == WM_CHAR && wParam >= 32 && !wcschr(L"0123456789:", static_cast<wchar_t>(wParam))) return 0;
    return CallSubclassedProc(control, message, wParam, lParam);
}

CFormJourneyDetail::CFormJourneyDetail() : CFormWnd(IDD_JOURNEY_DETAIL, kDetailStyle, kMenuId) {
    StampClassRecord();
    m_contextName = "form_journey_detail";
    m_mode |= kModeFollowParent;
}

// The list ends with a null pointer; kinds other than kRecordsets have no list.
void* const* CFormJourneyDetail::GetDependentTable(int kind) {
    return kind == kRecordsets ? g_journeyRecordsets : nullptr;
}

INT_PTR CFormJourneyDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    for (int id : {IDC_JOURNEY_DEPARTURE_TIME, IDC_JOURNEY_ARRIVAL_TIME}) {
        COMBOBOXINFO info = {};
        // GetComboBoxInfo fails unless the structure's size is set beforehand.
        info.cbSize = sizeof(info);
        HWND combo = GetDlgItem(m_hWnd, id);
        // Typed characters go to the edit window inside the combo and not to the combo itself, so
        // it is that inner window which is subclassed.
        if (combo && GetComboBoxInfo(combo, &info) && info.hwndItem && info.hwndItem != combo)
            (void)SubclassControl(info.hwndItem, JourneyTimeEditProc);
    }
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    if (HasOwnToolbar()) {
        // First, previous, next, last.
        static const WORD kButtons[] = {CtlCommandBar::kOwnImage + 5, CtlCommandBar::kOwnImage + 6,
                                        CtlCommandBar::kOwnImage + 7, CtlCommandBar::kOwnImage + 8, 0};
        m_commandBar.AddButtons(kButtons);
    }
    return result;
}

int CFormJourneyDetail::Activate(CFormWnd* previous, unsigned flags) {
    // Each activation starts with no typed reading. The flag is cleared before the base class
    // runs, and a load during activation keeps it so, because ExchangeData restores the value it
    // found.
    m_odometerTyped = false;
    return CFormWnd::Activate(previous, flags);
}

// Joins a date picker and a time combo into one column. Saving marks dx as changed only when the
// joined value differs from the stored one, so an untouched field causes no update.
void CFormJourneyDetail::ExchangeDateTimeField(CDX& dx, int pickerId, int timeId, int column) {
    CField& field = g_rsJourney.GetField(column);
    HWND picker = GetDlgItem(m_hWnd, pickerId);
    if (dx.IsSaving()) {
        CDateTime day;
        day.ReadFromPicker(picker);
        CString time = WindowText(GetDlgItem(m_hWnd, timeId));
        // The seconds are added as zero: "8:30" becomes "8:30:0". An empty time leaves just ":0",
        // and if that gives no valid value the next step falls back to the start of the day.
        time.AppendText(L":0");
        CDateTime value = journey::AtTimeOfDay(day, time.Text());
        if (!value.IsValid() && day.IsValid()) value = journey::AtTimeOfDay(day, L"0:00");  // no time: the day's start
        value.SetKind(CDateTime::kDateAndTime);
        // The comparison uses a copy of the stored value set to the same kind as the new one, so
        // that a difference in kind is not taken for a change.
        CDateTime stored(field.GetDateTime());
        stored.SetKind(CDateTime::kDateAndTime);
        if (value.Compare(stored) == 0) return;
        // The value is still invalid here only when no usable day and time could be joined, and
        // the column is then emptied.
        if (value.IsValid()) field.SetDateTime(value);
        else field.SetEmpty();
        dx.SetChanged();
        return;
    }
    const CDateTime& value = field.GetDateTime();
    if (value.IsValid()) {
        ShowDateAndTime(m_hWnd, pickerId, timeId, value);
    } else {
        // An empty column shows today in the picker but a blank time, which keeps it apart from a
        // stored value.
        ShowDate(picker, CDateTime::Now());
        SetDlgItemTextW(m_hWnd, timeId, L"");
    }
}

int CFormJourneyDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    const bool typed = m_odometerTyped;  // the readings set here are no typing
    CDX dx(m_hWnd, direction);
    const bool onRow = g_rsJourney.IsOnRow();
    const bool loading = !dx.IsSaving();
    if (loading) {
        CRecordset listed(&g_rsJourney);  // the rows of the list's view
        // The lists are filled before the row's texts are put in, since filling a combo can
        // disturb the text in its edit.
        for (const ControlColumn& combo : kTextCombos)
            listed.FillCombo(dx, GetDlgItem(m_hWnd, combo.controlId), combo.column, 0,
                             CRecordset::kFillEmptyFirst | CRecordset::kFillDistinct);
        FillComboWithHalfHours(GetDlgItem(m_hWnd, IDC_JOURNEY_DEPARTURE_TIME));
        FillComboWithHalfHours(GetDlgItem(m_hWnd, IDC_JOURNEY_ARRIVAL_TIME));
    }
    // Without a current row there are no date fields to exchange; a load then just blanks the two
    // times.
    if (onRow) {
        ExchangeDateTimeField(dx, IDC_JOURNEY_ARRIVAL_DATE, IDC_JOURNEY_ARRIVAL_TIME, CDbfJourney::kArrivalTime);
        ExchangeDateTimeField(dx, IDC_JOURNEY_DEPARTURE_DATE, IDC_JOURNEY_DEPARTURE_TIME, CDbfJourney::kDepartureTime);
        if (loading) {
            const CDateTime& arrival = g_rsJourney.GetField(CDbfJourney::kArrivalTime).GetDateTime();
            const CDateTime& departure = g_rsJourney.GetField(CDbfJourney::kDepartureTime).GetDateTime();
            // Missing times are proposed on screen while the row stays as it is. If just the
            // departure is stored, as 8:30, the arrival shows the same day and 8:30; if both are
            // missing, both show the current moment. A later save finds the proposal different
            // from the empty column and stores it.
            if (!arrival.IsValid() && !departure.IsValid()) {
                const CDateTime now = CDateTime::Now();
                ShowDateAndTime(m_hWnd, IDC_JOURNEY_ARRIVAL_DATE, IDC_JOURNEY_ARRIVAL_TIME, now);
                ShowDateAndTime(m_hWnd, IDC_JOURNEY_DEPARTURE_DATE, IDC_JOURNEY_DEPARTURE_TIME, now);
            } else if (!arrival.IsValid()) {
                ShowDateAndTime(m_hWnd, IDC_JOURNEY_ARRIVAL_DATE, IDC_JOURNEY_ARRIVAL_TIME, departure);
            } else if (!departure.IsValid()) {
                ShowDateAndTime(m_hWnd, IDC_JOURNEY_DEPARTURE_DATE, IDC_JOURNEY_DEPARTURE_TIME, arrival);
            }
        }
    } else if (loading) {
        for (int id : {IDC_JOURNEY_DEPARTURE_TIME, IDC_JOURNEY_ARRIVAL_TIME}) SetDlgItemTextW(m_hWnd, id, L"");
    }
    for (const ControlColumn& combo : kTextCombos)
        g_rsJourney.ExchangeComboText(dx, GetDlgItem(m_hWnd, combo.controlId), combo.column, 0);
    g_rsJourney.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_JOURNEY_ODO_BEFORE), CDbfJourney::kOdoBefore);
    g_rsJourney.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_JOURNEY_ODO_AFTER), CDbfJourney::kOdoAfter);
    // The distance is read from the two edits, so it has to come after they have been filled.
    if (loading) ShowDistance();
    // A load, or a save without a current row, counts as success. The update runs only for a save
    // on a row, and its failure makes the result 0.
    const bool written = loading || !onRow || g_rsJourney.UpdateIfExchanged(dx);
    // Filling the edits sent EN_CHANGE, and OnCommand set the flag; the value from before the
    // exchange is put back.
    m_odometerTyped = typed;
    return written ? 1 : 0;
}

// Works from the texts in the edits and not from the row, so the distance follows the typing
// before anything is saved.
void CFormJourneyDetail::ShowDistance() {
    const CString before = WindowText(GetDlgItem(m_hWnd, IDC_JOURNEY_ODO_BEFORE));
    const CString after = WindowText(GetDlgItem(m_hWnd, IDC_JOURNEY_ODO_AFTER));
    SetDlgItemTextW(m_hWnd, IDC_JOURNEY_DISTANCE, journey::DetailDistanceText(before.Text(), after.Text()).Text());
}

// Checks the texts as they stand in the controls. At a problem it shows the message, puts the
// focus on the control concerned and returns 0; without a window there is nothing to check and it
// returns 1.
int CFormJourneyDetail::Validate() {
    if (!m_hWnd) return 1;
    auto text = [&](int id) { return WindowText(GetDlgItem(m_hWnd, id)); };
    const journey::Problem problem =
        journey::CheckJourney(text(IDC_JOURNEY_ARRIVAL_TIME).Text(), text(IDC_JOURNEY_DEPARTURE_TIME).Text(),
                              text(IDC_JOURNEY_ODO_BEFORE).Text(), text(IDC_JOURNEY_ODO_AFTER).Text());
    if (!problem.message) return 1;
    CString message;
    message.LoadResourceText(g_hInstance, problem.message);
    seams::ShowMessageBox(m_hWnd, message.Text(), nullptr, MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(m_hWnd, problem.control));
    return 0;
}

void CFormJourneyDetail::OnPlateChosen() {
    // An existing journey keeps its readings, and so does a new one in which the user has already
    // typed a reading.
    if (!(m_mode & kModeNewRow) || m_odometerTyped) return;
    HWND combo = GetDlgItem(m_hWnd, IDC_JOURNEY_PLATE);
    // While the choice is being made the edit still shows the old text: the chosen item counts.
    CString plate;
    const LRESULT chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // The length comes without the terminating zero, hence the extra character in the buffer. With
    // no item chosen, the text typed in the combo is used instead.
    const LRESULT length = chosen >= 0 ? SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0) : CB_ERR;
    if (length != CB_ERR) {
        std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(buffer.data()));
        plate = buffer.c_str();
    } else {
        plate = WindowText(combo);
    }
    // A second recordset over the same table does the search, so the criteria and the current row
    // of g_rsJourney are left alone.
    CRecordsetMaster journeys(g_rsJourney.Table());
    replication::ResetRecordsetCriteria(journeys, true);
    CString* last = GetLastOdometer(journeys, plate.Text());
    // A car without an earlier reading clears the field, so the reading of a car chosen before
    // does not remain.
    SetDlgItemTextW(m_hWnd, IDC_JOURNEY_ODO_BEFORE, last ? last->Text() : L"");
    // Setting the text has just raised the flag through EN_CHANGE. It is lowered again so that
    // choosing another car can still replace the reading.
    m_odometerTyped = false;
}

LRESULT CFormJourneyDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_JOURNEY_PLATE && code == CBN_SELENDOK) {
        OnPlateChosen();
        return CFormWnd::OnCommand(wParam, lParam);
    }
    if ((id == IDC_JOURNEY_ODO_BEFORE || id == IDC_JOURNEY_ODO_AFTER) && code == EN_CHANGE) {
        // This notification comes for texts set by the program as well as for typing; the methods
        // that set them correct the flag afterwards.
        m_odometerTyped = true;
        ShowDistance();
        return CFormWnd::OnCommand(wParam, lParam);
    }
    // Larger codes are control notifications; only menu, button and accelerator commands go on to
    // the record commands.
    if (code > 1) return CFormWnd::OnCommand(wParam, lParam);
    if (HandleDetailCommand(this, &g_rsJourney, DetailCommand::Read(wParam))) return 1;
    return CFormWnd::OnCommand(wParam, lParam);
}
