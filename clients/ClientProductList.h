// The product-list restriction of a client: the products a client may buy
// when its own, its parent's or the common list (listing rows with an empty
// client) applies. A listing row names a product, or a product group of
// level 1-4; set and service products always pass, and a product passes
// through a listed unit product.
#pragma once
#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "foundation/String.h"

class CModClient {
public:
    class CCriteriaProductList : public CCriteria {
        DECLARE_CLASS_RECORD()
    public:
        // direct: the tested field is the IDProduct of a product recordset standing on that product;
        // else the field only holds an IDProduct, looked up in the shared product cursor.
        CCriteriaProductList(const wchar_t* idClient, int direct);
        ~CCriteriaProductList() override;
        bool Test(CField& value, CRecordset* recordset) override;
        // The test of an IDProduct, looked up in the shared product cursor.
        bool TestProductId(const CString& idProduct);

        int direct;
        CString client;
        CString parent;
        int useCommon = 0;
        int useOwn = 0;
        int useParent = 0;
        int group[5] = {};  // group[k]: some applicable row names a level-k group (k = 1..4)

    private:
        // The product row (the tested recordset's or the shared cursor's) against the lists.
        bool TestRow(CRecordset& product, const CString& key);
        // True when an applicable row lists the key with that Number text ("" for a product).
        bool IsListed(const CString& key, const wchar_t* number);

        // The applicable listing rows, sorted by IDProduct in slot 0. Each criterion keeps its
        // own cursor, so two criteria alive at once never test against each other's rows.
        CRecordsetMaster m_rows;
    };
};

// ANDs the client's restriction onto a column of the recordset when the client's own ProductList
// or GlobalList is set; otherwise, and for a null client, nothing.
void AddClientProductListCriteria(const wchar_t* idClient, CRecordsetMaster* recordset, int column, int direct);
// True (1) when the client may buy the product: always for an unknown client or one with
// neither ProductList nor GlobalList set.
int IsProductAllowedForClient(const CString& idClient, const CString& idProduct);
