#include "clients/ClientProductList.h"

#include <cwchar>
#include <set>
#include <string>

#include "database/Replication.h"
#include "database/StPreserve.h"
#include "tables/ClientTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedLookups.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD_NAMED(CModClient::CCriteriaProductList, CCriteria, "CCriteriaProductList");

namespace {

// A unit chain longer than this is taken for a loop in the data.
constexpr int kMaxUnitSteps = 16;

bool HasSetOrServiceFlag(CRecordset& product) {
    const wchar_t* flags = product.GetField(CDbfProduct::kFlags).GetText().Text();
    return std::wcschr(flags, L'T') || std::wcschr(flags, L'V');
}

}  // namespace

CModClient::CCriteriaProductList::CCriteriaProductList(const wchar_t* idClient, int directFlag)
    : CCriteria(kEqual), direct(directFlag), client(idClient ? idClient : L""), m_rows(&g_dbfProductList) {
    StampClassRecord();
    {
        StPreserveBookmark keep(&SharedClientCursor);
        if (FindSharedClient(client.Text())) {
            useOwn = SharedClientCursor.GetField(CDbfClient::kProductList).GetInt() != 0;
            useCommon = SharedClientCursor.GetField(CDbfClient::kGlobalList).GetInt() != 0;
            parent = SharedClientCursor.GetField(CDbfClient::kIdParent).GetText();
        }
        if (!parent.IsEmpty() && FindSharedClient(parent.Text())) {
            useParent = SharedClientCursor.GetField(CDbfClient::kProductList).GetInt() != 0;
            useCommon |= SharedClientCursor.GetField(CDbfClient::kGlobalList).GetInt() != 0 ? 1 : 0;
        }
    }

    replication::ResetRecordsetCriteria(m_rows, true);
    std::unique_ptr<CCriteria> owners;
    if (useOwn) owners = std::make_unique<CCriteriaString>(client.Text(), kEqual, 0, std::move(owners));
    if (useParent) owners = std::make_unique<CCriteriaString>(parent.Text(), kEqual, 0, std::move(owners));
    if (useCommon) owners = std::make_unique<CCriteriaString>(L"", kEqual, 0, std::move(owners));
    if (!owners) return;
    m_rows.SetCriteria(CDbfProductList::kIdClient, std::move(owners), 0, false);

    // A list counts only when it has rows.
    m_rows.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    m_rows.SortSlotByColumn(0, CDbfProductList::kIdClient, 0);
    if (useCommon) useCommon = m_rows.Find(L"", CDbfProductList::kIdClient) ? 1 : 0;
    if (useOwn) useOwn = m_rows.Find(client.Text(), CDbfProductList::kIdClient) ? 1 : 0;
    if (useParent) useParent = m_rows.Find(parent.Text(), CDbfProductList::kIdClient) ? 1 : 0;
    if (!useCommon && !useOwn && !useParent) return;

    // Which group levels the applicable rows name. Rows of a list whose flag was just dropped
    // have none, so walking every passing row is the same as walking the applicable ones.
    for (bool on = m_rows.MoveFirst(true); on; on = m_rows.MoveNext(true)) {
        const wchar_t first = m_rows.GetField(CDbfProductList::kNumber).GetText().Text()[0];
        if (first >= L'1' && first <= L'4') group[first - L'0'] = 1;
    }
    m_rows.SortSlotByColumn(0, CDbfProductList::kIdProduct, 0);
}

CModClient::CCriteriaProductList::~CCriteriaProductList() = default;

bool CModClient::CCriteriaProductList::IsListed(const CString& key, const wchar_t* number) {
    if (!m_rows.Find(key.Text(), CDbfProductList::kIdProduct)) return false;
    // The key may be listed more than once (as a product and as a group code): look at each row of it.
    for (int position = m_rows.Position();; ++position) {
        if (!m_rows.Move(position) ||
            m_rows.CompareKeyWithText(CDbfProductList::kIdProduct, key.Text(), FT_TEXT) != 0)
            return false;
        if (m_rows.GetField(CDbfProductList::kNumber).GetText().Equals(number)) return true;
    }
}

bool CModClient::CCriteriaProductList::TestRow(CRecordset& product, const CString& key) {
    static const wchar_t* const kLevels[] = {nullptr, L"1", L"2", L"3", L"4"};
    for (int k = 1; k <= 4; ++k) {
        if (!group[k]) continue;
        const CString code = product.GetField(CDbfProduct::kGroup1 + k - 1).GetText();
        if (!code.IsEmpty() && IsListed(code, kLevels[k])) return true;
    }
    if (HasSetOrServiceFlag(product)) return true;
    if (IsListed(key, L"")) return true;

    // Through the unit products: every product met is kept, so a loop in the data ends as "no".
    std::set<std::wstring> met{product.GetField(CDbfProduct::kIdProduct).GetText().Text()};
    CString unit = product.GetField(CDbfProduct::kIdUnit).GetText();
    for (int step = 0; step < kMaxUnitSteps && !unit.IsEmpty(); ++step) {
        if (!met.insert(unit.Text()).second) return false;
        if (IsListed(unit, L"")) return true;
        if (!FindSharedProduct(unit.Text())) return false;
        if (HasSetOrServiceFlag(SharedProductCursor)) return true;
        unit = SharedProductCursor.GetField(CDbfProduct::kIdUnit).GetText();
    }
    return false;
}

bool CModClient::CCriteriaProductList::Test(CField& value, CRecordset* recordset) {
    if (!useOwn && !useParent && !useCommon) return true;
    const CString key = value.GetText();
    if (direct && recordset && recordset->IsOnRow()) {
        // The unit chain looks products up in the shared cursor, which may be the one being filtered.
        StPreserveBookmark keep(&SharedProductCursor);
        return TestRow(*recordset, key);
    }
    return TestProductId(key);
}

bool CModClient::CCriteriaProductList::TestProductId(const CString& idProduct) {
    if (!useOwn && !useParent && !useCommon) return true;
    StPreserveBookmark keep(&SharedProductCursor);
    if (!FindSharedProduct(idProduct.Text())) return false;
    return TestRow(SharedProductCursor, idProduct);
}

namespace {

// Whether the client's own columns ask for a restriction; false for an unknown client.
bool ClientAsksForRestriction(const wchar_t* idClient) {
    StPreserveBookmark keep(&SharedClientCursor);
    if (!FindSharedClient(idClient)) return false;
    return SharedClientCursor.GetField(CDbfClient::kProductList).GetInt() != 0 ||
           SharedClientCursor.GetField(CDbfClient::kGlobalList).GetInt() != 0;
}

}  // namespace

void AddClientProductListCriteria(const wchar_t* idClient, CRecordsetMaster* recordset, int column, int direct) {
    if (!idClient || !recordset || !ClientAsksForRestriction(idClient)) return;
    recordset->SetCriteria(column, std::make_unique<CModClient::CCriteriaProductList>(idClient, direct), 1, false);
}

int IsProductAllowedForClient(const CString& idClient, const CString& idProduct) {
    if (!ClientAsksForRestriction(idClient.Text())) return 1;
    CModClient::CCriteriaProductList criterion(idClient.Text(), 0);
    return criterion.TestProductId(idProduct) ? 1 : 0;
}
