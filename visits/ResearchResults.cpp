/*
 * Manages the result rows of a research page: which rows it lists, how missing ones are created
 * and edited, and which are removed at the end. Filling sets the criteria, rebuilds the history of
 * the client's earlier values and can then add rows for products not listed yet; an edit draws on
 * that history while the row is still untouched. Equal created and changed times are the sign of
 * an untouched row, and copying, clean-up and appending all depend on it. The visit, client and
 * research identifiers are shared filters and must be set before the calls that use them.
 */
#include "visits/ResearchResults.h"

#include <algorithm>
#include <memory>
#include <set>

#include "database/Criteria.h"
#include "database/Replication.h"
#include "tables/MarketingTables.h"
#include "visits/ResearchRules.h"

namespace research {

namespace {

using Detail = CDbfMarketingDetail;
using ResearchTable = CDbfMarketingResearch;

std::wstring Key(const CString& text) { return std::wstring(text.Text(), static_cast<size_t>(text.Length())); }

// Passes the results whose product is one of a set.
class ProductInSet : public CCriteria {
public:
    explicit ProductInSet(std::set<std::wstring> products) : m_products(std::move(products)) {}
    bool Test(CField& value, CRecordset*) override { return m_products.count(Key(value.GetText())) != 0; }
    bool TestsTheValueAlone() const override { return true; }

private:
    std::set<std::wstring> m_products;
};

std::unique_ptr<CCriteria> Equal(const CString& text) {
    return std::make_unique<CCriteriaString>(text.Text(), CCriteria::kEqual);
}

ResultValues ValuesOf(CRecordset& row) {
    ResultValues v;
    v.action = row.GetField(kResAction).GetText();
    v.price = row.GetField(kResPrice).GetText();
    v.faces = row.GetField(kResFaces).GetText();
    for (int i = 0; i < 4; ++i) v.pcs[i] = row.GetField(kCountColumns[i]).GetText();
    return v;
}

// The mask column of the row the master finds by a text column, or null.
bool ReadMask(CDatabaseFile* table, int keyColumn, const CString& key, int maskColumn, int64_t* mask,
              int typeColumn = -1, const wchar_t* type = nullptr, int secondColumn = -1,
              const CString* second = nullptr) {
    // Without a matching row *mask keeps its value, so the caller must start it at 0; the result
    // tells a missing row from a row whose mask is 0.
    if (key.IsEmpty()) return false;
    CRecordsetMaster rows(table);
    rows.SetCriteria(keyColumn, Equal(key), 0, true);
    if (typeColumn >= 0) rows.SetCriteria(typeColumn, std::make_unique<CCriteriaString>(type), 0, false);
    if (secondColumn >= 0 && second) rows.SetCriteria(secondColumn, Equal(*second), 0, false);
    if (!rows.MoveFirst(true)) return false;
    *mask = rows.GetField(maskColumn).GetInt64();
    return true;
}

}  // namespace

std::vector<CString> ResearchProducts(const wchar_t* idResearch) {
    std::vector<CString> products;
    CRecordsetMaster rows(&g_dbfMarketingDetail);
    rows.SetCriteria(Detail::kIdResearch, std::make_unique<CCriteriaString>(idResearch ? idResearch : L""), 0, true);
    rows.SetCriteria(Detail::kIdType, std::make_unique<CCriteriaString>(L"P"), 0, false);
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true))
        products.push_back(rows.GetField(Detail::kIdProductOrQuestion).GetText());
    return products;
}

CString ProductByEan(const wchar_t* ean) {
    if (!ean || !*ean) return CString();
    CRecordsetMaster products(&g_dbfProductMarketing);
    products.SetCriteria(kPrmkEan, std::make_unique<CCriteriaString>(ean), 0, true);
    return products.MoveFirst(true) ? products.GetField(kPrmkId).GetText() : CString();
}

void CResearchResults::RestrictToGroups(const wchar_t* group1, const wchar_t* group2) {
    m_group1 = group1 ? group1 : L"";
    m_group2 = group2 ? group2 : L"";
}

