/*
 * Shows clients as map pins coloured by how their visits stand for the planned day, labels them
 * with visit details, and starts or opens a visit on a second click. The day comes from the
 * calendar form given to the constructor: its work table decides which clients appear, their
 * colour and the first choice of label text. Activate refills that table before the pins are
 * reloaded, because both the pin filter and the colours read it. The free functions in visitmap
 * need just a work recordset and a client id, and fall back to the visit table when the plan has
 * no row for the client.
 */
#include "visits/FormVisitMap.h"

#include <memory>
#include <set>
#include <string>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "resources/VisitIds.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "visits/DayPlan.h"
#include "visits/FormVisitDetail.h"
#include "visits/FormVisitFrame.h"
#include "visits/VisitStart.h"

DEFINE_CLASS_RECORD(CFormVisitMap, CFormMap);

namespace visitmap {

namespace {

CString Field(CRecordset& row, int column) { return row.GetField(column).GetText(); }

// Ended means that the record exists and has a valid end date. A visit that cannot be found counts
// as not ended, so PinColour shows it as running.
bool VisitEnded(CRecordsetMaster& visits, const CString& id) {
    return visits.Find(id.Text(), ColumnKey(replication::kRowId)) &&
           visits.GetField(CDbfVisit::kDateEnd).GetDateTime().IsValid();
}

// Searches the table row by row for the key in column 7 and returns the text of column 8. An empty
// key gives an empty text, an unknown one gives the key itself.
CString NameOf(CDatabaseFile& table, const CString& key) {
    if (key.IsEmpty()) return CString();
    CRecordsetMaster rows(&table);
    replication::ResetRecordsetCriteria(rows, true);
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true))
        if (Field(rows, 7).Equals(key.Text())) return Field(rows, 8);
    return key;
}

CString Caption(UINT id) {
    CString* text = LoadTempString(id);
    return text ? *text : CString();
}

// The line break comes first because the text is appended to a label that already has content. An
// empty value drops the whole line, caption included, so callers need not test for missing data.
void AddLine(CString& out, UINT caption, const CString& value) {
    if (value.IsEmpty()) return;
    out.AppendText(L"\r\n");
    out.AppendString(Caption(caption));
    out.AppendText(L" ");
    out.AppendString(value);
}

// The recordset must already stand on the visit. An invalid start gives an empty text, which
// AddLine then leaves out.
CString StartText(CRecordsetMaster& visits) {
    CDateTime start = visits.GetField(CDbfVisit::kDateStart).GetDateTime();
    if (!start.IsValid()) return CString();
    start.SetKind(CDateTime::kDateAndTime);
    CString* text = start.Format();
    return text ? *text : CString();
}

}  // namespace

// Goes through all of the client's plan rows before deciding, since a client can be planned more
// than once. With one row visited and another not, the pin is kPartly; with two visited rows of
// which one visit is still open, it is kRunning.
COLORREF PinColour(CRecordsetMaster* work, const wchar_t* idClient) {
    if (!work || !idClient || !*idClient) return kPlanned;
    bool planned = false, visited = false, unvisited = false, running = false;
    CRecordsetMaster visits(&g_dbfVisit);
    CRecordset rows(work);
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
        if (!Field(rows, dayplan::kIdClient).Equals(idClient)) continue;
        planned = true;
        const CString visit = Field(rows, dayplan::kIdVisit);
        if (visit.IsEmpty()) {
            unvisited = true;
            continue;
        }
        visited = true;
        if (!VisitEnded(visits, visit)) running = true;
    }
    if (!planned) return kNotPlanned;
    // This test comes before the running one: a client with an open visit and an unvisited row is
    // kPartly, not kRunning.
    if (visited && unvisited) return kPartly;
    if (!visited) return kPlanned;
    return running ? kRunning : kDone;
}

// Returns the id of the client's visit with the latest start, or an empty string when there is
// none.
CString LatestVisit(const wchar_t* idClient) {
    if (!idClient || !*idClient) return CString();
    CRecordsetMaster visits(&g_dbfVisit);
    replication::ResetRecordsetCriteria(visits, true);
    visits.SetCriteria(CDbfVisit::kIdClient, std::make_unique<CCriteriaString>(idClient, CCriteria::kEqual), 0, true);
    CString latest;
    CDateTime last;
    for (bool on = visits.MoveFirst(true); on; on = visits.MoveNext(true)) {
        const CDateTime start = visits.GetField(CDbfVisit::kDateStart).GetDateTime();
        // The first visit is taken whatever its start, so a client with visits gets an answer.
        // With equal starts the one read later wins, because of >=.
        if (latest.IsEmpty() || start.Compare(last) >= 0) {
            last = start;
            latest = Field(visits, replication::kRowId);
        }
    }
    return latest;
}

