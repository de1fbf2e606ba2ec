/*
 * Builds the catalogue page as one 8-bit string and writes it to disk, then tells the view what to
 * show. A link enters at OnAppLink, which adjusts the template or PageStart and ends in BuildPage;
 * BuildPage runs each template file line by line through SubstitutePlaceholders, which asks
 * GetPlaceholderValue for every name. The values come from wherever the product cursor stands, so
 * the cursor must be placed before a template is appended. PageSize stays at 1 or more because the
 * paging arithmetic divides by it.
 */
#include "orders/CataloguePages.h"

#include <cstring>
#include <vector>

#include "app/ModUserField.h"
#include "database/TableDefinition.h"
#include "foundation/Cp1250.h"
#include "orders/ModOrder.h"
#include "orders/OrderMessages.h"
#include "resources/CatalogueIds.h"
#include "stock/ModStock.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"

namespace {

constexpr int kCodeColumn = 7;          // the code of a group or VAT row
constexpr int kStockProductColumn = 9;  // STDE IDProduct
constexpr int kStockPcsColumn = 10;     // STDE StockPcs
constexpr int64_t kSaturated = 0x7FFFFFFF;

// A quantity with up to three decimals, trailing zeros dropped.
CString QuantityText(double value) {
    CString text;
    FormatFixed(3, 0, value, text);
    text.TrimNumber();
    return text;
}

bool StartsWith(const CString& text, const wchar_t* prefix) {
    const size_t n = wcslen(prefix);
    return static_cast<size_t>(text.Length()) >= n && wcsncmp(text.Text(), prefix, n) == 0;
}

// A count of -1 takes the rest, and a count reaching past the end is cut: Mid("order.OrderPcs", 6)
// gives "OrderPcs". A start at or behind the end gives empty text.
CString Mid(const CString& text, int start, int count = -1) {
    const int length = text.Length();
    if (start >= length) return CString(L"");
    if (count < 0 || start + count > length) count = length - start;
    return CString(text.Text() + start, count);
}

}  // namespace

// Field names in the table definition are 8-bit, so the wanted name is narrowed to code page 1250
// and compared exactly, case included. None means there is no such field, while an empty field
// gives empty text; callers depend on the difference.
std::optional<CString> GetRecordsetFieldText(CRecordset& recordset, const wchar_t* name) {
    CDatabaseFile* table = recordset.Table();
    const TABLE_DEFINITION* definition = table ? table->Definition() : nullptr;
    if (!definition || !name) return std::nullopt;
    const std::string narrow = cp1250::Narrow(name);
    for (int i = 0; i < definition->fieldCount && i < recordset.FieldCount(); ++i)
        if (std::strcmp(definition->layout.descriptors[i].name, narrow.c_str()) == 0)
            return CString(recordset.GetField(i).GetText());
    return std::nullopt;
}

int CatalogueSliderTick(int pages) {
    int step = 1;
    int m = pages;
    // Brings the count down to at most 100 while the step grows tenfold. For 250 pages m is 25 and
    // step 10, so the result is 20, about 12 ticks; for 100 pages the loop is skipped and the
    // result is 10.
    while (m > 100) {
        step *= 10;
        m /= 10;
    }
    if (m >= 80) return step * 10;
    if (m >= 40) return step * 5;
    if (m >= 20) return step * 2;
    return step;
}

int64_t SaturatedDigits(const wchar_t* text) {
    int64_t value = 0;
    for (const wchar_t* p = text; p && *p >= L'0' && *p <= L'9'; ++p) {
        value = value * 10 + (*p - L'0');
        // Capping after every digit keeps the next multiplication by ten far inside 64 bits,
        // however long the run of digits is.
        if (value > kSaturated) value = kSaturated;
    }
    return value;
}