// Empty identifiers add no criterion, so the list widens with each one left out. The flag true
// goes to the visit, or to the client when there is no visit; the other criteria pass false.
void CResearchResults::SetPageCriteria(CRecordsetMaster& results, bool withGroups) const {
    results.SetCriteria(-1, nullptr, 0, false);
    if (!idVisit.IsEmpty()) results.SetCriteria(kResIdVisit, Equal(idVisit), 0, true);
    if (!idClient.IsEmpty()) results.SetCriteria(kResIdClient, Equal(idClient), 0, idVisit.IsEmpty());
    if (!idResearch.IsEmpty()) results.SetCriteria(kResIdResearch, Equal(idResearch), 0, false);
    if (!withGroups || (m_group1.IsEmpty() && m_group2.IsEmpty())) return;
    std::set<std::wstring> products;
    CRecordsetMaster catalogue(&g_dbfProductMarketing);
    for (bool on = catalogue.MoveFirst(); on; on = catalogue.MoveNext()) {
        // A product must match each group that is set; an empty group restricts nothing.
        if (!m_group1.IsEmpty() && !catalogue.GetField(kPrmkGroup1).GetText().Equals(m_group1.Text())) continue;
        if (!m_group2.IsEmpty() && !catalogue.GetField(kPrmkGroup2).GetText().Equals(m_group2.Text())) continue;
        products.insert(Key(catalogue.GetField(kPrmkId).GetText()));
    }
    // An empty set passes no row, so groups that match no product give an empty list, not an
    // unrestricted one.
    results.SetCriteria(kResProduct, std::make_unique<ProductInSet>(std::move(products)), 0, false);
}

void CResearchResults::SetCriteria(CRecordsetMaster& results) {
    SetPageCriteria(results, true);
    RebuildHistory();
}

// The history spans all researches of the client. With a visit set, that visit's own rows are left
// out, so its values do not come back as earlier ones.
void CResearchResults::RebuildHistory() {
    m_history.clear();
    if (idClient.IsEmpty()) return;  // the global list has no client and so no earlier results
    CRecordsetMaster rows(&g_dbfResearch);
    rows.SetCriteria(kResIdClient, Equal(idClient), 0, true);
    std::map<std::wstring, CDateTime> newest;
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true)) {
        if (!idVisit.IsEmpty() && rows.GetField(kResIdVisit).GetText().Equals(idVisit.Text())) continue;
        const std::wstring product = Key(rows.GetField(kResProduct).GetText());
        const CDateTime created = rows.GetField(replication::kCreated).GetDateTime();
        auto at = newest.find(product);
        // Only a later creation time replaces an entry, whatever order the rows come in: of rows
        // created on 3, 9 and 5 May the one of 9 May stays. On equal times the first one met
        // stays.
        if (at != newest.end() && created.Compare(at->second) <= 0) continue;
        newest[product] = created;
        m_history[product] = ValuesOf(rows);
    }
}

// The pointer leads into the history map and is valid only until the next RebuildHistory, which
// SetCriteria runs and Fill through it.
const ResultValues* CResearchResults::HistoryOf(const wchar_t* product) const {
    auto at = m_history.find(product ? product : L"");
    return at == m_history.end() ? nullptr : &at->second;
}

bool CResearchResults::IsUntouched(CRecordset& row) {
    return row.GetField(replication::kCreated).GetDateTime().Compare(row.GetField(replication::kChanged).GetDateTime()) ==
           0;
}

// Sets only the fields of the row; the caller must call Update to write them. Once the changed
// time differs from the created time nothing is copied, so earlier values cannot overwrite what
// was entered.
bool CResearchResults::CopyHistoryInto(CRecordset& row) {
    if (!IsUntouched(row)) return false;
    const ResultValues* last = HistoryOf(row.GetField(kResProduct).GetText().Text());
    if (!last) return false;
    if (copy.action) row.GetField(kResAction).SetText(last->action.Text());
    if (copy.price) row.GetField(kResPrice).SetText(last->price.Text());
    if (copy.faces) row.GetField(kResFaces).SetText(last->faces.Text());
    if (copy.stock)
        for (int i = 0; i < 4; ++i) row.GetField(kCountColumns[i]).SetText(last->pcs[i].Text());
    return true;
}

