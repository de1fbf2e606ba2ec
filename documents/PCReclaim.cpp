/*
 * Prints the protocol of the current row of g_rsReclaim. RenderPage first loads the print options
 * and the product id into members, because the later steps read them. PrintBody sets m_line and
 * lays out the title, the supplier and customer sides and the comment; the product line, its items
 * and the signatures then continue from m_line. BeginRowDetails selects the items that
 * PrintRowDetails packs into lines. Below 50 characters of printable width, the body and the
 * signatures switch to a stacked layout.
 */
#include "documents/PCReclaim.h"

#include <algorithm>
#include <memory>

#include "app/CurrentUser.h"
#include "database/RecordsetMaster.h"
#include "documents/CashPaymentQuery.h"
#include "documents/ReclaimRules.h"
#include "foundation/DateTime.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "products/OrderTypeOptions.h"
#include "products/ProductServices.h"
#include "resources/ReclaimIds.h"
#include "tables/ClientTables.h"
#include "tables/DocumentTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CPCReclaim, CPrintContextText);

namespace {

// Client columns the protocol prints beyond those the table class names.
enum ClientColumn : int { kTel = 25, kMobileTel = 26, kIco = 30, kDic = 31, kContactPerson = 32, kBankId = 34, kAccount = 35 };
constexpr int kProductPackaging = 14;

// Caption list elements the protocol uses.
enum : size_t { kSupplier = 0, kCustomer = 1, kRecipient = 2, kIcoLabel = 3, kDicLabel = 4, kBankLabel = 6,
                kStamp = 15, kClientNumber = 16 };

CString Text(UINT id) {
    CString text;
    text.LoadResourceText(g_hInstance, id);
    return text;
}

// The element of a ";"-separated list; empty when there is none.
CString ListElement(const CString& list, size_t index) {
    // In "a;b;c" index 1 gives "b", index 2 runs to the end of the text and index 3 gives empty
    // text.
    const wchar_t* p = list.Text();
    for (size_t i = 0; i < index && p; ++i) {
        p = wcschr(p, L';');
        if (p) ++p;
    }
    if (!p) return CString();
    const wchar_t* end = wcschr(p, L';');
    return CString(p, end ? static_cast<int>(end - p) : lstrlenW(p));
}

// The format with its first "%s" replaced by the value, whatever its length.
CString FillIn(const CString& format, const CString& value) {
    // The parts are joined, not formatted, so a percent sign in the value or in the rest of the
    // text is printed as it stands.
    const wchar_t* at = wcsstr(format.Text(), L"%s");
    if (!at) return format;
    CString out(format.Text(), static_cast<int>(at - format.Text()));
    out.AppendString(value);
    out.AppendText(at + 2);
    return out;
}

CString Joined(std::initializer_list<CString> parts) {
    CString out;
    for (const CString& part : parts) out.AppendString(part);
    return out;
}

CString FieldText(CRecordset& rs, int column) { return rs.GetField(column).GetText(); }

// "Account/BankID", or empty when both are.
CString BankText(CRecordset& client) {
    CString text = Joined({FieldText(client, kAccount), CString(L"/"), FieldText(client, kBankId)});
    return wcscmp(text.Text(), L"/") == 0 ? CString() : text;
}

CString Quantity(double value) {
    CString text;
    FormatFixed(3, 0, value, text);
    text.TrimNumber();
    return text;
}

}  // namespace

CPCReclaim::CPCReclaim() : CPrintContextText(L"print_reclaim") {
    StampClassRecord();
    const CString captions = Text(IDS_RECLAIM_PRINT_CAPTIONS);
    for (size_t i = 0;; ++i) {
        const wchar_t* p = captions.Text();
        size_t separators = 0;
        for (const wchar_t* c = p; *c; ++c) separators += *c == L';';
        // Elements are counted by their separators, so a caption must be closed by one: "A;B;"
        // gives A and B, while "A;B" gives A alone.
        if (i >= separators) break;
        m_captions.push_back(ListElement(captions, i));
    }
}

CString CPCReclaim::Caption(size_t index) const { return index < m_captions.size() ? m_captions[index] : CString(); }

void CPCReclaim::Put(const CString& text, int line, int column, int width, wchar_t alignment) {
    CString plain(text);
    plain.RemoveDiacritics();
    // A centred text wider than its cell is cut, so that it never covers the cell's rules.
    if (alignment == L'C' && width >= 0 && plain.Length() > width) plain = CString(plain.Text(), width);
    PutText(plain.Text(), line, column, width, alignment);
}

