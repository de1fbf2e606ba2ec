// Helper program of the cash booking kill test: in the given folder, enters an
// income of a client with an active credit, books it through the document
// form (the credit question answered Yes) and saves it, one document after
// another, until it is ended.
#include <windows.h>

#include <string>

#include "database/DatabaseFile.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "documents/FormCashDetail.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "platform/ScopedWin.h"
#include "tables/ClientTables.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/TableCatalogue.h"
#include "tests/documents/CashBookingLoopSet.h"
#include "tests/support/KilledHelperRun.h"

using namespace cashloop;

namespace {

constexpr int kClientCredit = 37;
constexpr int kClientCreditActive = 38;

bool WriteDeskAndClient() {
    CRecordsetMaster desk(&g_dbfCash);
    CRecordsetMaster client(&g_dbfClient);
    if (!desk.AddNew() || !client.AddNew()) return false;
    desk.GetField(CDbfCash::kIdCash).SetText(kDesk);
    desk.GetField(CDbfCash::kCredit).SetDouble(0);
    client.GetField(CDbfClient::kIdClient).SetText(kClient);
    client.GetField(kClientCredit).SetDouble(kStartCredit);
    client.GetField(kClientCreditActive).SetInt(1);
    CDatabaseFile* const tables[] = {&g_dbfCash, &g_dbfClient};
    return desk.Update() && client.Update() && SUCCEEDED(CommitTables(tables, 2));
}

// An open income of the client, as the list's new row and the form's typing leave it.
bool EnterIncome(int number) {
    CRecordsetMaster& doc = g_rsCashDetail;
    doc.SetCriteria(-1, nullptr, 0, true);
    if (!doc.AddNew()) return false;
    wchar_t id[16];
    swprintf(id, 16, L"CD%08d", number);
    doc.GetField(CDbfCashDetail::kIdCash).SetText(kDesk);
    doc.GetField(CDbfCashDetail::kIdDoc).SetText(id);
    doc.GetField(CDbfCashDetail::kIO).SetText(L"I");
    doc.GetField(CDbfCashDetail::kType).SetText(L"PL");
    doc.GetField(CDbfCashDetail::kAmount).SetDouble(kAmount);
    doc.GetField(CDbfCashDetail::kIdClient).SetText(kClient);
    doc.GetField(replication::kRowState).SetText(L"N");
    return doc.Update();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    KilledHelperRun run(argc, argv, IDYES);
    if (run.Failure()) return run.Failure();
    if (g_dbfCash.LiveRowCount() == 0 && !WriteDeskAndClient()) return 6;
    for (int number = g_dbfCashDetail.LiveRowCount() + 1;; ++number) {
        if (!EnterIncome(number)) return 7;
        if (!g_rsCash.Find(kDesk, ColumnKey(CDbfCash::kIdCash))) return 8;
        if (g_formCashDetail.CloseDocument() != 1) return 9;
        run.Committed();
    }
}