bool CResearchResults::ToggleFlag(CRecordset& row, int column) {
    // The flag is read before the copy, which may change the same column: with "0" in the row and
    // "1" in the history, reading afterwards would set the flag to "0" again.
    const bool on = row.GetField(column).GetText().Text()[0] == L'1';
    (void)CopyHistoryInto(row);
    row.GetField(column).SetText(on ? L"0" : L"1");
    return row.Update();
}

bool CResearchResults::SetValue(CRecordset& row, int column, const wchar_t* text) {
    (void)CopyHistoryInto(row);
    // Written after the copy so that the new value wins over an earlier one in the same column.
    row.GetField(column).SetText(text ? text : L"");
    return row.Update();
}

// Leaves the group restriction aside: a product hidden by the groups still has its row, and Fill,
// AddScanned and ApplyChoice would otherwise add a second one.
std::vector<CString> CResearchResults::ListedProducts() const {
    std::vector<CString> products;
    CRecordsetMaster rows(&g_dbfResearch);
    SetPageCriteria(rows, false);
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true))
        products.push_back(rows.GetField(kResProduct).GetText());
    return products;
}

bool CResearchResults::HasResult(const wchar_t* product) const {
    for (const CString& listed : ListedProducts())
        if (listed.Equals(product ? product : L"")) return true;
    return false;
}

bool CResearchResults::AppendResult(const wchar_t* product, const wchar_t* found, bool movedBack) {
    CRecordsetMaster rows(&g_dbfResearch);
    if (!rows.AddNew()) return false;
    rows.GetField(kResIdVisit).SetText(idVisit.Text());
    rows.GetField(kResIdResearch).SetText(idResearch.Text());
    rows.GetField(kResIdClient).SetText(idClient.Text());
    rows.GetField(kResProduct).SetText(product);
    rows.GetField(kResFound).SetText(found);
    rows.GetField(kResAction).SetText(L"0");
    if (!rows.Update()) return false;
    if (!movedBack) return true;
    // Moving the created time back by a second makes it differ from the changed time, for example
    // 10:15:29 against 10:15:30, so CleanUp keeps the row though nobody edited it. CopyHistoryInto
    // then takes it as touched too and copies nothing into it.
    CDateTime created = rows.GetField(replication::kCreated).GetDateTime();
    if (!created.SubtractSecond()) return true;
    rows.GetField(replication::kCreated).SetDateTime(created);
    return rows.Update();
}

bool CResearchResults::Fill(CRecordsetMaster& results, bool makeRows) {
    SetCriteria(results);
    int count = 0;
    for (bool on = results.MoveFirst(true); on; on = results.MoveNext(true)) ++count;
    if (!makeRows) return count > 0;
    const std::vector<CString> listed = ListedProducts();
    CRecordsetMaster rows(&g_dbfMarketingDetail);
    rows.SetCriteria(Detail::kIdResearch, Equal(idResearch), 0, true);
    rows.SetCriteria(Detail::kIdType, std::make_unique<CCriteriaString>(L"P"), 0, false);
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true)) {
        const CString product = rows.GetField(Detail::kIdProductOrQuestion).GetText();
        if (std::any_of(listed.begin(), listed.end(), [&](const CString& p) { return p.Equals(product.Text()); }))
            continue;
        // The created time is not moved back here, unlike in AppendResult, so CleanUp can remove
        // these rows again if they are left unedited.
        CRecordsetMaster result(&g_dbfResearch);
        if (!result.AddNew()) continue;
        result.GetField(kResIdVisit).SetText(idVisit.Text());
        result.GetField(kResIdResearch).SetText(idResearch.Text());
        result.GetField(kResIdClient).SetText(idClient.Text());
        result.GetField(kResProduct).SetText(product.Text());
        result.GetField(kResFound).SetText(L"0");
        result.GetField(kResAction).SetText(L"0");
        result.GetField(kResPcs1).SetText(rows.GetField(kMrdtPcs).GetText().Text());
        if (result.Update()) ++count;
    }
    return count > 0;
}

