/*
 * Base behaviour for a detail page whose row can be linked to a client through a check box.
 * ExchangeClient moves the box between window and row and shows the client's address; OnClientBox
 * handles a click by releasing the client or letting the user choose one. OnCommand routes
 * closing, record steps and that click, and ShowListedRow brings the page up on a given row.
 * FindVisibleRow is a separate lookup on a recordset the caller supplies.
 */
#include "documents/ClientLinkedDetail.h"

#include "clients/ClientServices.h"
#include "clients/FormClientSelect.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "framework/DetailCommand.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"

namespace {

constexpr unsigned kDetailStyle = 0x800A001;
constexpr int kMenuId = 79;

}  // namespace

CClientLinkedDetail::CClientLinkedDetail(int templateId, const char* contextName, CRecordsetMaster* rows,
                                         ClientControls client)
    : CFormWnd(templateId, kDetailStyle, kMenuId), m_rows(rows), m_client(client), m_recordsets{rows, nullptr} {
    m_contextName = contextName;
}

void* const* CClientLinkedDetail::GetDependentTable(int kind) { return kind == kRecordsets ? m_recordsets : nullptr; }

void CClientLinkedDetail::ExchangeClient(CDX& dx) {
    if (!m_hWnd) return;
    HWND box = GetDlgItem(m_hWnd, m_client.box);
    m_rows->ExchangeCheckNotEmpty(dx, m_client.box, m_client.clientColumn);
    // The rest only refreshes the display, so a save ends here.
    if (dx.IsSaving()) return;
    // The box can be used only when no client key is set, the mode permits changes and there is a
    // row.
    const bool free = !m_clientKey || m_clientKey->IsEmpty();
    EnableWindow(box, free && (m_mode & kModeChange) && m_rows->IsOnRow());
    CString address;
    if (m_rows->IsOnRow()) {
        const CString idClient = m_rows->GetField(m_client.clientColumn).GetText();
        // A local recordset does the lookup, so no shared client recordset is moved off its row.
        CRecordsetMaster clients(&g_dbfClient);
        if (!idClient.IsEmpty() && clients.Find(idClient.Text(), ColumnKey(CDbfClient::kIdClient))) {
            if (CString* block = FormatClientAddressBlock(clients)) address = *block;
        } else {
            // An identifier with no matching client is shown as it stands; an empty one clears the
            // address.
            address = idClient;
        }
    }
    SetDlgItemTextW(m_hWnd, m_client.address, address.Text());
}

void CClientLinkedDetail::OnClientBox() {
    if (!m_hWnd || !m_rows->IsOnRow()) return;
    // The click has already changed the box but not the field, so a filled field means the box was
    // just unticked.
    if (!m_rows->GetField(m_client.clientColumn).GetText().IsEmpty()) {
        // The box was unticked by the click: the save lets the client go.
        (void)ExchangeData(1);
    } else {
        (void)ExchangeData(1);
        CFormClientSelect chooser(1, 0);
        // The row is tested again because the modal chooser handles messages while it is open.
        if (chooser.RunModalOverMainWindow() == 1 && chooser.m_clients.IsOnRow() && m_rows->IsOnRow()) {
            const CString chosen = chooser.m_clients.GetField(CDbfClient::kIdClient).GetText();
            m_rows->GetField(m_client.clientColumn).SetText(chosen.Text());
        }
        // Runs after a cancelled choice as well; the column then keeps what the exchange left in
        // it.
        UpdateOrTell(*m_rows, m_hWnd);
    }
    (void)ExchangeData(0);
}

LRESULT CClientLinkedDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    const DetailCommand command = DetailCommand::Read(wParam);
    if (command.IsClose()) {
        // The detail is a page of the list: closing it closes the list with the changes of both.
        if (m_owner) (void)CloseListForm(m_owner, command.how);
        else (void)CloseDetailForm(this, command.how);
        return 1;
    }
    if (command.IsStep()) {
        MoveDetailRecord(this, m_rows, command.step);
        return 1;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == m_client.box) {
        OnClientBox();
        return 1;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

int CClientLinkedDetail::ShowListedRow(int column, const wchar_t* key) {
    if (!m_owner || !key || !*key || !g_mainFrameForm) return 0;
    (void)m_owner->ApplyColumnFilters(false);
    // The search follows the filter call, so m_rows stands on the found row when navigation
    // starts. A missing key returns 0 without changing the page.
    if (!m_rows->Find(key, ColumnKey(column))) return 0;
    return g_mainFrameForm->Navigate(this, kNavFirstPage, nullptr) ? 1 : 0;
}

// An empty key or a closed table returns false with found untouched. Otherwise found is attached
// to the table and keeps the key criterion, even when no row matches.
bool FindVisibleRow(CDatabaseFile* table, int column, const wchar_t* key, CRecordsetMaster& found) {
    if (!key || !*key || !table || !table->IsOpen()) return false;
    found.Attach(table);
    replication::ResetRecordsetCriteria(found, false);
    found.SetCriteria(column, std::make_unique<CCriteriaString>(key), 0, true);
    return found.MoveFirst(true);
}
