/*
 * Answers questions about a client from the tables: a field inherited from its parents, the sum of
 * its overdue receivables, and its address as text. The inherited look-up walks the shared client
 * cursor and restores its position, while the sum uses a recordset of its own. The address
 * functions read the row their caller has already moved to.
 */
#include "clients/ClientServices.h"

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "database/StPreserve.h"
#include "foundation/DateTime.h"
#include "tables/ClientTables.h"
#include "tables/SharedLookups.h"
#include "tables/SharedRecordsets.h"
#include "tables/TableCatalogue.h"

namespace {

// The receivable table's columns used here.
constexpr int kReceivableClient = 8;
constexpr int kReceivableDue = 12;
constexpr int kReceivableNotPaid = 14;

TableByCodeFn g_tableLookup = nullptr;

}  // namespace

void SetClientTableLookup(TableByCodeFn lookup) { g_tableLookup = lookup; }

// Tries the client's own row first and then climbs through parentColumn until a value is not
// empty. The levels count includes the client itself, so 4 means the client and up to three
// ancestors, and it also ends a loop of parents. An unknown or null key gives an empty text.
CString GetClientFieldInherited(int keyColumn, int parentColumn, int valueColumn, int levels, const wchar_t* key) {
    StPreserveBookmark keep(&SharedClientCursor);
    CString next(key ? key : L"");
    for (int level = 0; level < levels && !next.IsEmpty(); ++level) {
        const bool found = keyColumn == CDbfClient::kIdClient
                               ? FindSharedClient(next.Text())
                               : SharedClientCursor.Find(next.Text(), keyColumn);
        if (!found) break;
        const CString& value = SharedClientCursor.GetField(valueColumn).GetText();
        // The returned copy is made before keep puts the cursor back, so the text is still that of
        // the row found.
        if (!value.IsEmpty()) return value;
        next = SharedClientCursor.GetField(parentColumn).GetText();
    }
    return CString();
}

CString GetClientPaymentType(const wchar_t* idClient) {
    return GetClientFieldInherited(CDbfClient::kIdClient, CDbfClient::kIdParent, CDbfClient::kIdPaymentType, 4,
                                   idClient);
}

bool IsReceivableOverdue(CRecordset& receivable) {
    if (!receivable.IsOnRow() || receivable.GetField(kReceivableNotPaid).GetDouble() <= 0.0) return false;
    CDateTime today = CDateTime::Now();
    today.SetKind(CDateTime::kDate);
    // An empty due date reads as earlier than any day.
    CDateTime due = receivable.GetField(kReceivableDue).GetDateTime();
    // Both sides are reduced to the date, so the time of day plays no part: a receivable due on 10
    // May is not overdue that day but is from 11 May.
    due.SetKind(CDateTime::kDate);
    return due.Compare(today) < 0;
}

double SumOverdueReceivables(const wchar_t* idClient) {
    // A registered look-up replaces the search by name entirely; when it returns null, the sum is
    // 0 and the name is not tried.
    CDatabaseFile* table = g_tableLookup ? g_tableLookup(L"RECV") : FindTableByName(L"RECV");
    if (!table || !table->IsOpen()) return 0;
    CRecordsetMaster receivables(table);  // every owner's rows
    receivables.SetCriteria(kReceivableClient, std::make_unique<CCriteriaString>(idClient ? idClient : L"", CCriteria::kEqual), 0,
                            true);
    double sum = 0;
    for (bool on = receivables.MoveFirst(true); on; on = receivables.MoveNext(true))
        if (IsReceivableOverdue(receivables)) sum += receivables.GetField(kReceivableNotPaid).GetDouble();
    return sum;
}

namespace {

CString* EmptyTemp() { return NewTempString(0); }

}  // namespace

// Null only when there is no temporary string to fill. Empty fields keep their commas: name "A",
// no street and city "B" give "A,,B".
CString* FormatClientAddressLine(CRecordset& clients) {
    CString* text = EmptyTemp();
    if (!text || !clients.IsOnRow()) return text;
    text->Format(L"%s,%s,%s", clients.GetField(CDbfClient::kName).GetText().Text(),
                 clients.GetField(CDbfClient::kStreet).GetText().Text(),
                 clients.GetField(CDbfClient::kCity).GetText().Text());
    return text;
}

CString* FormatClientAddressBlock(CRecordset& clients) {
    CString* text = EmptyTemp();
    if (!text || !clients.IsOnRow()) return text;
    text->Format(L"%s\r\n%s\r\n%s %s", clients.GetField(CDbfClient::kName).GetText().Text(),
                 clients.GetField(CDbfClient::kStreet).GetText().Text(),
                 clients.GetField(CDbfClient::kZip).GetText().Text(),
                 clients.GetField(CDbfClient::kCity).GetText().Text());
    return text;
}
