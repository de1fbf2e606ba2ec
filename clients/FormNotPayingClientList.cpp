#include "clients/FormNotPayingClientList.h"

#include <memory>

#include "database/Criteria.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormNotPayingClientList, CFormClientList);

namespace {

constexpr int kAddressType = 9;
constexpr int kNotPaying = 40;

}  // namespace

CFormNotPayingClientList::CFormNotPayingClientList() {
    StampClassRecord();
    m_contextName = "form_notpaying_client_list";
}

void CFormNotPayingClientList::ResetFilter() {
    CFormClientList::ResetFilter();  // the clients the representative sees
    ClientListCursor.SetCriteria(kNotPaying, std::make_unique<CCriteriaInt>(1), 0, true);
    // Delivery addresses and clients without a type; organisations ("F") are not listed.
    ClientListCursor.SetCriteria(kAddressType,
                                 std::make_unique<CCriteriaString>(L"D", CCriteria::kEqual, 0, std::make_unique<CCriteriaString>(L"")),
                                 0, true);
}
