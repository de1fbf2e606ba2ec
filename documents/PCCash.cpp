/*
 * Prints the current row of the shared cash recordset as lines of text, twice on one page.
 * RenderPage calls PrintVoucher for the voucher and again for the receipt; both move down the page
 * through m_line, which Line advances, so the order of the calls is the order on paper. The
 * wording comes from string resources completed by Filled. The organisation and the other party
 * are looked up in the client table with one local cursor.
 */
#include "documents/PCCash.h"

#include <string>

#include "database/SettingValue.h"
#include "products/Currency.h"
#include "resources/CashDeskIds.h"
#include "tables/ClientTables.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CPCCash, CPrintContextText);

namespace {

using Doc = CDbfCashDetail::Column;
// Client columns of the organisation block.
constexpr int kIco = 30;
constexpr int kDic = 31;
constexpr int kBankId = 34;
constexpr int kAccount = 35;
constexpr int kDocComment = 14;  // the cash document's comment (memo)

// The order module's printing settings, read straight from the settings store.
constexpr wchar_t kOrderSettings[] = L"Forms\\form_order_detail";
constexpr wchar_t kDefaultPrintOptions[] = L"EFOSTC";

// The defaults apply when no value is stored; a stored empty text stays empty and so switches the
// organisation block off.
CString PrintOptions() {
    CSettingValue value(kOrderSettings, L"PrintOptions");
    return value.Exists() ? value.GetString() : CString(kDefaultPrintOptions);
}

// The temporary string is copied at once, and a null result becomes empty text.
CString LoadText(UINT id) {
    CString* text = LoadTempString(id);
    return text ? CString(text->Text()) : CString();
}

// All three texts are passed on; a format with fewer placeholders ignores the rest.
CString Filled(UINT id, const wchar_t* first, const wchar_t* second = L"", const wchar_t* third = L"") {
    CString text;
    text.Format(LoadText(id).Text(), first, second, third);
    return text;
}

// The entry of the ';'-separated list at the index of the document type among PL, BI, RF, RE.
CString ReferenceLabel(const CString& type) {
    // This order must match the order of the labels in the resource: "BI" has index 1, so one ';'
    // is skipped and the text up to the next one is returned. A list with too few entries gives
    // empty text.
    const wchar_t* const types[] = {L"PL", L"BI", L"RF", L"RE"};
    int index = -1;
    for (int i = 0; i < 4; ++i)
        if (type.Equals(types[i])) index = i;
    if (index < 0) return CString();
    const CString labels = LoadText(IDS_CASH_REFERENCE_LABELS);
    const wchar_t* at = labels.Text();
    for (int i = 0; i < index && at; ++i) {
        at = wcschr(at, L';');
        if (at) ++at;
    }
    if (!at) return CString();
    const wchar_t* end = wcschr(at, L';');
    return end ? CString(at, static_cast<int>(end - at)) : CString(at);
}

}  // namespace

CPCCash::CPCCash() : CPrintContextText(L"print_cash") { StampClassRecord(); }

CString CPCCash::AddressText(CRecordset& client) {
    const CString name = client.GetField(CDbfClient::kName).GetText();
    const CString street = client.GetField(CDbfClient::kStreet).GetText();
    const CString zip = client.GetField(CDbfClient::kZip).GetText();
    const CString city = client.GetField(CDbfClient::kCity).GetText();
    // With no street, the parts "A", "10000" and "B" give "A,10000 B".
    CString text(name);
    if (!name.IsEmpty()) text.AppendChar(L',');
    text.AppendText(street.Text());
    if (!street.IsEmpty()) text.AppendChar(L',');
    text.AppendText(zip.Text());
    if (!zip.IsEmpty()) text.AppendChar(L' ');
    text.AppendText(city.Text());
    return text;
}

void CPCCash::Line(const wchar_t* text) {
    CString plain(text ? text : L"");
    plain.RemoveDiacritics();
    (void)PutText(plain.Text(), m_line, m_leftMargin, m_width - m_leftMargin - m_rightMargin, L'L');
    ++m_line;
}