// For a planned client the type and rating come from the plan row, otherwise from the latest
// visit. The order of the lines differs too: the visit's start stands last in the first case and
// first in the second.
CString VisitLabelLines(CRecordsetMaster* work, const wchar_t* idClient) {
    CString out;
    if (!idClient || !*idClient) return out;
    CRecordsetMaster visits(&g_dbfVisit);
    if (work) {
        CRecordset rows(work);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
            if (!Field(rows, dayplan::kIdClient).Equals(idClient)) continue;
            AddLine(out, IDS_VISIT_TYPE_CAPTION, NameOf(g_dbfVisitType, Field(rows, dayplan::kIdVisitType)));
            AddLine(out, IDS_VISIT_PAGE_RATING, NameOf(g_dbfVisitRating, Field(rows, dayplan::kIdRating)));
            CString visit = Field(rows, dayplan::kIdVisit);
            // A planned row not yet visited shows the start of the client's latest earlier visit
            // instead.
            if (visit.IsEmpty()) visit = LatestVisit(idClient);
            if (!visit.IsEmpty() && visits.Find(visit.Text(), ColumnKey(replication::kRowId)))
                AddLine(out, IDS_VISIT_LAST_VISIT, StartText(visits));
            // The first matching plan row settles the label; further rows of the same client add
            // nothing.
            return out;
        }
    }
    const CString latest = LatestVisit(idClient);
    if (latest.IsEmpty() || !visits.Find(latest.Text(), ColumnKey(replication::kRowId))) return out;
    AddLine(out, IDS_VISIT_LAST_VISIT, StartText(visits));
    AddLine(out, IDS_VISIT_TYPE_CAPTION, NameOf(g_dbfVisitType, Field(visits, CDbfVisit::kIdVisitType)));
    AddLine(out, IDS_VISIT_PAGE_RATING, NameOf(g_dbfVisitRating, Field(visits, CDbfVisit::kIdRating)));
    return out;
}

}  // namespace visitmap

namespace {

constexpr unsigned kMapStyle = CFormMap::kDefaultStyle & ~CFormWnd::kStyleAnchorTop;

CFormVisitFrame::CFormCalendar* Calendar(CFormRecordsetFilter* dayPlan) {
    // The cast is unchecked, so the form given to CFormVisitMap's constructor has to be a
    // CFormCalendar or null. Callers test for null beforehand.
    return static_cast<CFormVisitFrame::CFormCalendar*>(dayPlan);
}

bool AskShowLatest(HWND owner) {
    CString* text = LoadTempString(IDS_VISIT_SHOW_LAST_ASK);
    return seams::ShowMessageBox(owner, text ? text->Text() : L"", GetApplicationName(), MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

void OpenLatest(const wchar_t* idClient) {
    const CString latest = visitmap::LatestVisit(idClient);
    if (latest.IsEmpty()) return;
    replication::ResetRecordsetCriteria(g_rsVisit, false);
    (void)g_formVisitDetail.ShowRecord(latest.Text());
}

}  // namespace

CFormVisitMap::CFormVisitMap(CFormRecordsetFilter* dayPlan) : CFormMap(IDD_VISIT_MAP, kMapStyle), m_dayPlan(dayPlan) {
    StampClassRecord();
    m_contextName = "form_visit_map";
}

CRecordsetMaster* CFormVisitMap::Work() { return m_dayPlan ? &Calendar(m_dayPlan)->Work() : nullptr; }

INT_PTR CFormVisitMap::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormMap::OnInitDialog(wParam, creation);
    // The choice lives in m_showAll, so a newly created dialog gets its check box back in the
    // state the user left it.
    CheckDlgButton(m_hWnd, IDC_VISIT_MAP_ALL, m_showAll ? BST_CHECKED : BST_UNCHECKED);
    return result;
}

LRESULT CFormVisitMap::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_VISIT_MAP_ALL && HIWORD(wParam) == BN_CLICKED) {
        m_showAll = IsDlgButtonChecked(m_hWnd, IDC_VISIT_MAP_ALL) == BST_CHECKED;
        ReloadRecordsInView();
        return 1;
    }
    return CFormMap::OnCommand(wParam, lParam);
}

int CFormVisitMap::Activate(CFormWnd* previous, unsigned flags) {
    const int result = CFormMap::Activate(previous, flags);
    // Back from a visit or from the plan: new visits change the pins.
    if (m_dayPlan) Calendar(m_dayPlan)->Fill();
    ReloadRecordsInView();
    return result;
}