CString EscapeHtmlValue(const CString& text) {
    std::wstring out;
    // Each source character is handled once, so the ampersands of the references written here are
    // not escaped again.
    for (const wchar_t* p = text.Text(); p && *p; ++p) {
        switch (*p) {
            case L'&': out += L"&#38;"; break;
            case L'<': out += L"&#60;"; break;
            case L'>': out += L"&#62;"; break;
            case L'"': out += L"&#34;"; break;
            case L'\'': out += L"&#39;"; break;
            default: out += *p;
        }
    }
    return CString(out.c_str());
}

CCataloguePages::CCataloguePages(CModOrder& order, CRecordsetMaster& products) : m_order(order), m_products(products) {}

bool CCataloguePages::DocumentOpen() const { return !m_order.IDOrder.IsEmpty(); }

int CCataloguePages::ProductCount() {
    // Positions mean page order only in sort slot 0, so counting also switches the list back to
    // it. BuildPage relies on this before it moves to PageStart.
    if (m_products.CurrentView() != 0 && m_products.Slot(0).IsValid()) m_products.SelectSortSlot(0);
    return m_products.GetCount();
}

int CCataloguePages::SetTemplate(const CString& name) {
    Template = name;
    const int underscore = name.FindChar(L'_');
    // The digits after the first underscore are the page size: "list_12.htm" gives 12. No
    // underscore, no digits or a zero gives 1, and anything above kMaxPageSize is cut to it.
    int64_t size = underscore >= 0 ? SaturatedDigits(name.Text() + underscore + 1) : 0;
    if (size < 1) size = 1;
    if (size > kMaxPageSize) size = kMaxPageSize;
    PageSize = static_cast<int>(size);
    // Steps back to the start of the page holding the old first product: a start of 25 with size
    // 12 becomes 24.
    PageStart -= PageStart % PageSize;
    return 1;
}

bool CCataloguePages::IsTemplateNameSafe(const CString& name) const {
    if (name.IsEmpty() || Folder.IsEmpty()) return false;
    const wchar_t* text = name.Text();
    // A leading separator or a colon could name a root or a drive, which would not be relative to
    // the folder.
    if (text[0] == L'\\' || text[0] == L'/' || name.FindChar(L':') >= 0) return false;
    // No ".." segment, whichever separator bounds it.
    for (int i = 0; text[i];) {
        int end = i;
        while (text[end] && text[end] != L'\\' && text[end] != L'/') ++end;
        // Only a segment of exactly two dots is refused; a name such as "a..b.htm" passes.
        if (end - i == 2 && text[i] == L'.' && text[i + 1] == L'.') return false;
        i = text[end] ? end + 1 : end;
    }
    wchar_t folder[MAX_PATH * 2] = {};
    wchar_t file[MAX_PATH * 2] = {};
    const CString joined = CString::ConcatPath(Folder, text);
    if (!GetFullPathNameW(Folder.Text(), MAX_PATH * 2, folder, nullptr) ||
        !GetFullPathNameW(joined.Text(), MAX_PATH * 2, file, nullptr))
        return false;
    std::wstring base(folder);
    // The closing backslash makes the prefix end at a folder boundary; otherwise "C:\cat2\x.htm"
    // would count as lying inside "C:\cat".
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    const std::wstring full(file);
    // The full name must be longer than the base, so the folder itself is refused. Case is
    // ignored, as Windows file names usually do.
    return full.size() > base.size() && CompareStringOrdinal(full.c_str(), static_cast<int>(base.size()), base.c_str(),
                                                             static_cast<int>(base.size()), TRUE) == CSTR_EQUAL;
}

bool CCataloguePages::AppendTemplateFile(std::string& page, const CString& name) {
    const CString path = CString::ConcatPath(Folder, name.Text());
    HANDLE file = CreateFileW(path.Text(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string bytes;
    char buffer[16384];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);

    // Read as text: a CR before a line feed belongs to the line end. Each line keeps its line
    // feed and is followed by CR LF.
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        const bool fed = end != std::string::npos;
        if (!fed) end = bytes.size();
        size_t contentEnd = end;
        if (fed && contentEnd > at && bytes[contentEnd - 1] == '\r') --contentEnd;
        // Substitution sees one line at a time, so a pair of dollar signs cannot span lines. A
        // file holding "a", CR LF, "b" comes out as "a", LF, CR LF, "b", CR LF.
        page += SubstitutePlaceholders(bytes.substr(at, contentEnd - at));
        if (fed) page += '\n';
        page += "\r\n";
        at = fed ? end + 1 : end;
    }
    return true;
}

