/*
 * Moves three template texts between the settings, the members and the edits. Loading goes from
 * the settings to the members and on to the edits; saving goes the other way, and the members are
 * written even when the page has no window. GetTemplateStockMoveOrder takes the short way from
 * setting to member, so it works without a window too.
 */
#include "stock/StockProposalPage.h"

#include <new>

#include "database/SettingValue.h"
#include "foundation/DX.h"

namespace {

using Proposal = CModStock::CStockProposal;

CString Read(const wchar_t* key) { return CSettingValue(Proposal::kSettingsPath, key).GetString(); }
bool Write(const wchar_t* key, const CString& value) {
    return CSettingValue(Proposal::kSettingsPath, key).SetString(value.Text());
}

}  // namespace

Proposal::CPropertyPage::CPropertyPage() : CFormWnd(kTemplateId, kStyleAutoExchange | kStyleRefit, 0) {
    m_mode |= kModeNoAccessCheck;
    m_contextName = "stock_proposal_property";
}

int Proposal::CPropertyPage::ExchangeData(int direction) {
    if (direction == CDX::kLoad) {
        m_templateStockMoveOrder = Read(kKeyMoveOrder);
        m_templateStockIn = Read(kKeyStockIn);
        m_templateStockMove = Read(kKeyMove);
    }
    // Has to sit between the reads and the writes: on loading the edits show what was just read,
    // and on saving they fill the members that are written below.
    if (m_hWnd) {
        CDX dx(m_hWnd, direction);
        dx.ExchangeText(dx.Item(kIdStockIn), m_templateStockIn);
        dx.ExchangeText(dx.Item(kIdMove), m_templateStockMove);
        dx.ExchangeText(dx.Item(kIdMoveOrder), m_templateStockMoveOrder);
    }
    if (direction == CDX::kLoad) return 1;
    // Each is written even when one before it was refused.
    const bool moveOrder = Write(kKeyMoveOrder, m_templateStockMoveOrder);
    const bool stockIn = Write(kKeyStockIn, m_templateStockIn);
    const bool move = Write(kKeyMove, m_templateStockMove);
    return moveOrder && stockIn && move ? 1 : 0;
}

CString Proposal::CPropertyPage::GetTemplateStockMoveOrder(CString& out) {
    m_templateStockMoveOrder = Read(kKeyMoveOrder);
    out = m_templateStockMoveOrder;
    return out;
}

Proposal::CPropertyPage* NewStockProposalPropertyPage() { return new (std::nothrow) Proposal::CPropertyPage; }
