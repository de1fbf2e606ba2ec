// CCash: the booking object of the representative's cash desk. It stands on
// one desk row of the shared cash-desk recordset and books cash documents
// into the shared cash-document recordset, keeping the desk's Credit as the
// running balance. It writes pending changes only and never saves a table:
// whoever books through it saves or discards both tables as one change.
#pragma once
#include "database/RecordsetMaster.h"
#include "foundation/Object.h"
#include "foundation/String.h"

class CCash : public CObject {
    DECLARE_CLASS_RECORD()
public:
    // Directions and kinds of a cash document, by the index callers pass.
    enum Direction : int { kExpense = 0, kIncome = 1 };
    enum Kind : int { kPayment = 0, kSalesReceipt = 1, kCreditNote = 2, kReclamation = 3 };

    // Binds the shared recordsets and opens the default desk (created when missing and asked to).
    explicit CCash(int createIfMissing);
    ~CCash() override;
    CCash(const CCash&) = delete;
    CCash& operator=(const CCash&) = delete;

    // Stands on the desk (null: the default one), finding or creating it; the document
    // recordset then shows only that desk's documents. Always 1: a missing desk leaves the
    // desk recordset off any row, and bookings are refused.
    virtual int Open(const wchar_t* idCash, int createIfMissing);
    // Non-zero when the desk recordset stands on the desk afterwards.
    int FindOrCreateCash(const wchar_t* idCash);
    // Books one document: 1 when the document and the new balance were written, 0 when nothing
    // was (no desk, an expense above the balance, a bad direction or kind, a row that could not be
    // added). reference and idPaymentType may be null.
    int AddDocument(int direction, int kind, const wchar_t* reference, const wchar_t* idClient,
                    const wchar_t* idPaymentType, double amount);

    const CString& CashId() const { return m_idCash; }

private:
    CString m_idCash;
    CRecordsetMaster* m_desks;
    CRecordsetMaster* m_documents;
    bool m_ownsRecordsets = false;  // never set: the recordsets are the shared ones
};

// The default desk identifier: the desk template expanded with its counter at 0. A temporary
// string of the deferred-deletion pool.
CString* MakeDefaultCashId();
