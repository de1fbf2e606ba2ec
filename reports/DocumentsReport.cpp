/*
 * Builds the statement as a list of text rows in memory and puts it into the work table in one go
 * at the end. Compute reads the orders once, spreads them over lists by type, then sorts and
 * writes each list while keeping its totals. The cash documents follow in the same manner, and the
 * kept totals are written last. Row numbers come from the order of writing, so moving a section
 * also renumbers the rows after it.
 */
#include "reports/DocumentsReport.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "database/Criteria.h"
#include "database/Replication.h"
#include "framework/FrameworkState.h"
#include "reports/ReportNumbers.h"
#include "reports/ReportRows.h"
#include "reports/ReportText.h"
#include "resources/ReportIds.h"
#include "resources/ShellIds.h"
#include "tables/DocumentTables.h"
#include "tables/OrderTables.h"

namespace {

using reporttext::Loaded;
using reporttext::TextOf;

constexpr int kCashComment = 14;  // Comment of a cash document
constexpr int kMoneyDecimals = 2;

// Each field becomes whole cents before anything is added, so 12.50 counts as 1250 and the totals
// agree exactly with the amounts listed above them.
int64_t Cents(CRecordset& rs, int column) { return reportnumbers::ToUnits(rs.GetField(column).GetDouble(), kMoneyDecimals); }

// A document row as the report lists it.
struct Document {
    // Sort key made from the date by TimeKey.
    int64_t time = 0;
    std::wstring id, client, comment;
    CDateTime date;
    int64_t amount = 0, amountVat = 0;
};

// Documents with the same time keep the order in which the table gave them.
void SortByDate(std::vector<Document>& documents) {
    std::stable_sort(documents.begin(), documents.end(), [](const Document& a, const Document& b) { return a.time < b.time; });
}

// An invalid date gets -1, which sorts it ahead of the valid ones.
int64_t TimeKey(const CDateTime& date) { return date.IsValid() ? static_cast<int64_t>(date.ToFileTime()) : -1; }

// Collects the rows and gives each its number. The texts are copied into the row, so callers may
// pass pointers into temporaries.
class RowWriter {
public:
    RowWriter() : m_rows(CDocumentsReport::kColumnComment + 1) {}

    // A row of the kind (negative: the separator, kind left empty), its sequence the next number.
    void Write(const wchar_t* type, const wchar_t* document, const int64_t* amount, const int64_t* amountVat, int kind,
               const Document* from = nullptr) {
        std::vector<std::wstring>& row = m_rows.Add();
        row[CDocumentsReport::kColumnType] = type;
        row[CDocumentsReport::kColumnDocument] = document;
        // A null pointer leaves the cell empty, whereas a pointer to zero writes a zero amount;
        // separators rely on the difference.
        if (amount) row[CDocumentsReport::kColumnAmount] = Money(*amount);
        if (amountVat) row[CDocumentsReport::kColumnAmountVat] = Money(*amountVat);
        // The row has already been added, so the count includes it and the first row gets 1.
        // Separators take a number too.
        row[CDocumentsReport::kColumnSequence] = std::to_wstring(m_rows.Count());
        if (kind >= 0) row[CDocumentsReport::kColumnKind] = std::to_wstring(kind);
        if (from) {
            row[CDocumentsReport::kColumnClient] = from->client;
            if (from->date.IsValid()) {
                const SYSTEMTIME& t = from->date.Time();
                // Day and month carry no leading zeros: the fifth day of March begins with "5.3.".
                row[CDocumentsReport::kColumnDate] =
                    std::to_wstring(t.wDay) + L"." + std::to_wstring(t.wMonth) + L"." + std::to_wstring(t.wYear);
            }
            row[CDocumentsReport::kColumnComment] = from->comment;
        }
    }
    void Separator() { Write(L"", L"", nullptr, nullptr, -1); }
    void Flush(CRecordsetMaster& rows) { (void)m_rows.WriteTo(rows); }

private:
    static std::wstring Money(int64_t cents) { return reportnumbers::UnitsText(cents, kMoneyDecimals, kMoneyDecimals).Text(); }

    CReportRows m_rows;
};

}  // namespace