std::string CCataloguePages::SubstitutePlaceholders(const std::string& line) {
    std::string out;
    out.reserve(line.size());
    size_t at = 0;
    while (at < line.size()) {
        const size_t open = line.find('$', at);
        if (open == std::string::npos) {
            out.append(line, at, std::string::npos);
            break;
        }
        out.append(line, at, open - at);
        size_t close = line.find('$', open + 1);
        // Without a closing dollar sign the rest of the line is taken as the name.
        const size_t nameEnd = close == std::string::npos ? line.size() : close;
        const std::string name = line.substr(open + 1, nameEnd - open - 1);
        std::optional<CString> value;
        if (!name.empty()) value = GetPlaceholderValue(CString(cp1250::Widen(name.c_str()).c_str()));
        if (value) {
            // Only the value is escaped, since the template around it is meant to be markup. A
            // name without a value, or the empty name in "$$", is written back between dollar
            // signs.
            out += cp1250::Narrow(EscapeHtmlValue(*value).Text());
        } else {
            out += '$';
            out += name;
            out += '$';
        }
        at = close == std::string::npos ? line.size() : close + 1;
    }
    return out;
}

bool CCataloguePages::FindLine(const CString& idProduct) {
    if (!DocumentOpen()) return false;
    (void)m_order.SelectDocumentRows();
    // A hit leaves LineCursor on the product's line, which the "order" placeholders then read. The
    // document's rows are selected first so that the search runs among them.
    return m_order.LineCursor.Find(idProduct.Text(), CDbfOrderDetail::kIdProduct);
}

void CCataloguePages::SelectCentralStockWithoutDocument() {
    if (DocumentOpen()) return;
    CModStock& stock = StockModule();
    const CString central = stock.GetGlobalStockId();
    // This changes the stock module's current stock and does not restore it; the quantities read
    // afterwards are those of the central stock.
    if (!stock.CurrentStock.Equals(central.Text())) (void)stock.SelectStock(central.Text(), 1);
}

CString CCataloguePages::StockText(const CString& idProduct) {
    CModStock& stock = StockModule();
    CString text = QuantityText(stock.GetAvailablePcs(idProduct.Text(), m_order.IDClient.Text()));
    // The central quantity is added only when another stock is current, as it would otherwise
    // repeat the first figure. With 12 here, 40 in the central stock and packaging "box" the text
    // is "12 / 40 box".
    if (CentralStock && !stock.CurrentStock.Equals(stock.GetGlobalStockId().Text()) &&
        CentralStock->Find(idProduct.Text(), kStockProductColumn)) {
        text.AppendText(L" / ");
        text.AppendString(QuantityText(CentralStock->GetField(kStockPcsColumn).GetDouble()));
    }
    const std::optional<CString> packaging = GetRecordsetFieldText(m_products, L"Packaging");
    if (packaging && !packaging->IsEmpty()) {
        text.AppendChar(L' ');
        text.AppendString(*packaging);
    }
    return text;
}

