// Order lines from a text file in fixed columns: per record the product
// number (characters 3-22), the quantity (24-29) and, when given, the unit
// price (34-42, a decimal comma allowed). The bytes are Windows-1250 text.
// A record whose product cannot be added is told to the user and kept, as
// read, in an error file beside the imported one, to be put right and
// imported again.
#include <string>
#include <vector>

#include "foundation/WaitCursor.h"
#include "framework/FormWnd.h"
#include "framework/FrameworkState.h"
#include "orders/ModOrder.h"
#include "orders/OrderMessages.h"
#include "platform/ScopedWin.h"
#include "products/Currency.h"
#include "resources/OrderCloseIds.h"

namespace {

// Records are read in pieces of at most this many characters, as a line reader of that size does.
constexpr size_t kRecordLength = 1023;

HWND MainWindow() { return g_mainFrameForm ? g_mainFrameForm->m_hWnd : nullptr; }

// One record: its bytes as read (with its line end) and its text without the line end.
struct Record {
    std::string bytes;
    std::string text;
};

// The records of the file's bytes: lines ended by "\n" (a "\r" before it belongs to the end), a
// line longer than a record in pieces.
std::vector<Record> SplitRecords(const std::string& bytes) {
    std::vector<Record> records;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        const bool ended = end != std::string::npos;
        if (!ended) end = bytes.size();
        size_t contentEnd = end;
        if (ended && contentEnd > at && bytes[contentEnd - 1] == '\r') --contentEnd;
        if (contentEnd - at > kRecordLength) {
            // A piece holds no line end: the rest of the line comes as the next record.
            records.push_back({bytes.substr(at, kRecordLength), bytes.substr(at, kRecordLength)});
            at += kRecordLength;
            continue;
        }
        const size_t next = ended ? end + 1 : end;
        records.push_back({bytes.substr(at, next - at), bytes.substr(at, contentEnd - at)});
        at = next;
    }
    return records;
}

// The characters of the record from first on, count of them; what lies past the end is empty.
CString Field(const std::string& text, size_t first, size_t count) {
    if (first >= text.size()) return CString();
    const std::string part = text.substr(first, count);
    return CString::FromAnsi(part.c_str(), static_cast<int>(part.size()));
}

// A whole number as a line reader's conversion reads it: blanks, a sign, the digits; no digits 0.
int LeadingNumber(const CString& text) {
    const wchar_t* p = text.Text();
    while (*p == L' ' || *p == L'\t') ++p;
    bool negative = false;
    if (*p == L'+' || *p == L'-') negative = *p++ == L'-';
    long long value = 0;
    while (*p >= L'0' && *p <= L'9' && value < 1000000000LL) value = value * 10 + (*p++ - L'0');
    return static_cast<int>(negative ? -value : value);
}

CString TrimmedRight(CString text) {
    text.TrimRight();
    return text;
}

// The price text: leading zeros and blanks go.
CString PriceText(const CString& field) {
    std::wstring text(field.Text());
    const size_t first = text.find_first_not_of(L"0 ");
    return CString(first == std::wstring::npos ? L"" : text.substr(first).c_str());
}

bool ReadFileBytes(const CString& path, std::string& bytes) {
    ScopedFile file(CreateFileW(path.Text(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    char buffer[8192];
    DWORD read = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    return true;
}

}  // namespace

CString OrderImportErrorPath(const CString& path) {
    const std::wstring full(path.Text());
    // Only the file's own name changes: a dot in a folder name would send the records elsewhere.
    const size_t slash = full.find_last_of(L"\\/");
    const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    std::wstring out = full.substr(0, nameStart);
    for (size_t i = nameStart; i < full.size(); ++i) {
        if (full[i] == L'.') out += L"_err.";
        else out += full[i];
    }
    return CString(out.c_str());
}

int CModOrder::ImportText(HWND window, CString path) {
    if (!IsOrderTypeValid()) {
        (void)ShowOrderText(MainWindow(), IDS_ORDER_NO_TYPE_CHOSEN, MB_OK | MB_ICONWARNING);
        return 0;
    }
    CWaitCursor wait;
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return 0;
    const int priceLock = DisablePriceChange;
    DisablePriceChange = 0;
    const CString errorPath = OrderImportErrorPath(path);
    ScopedFile errors;
    bool errorsOpened = false;
    int imported = 0;
    for (const Record& record : SplitRecords(bytes)) {
        const CString product = TrimmedRight(Field(record.text, 3, 20));
        const int quantity = LeadingNumber(Field(record.text, 24, 6));
        const CString price = PriceText(Field(record.text, 34, 9));
        if (AddProduct(nullptr, kLookupProduct | kLookupAddQuantity, quantity, nullptr, 0, price.IsEmpty() ? 1 : 0,
                       product.Text())) {
            if (!price.IsEmpty()) (void)SetLinePrice(window, 18, price.Text(), 0, 1, product.Text());
            RecalcLine(window, 0);
            ++imported;
            continue;
        }
        const CString format = OrderText(IDS_ORDER_IMPORT_REFUSED);
        CString text;
        text.Format(format.Text(), product.Text(), quantity, price.IsEmpty() ? L"?" : price.Text(), g_currency);
        (void)ShowOrderMessage(MainWindow(), text, MB_OK | MB_ICONWARNING);
        if (!errorsOpened) {
            errorsOpened = true;
            errors.Reset(CreateFileW(errorPath.Text(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        }
        // An error file that cannot be made loses the record; the message was shown all the same.
        DWORD written = 0;
        if (errors) (void)WriteFile(errors.Get(), record.bytes.data(), static_cast<DWORD>(record.bytes.size()),
                                    &written, nullptr);
    }
    errors.Reset();
    DisablePriceChange = priceLock;
    RecalcTotals();
    (void)CheckTotalLimits(window, 0);
    return imported;
}
