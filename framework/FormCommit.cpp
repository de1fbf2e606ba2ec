/*
 * Settles a form's pending table changes in two steps: the constructor notes which tables have
 * changed, and Run later acts on that list alone. Decide turns the mode into save, discard or
 * cancel, and Save or Discard carries it out. Changes made to further tables after construction
 * are not seen, so the object is to be created right before Run.
 */
#include "framework/FormCommit.h"

#include <algorithm>

#include "database/DatabaseFile.h"
#include "database/Recordset.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "database/SystemTables.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/FormWnd.h"
#include "framework/FrameworkState.h"
#include "resources/StringIds.h"

CFormCommit::CFormCommit(CFormWnd* form) : m_form(form) {
    if (!form) return;
    // The first call passes no array and only counts; the second fills an array of that size. A
    // negative count is taken as 0.
    std::vector<void*> dependents(
        static_cast<size_t>(std::max(form->EnumDependents(IDependentObjects::kRecordsets, nullptr, 0), 0)));
    if (!dependents.empty()) form->EnumDependents(IDependentObjects::kRecordsets, dependents.data(), 0);
    std::vector<CDatabaseFile*> tables;
    for (void* d : dependents) {
        auto* recordset = static_cast<CRecordset*>(d);
        CDatabaseFile* table = recordset ? recordset->Table() : nullptr;
        if (!table || !table->IsChanged()) continue;
        // Two recordsets may share one table. Only the first is kept, so the table is saved or
        // discarded once.
        if (std::find(tables.begin(), tables.end(), table) != tables.end()) continue;
        tables.push_back(table);
        m_changed.push_back(recordset);
    }
}

bool CFormCommit::Run(int mode) {
    if (m_changed.empty()) return true;
    switch (Decide(mode)) {
    case Decision::kCancel: return false;
    case Decision::kSave: return Save();
    case Decision::kDiscard: Discard(); return true;
    }
    return false;
}

CFormCommit::Decision CFormCommit::Decide(int mode) const {
    // The mode doubles as a string id, so 0 and 1 cannot be used as ids of questions.
    if (mode == 0) return Decision::kDiscard;
    if (mode == 1) return Decision::kSave;
    if (!(m_form->Mode() & CFormWnd::kModeChange)) return Decision::kDiscard;
    CString question;
    question.LoadResourceText(g_hInstance, static_cast<UINT>(mode));
    const int answer = seams::ShowMessageBox(m_form->m_hWnd, question.Text(), GetApplicationName(),
                                             MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return Decision::kCancel;
    return answer == IDYES ? Decision::kSave : Decision::kDiscard;
}

bool CFormCommit::Save() const {
    // Validation comes before any write, so a rejected form leaves its changes pending.
    if (!m_form->Validate()) return false;
    // The form's tables, the deletion records and the ID counters are written as one set: a
    // failure or a crash leaves all of them as they were, never the rows without their counters.
    std::vector<CDatabaseFile*> set;
    CString paths;
    for (CRecordset* recordset : m_changed) {
        CDatabaseFile* table = recordset->Table();
        if (!dynamic_cast<CDatabaseFileFixedBase*>(table)) {
            // A kind that cannot join a set is saved on its own first.
            if (SUCCEEDED(recordset->SaveTable())) continue;
            ReportFailure(table->Path());
            return false;
        }
        set.push_back(table);
        if (!paths.IsEmpty()) paths.AppendText(L"\n");
        paths.AppendString(table->Path());
    }
    for (CDatabaseFile* system : {replication::ObjectRecordset().Table(), static_cast<CDatabaseFile*>(&g_dbfIDGenerator)}) {
        if (!system || !system->IsOpen() || !system->HasPendingChanges()) continue;
        // The form may itself edit one of these system tables; it is then in the set already and
        // must not be added twice.
        if (std::find(set.begin(), set.end(), system) == set.end()) set.push_back(system);
    }
    // Empty when the changed tables were saved on their own above and no system table has anything
    // pending.
    if (set.empty()) return true;
    if (SUCCEEDED(CRecordset::SaveTables(set.data(), set.size()))) return true;
    // No paths were collected when only system tables are in the set; the first of them is then
    // named.
    ReportFailure(paths.IsEmpty() ? set.front()->Path() : paths);
    return false;
}

void CFormCommit::Discard() const {
    for (CRecordset* recordset : m_changed) (void)recordset->DiscardTableChanges();
}

void CFormCommit::ReportFailure(const CString& path) const {
    CString caption;
    caption.LoadResourceText(g_hInstance, IDS_ERROR_CAPTION);
    seams::ShowMessageBox(m_form ? m_form->m_hWnd : nullptr, path.Text(), caption.Text(), MB_OK | MB_ICONERROR);
}