std::optional<CString> CCataloguePages::GetPlaceholderValue(const CString& name) {
    if (!m_products.IsOnRow() || name.IsEmpty()) return std::nullopt;
    // Fields of the product table come first, so a field named like one of the computed
    // placeholders below wins over it. ROWID is kept out of this lookup, matches nothing further
    // down and stays as written.
    if (!name.Equals(L"ROWID"))
        if (std::optional<CString> field = GetRecordsetFieldText(m_products, name.Text())) return field;

    const CString idProduct = m_products.GetField(CDbfProduct::kIdProduct).GetText();
    const int dot = name.FindChar(L'.');
    // "Group1.Name" splits into prefix "Group1" and rest "Name"; without a dot the whole name is
    // the prefix and the rest is empty.
    const CString prefix = dot >= 0 ? Mid(name, 0, dot) : name;
    const CString rest = dot >= 0 ? Mid(name, dot + 1) : CString();

    if (dot >= 0) {
        static const struct {
            const wchar_t* prefix;
            int column;
            CRecordsetMaster* lookup;
        } kLookups[] = {
            {L"Group1", CDbfProduct::kGroup1, &g_rsGroup1}, {L"Group2", CDbfProduct::kGroup2, &g_rsGroup2},
            {L"Group3", CDbfProduct::kGroup3, &g_rsGroup3}, {L"Group4", CDbfProduct::kGroup4, &g_rsGroup4},
            {L"IDVAT", CDbfProduct::kIdVat, &g_rsVAT},
        };
        for (const auto& lookup : kLookups) {
            if (!prefix.Equals(lookup.prefix)) continue;
            const CString code = m_products.GetField(lookup.column).GetText();
            // The product holds only a code, so the wanted field is read from the row with that
            // code. If the lookup table is not open or lacks the code, the bare code is shown.
            if (lookup.lookup->Table() && lookup.lookup->Find(code.Text(), kCodeColumn))
                return GetRecordsetFieldText(*lookup.lookup, rest.Text());
            return code;
        }
    }

    if (prefix.Equals(L"UnitPrice")) {
        // Without a document there is no client or price date to price by, so the list's own price
        // field is shown. Otherwise the price is that of one piece in the order, rounded by the
        // order's rule.
        if (!DocumentOpen()) return GetRecordsetFieldText(m_products, L"EUPrice");
        const double price = m_order.Round(
            m_order.GetProductPrice(idProduct.Text(), 1, m_order.PriceDate, nullptr, nullptr, nullptr, nullptr), 0, false);
        CString text;
        FormatQuantity(4, 0, price, text);
        return text;
    }
    if (prefix.Equals(L"StockPcs")) {
        SelectCentralStockWithoutDocument();
        return StockText(idProduct);
    }
    if (prefix.Equals(L"OnStock")) {
        SelectCentralStockWithoutDocument();
        return CString(StockModule().GetAvailablePcs(idProduct.Text(), m_order.IDClient.Text()) > 0 ? L"1" : L"0");
    }
    if (prefix.Equals(L"order")) {
        // Empty text, not none: a product not yet ordered shows a blank instead of the raw
        // placeholder.
        if (!FindLine(idProduct)) return CString();
        std::optional<CString> field = GetRecordsetFieldText(m_order.LineCursor, rest.Text());
        if (field && rest.Equals(L"OrderPcs")) field->TrimNumber();
        return field;
    }
    if (prefix.Equals(L"ext")) {
        CRecordsetMaster* entity = g_udfProduct.Entity();
        // The extension record must stand on this product before GetValueText reads from it.
        if (!entity || !entity->Table() || !entity->Find(idProduct.Text(), CDbfProduct::kIdProduct)) return std::nullopt;
        return g_udfProduct.GetValueText(rest.Text());
    }
    if (prefix.Equals(L"sys")) {
        if (rest.Equals(L"CurrentPos")) {
            CString text;
            text.Format(L"%i", m_products.Position());
            return text;
        }
        if (rest.Equals(L"InOrder")) return CString(DocumentOpen() ? L"1" : L"0");
        if (rest.Equals(L"HasOrderPcs")) return CString(FindLine(idProduct) ? L"1" : L"0");
    }
    return std::nullopt;
}