CString CPCReclaim::PrintTitle() {
    CString title = FillIn(Text(IDS_RECLAIM_PRINT_TITLE), FieldText(g_rsReclaim, CDbfReclaim::kIdReclaim));
    title.RemoveDiacritics();
    return title;
}

void CPCReclaim::BeginRowDetails(CRecordset* row) {
    if (!row || !row->IsOnRow()) return;
    (void)reclaim::SelectItems(g_rsReclaimItem, FieldText(*row, CDbfReclaim::kIdReclaim).Text(),
                               FieldText(*row, CDbfReclaim::kIdProduct).Text());
    (void)g_rsReclaimItem.MoveFirst(true);
}

// Goes on from the item cursor's present row, so BeginRowDetails must come first. A pass of the
// outer loop prints one line. The result is 1 when the page is full, with the cursor already past
// the printed items, and 0 when the items have run out.
int CPCReclaim::PrintRowDetails() {
    const int L = m_leftMargin;
    const int W = m_width - m_leftMargin - m_rightMargin;
    const bool batches = ProductHasBatches(m_idProduct.Text());
    CString label = Text(ProductHasSerialNumbers(m_idProduct.Text()) ? IDS_RECLAIM_SERIAL : IDS_RECLAIM_BATCH);
    label.AppendText(L" : ");
    bool on = g_rsReclaimItem.IsOnRow();
    while (on) {
        CString line(label);
        bool first = true;
        while (on) {
            CString item = FieldText(g_rsReclaimItem, CDbfReclaimItem::kIdItem);
            if (batches) {
                item = Joined({item, CString(L" "), Quantity(g_rsReclaimItem.GetField(CDbfReclaimItem::kCount).GetDouble()),
                               CString(L" "), m_packaging});
            }
            // The 2 is the separator added after the item. With W 40 and 20 characters so far, an
            // item of 18 still fits and one of 19 begins the next line.
            const bool fits = line.Length() + item.Length() + 2 <= W;
            if (!fits && !first) break;  // it begins the next line
            // An item too wide even for a line of its own is printed alone, cut at the edge.
            line.AppendString(item);
            line.AppendText(L", ");
            first = false;
            on = g_rsReclaimItem.MoveNext();
            // Reached only by a too wide item that stands first on its line. The cursor has
            // already moved past it, so the next pass cannot meet it again.
            if (!fits) break;
        }
        CString printed(line.Text(), line.Length() - 2);  // without the last separator
        Put(printed, m_line, L, W, L'L');
        ++m_line;
        if (IsPageFull(0)) return 1;
    }
    return 0;
}

int CPCReclaim::RenderPage() {
    const int L = m_leftMargin;
    const int W = m_width - m_leftMargin - m_rightMargin;
    // Options that cannot be read count as empty, which means no frames ('F') and no supplier
    // block ('S').
    if (!FormSettings().ReadText(kOrderSettingsPath, L"PrintOptions", m_options)) m_options.Empty();
    m_idProduct = FieldText(g_rsReclaim, CDbfReclaim::kIdProduct);
    m_packaging.Empty();

    PrintBody();
    ++m_line;
    CRecordsetMaster product(&g_dbfProduct);
    if (!m_idProduct.IsEmpty() && product.Find(m_idProduct.Text(), ColumnKey(CDbfProduct::kIdProduct))) {
        m_packaging = FieldText(product, kProductPackaging);
        // The quantity as reclaimed, with up to three decimals.
        CString format = Text(IDS_RECLAIM_PRINT_PRODUCT);
        // Quantity supplies text, so the number placeholder must become a string one, or Format
        // would take a pointer for a number. The length stays the same, so the format is changed
        // in place.
        if (const wchar_t* d = wcsstr(format.Text(), L"%d")) format.Buffer()[d - format.Text() + 1] = L's';
        CString line;
        line.Format(format.Text(), m_idProduct.Text(), FieldText(product, CDbfProduct::kName).Text(),
                    Quantity(g_rsReclaim.GetField(CDbfReclaim::kReclaimPcs).GetDouble()).Text(), m_packaging.Text());
        Put(line, m_line, L, W, L'L');
        ++m_line;
        BeginRowDetails(&g_rsReclaim);
        (void)PrintRowDetails();
    }
    PrintSignatures();

    CString footer;
    if (!FormSettings().ReadText(L"Printing\\print_reclaim", L"FooterText", footer)) footer.Empty();
    PrintPageFooter(m_height > 0 ? m_height - m_bottomMargin - 1 : m_line + 2, footer.Text());
    return 0;
}