void CFormVisitMap::ReloadRecordsInView() {
    CRecordsetMaster* work = Work();
    if (work && !m_showAll) {
        // Only the day plan's clients: their IDClient, each one an alternative of the criterion.
        std::set<std::wstring> clients;
        // A set is used because a client planned twice should add one criterion, not two.
        CRecordset rows(work);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
            clients.insert(rows.GetField(dayplan::kIdClient).GetText().Text());
        m_extraColumn = CDbfClient::kIdClient;
        // The ids are captured by copy. The base calls this after the local set is gone, possibly
        // more than once, and each call has to build a new chain.
        m_extraCriterion = [clients]() {
            std::unique_ptr<CCriteria> chain;
            // An empty plan would leave the chain null, which says nothing about the column. A
            // criterion on a single control character is returned instead, so that an empty plan
            // does not bring up all clients.
            if (clients.empty()) return std::unique_ptr<CCriteria>(std::make_unique<CCriteriaString>(L"\x01", CCriteria::kEqual));
            // Each new criterion takes over the one before it: ids A and B give B, which owns A.
            for (const std::wstring& id : clients)
                chain = std::make_unique<CCriteriaString>(id.c_str(), CCriteria::kEqual, 0, std::move(chain));
            return chain;
        };
    } else {
        // Both members are reset explicitly, or the restriction of an earlier reload would stay in
        // force after the box is ticked.
        m_extraColumn = -1;
        m_extraCriterion = nullptr;
    }
    CFormMap::ReloadRecordsInView();
}

COLORREF CFormVisitMap::GetPinColour(const wchar_t* idClient) { return visitmap::PinColour(Work(), idClient); }

COLORREF CFormVisitMap::GetSelectedPinColour(const wchar_t* idClient) { return GetPinColour(idClient); }

bool CFormVisitMap::SelectAt(int x, int y) {
    // The selection is remembered before the base changes it. Clicking pin A twice finds the same
    // id before and after and goes on to the visit; A followed by B just moves the selection.
    const CUuid before = m_selected;
    const bool hit = CFormMap::SelectAt(x, y);
    // The repaint is done for a miss as well, since a click beside the pins may also have changed
    // what is drawn.
    if (m_mainControl) InvalidateRect(m_mainControl, nullptr, FALSE);
    if (!hit || before.IsZero() || !IsEqualGUID(before.Guid(), m_selected.Guid()) || !m_dayPlan) return hit;
    // The second click on the same pin.
    const CString idClient = m_records.GetField(CDbfClient::kIdClient).GetText();
    (void)StartOrOpen(idClient.Text());
    return hit;
}

// Needs a day plan, which SelectAt checks before calling. The result tells whether a visit was
// started or the user agreed to see the latest one.
bool CFormVisitMap::StartOrOpen(const wchar_t* idClient) {
    auto* calendar = Calendar(m_dayPlan);
    // FindClientRow leaves the work recordset on the client's row, and StartFromRow works on
    // exactly that row, so nothing may move it in between.
    if (calendar->FindClientRow(idClient)) return calendar->StartFromRow(false);
    const visitstart::StartSettings settings = visitstart::LoadStartSettings();
    // For a client outside the plan the settings decide. A required code ends here without a
    // question, while a declined start, or a start that fails, goes on to the offer to show the
    // latest visit.
    switch (visitstart::DecideMapClick(idClient, settings, m_hWnd)) {
    case visitstart::MapDecision::kCodeRequired: return false;
    case visitstart::MapDecision::kStart: {
        CString idParent;
        CRecordsetMaster clients(&g_dbfClient);
        if (clients.Find(idClient, ColumnKey(CDbfClient::kIdClient)))
            idParent = clients.GetField(CDbfClient::kIdParent).GetText();
        if (g_formVisitDetail.StartVisit(L"", idClient, idParent.Text(), L"", L"")) return true;
        break;
    }
    case visitstart::MapDecision::kAskLatestVisit:
    case visitstart::MapDecision::kDeclined: break;
    }
    if (!AskShowLatest(m_hWnd)) return false;
    OpenLatest(idClient);
    return true;
}

void CFormVisitMap::GetLabelText(CString& out) {
    CFormMap::GetLabelText(out);
    // Without a current record the label stays as the base wrote it; otherwise the visit lines
    // follow the base text.
    if (!m_records.IsOnRow()) return;
    const CString idClient = m_records.GetField(CDbfClient::kIdClient).GetText();
    out.AppendString(visitmap::VisitLabelLines(Work(), idClient.Text()));
}