int CCataloguePages::BuildPage() {
    if (Folder.IsEmpty()) return 0;
    const CString path = CString::ConcatPath(Folder, L"index.htm");
    HANDLE file = CreateFileW(path.Text(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;

    std::string page;
    const int count = ProductCount();
    // Placed before the header so that its placeholders have a row to read; the move is repeated
    // afterwards so that the products start at PageStart whatever the header did.
    if (count > 0) m_products.Move(PageStart);
    (void)AppendTemplateFile(page, CString(L"header.htm"));
    if (count > 0 && m_products.Move(PageStart)) {
        for (int i = 0; i < PageSize; ++i) {
            (void)AppendTemplateFile(page, Template);
            if (!m_products.MoveNext()) break;
        }
    }
    (void)AppendTemplateFile(page, CString(L"footer.htm"));
    DWORD written = 0;
    (void)WriteFile(file, page.data(), static_cast<DWORD>(page.size()), &written, nullptr);
    // Closed before the view is told, so the page is complete on disk when the view loads it.
    CloseHandle(file);

    // Rounds up: 25 products at 12 a page make 3 pages, and an empty list makes 0.
    const int pages = (count + PageSize - 1) / PageSize;
    if (View) {
        View->ShowPage(path);
        View->ShowPagePosition(PageStart / PageSize + 1, pages, CatalogueSliderTick(pages));
    }
    return 1;
}

int CCataloguePages::GotoPosition(int64_t position) {
    const int64_t count = ProductCount();
    // The upper bound goes first: with an empty list it yields -1, which the next check lifts to
    // 0. With 25 products and size 12, position 30 becomes 24 and position 20 becomes 12.
    if (position >= count) position = count - 1;
    if (position < 0) position = 0;
    PageStart = static_cast<int>(position - position % PageSize);
    return BuildPage();
}

void CCataloguePages::UnknownOperation() {
    (void)ShowOrderMessage(Owner, OrderText(IDS_CATALOGUE_UNKNOWN_OPERATION), MB_OK | MB_ICONERROR);
}

void CCataloguePages::SetTemplateLink(const CString& argument) {
    // The argument is a template name, optionally followed by "&" and a product position, as in
    // "list_12.htm&40". Without a position the current start is kept, already aligned to the new
    // size by SetTemplate.
    const int amp = argument.FindChar(L'&');
    const CString name = amp >= 0 ? Mid(argument, 0, amp) : argument;
    if (!IsTemplateNameSafe(name)) {
        UnknownOperation();
        return;
    }
    (void)SetTemplate(name);
    int64_t position = PageStart;
    if (amp >= 0 && amp + 1 < argument.Length()) position = SaturatedDigits(argument.Text() + amp + 1);
    (void)GotoPosition(position);
}

void CCataloguePages::GotoLink(const CString& argument) {
    const wchar_t* text = argument.Text();
    // A sign makes the number count pages from the current one: "+2" at start 24 with size 12 asks
    // for 48. A bare number is a zero-based product position. GotoPosition clamps results outside
    // the list.
    if (text[0] == L'+')
        (void)GotoPosition(PageStart + SaturatedDigits(text + 1) * PageSize);
    else if (text[0] == L'-')
        (void)GotoPosition(PageStart - SaturatedDigits(text + 1) * PageSize);
    else
        (void)GotoPosition(SaturatedDigits(text));
}

void CCataloguePages::OnAppLink(const wchar_t* url) {
    // A link of four characters or fewer leaves an empty command, which ends as an unknown
    // operation.
    const CString command = url && wcslen(url) > 4 ? CString(url + 4) : CString();
    if (StartsWith(command, L"addProduct?")) {
        // The start index is the length of the prefix just matched, here 11, and must change with
        // it; the same holds for 12 and 5 below.
        const CString idProduct = Mid(command, 11);
        if (!DocumentOpen()) {
            (void)ShowOrderMessage(Owner, OrderText(IDS_CATALOGUE_NO_DOCUMENT), MB_OK | MB_ICONERROR);
            return;
        }
        // The page is rebuilt afterwards so that its order placeholders reflect what the dialog
        // did to the document.
        if (View) View->AddProduct(idProduct);
        (void)BuildPage();
    } else if (StartsWith(command, L"setTemplate?")) {
        SetTemplateLink(Mid(command, 12));
    } else if (StartsWith(command, L"goto?")) {
        GotoLink(Mid(command, 5));
    } else {
        UnknownOperation();
    }
}