void CPCReclaim::PrintBody() {
    const int L = m_leftMargin;
    const int W = m_width - m_leftMargin - m_rightMargin;
    const int right = m_width - m_rightMargin;
    const bool frames = m_options.FindChar(L'F') >= 0;
    const bool narrow = W < 50;
    // With W 80, H is 40: the supplier side takes the left 40 columns, and its right-aligned
    // values the 19 columns from L + 20. On a narrow page this side has the whole width.
    int H = narrow ? W : W / 2;

    const int T = m_topMargin;
    Put(PrintTitle(), T, L, W, L'L');
    m_line = T + 1;

    // The supplier side.
    if (frames) {
        if (!narrow) DrawVLine(L + H, T + 2, T + 12);
        DrawHLine(T + 1, L, L + H);
        Put(Caption(kSupplier), T + 1, L + 1, -1, L'L');
        DrawHLine(T + 7, L + 1, L + H);
    }
    const int half = L + H / 2;
    const int halfWidth = H - H / 2 - 1;
    CRecordsetMaster client(&g_dbfClient);
    CString supplier;
    if (m_options.FindChar(L'S') >= 0 && FormSettings().ReadText(kOrderSettingsPath, L"IDSupplier", supplier) &&
        !supplier.IsEmpty() && client.Find(supplier.Text(), ColumnKey(CDbfClient::kIdClient))) {
        Put(FieldText(client, CDbfClient::kName), T + 2, L + 1, H - 1, L'L');
        Put(FieldText(client, CDbfClient::kStreet), T + 3, L + 1, H - 1, L'L');
        Put(Joined({FieldText(client, CDbfClient::kZip), CString(L" "), FieldText(client, CDbfClient::kCity)}), T + 4, L + 1,
            H - 1, L'L');
        Put(Joined({Caption(kIcoLabel), FieldText(client, kIco), Caption(kDicLabel), FieldText(client, kDic)}), T + 5, L + 1,
            H - 1, L'L');
        Put(Caption(kBankLabel), T + 6, L + 1, H - 1, L'L');
        Put(BankText(client), T + 6, half, halfWidth, L'R');
    }
    CString issued = Text(IDS_RECLAIM_ISSUED_BY);
    issued.AppendText(L" : ");
    Put(issued, T + 8, L + 1, H - 1, L'L');
    Put(g_currentUser.m_name, T + 8, half, halfWidth, L'R');
    Put(Text(IDS_RECLAIM_ISSUE_DATE), T + 9, L + 1, W - 1, L'L');
    const CString date = FieldText(g_rsReclaim, CDbfReclaim::kDateReclaim);
    const int blank = date.FindChar(L' ');
    // The text is cut at its first blank, which leaves "5.3.2024" of "5.3.2024 10:15". A text with
    // no blank leaves the cell empty.
    Put(blank < 0 ? CString() : CString(date.Text(), blank), T + 9, half, halfWidth, L'R');
    const CString warranty = Text(IDS_RECLAIM_WARRANTY_LIST);
    const CString settled = Text(IDS_RECLAIM_COMPLETE_LIST);
    Put(ListElement(warranty, 0), T + 10, L + 1, H - 1, L'L');
    // Element 0 is the label and elements 1 and 2 are the answers: a field value of 1 picks
    // element 2, other values pick element 1. The settlement list below works alike.
    Put(ListElement(warranty, g_rsReclaim.GetField(CDbfReclaim::kWarranty).GetInt() == 1 ? 2 : 1), T + 10, half, halfWidth,
        L'R');
    Put(ListElement(settled, 0), T + 11, L + 1, H - 1, L'L');
    Put(ListElement(settled, g_rsReclaim.GetField(CDbfReclaim::kComplete).GetInt() == 1 ? 2 : 1), T + 11, half, halfWidth,
        L'R');

    // The customer side, beside the supplier's or below it.
    if (narrow) {
        // Below the supplier side's last line (its warranty and settlement), not over it.
        m_line += 11;
        // An H of -1 lets the formulas below serve the full width: R becomes L + 1 and width
        // becomes W - 1.
        H = -1;
    }
    // On a wide page m_line is still T + 1, so Tr equals T and both sides share their rows. On a
    // narrow one Tr is T + 11, which puts the first customer row at T + 12.
    const int Tr = m_line - 1;
    const int R = L + H + 2;
    const int width = W - H - 2;
    if (frames) {
        DrawHLine(Tr + 1, L + H, L + W);
        Put(Caption(kCustomer), Tr + 1, R, -1, L'L');
        DrawHLine(Tr + 7, L + H, L + W);
        Put(Caption(kRecipient), Tr + 7, R, -1, L'L');
    }
    const CString idClient = FieldText(g_rsReclaim, CDbfReclaim::kIdClient);
    if (!idClient.IsEmpty() && client.Find(idClient.Text(), ColumnKey(CDbfClient::kIdClient))) {
        // The parent buys for its branch when there is one.
        const CString parent = FieldText(client, CDbfClient::kIdParent);
        // A search for the parent may have moved the cursor without a match, so the client is
        // looked up again and is then printed as the buyer itself.
        if (parent.IsEmpty() || !client.Find(parent.Text(), ColumnKey(CDbfClient::kIdClient)))
            (void)client.Find(idClient.Text(), ColumnKey(CDbfClient::kIdClient));
        Put(FieldText(client, CDbfClient::kName), Tr + 2, R, width, L'L');
        Put(FieldText(client, CDbfClient::kStreet), Tr + 3, R, width, L'L');
        Put(Joined({FieldText(client, CDbfClient::kZip), CString(L" "), FieldText(client, CDbfClient::kCity)}), Tr + 4, R,
            width, L'L');
        Put(Joined({Caption(kIcoLabel), FieldText(client, kIco), Caption(kDicLabel), FieldText(client, kDic)}), Tr + 5, R,
            width, L'L');
        Put(Caption(kBankLabel), Tr + 6, R, width, L'L');
        Put(BankText(client), Tr + 6, R, W - H - 3, L'R');

        (void)client.Find(idClient.Text(), ColumnKey(CDbfClient::kIdClient));
        // The search above put the cursor back on the reclaim's own client, so the recipient is
        // printed here even when the buyer was its parent.
        Put(Joined({Caption(kClientNumber), idClient}), Tr + 8, R, width, L'L');
        Put(FieldText(client, CDbfClient::kName), Tr + 9, R, width, L'L');
        Put(FieldText(client, CDbfClient::kStreet), Tr + 10, R, width, L'L');
        Put(Joined({FieldText(client, CDbfClient::kZip), CString(L" "), FieldText(client, CDbfClient::kCity)}), Tr + 11, R,
            width, L'L');
        Put(Joined({FieldText(client, kContactPerson), CString(L" "), FieldText(client, kMobileTel), CString(L" "),
                    FieldText(client, kTel)}),
            Tr + 12, R, width, L'L');
    }

    // Steps past the last customer row, Tr + 12, in both layouts: to T + 13 when wide and to T +
    // 24 when narrow.
    m_line += 12;
    if (frames) DrawHLine(m_line, L, L + W);
    if (narrow) m_line += 3;
    if (frames) DrawHLine(m_line, L, right);
    ++m_line;

    const CString comment = FieldText(g_rsReclaim, CDbfReclaim::kComment);
    if (!comment.IsEmpty()) {
        CString note = FillIn(Text(IDS_RECLAIM_PRINT_NOTE), comment);
        note.RemoveDiacritics();
        // Lines are cut by character count, not at words: 170 characters at W 80 give lines of 80,
        // 80 and 10. The test of W prevents a step of 0, with which the loop would not end.
        for (int at = 0; at < note.Length() && W > 0; at += W) {
            Put(CString(note.Text() + at, std::min(W, note.Length() - at)), m_line, L, W, L'L');
            ++m_line;
        }
        if (frames) DrawHLine(m_line, L, right);
        ++m_line;
    }
}

