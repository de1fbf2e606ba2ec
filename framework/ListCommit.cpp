// Closing detail and list forms and stepping through records: what a form
// changed in its tables is saved or discarded together, with the deletion
// records and the ID counters, and a save that fails keeps the form open.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "database/SystemTables.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "resources/StringIds.h"

FormConfigLookup g_pfnFormConfigValue = nullptr;

namespace {

// The configuration file names the form without "C": its changes are never kept.
bool ConfiguredReadOnly(CFormWnd* form) {
    if (!g_pfnFormConfigValue || !form || !form->FormContextName()) return false;
    CString value;
    if (!g_pfnFormConfigValue(form->FormContextName(), &value)) return false;
    return value.FindChar(L'C') < 0;
}

void ReportSaveFailure(CFormWnd* form, const CString& path) {
    CString caption;
    caption.LoadResourceText(g_hInstance, IDS_ERROR_CAPTION);
    seams::ShowMessageBox(form ? form->m_hWnd : nullptr, path.Text(), caption.Text(), MB_OK | MB_ICONERROR);
}

// Saves a shared system table that has changes; false (reported) when it could not be saved.
bool SaveSystemTable(CFormWnd* form, CRecordset& recordset) {
    CDatabaseFile* table = recordset.Table();
    if (!table || !table->IsOpen() || !table->IsChanged()) return true;
    if (SUCCEEDED(recordset.SaveTable())) return true;
    ReportSaveFailure(form, table->Path());
    return false;
}

}  // namespace

int CommitDependentChanges(int mode, CFormWnd* form, CRecordsetMaster* master) {
    if (!form) return 0;
    CString rowId;
    if (master && master->IsOnRow() && master->FieldCount() > 0) rowId = master->GetField(0).GetText();

    std::vector<void*> dependents(static_cast<size_t>(std::max(form->EnumDependents(IDependentObjects::kRecordsets, nullptr, 0), 0)));
    if (!dependents.empty()) form->EnumDependents(IDependentObjects::kRecordsets, dependents.data(), 0);
    // One recordset per changed table.
    std::vector<CRecordset*> changed;
    std::vector<CDatabaseFile*> tables;
    for (void* d : dependents) {
        auto* recordset = static_cast<CRecordset*>(d);
        CDatabaseFile* table = recordset ? recordset->Table() : nullptr;
        if (!table || !table->IsChanged()) continue;
        bool seen = false;
        for (CDatabaseFile* t : tables) seen = seen || t == table;
        if (seen) continue;
        tables.push_back(table);
        changed.push_back(recordset);
    }

    if (!changed.empty()) {
        bool save = mode == 1;
        if (mode != 0 && mode != 1) {
            if (!(form->Mode() & CFormWnd::kModeChange)) {
                save = false;
            } else {
                CString question;
                question.LoadResourceText(g_hInstance, static_cast<UINT>(mode));
                const int answer = seams::ShowMessageBox(form->m_hWnd, question.Text(), GetApplicationName(),
                                                         MB_YESNOCANCEL | MB_ICONQUESTION);
                if (answer == IDCANCEL) return 0;
                save = answer == IDYES;
            }
        }
        if (save) {
            if (!form->Validate()) return 0;
            if (!SaveSystemTable(form, replication::ObjectRecordset())) return 0;
            CRecordsetMaster counters(&g_dbfIDGenerator);
            if (!SaveSystemTable(form, counters)) return 0;
            for (CRecordset* recordset : changed) {
                if (SUCCEEDED(recordset->SaveTable())) continue;
                ReportSaveFailure(form, recordset->Table()->Path());
                return 0;
            }
        } else {
            for (CRecordset* recordset : changed) (void)recordset->DiscardTableChanges();
        }
    }

    if (master) {
        master->SetCriteria(-1, nullptr, 0, true);
        if (!rowId.IsEmpty()) (void)master->Find(rowId.Text(), ColumnKey(0));
    }
    return 1;
}

int CommitListChanges(int mode, CFormRecordsetFilter* form, CRecordsetMaster* master) {
    if (!CommitDependentChanges(mode, form, master)) return 0;
    if (form && form->m_list.m_hWnd) SendMessageW(form->m_list.m_hWnd, LVM_SETITEMCOUNT, 0, 0);
    return 1;
}

int CloseDetailForm(CFormWnd* form, int how) {
    if (!form || how > 2) return 0;
    if (!form->Validate()) return 0;
    form->ExchangeData(1);
    const int mode = ConfiguredReadOnly(form) ? 0 : (how == 2 ? IDS_KEEP_CHANGES_QUESTION : 1);
    if (!CommitDependentChanges(mode, form, nullptr)) return 0;
    form->PersistSettings(1);
    if (g_mainFrameForm) g_mainFrameForm->Navigate(CFormWnd::kBack, CFormWnd::kNavKeepActiveData, nullptr);
    return 1;
}

int CloseListForm(CFormRecordsetFilter* form, int how) {
    if (!form || (how != 1 && how != 2)) return 0;
    if (form->Mode() & CFormRecordsetFilter::kModeFilterShown) form->ClearColumnFilters(false);
    if (g_activeForm) g_activeForm->ExchangeData(1);
    const int mode = ConfiguredReadOnly(form) ? 0 : (how == 2 ? IDS_KEEP_CHANGES_QUESTION : 1);
    if (!CommitDependentChanges(mode, form, nullptr)) return 0;
    if (form->m_list.m_hWnd) SendMessageW(form->m_list.m_hWnd, LVM_SETITEMCOUNT, 0, 0);
    form->PersistSettings(1);
    if (g_mainFrameForm) g_mainFrameForm->Navigate(CFormWnd::kBack, CFormWnd::kNavKeepActiveData, nullptr);
    return 1;
}

void MoveDetailRecord(CFormWnd* form, CRecordset* recordset, wchar_t letter) {
    if (!form || !recordset) return;
    if (recordset->IsOnRow()) form->ExchangeData(1);
    const CBookmark bookmark = recordset->GetBookmark();
    bool moved = false;
    switch (letter) {
    case L'A': moved = recordset->MoveFirst(); break;
    case L'B': moved = recordset->MovePrev(); break;
    case L'C': moved = recordset->MoveNext(); break;
    case L'D': moved = recordset->MoveLast(); break;
    default: break;
    }
    if (!moved) {
        (void)recordset->SetBookmark(bookmark);
        MessageBeep(0);
    }
    form->EnableControls((form->Mode() & CFormWnd::kModeChange) ? 1 : 0);
    form->ExchangeData(0);
}