void CPCCash::Separator() {
    const int width = m_width - m_leftMargin - m_rightMargin;
    // The check comes before the cast because a negative width would turn into a huge unsigned
    // length.
    Line(CString(std::wstring(width > 0 ? static_cast<size_t>(width) : 0, L'-').c_str()).Text());
}

void CPCCash::PrintVoucher(bool copy) {
    CRecordset& doc = g_rsCashDetail;
    if (!doc.IsOnRow()) return;
    const SYSTEMTIME& when = doc.GetField(Doc::kDate).GetDateTime().Time();
    wchar_t date[32];
    swprintf(date, 32, L"%i.%i.%i", when.wDay, when.wMonth, when.wYear);
    const CString idDoc = doc.GetField(Doc::kIdDoc).GetText();
    // A direction other than "O" is printed as income.
    const bool expense = doc.GetField(Doc::kIO).GetText().Equals(L"O");

    // The copy is tested first, so income and expense share the receipt title, while the lines
    // below still follow the direction.
    Line(Filled(copy ? IDS_CASH_TITLE_RECEIPT : expense ? IDS_CASH_TITLE_EXPENSE : IDS_CASH_TITLE_INCOME, idDoc.Text(),
                date)
             .Text());
    Separator();

    CRecordsetMaster clients(&g_dbfClient);
    const ColumnKey byId(CDbfClient::kIdClient);
    const CString supplier = CSettingValue(kOrderSettings, L"IDSupplier").GetString();
    // Find leaves the cursor on the organisation, whose fields must be read before the party's
    // Find below moves it.
    if (PrintOptions().FindChar(L'S') >= 0 && !supplier.IsEmpty() && clients.Find(supplier.Text(), byId)) {
        Line(Filled(IDS_CASH_ORGANISATION, AddressText(clients).Text()).Text());
        CString bank(clients.GetField(kAccount).GetText());
        bank.AppendChar(L'/');
        bank.AppendText(clients.GetField(kBankId).GetText().Text());
        Line(Filled(IDS_CASH_ORGANISATION_IDS, clients.GetField(kIco).GetText().Text(),
                    clients.GetField(kDic).GetText().Text(), bank.Text())
                 .Text());
    }

    const CString idClient = doc.GetField(Doc::kIdClient).GetText();
    // The typed name stands in both for an empty client id and for an id not found in the table.
    const CString party = !idClient.IsEmpty() && clients.Find(idClient.Text(), byId)
                              ? AddressText(clients)
                              : doc.GetField(Doc::kIdClientText).GetText();
    Line(Filled(expense ? IDS_CASH_PAID_TO : IDS_CASH_RECEIVED_FROM, party.Text()).Text());
    CString amount;
    FormatFixed(2, 0, doc.GetField(Doc::kAmount).GetDouble(), amount);
    Line(Filled(expense ? IDS_CASH_PAID : IDS_CASH_RECEIVED, amount.Text(), g_currency).Text());

    const CString purpose = doc.GetField(Doc::kPurpose).GetText();
    if (!purpose.IsEmpty()) Line(Filled(IDS_CASH_PURPOSE, purpose.Text()).Text());
    const CString reference = doc.GetField(Doc::kReference).GetText();
    if (!reference.IsEmpty()) {
        CString text;
        text.Format(L"%s : %s", ReferenceLabel(doc.GetField(Doc::kType).GetText()).Text(), reference.Text());
        Line(text.Text());
    }
    const CString comment = doc.GetField(kDocComment).GetText();
    if (!comment.IsEmpty()) Line(Filled(IDS_CASH_COMMENT, comment.Text()).Text());

    Separator();
    // Four empty lines stay free above the approval line, and four more above the signatures.
    m_line += 4;
    Line(LoadText(IDS_CASH_APPROVED).Text());
    m_line += 4;
    Line(Filled(IDS_CASH_SIGNATURES, date, date).Text());
}

int CPCCash::RenderPage() {
    PrintVoucher(false);
    m_line += 4;
    PrintVoucher(true);
    return 0;
}
