/*
 * Walks the order lines and, for each one with goods still owed, finds or adds the client's
 * proposal row of that product and raises its quantity; the criterion on the client ID set before
 * the walk keeps the product search within this client's rows.
 */
#include "orders/ModOrderProposal.h"

#include <memory>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "stock/StockPostingParams.h"
#include "tables/OrderTables.h"

void CModOrderProposal::AddUndeliveredToProposal(HWND window, CRecordset& lines) {
    (void)window;
    CRecordsetMaster proposal(&g_dbfOrderProposal);
    replication::ResetRecordsetCriteria(proposal, true);
    proposal.SetCriteria(kIdClient, std::make_unique<CCriteriaString>(IDClient.Text()), 0, false);
    for (bool on = lines.MoveFirst(); on; on = lines.MoveNext()) {
        // Rounding the difference before the test keeps floating-point residue from counting as a
        // rest: 10 ordered and 7.5 delivered give 2.5.
        const double rest = StockPostingParams::RoundQuantity(lines.GetField(CDbfOrderDetail::kOrderPcs).GetDouble() -
                            lines.GetField(CDbfOrderDetail::kDeliveredPcs).GetDouble());
        if (rest <= 0) continue;
        const CString product = lines.GetField(CDbfOrderDetail::kIdProduct).GetText();
        bool found = proposal.MoveFirst(true);
        while (found && !proposal.GetField(kIdProduct).GetText().Equals(product.Text()))
            found = proposal.MoveNext(true);
        if (!found) {
            if (!proposal.AddNew()) continue;
            proposal.GetField(kIdClient).SetText(IDClient.Text());
            proposal.GetField(kIdProduct).SetText(product.Text());
        }
        // Adds instead of setting: a row with 4 and a rest of 2.5 becomes 6.5.
        proposal.GetField(kOrderPcs).SetDouble(proposal.GetField(kOrderPcs).GetDouble() + rest);
        (void)proposal.Update();
    }
}
