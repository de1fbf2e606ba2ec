#include "documents/Cash.h"

#include <cmath>
#include <memory>

#include "database/Criteria.h"
#include "database/IdGenerator.h"
#include "database/Replication.h"
#include "foundation/DateTime.h"
#include "resources/StringIds.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"
#include "app/CurrentUser.h"

DEFINE_CLASS_RECORD(CCash, CObject);

namespace {

const wchar_t* const kDirections[] = {L"O", L"I"};
const wchar_t* const kKinds[] = {L"PL", L"BI", L"RF", L"RE"};

// The desk keeps its balance in hundredths: a balance is judged as it will be stored, so that
// 0.1 + 0.2 taken out of 0.30 leaves 0.00, not a refusal by a rounding remainder.
double Cents(double value) { return std::round(value * 100.0) / 100.0; }

}  // namespace

CString* MakeDefaultCashId() {
    CString* id = NewTempString(0);
    if (!id) return nullptr;
    if (CString* idTemplate = LoadTempString(IDS_IDTEMPLATE_1602))
        ExpandIdTemplate(*id, idTemplate->Text(), 0, 0, 0, true);
    return id;
}

CCash::CCash(int createIfMissing) : m_desks(&g_rsCash), m_documents(&g_rsCashDetail) {
    StampClassRecord();
    Open(nullptr, createIfMissing);
}

CCash::~CCash() {
    if (m_ownsRecordsets) {
        delete m_desks;
        delete m_documents;
    }
}

int CCash::Open(const wchar_t* idCash, int createIfMissing) {
    if (!idCash) {
        CString* id = MakeDefaultCashId();
        m_idCash = id ? *id : CString();
    } else {
        m_idCash = idCash;
    }
    // Whatever a list left on the shared recordsets: no criteria, and the rows in natural order.
    for (CRecordsetMaster* master : {m_desks, m_documents}) {
        master->SetCriteria(-1, nullptr, 0, true);
        master->SelectSortSlot(CRecordsetMaster::kNaturalOrder);
    }
    if (createIfMissing) {
        (void)FindOrCreateCash(m_idCash.Text());
    } else if (!m_desks->Find(m_idCash.Text(), ColumnKey(CDbfCash::kIdCash))) {
        m_desks->SetAfterLast();
    }
    m_documents->SetCriteria(CDbfCashDetail::kIdCash, std::make_unique<CCriteriaString>(m_idCash.Text(), CCriteria::kEqual),
                             0, true);
    return 1;
}

int CCash::FindOrCreateCash(const wchar_t* idCash) {
    if (!idCash) return 0;
    if (m_desks->Find(idCash, ColumnKey(CDbfCash::kIdCash))) return 1;
    if (m_desks->AddNew() && m_desks->IsOnRow()) {
        m_desks->GetField(CDbfCash::kIdCash).SetText(idCash);
        m_desks->GetField(CDbfCash::kCredit).SetDouble(0.0);
        m_desks->GetField(CDbfCash::kName).SetText(g_currentUser.m_name.Text());
        (void)m_desks->Update();
    }
    return m_desks->Find(idCash, ColumnKey(CDbfCash::kIdCash)) ? 1 : 0;
}

int CCash::AddDocument(int direction, int kind, const wchar_t* reference, const wchar_t* idClient,
                       const wchar_t* idPaymentType, double amount) {
    if (!m_desks->IsOnRow() || (direction != kExpense && direction != kIncome) || kind < kPayment ||
        kind > kReclamation || !std::isfinite(amount))
        return 0;
    const double credit = m_desks->GetField(CDbfCash::kCredit).GetDouble();
    // + 0.0: a balance that rounds to nothing is stored as 0.00, never as -0.00.
    const double balance = Cents(direction == kIncome ? credit + amount : credit - amount) + 0.0;
    if (balance < 0) return 0;

    // The number first: a document that cannot be numbered is not added at all.
    CString idDoc;
    CString* idTemplate = LoadTempString(direction == kIncome ? IDS_IDTEMPLATE_1606 : IDS_IDTEMPLATE_1608);
    if (!idTemplate || FAILED(GenerateId(m_documents->Table(), CDbfCashDetail::kIdDoc, idTemplate->Text(), &idDoc)))
        return 0;
    // The balance changes only once the document row exists.
    if (!m_documents->AddNew() || !m_documents->IsOnRow()) return 0;
    CRecordsetMaster& doc = *m_documents;
    doc.GetField(CDbfCashDetail::kIdDoc).SetText(idDoc.Text());
    doc.GetField(replication::kRowState).SetText(L"B");  // booked
    doc.GetField(CDbfCashDetail::kIdClient).SetText(idClient ? idClient : L"");
    doc.GetField(CDbfCashDetail::kIdCash).SetText(m_idCash.Text());
    doc.GetField(CDbfCashDetail::kDate).SetDateTime(CDateTime::Now());
    doc.GetField(CDbfCashDetail::kIO).SetText(kDirections[direction]);
    doc.GetField(CDbfCashDetail::kType).SetText(kKinds[kind]);
    doc.GetField(CDbfCashDetail::kAmount).SetDouble(amount);
    doc.GetField(CDbfCashDetail::kBalance).SetDouble(balance);
    if (reference) doc.GetField(CDbfCashDetail::kReference).SetText(reference);
    if (idPaymentType) doc.GetField(CDbfCashDetail::kIdPaymentType).SetText(idPaymentType);
    if (!doc.Update()) {
        (void)doc.Delete();
        return 0;
    }
    m_desks->GetField(CDbfCash::kCredit).SetDouble(balance);
    if (!m_desks->Update()) {
        // Neither half stays: the desk's cached value goes, and so does the document.
        m_desks->Requery();
        if (doc.IsOnRow()) (void)doc.Delete();
        return 0;
    }
    return 1;
}
