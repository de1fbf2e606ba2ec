/*
 * Turns the choices made while editing a research into table rows and back. Addressees are read as
 * a marked list drawn from three tables and later compared entry by entry with the stored rows, so
 * that only differences are written. For products, those already in the research are filtered out
 * of the offer, and the chosen ones are appended with running numbers. The functions keep no state
 * between calls; the caller carries the entries and the next number.
 */
#include "visits/ResearchDefinitions.h"

#include <algorithm>
#include <memory>

#include "database/Criteria.h"
#include "database/Replication.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/MarketingTables.h"
#include "visits/ResearchResults.h"

namespace research {

namespace {

using Addressee = CDbfMarketingClient;
using Detail = CDbfMarketingDetail;
// The identifier column in both client group tables.
constexpr int kGroupId = 7;

std::unique_ptr<CCriteria> Text(const wchar_t* text) {
    return std::make_unique<CCriteriaString>(text ? text : L"", CCriteria::kEqual);
}

std::vector<CString> AddresseeIds(const wchar_t* idResearch) {
    std::vector<CString> ids;
    CRecordsetMaster rows(&g_dbfMarketingClient);
    rows.SetCriteria(Addressee::kIdResearch, Text(idResearch), 0, true);
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true))
        ids.push_back(rows.GetField(Addressee::kIdClient).GetText());
    return ids;
}

bool Holds(const std::vector<CString>& ids, const CString& id) {
    return std::any_of(ids.begin(), ids.end(), [&](const CString& x) { return x.Equals(id.Text()); });
}

}  // namespace

std::vector<AddresseeEntry> LoadAddressees(const wchar_t* idResearch) {
    // Read once before the walks, so that each entry is compared with a list in memory instead of
    // needing a search of its own.
    const std::vector<CString> named = AddresseeIds(idResearch);
    std::vector<AddresseeEntry> entries;
    auto add = [&](CDatabaseFile* table, int column, const wchar_t* type) {
        CRecordsetMaster rows(table);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
            AddresseeEntry e;
            e.id = rows.GetField(column).GetText();
            e.type = type;
            e.position = rows.Position();
            e.marked = Holds(named, e.id);
            entries.push_back(e);
        }
    };
    add(&g_dbfClient, CDbfClient::kIdClient, L"");
    add(&g_dbfClientGroup1, kGroupId, L"1");
    add(&g_dbfClientGroup2, kGroupId, L"2");
    return entries;
}

void ApplyAddressees(const wchar_t* idResearch, const std::vector<AddresseeEntry>& entries) {
    for (const AddresseeEntry& e : entries) {
        // Each entry searches afresh by research and identifier; the type is written to a new row
        // but takes no part in the match. When the row's presence already agrees with the mark,
        // nothing is written.
        CRecordsetMaster rows(&g_dbfMarketingClient);
        rows.SetCriteria(Addressee::kIdResearch, Text(idResearch), 0, true);
        rows.SetCriteria(Addressee::kIdClient, Text(e.id.Text()), 0, false);
        const bool found = rows.MoveFirst(true);
        if (found && !e.marked) {
            (void)rows.Delete();
        } else if (!found && e.marked) {
            if (!rows.AddNew()) continue;
            rows.GetField(Addressee::kIdResearch).SetText(idResearch);
            rows.GetField(Addressee::kIdClient).SetText(e.id.Text());
            rows.GetField(Addressee::kIdType).SetText(e.type.Text());
            (void)rows.Update();
        }
    }
}

std::vector<CString> OfferedProducts(const wchar_t* idResearch) {
    const std::vector<CString> inResearch = ResearchProducts(idResearch);
    std::vector<CString> offered;
    CRecordsetMaster products(&g_dbfProductMarketing);
    for (bool on = products.MoveFirst(); on; on = products.MoveNext()) {
        const CString id = products.GetField(kPrmkId).GetText();
        if (!Holds(inResearch, id)) offered.push_back(id);
    }
    return offered;
}

void AddResearchProducts(const wchar_t* idResearch, const std::vector<CString>& products, int& next) {
    for (const CString& product : products) {
        CRecordsetMaster rows(&g_dbfMarketingDetail);
        if (!rows.AddNew()) continue;
        rows.GetField(Detail::kIdResearch).SetText(idResearch);
        rows.GetField(Detail::kIdType).SetText(L"P");
        rows.GetField(Detail::kIdProductOrQuestion).SetText(product.Text());
        rows.GetField(kMrdtNumber).SetInt(next);
        // The number moves on only after a successful write, so a failed row leaves no gap:
        // starting at 4, with the second of three products failing, the rows get 4 and 5 and next
        // ends at 6.
        if (rows.Update()) ++next;
    }
}

CResearchNumbering::CResearchNumbering() : CRowNumbering(g_dbfMarketingDetail, kMrdtNumber) {}

}  // namespace research