void CDocumentsReport::Compute(CRecordsetMaster& rows, const Request& request) {
    (void)rows.DiscardTableChanges();
    RowWriter out;
    const CString total = Loaded(IDS_REPORT_TOTAL);

    struct TypeTotal {
        std::wstring type;
        int64_t amount = 0, amountVat = 0;
    };
    // Type totals kept from the orders section, because they are written again after the cash
    // section.
    std::vector<TypeTotal> recap;
    int64_t grand = 0, grandVat = 0;
    if (request.orders) {
        std::unordered_set<std::wstring> leftOut;
        // With all types requested the set stays empty, so the test against it below excludes
        // nothing.
        if (!request.allTypes) {
            CRecordsetMaster rs(&g_dbfOrderType);
            for (bool on = rs.MoveFirst(); on; on = rs.MoveNext())
                if (rs.GetField(CDbfOrderType::kOptions).GetText().FindChar(L'Y') >= 0)
                    leftOut.insert(TextOf(rs, CDbfOrderType::kIdOrderType));
        }
        // Every order type met in the documents, in the order met; the closed orders of the period per type.
        std::vector<std::wstring> types;
        std::unordered_map<std::wstring, std::vector<Document>> byType;
        CRecordsetMaster rs(&g_dbfOrder);
        for (bool on = rs.MoveFirst(); on; on = rs.MoveNext()) {
            std::wstring type = TextOf(rs, CDbfOrder::kIdOrderType);
            // The type is noted before the document is tested, so the order of types follows their
            // first document of whatever state or date. The separate list is needed because the
            // map has no order of its own. No other insertion happens before the iterator is used
            // below, so it stays valid.
            auto [at, added] = byType.try_emplace(type);
            if (added) types.push_back(type);
            if (!rs.GetField(replication::kRowState).GetText().Equals(L"B")) continue;
            const CDateTime& issued = rs.GetField(CDbfOrder::kIssueDate).GetDateTime();
            if (!request.period.Contains(issued)) continue;
            if (leftOut.count(type)) continue;
            Document d;
            d.id = TextOf(rs, CDbfOrder::kIdOrder);
            d.client = TextOf(rs, CDbfOrder::kIdClient);
            d.comment = TextOf(rs, CDbfOrder::kComment);
            d.date = issued;
            d.time = TimeKey(issued);
            d.amount = Cents(rs, CDbfOrder::kBaseVat1) + Cents(rs, CDbfOrder::kBaseVat2) + Cents(rs, CDbfOrder::kBaseVat3);
            // Rounding enters only the amount with VAT. Bases of 100.00 and 50.00, VAT of 21.00
            // and 7.50 and a rounding of 0.50 give 150.00 without VAT and 179.00 with it.
            d.amountVat = d.amount + Cents(rs, CDbfOrder::kTotalVat1) + Cents(rs, CDbfOrder::kTotalVat2) +
                          Cents(rs, CDbfOrder::kTotalVat3) + Cents(rs, CDbfOrder::kTotalRounding);
            at->second.push_back(std::move(d));
        }
        for (const std::wstring& type : types) {
            std::vector<Document>& documents = byType[type];
            // A type whose documents were all passed over gets no rows, no total and no place in
            // the recapitulation.
            if (documents.empty()) continue;
            SortByDate(documents);
            TypeTotal sum{type};
            for (const Document& d : documents) {
                out.Write(type.c_str(), d.id.c_str(), &d.amount, &d.amountVat, kKindOrder, &d);
                sum.amount += d.amount;
                sum.amountVat += d.amountVat;
            }
            // In total rows the type column holds the word for the total, and the type itself
            // moves to the document column.
            out.Write(total.Text(), type.c_str(), &sum.amount, &sum.amountVat, kKindOther);
            out.Separator();
            grand += sum.amount;
            grandVat += sum.amountVat;
            recap.push_back(std::move(sum));
        }
    }

    if (request.cash) {
        CString caption = Loaded(IDS_MODULE_CASH);
        // Only the part before the first semicolon names the rows: "A;B" gives "A". A caption
        // without one is used whole.
        if (const int semicolon = caption.FindChar(L';'); semicolon >= 0) caption.Truncate(semicolon);
        std::vector<Document> documents;
        CRecordsetMaster rs(&g_dbfCashDetail);
        for (bool on = rs.MoveFirst(); on; on = rs.MoveNext()) {
            const CDateTime& date = rs.GetField(CDbfCashDetail::kDate).GetDateTime();
            if (!request.period.Contains(date)) continue;
            Document d;
            d.id = TextOf(rs, CDbfCashDetail::kIdDoc);
            d.client = TextOf(rs, CDbfCashDetail::kIdClient);
            d.comment = TextOf(rs, kCashComment);
            d.date = date;
            d.time = TimeKey(date);
            d.amount = Cents(rs, CDbfCashDetail::kAmount);
            // The sign is turned before the amount is copied and summed, so both columns agree and
            // the sum is net: 500.00 received and 200.00 issued give 300.00.
            if (rs.GetField(CDbfCashDetail::kIO).GetText().Equals(L"O")) d.amount = -d.amount;
            d.amountVat = d.amount;
            documents.push_back(std::move(d));
        }
        // Without cash documents in the period the section leaves neither a total nor a separator.
        if (!documents.empty()) {
            SortByDate(documents);
            int64_t sum = 0;
            for (const Document& d : documents) {
                out.Write(caption.Text(), d.id.c_str(), &d.amount, &d.amountVat, kKindCash, &d);
                sum += d.amount;
            }
            out.Write(Loaded(IDS_REPORT_CASH_TOTAL).Text(), caption.Text(), &sum, &sum, kKindOther);
            out.Separator();
        }
    }

    // Runs after the cash section but covers the orders alone; the cash sum is not part of the
    // grand total. Types with 150.00 and 50.00 give two rows and then one with 200.00. If no order
    // counted, the grand total is still written, with zeros.
    if (request.orders) {
        for (const TypeTotal& sum : recap) out.Write(total.Text(), sum.type.c_str(), &sum.amount, &sum.amountVat, kKindOther);
        out.Write(total.Text(), L"", &grand, &grandVat, kKindOther);
    }
    // Nothing reaches the work table before this call, so it has to stay behind the last row
    // written.
    out.Flush(rows);
}
