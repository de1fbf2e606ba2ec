// Closing detail and list forms and stepping through records: what a form
// changed in its tables is saved or discarded together, with the deletion
// records and the ID counters, and a save that fails keeps the form open.
#include <windows.h>
#include <commctrl.h>

#include "framework/FormCommit.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "resources/StringIds.h"

// While this is null, ConfiguredReadOnly finds no form read-only, so a close saves or asks as its
// how argument says.
FormConfigLookup g_pfnFormConfigValue = nullptr;

namespace {

// The configuration file names the form without "C": its changes are never kept.
bool ConfiguredReadOnly(CFormWnd* form) {
    // Without a lookup, a context name or a configured value the form stays writable; only a value
    // that was found and holds no capital C turns saving off.
    if (!g_pfnFormConfigValue || !form || !form->FormContextName()) return false;
    CString value;
    if (!g_pfnFormConfigValue(form->FormContextName(), &value)) return false;
    return value.FindChar(L'C') < 0;
}

}  // namespace

int CommitDependentChanges(int mode, CFormWnd* form, CRecordsetMaster* master) {
    if (!form) return 0;
    CString rowId;
    // Column 0 is read before the commit and the new criteria, so the row can be found again by
    // value; off a row the text stays empty and no search is made.
    if (master && master->IsOnRow() && master->FieldCount() > 0) rowId = master->GetField(0).GetText();
    // A commit that returns 0 leaves here before the master is touched, so its criteria and row
    // stay as they were.
    if (!CFormCommit(form).Run(mode)) return 0;

    if (master) {
        master->SetCriteria(-1, nullptr, 0, true);
        // The result is dropped on purpose: the row may not be found any more, and the commit has
        // succeeded all the same.
        if (!rowId.IsEmpty()) (void)master->Find(rowId.Text(), ColumnKey(0));
    }
    return 1;
}

int CommitListChanges(int mode, CFormRecordsetFilter* form, CRecordsetMaster* master) {
    if (!CommitDependentChanges(mode, form, master)) return 0;
    // The list is emptied only after a successful commit; after a failed one it keeps its item
    // count.
    if (form && form->m_list.m_hWnd) SendMessageW(form->m_list.m_hWnd, LVM_SETITEMCOUNT, 0, 0);
    return 1;
}

// Each step that can refuse comes before PersistSettings and Navigate, so a return of 0 leaves the
// form open. A how of 2 passes the question's string id as the mode, any lower value passes 1, and
// a form configured read-only passes 0 whatever how is.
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
    // The active form need not be this list form, so its pending control data is taken over before
    // the commit looks for changes.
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
    // Must come before the move, or the controls' data would go into the row moved to.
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
    // A failed move, such as C on the last row, or an unknown letter goes back to the bookmarked
    // row; the controls are then refilled from it below.
    if (!moved) {
        (void)recordset->SetBookmark(bookmark);
        MessageBeep(0);
    }
    form->EnableControls((form->Mode() & CFormWnd::kModeChange) ? 1 : 0);
    form->ExchangeData(0);
}