int CResearchResults::CleanUp() {
    // Without a visit the criteria would reach beyond a single visit's rows, so nothing is deleted
    // then.
    if (idVisit.IsEmpty() || !create) return 0;
    // The row identifiers are gathered first and the rows deleted in a second pass, so that no
    // deletion disturbs the running walk.
    std::vector<CString> untouched;
    {
        CRecordsetMaster rows(&g_dbfResearch);
        SetPageCriteria(rows, false);
        for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true))
            if (IsUntouched(rows)) untouched.push_back(rows.GetField(replication::kRowId).GetText());
    }
    int deleted = 0;
    for (const CString& rowId : untouched) {
        CRecordsetMaster row(&g_dbfResearch);
        row.SetCriteria(replication::kRowId, Equal(rowId), 0, true);
        if (row.MoveFirst(true) && row.Delete()) ++deleted;
    }
    CRecordsetMaster table(&g_dbfResearch);
    (void)table.SaveTable();
    return deleted;
}

CResearchResults::ScanOutcome CResearchResults::AddScanned(const wchar_t* ean, bool mayAdd) {
    const CString product = ProductByEan(ean);
    if (product.IsEmpty()) return kNoSuchProduct;
    // With mayAdd false the call serves as a test: kNotWritten then means a known product that is
    // not listed yet. With mayAdd true it means that the write failed.
    if (HasResult(product.Text())) return kAlreadyListed;
    if (!mayAdd) return kNotWritten;
    // Moved back like a chosen product's row: the leaving clean-up would otherwise take the record
    // that the product was found on the shelf.
    return AppendResult(product.Text(), L"1", true) ? kAdded : kNotWritten;
}

void CResearchResults::ApplyChoice(const std::vector<std::pair<CString, bool>>& marks) {
    const std::vector<CString> listed = ListedProducts();
    for (const auto& [product, marked] : marks) {
        const bool has =
            std::any_of(listed.begin(), listed.end(), [&](const CString& p) { return p.Equals(product.Text()); });
        if (has && !marked) {
            CRecordsetMaster rows(&g_dbfResearch);
            SetPageCriteria(rows, false);
            rows.SetCriteria(kResProduct, Equal(product), 0, false);
            // Each deletion is followed by a new search from the start until no row of the product
            // is left. A failed Delete must end the loop, as the same row would be found again.
            while (rows.MoveFirst(true))
                if (!rows.Delete()) break;
        } else if (!has && marked) {
            (void)AppendResult(product.Text(), L"1", true);
        }
    }
}

// Collects the masks of three levels, the research, its product row and the product itself, and
// leaves the weighing to IsMandatory. A research without a row counts with a mask of 0.
Mandatory CResearchResults::MandatoryFor(const wchar_t* product, uint64_t weekBit) const {
    const CString id(product ? product : L"");
    int64_t researchPrice = 0, researchStock = 0;
    (void)ReadMask(&g_dbfMarketingResearch, ResearchTable::kIdResearch, idResearch, ResearchTable::kPriceMask, &researchPrice);
    (void)ReadMask(&g_dbfMarketingResearch, ResearchTable::kIdResearch, idResearch, ResearchTable::kStockMask, &researchStock);
    int64_t detailPrice = 0, detailStock = 0, productPrice = 0, productStock = 0;
    const bool detail = ReadMask(&g_dbfMarketingDetail, Detail::kIdResearch, idResearch, Detail::kPriceMask,
                                 &detailPrice, Detail::kIdType, L"P", Detail::kIdProductOrQuestion, &id);
    (void)ReadMask(&g_dbfMarketingDetail, Detail::kIdResearch, idResearch, Detail::kStockMask, &detailStock,
                   Detail::kIdType, L"P", Detail::kIdProductOrQuestion, &id);
    const bool own = ReadMask(&g_dbfProductMarketing, kPrmkId, id, kPrmkPriceMask, &productPrice);
    (void)ReadMask(&g_dbfProductMarketing, kPrmkId, id, kPrmkStockMask, &productStock);
    Mandatory m;
    // For the two lower levels a missing row is passed as null, not as a zero mask, which keeps
    // the two cases apart. The result of the price read also serves the counts, since both reads
    // look for the same row.
    m.price = IsMandatory(weekBit, researchPrice, detail ? &detailPrice : nullptr, own ? &productPrice : nullptr);
    m.counts = IsMandatory(weekBit, researchStock, detail ? &detailStock : nullptr, own ? &productStock : nullptr);
    return m;
}

}  // namespace research
