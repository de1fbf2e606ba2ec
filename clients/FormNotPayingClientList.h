// CFormNotPayingClientList: the client list limited to the delivery addresses
// marked as not paying (organisations are not shown). The receivables frame
// shows it beside the receivables.
#pragma once
#include "clients/FormClientList.h"

class CFormNotPayingClientList : public CFormClientList {
    DECLARE_CLASS_RECORD()
public:
    CFormNotPayingClientList();

    void ResetFilter() override;
};
