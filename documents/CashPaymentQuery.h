// Whether the open order document is paid in cash (its payment type's flags
// begin with "C"). The order module knows; documents/ lies below it, so the
// order module registers itself at start-up and the printouts here ask
// through this interface. Until then no document is a cash payment.
#pragma once

class ICashPaymentQuery {
public:
    virtual bool IsCashPayment() const = 0;

protected:
    ~ICashPaymentQuery() = default;
};

// Null: no provider (every document then reads as not paid in cash).
void RegisterCashPaymentQuery(const ICashPaymentQuery* provider);
bool CurrentDocumentIsCashPayment();
