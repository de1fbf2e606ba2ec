// Helper program of the order close kill test: in the given folder, closes
// and then cancels one fixture order after another (every question answered
// Yes), until it is ended. An order a kill left closed is cancelled first,
// one left open is closed and cancelled, so that the stock never runs out.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "database/DatabaseFile.h"
#include "database/Recordset.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "orders/ModOrder.h"
#include "platform/ScopedWin.h"
#include "tables/TableCatalogue.h"
#include "tests/orders/CloseFixture.h"
#include "tests/support/KilledHelperRun.h"

namespace {

CString Now() {
    SYSTEMTIME t = {};
    GetLocalTime(&t);
    wchar_t text[32];
    swprintf(text, 32, L"%d.%d.%d %02d:%02d:%02d", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute, t.wSecond);
    return CString(text);
}

// Closes (or cancels) the order; the state it has afterwards.
CString CloseOnce(CModOrder& order, const CString& id) {
    order.SetContext(nullptr, closefixture::kClient, nullptr, id.Text(), nullptr, nullptr, CDateTime::Zero());
    order.ApplyOrderType(L"IO", closefixture::kStock, nullptr, nullptr);
    (void)order.CloseDocument(nullptr);
    return order.PositionHeader() ? order.HeaderCursor.GetField(replication::kRowState).GetText() : CString();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    KilledHelperRun run(argc, argv, IDYES);
    if (run.Failure()) return run.Failure();
    if (g_dbfOrder.LiveRowCount() == 0 && !(closefixture::WriteRows(Now().Text(), true) && SavePendingTables()))
        return 6;
    CModOrder order;
    order.CreateVisit = 0;
    // What a kill left: the open orders and the closed ones, in the order they were made.
    std::vector<CString> left;
    {
        CRecordsetMaster headers(&g_dbfOrder);
        for (bool on = headers.MoveFirst(true); on; on = headers.MoveNext(true))
            if (!headers.GetField(replication::kRowState).GetText().Equals(L"S"))
                left.push_back(headers.GetField(CDbfOrder::kIdOrder).GetText());
    }
    for (;;) {
        CString id;
        if (!left.empty()) {
            id = left.front();
            left.erase(left.begin());
        } else {
            wchar_t text[16];
            // Orders are never deleted here: the count numbers the next one.
            swprintf(text, 16, L"OB%06d", g_dbfOrder.LiveRowCount() + 1);
            id = text;
            if (!closefixture::WriteOrder(id.Text(), Now().Text()) || !SavePendingTables()) return 7;
        }
        CString state = CloseOnce(order, id);
        if (state.Equals(L"N")) return 8;
        run.Committed();
        if (state.Equals(L"B")) state = CloseOnce(order, id);
        if (!state.Equals(L"S")) return 9;
        run.Committed();
    }
}
