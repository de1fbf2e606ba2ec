// Helper program of the order copy kill test: in the given folder, copies a
// document of two lines (with a new visit each time) and saves the copy, one
// copy after another, until it is ended.
#include <windows.h>

#include <iterator>
#include <string>

#include "database/DatabaseFile.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "orders/ModOrder.h"
#include "platform/ScopedWin.h"
#include "tables/ClientTables.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"
#include "tables/TableCatalogue.h"
#include "tests/orders/OrderCopyLoopSet.h"
#include "tests/support/KilledHelperRun.h"

using namespace copyloop;

namespace {

// Builds the client, the order and its lines with a product for each, and gives up with false at
// the first step that fails. Nothing is saved before the call at the end.
bool WriteSource() {
    CRecordsetMaster clients(&g_dbfClient), products(&g_dbfProduct), headers(&g_dbfOrder), lines(&g_dbfOrderDetail);
    if (!clients.AddNew()) return false;
    clients.GetField(CDbfClient::kIdClient).SetText(kClient);
    if (!clients.Update() || !headers.AddNew()) return false;
    headers.GetField(CDbfOrder::kIdOrder).SetText(kSource);
    headers.GetField(CDbfOrder::kIdClient).SetText(kClient);
    headers.GetField(CDbfOrder::kIssueDate).SetDateTime(CDateTime::Now());
    if (!headers.Update()) return false;
    for (int i = 1; i <= kSourceLines; ++i) {
        const std::wstring product = L"P" + std::to_wstring(i);
        if (!products.AddNew()) return false;
        products.GetField(CDbfProduct::kIdProduct).SetText(product.c_str());
        if (!products.Update() || !lines.AddNew()) return false;
        lines.GetField(CDbfOrderDetail::kIdOrder).SetText(kSource);
        lines.GetField(CDbfOrderDetail::kIdProduct).SetText(product.c_str());
        lines.GetField(CDbfOrderDetail::kOrderPcs).SetDouble(i);
        lines.GetField(CDbfOrderDetail::kLine).SetInt(i);
        if (!lines.Update()) return false;
    }
    // All four tables go into one save, so that the order is not stored apart from its lines.
    CDatabaseFile* const tables[] = {&g_dbfClient, &g_dbfProduct, &g_dbfOrder, &g_dbfOrderDetail};
    return SUCCEEDED(CRecordset::SaveTables(tables, std::size(tables)));
}

}  // namespace

// Has no normal end: it runs until it is killed or a step fails, and the exit code tells which
// one, 6 for the source and 7 for a copy.
int wmain(int argc, wchar_t** argv) {
    KilledHelperRun run(argc, argv, IDOK);
    if (run.Failure()) return run.Failure();
    // Later starts in the same folder find the source and go straight on to copying.
    if (g_dbfOrder.LiveRowCount() == 0 && !WriteSource()) return 6;
    CModOrder module;
    for (;;) {
        // Set anew in each round, so that every copy is made from the source and not from what the
        // last copy left in the module.
        module.SetContext(nullptr, kClient, nullptr, kSource, nullptr, nullptr, CDateTime::Zero());
        if (module.CopyDocument(nullptr) != 1) return 7;
        // Reached only after CopyDocument has returned 1, so a copy cut off by the kill is not
        // reported.
        run.Committed();
    }
}