void CPCReclaim::PrintSignatures() {
    const int L = m_leftMargin;
    const int W = m_width - m_leftMargin - m_rightMargin;
    const int right = m_width - m_rightMargin;
    const int P = m_height;
    const int B = m_bottomMargin;
    CString today;
    if (CString* text = CDateTime::Now().Format()) today = *text;

    if (W >= 50) {
        // The table is drawn whole or not at all. With height 66 and bottom margin 2 the limit is
        // 61, so it is drawn when m_line is 50 but not when it is 51. A page height of 0 skips the
        // check.
        if (P > 0 && m_line + 10 >= P - B - 3) return;
        const int H = W / 2;
        const int Q = H / 2;
        const int S = ++m_line;
        // With L 0 and W 80 the rules stand at 0, 20, 40, 60 and 80. The first column holds the
        // date and stamp captions, so the three labels start at columns[1].
        const int columns[] = {L, L + Q, L + H, L + 3 * H / 2, L + 2 * H};
        for (int c : columns) DrawVLine(c, S, S + 6);
        for (int line : {S, S + 2, S + 4, S + 6}) DrawHLine(line, L, right);
        const UINT labels[] = {IDS_RECLAIM_ISSUED_BY, IDS_RECLAIM_HANDED_OVER, IDS_RECLAIM_GOODS_TAKEN};
        for (int i = 0; i < 3; ++i) {
            Put(Text(labels[i]), S + 1, columns[i + 1] + 1, Q - 1, L'C');
            Put(today, S + 3, columns[i + 1] + 1, Q - 1, L'C');
        }
        Put(Text(IDS_RECLAIM_DATE), S + 3, L + 1, Q - 1, L'C');
        Put(Caption(kStamp), S + 5, L + 1, Q - 1, L'C');
        m_line = S + 7;
        return;
    }

    if (P > 0 && m_line + 12 >= P - B - 3) return;
    // The labels follow the order module's current document: who hands over and who takes.
    const uint32_t kind = CurrentOrderTypeFlags() & 7;
    UINT second = IDS_RECLAIM_HANDED_OVER, third = IDS_RECLAIM_DOCUMENT_TAKEN;
    // Kind 0 keeps both defaults. A cash payment of kind 1 or 4 prints goods taken, then cash
    // taken; kind 2 or 3 prints the reverse. The other cases print handed over, then goods taken.
    if (kind != 0) {
        if (!CurrentDocumentIsCashPayment() || kind >= 5) {
            third = IDS_RECLAIM_GOODS_TAKEN;
        } else if (kind == 1 || kind == 4) {
            second = IDS_RECLAIM_GOODS_TAKEN;
            third = IDS_RECLAIM_CASH_TAKEN;
        } else {
            second = IDS_RECLAIM_CASH_TAKEN;
            third = IDS_RECLAIM_GOODS_TAKEN;
        }
    }
    // The first cell holds the longest of its labels whole; the date cell the date.
    int labelWidth = 0;
    for (UINT id : {static_cast<UINT>(IDS_RECLAIM_ISSUED_BY), second, third}) {
        CString label = Text(id);
        label.RemoveDiacritics();
        labelWidth = std::max(labelWidth, label.Length());
    }
    // With W 42, a longest label of 17 and a date of 10 characters, first is 18 and dateCell is
    // 11, since 28 - 18 would be too small. The rules then stand at L, L + 18, L + 29 and L + 41.
    const int first = std::max(W / 3, labelWidth + 1);
    const int dateCell = std::max(2 * W / 3 - first, today.Length() + 1);
    const int columns[] = {L, L + first, L + first + dateCell, L + W - 1};
    const int S = ++m_line;
    for (int c : columns) DrawVLine(c, S, S + 8);
    // Five rules two lines apart leave four rows for text between them: S1, S1 + 2, S1 + 4 and S1
    // + 6.
    for (int line = S; line <= S + 8; line += 2) DrawHLine(line, L, right);
    const int S1 = S + 1;
    Put(Text(IDS_RECLAIM_ISSUED_BY), S1 + 2, L + 1, first - 1, L'C');
    Put(Text(second), S1 + 4, L + 1, first - 1, L'C');
    Put(Text(third), S1 + 6, L + 1, first - 1, L'C');
    Put(Text(IDS_RECLAIM_DATE), S1, columns[1] + 1, dateCell - 1, L'C');
    for (int line : {S1 + 2, S1 + 4, S1 + 6}) Put(today, line, columns[1] + 1, dateCell - 1, L'C');
    Put(Caption(kStamp), S1, columns[2] + 1, columns[3] - columns[2] - 1, L'C');
    m_line = S1 + 10;
}
