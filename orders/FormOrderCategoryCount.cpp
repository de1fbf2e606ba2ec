/*
 * Sums the open document's lines into one work table row per product family and shows those rows
 * in a grid. ResetFilter starts the work: it binds the work table and calls Compute, which breaks
 * sets into components, sums per product, sorts, and merges neighbouring products into rows.
 * Names, comments and nicknames are not stored in the rows but looked up through m_products when a
 * cell is drawn. The kCmdByCode command flips m_byCode, which splits a family further by the start
 * of the product code. The rows are temporary: Compute discards the earlier ones, and so do OK and
 * Cancel.
 */
#include "orders/FormOrderDetail.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "clients/ClientProductList.h"
#include "database/Criteria.h"
#include "framework/CtlCommandBar.h"
#include "framework/FrameworkState.h"
#include "orders/FormOrderLines.h"
#include "orders/ModOrder.h"
#include "products/FormProductDetail.h"
#include "products/ModVAT.h"
#include "products/ProductServices.h"
#include "resources/ListFormIds.h"
#include "resources/OrderPrintIds.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"
#include "tables/WorkTableObjects.h"

DEFINE_CLASS_RECORD_NAMED(CFormOrderDetail::CFormCategoryCount, CFormRecordsetFilter,
                          "CFormOrderDetail::CFormCategoryCount");

namespace {

using Page = CFormOrderDetail::CFormCategoryCount;
using Line = CDbfOrderDetail;
using Prod = CDbfProduct;

constexpr unsigned kListStyle = 0x98FA000;
constexpr int kProductComment = 24;
constexpr int kProductNickname = 20;
constexpr unsigned kText = GridColumn::kKindText;
constexpr unsigned kComputed = GridColumn::kKindComputed;
constexpr unsigned kNumber = static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight;

// The values are indexes into the column array built in Columns(): kCellOrdered is 5 because
// kOrdered is its sixth entry. Moving a column there means changing the number here.
enum Cell : int { kCellName = 1, kCellComment = 2, kCellNickname = 3, kCellOrdered = 5, kCellDelivered = 6, kCellCount = 10 };

GridColumn g_columns[kCellCount];

GridColumn* Columns() {
    // The first column's flags serve as the "already filled" mark. g_grid points at the array
    // itself, so it is filled in place and sees the columns without being changed.
    if (g_columns[0].flags == 0) {
        const GridColumn columns[kCellCount] = {
            GridColumnOf(Page::kGroup, kText | GridColumn::kFlagLink, 0,
                         reinterpret_cast<uintptr_t>(static_cast<CObject*>(&g_formProductDetail))),
            GridColumnOf(Page::kGroup, kComputed), GridColumnOf(Page::kGroup, kComputed),
            GridColumnOf(Page::kGroup, kComputed), GridColumnOf(Page::kCode, kText),
            GridColumnOf(Page::kOrdered, kNumber), GridColumnOf(Page::kDelivered, kNumber),
            GridColumnOf(Page::kBase, kNumber), GridColumnOf(Page::kVat, kNumber), GridColumnOf(Page::kTotal, kNumber),
        };
        std::copy(std::begin(columns), std::end(columns), g_columns);
    }
    return g_columns;
}

GridDescriptor g_grid = {IDS_CATEGORY_COUNT_COLUMNS, kCellCount, g_columns, nullptr, kListStyle, IDD_LIST_FORM, 0,
                         IDC_LIST_VIEW, 0, 0, 0};

// Quantities to the gram: each sum rounded to three decimals after the addition.
double AddQuantity(double sum, double value) { return std::round((sum + value) * 1000.0) / 1000.0; }

// The two quantities are rounded at each addition; base and VAT are added unrounded.
struct Sums {
    double ordered = 0, delivered = 0, base = 0, vat = 0;
};

CString Text(CRecordset& rs, int column) { return rs.GetField(column).GetText(); }

}  // namespace

// Rebuilds the work rows from the document and returns how many were written. byCode starts a new
// row also when the code prefix changes within a family.
int Page::Compute(CRecordsetMaster& rows, CModOrder& module, bool byCode) {
    (void)rows.DiscardTableChanges();
    // The document's lines summed per product at full precision; a set counts as its components.
    std::map<std::wstring, Sums> byProduct;
    // The multiplier is the number of component pieces in one set and scales all four values. Zero
    // or a negative number leaves them as passed.
    auto add = [&](const CString& product, double multiplier, double ordered, double delivered, double base, double vat) {
        if (multiplier > 0) {
            ordered *= multiplier;
            delivered *= multiplier;
            base *= multiplier;
            vat *= multiplier;
        }
        // The first access to a product creates its entry with zero sums, so no separate insertion
        // is needed.
        Sums& sums = byProduct[product.Text()];
        sums.ordered = AddQuantity(sums.ordered, ordered);
        sums.delivered = AddQuantity(sums.delivered, delivered);
        sums.base += base;
        sums.vat += vat;
    };
    CRecordsetMaster lines(&g_dbfOrderDetail);
    lines.SetCriteria(Line::kIdOrder, std::make_unique<CCriteriaString>(module.IDOrder.Text(), CCriteria::kEqual), 0, false);
    // With no open document the body never runs, even if rows with an empty order ID exist.
    for (bool on = lines.MoveFirst(true); on && !module.IDOrder.IsEmpty(); on = lines.MoveNext(true)) {
        const CString product = Text(lines, Line::kIdProduct);
        const double ordered = lines.GetField(Line::kOrderPcs).GetDouble();
        const double delivered = lines.GetField(Line::kDeliveredPcs).GetDouble();
        if (!IsSetProduct(product.Text())) {
            add(product, 1, ordered, delivered, lines.GetField(Line::kBase).GetDouble(),
                lines.GetField(Line::kTotalVat).GetDouble());
            continue;
        }
        // A set line's own base and VAT are not used: its components are priced one by one, all
        // with the VAT rate of the set line.
        double rate = 0;
        (void)ModVAT().GetVatRate(Text(lines, Line::kIdVat).Text(), &rate);
        CRecordsetMaster components(&g_dbfProductSet);
        components.SetCriteria(CDbfProductSet::kIdSet, std::make_unique<CCriteriaString>(product.Text(), CCriteria::kEqual),
                               0, false);
        AddClientProductListCriteria(module.IDClient.Text(), &components, CDbfProductSet::kIdProduct, 0);
        for (bool c = components.MoveFirst(true); c; c = components.MoveNext(true)) {
            const CString component = Text(components, CDbfProductSet::kIdProduct);
            const double n = components.GetField(CDbfProductSet::kPcs).GetDouble();
            // The price is asked for the full number of component pieces, since it may depend on
            // the quantity: 3 per set and 2 sets ask for 6.
            const double price = module.GetProductPrice(component.Text(), n * ordered, module.PriceDate, nullptr, nullptr,
                                                        nullptr, nullptr);
            // The base leaves out n because add() multiplies by it. At a price of 10, with 3 per
            // set and 2 sets ordered, 20 is passed and 60 is summed. The rate is a fraction, so
            // 0.2 makes the VAT 12.
            const double base = price * ordered;
            add(component, n, ordered, delivered, base, base * rate);
        }
    }

    // The products met, by family, code and ID; a line whose product is missing counts nowhere.
    struct Product {
        std::wstring group, code, id;
    };
    std::vector<Product> products;
    CRecordsetMaster productRows(&g_dbfProduct);
    for (const auto& entry : byProduct) {
        if (entry.first.empty() || !productRows.Find(entry.first.c_str(), ColumnKey(Prod::kIdProduct))) continue;
        const std::wstring unit = Text(productRows, Prod::kIdUnit).Text();
        const std::wstring code = Text(productRows, Prod::kCode).Text();
        products.push_back({unit, code, entry.first});
    }
    // The merging loop compares a product only with the group it has open, so members of a unit
    // must be neighbours. Sorting by the whole code also keeps equal code prefixes together.
    std::stable_sort(products.begin(), products.end(), [](const Product& a, const Product& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.code != b.code) return a.code < b.code;
        return a.id < b.id;
    });

    int written = 0;
    std::wstring group, code;
    Sums sums;
    // Writes the group held in group, code and sums. A row that cannot be added or updated is not
    // counted.
    auto write = [&] {
        if (!rows.AddNew()) return;
        rows.GetField(kGroup).SetText(group.c_str());
        rows.GetField(kCode).SetText(code.c_str());
        rows.GetField(kOrdered).SetDouble(sums.ordered);
        rows.GetField(kDelivered).SetDouble(sums.delivered);
        rows.GetField(kBase).SetDouble(sums.base);
        rows.GetField(kVat).SetDouble(sums.vat);
        rows.GetField(kTotal).SetDouble(sums.base + sums.vat);
        if (rows.Update()) ++written;
    };
    bool first = true;
    for (const Product& product : products) {
        // A product without a unit forms a family of its own under its ID. kGroup therefore holds
        // a key that FormatCellText can look up among the products.
        const std::wstring productGroup = product.group.empty() ? product.id : product.group;
        // Without byCode the row carries the prefix of the family's first product in sort order.
        const std::wstring productCode = product.code.substr(0, kCodePrefix);
        if (first) {
            group = productGroup;
            code = productCode;
            first = false;
        } else if (productGroup != group || (byCode && productCode != code)) {
            // The finished group is written and the sums cleared before the current product is
            // added, otherwise its amounts would land in the previous row.
            write();
            sums = Sums{};
            group = productGroup;
            code = productCode;
        }
        const Sums& s = byProduct[product.id];
        sums.ordered = AddQuantity(sums.ordered, s.ordered);
        sums.delivered = AddQuantity(sums.delivered, s.delivered);
        sums.base += s.base;
        sums.vat += s.vat;
    }
    // The loop writes a group only when the next one begins, so the last is left for this line.
    // With no products, first is still true and nothing is written.
    if (!first && sums.ordered != 0) write();
    return written;
}

Page::CFormCategoryCount()
    : CFormRecordsetFilter(&g_grid, nullptr, nullptr, nullptr), m_products(&g_dbfProduct, Prod::kIdProduct) {
    StampClassRecord();
    (void)Columns();
    m_contextName = "form_order_category_count";
    // The base form works on the page's own recordset, which has no table until BindWorkTable
    // attaches one.
    m_master = &m_rows;
    m_mode |= kModeFollowParent;
}

void Page::BindWorkTable() {
    // Bound once the tables exist: the page is built with the program's other forms.
    if (m_rows.Table() == &g_dbfReportCategoryCount) return;
    // The rows must be attached first, because the cursor is attached on top of them.
    m_rows.Attach(&g_dbfReportCategoryCount);
    m_cursor.Attach(&m_rows, &g_dbfReportCategoryCount);
}

INT_PTR Page::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // Each opening starts with whole families, whatever was chosen the last time.
    m_byCode = false;
    BindWorkTable();
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    // Computed rows are not for editing, so the three rights are taken away once the base class
    // has finished its initialisation.
    m_mode &= ~static_cast<unsigned>(kModeAdd | kModeDelete | kModeChange);
    if (HasOwnToolbar()) {
        const WORD own = CtlCommandBar::kOwnImage;
        const WORD codes[] = {static_cast<WORD>(own + 3), static_cast<WORD>(own + 4), CtlCommandBar::kSeparator,
                              static_cast<WORD>(own + 13), static_cast<WORD>(own + 18), 0};
        CommandBar().AddButtons(codes);
    }
    m_count = CFormOrderLines::CreateBarField(*this, kCountFieldId);
    return result;
}

void Page::ResetFilter() {
    CFormRecordsetFilter::ResetFilter();
    BindWorkTable();
    m_products.Reset();
    // The table must be bound before this call, and the number shown is the count of rows written,
    // not of products or document lines.
    const int count = Compute(m_rows, OrderModule(), m_byCode);
    if (m_count) SetWindowTextW(m_count, std::to_wstring(count).c_str());
}

CString Page::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    // The position is translated first because the cell constants are column indexes, not places
    // on the screen.
    const int cell = m_columns.PositionToColumn(position);
    if (cell == kCellName || cell == kCellComment || cell == kCellNickname) {
        if (!recordset || !recordset->IsOnRow()) return CString();
        const int column = cell == kCellName ? Prod::kName : cell == kCellComment ? kProductComment : kProductNickname;
        return m_products.Text(recordset->GetField(kGroup).GetText().Text(), column);
    }
    CString text = CFormRecordsetFilter::FormatCellText(recordset, value, position);
    // Quantities show their fraction only as far as it goes.
    if (cell == kCellOrdered || cell == kCellDelivered) text.TrimNumber();
    return text;
}

LRESULT Page::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Menu commands and button clicks carry 0 here and accelerators 1; higher notification codes
    // go straight to the base class.
    if (HIWORD(wParam) <= 1) {
        switch (LOWORD(wParam)) {
        case kCmdByCode:
            // The flag is flipped before the filters are applied, because Compute takes the
            // grouping from it at the next ResetFilter.
            m_byCode = !m_byCode;
            if (HasOwnToolbar())
                SendMessageW(CommandBar().m_hWnd, TB_CHECKBUTTON, kCmdByCode, MAKELPARAM(m_byCode ? TRUE : FALSE, 0));
            (void)ApplyColumnFilters(true);
            return 1;
        case IDOK:
        // The temporary rows are dropped first; the break then lets the base class carry out the
        // closing itself.
        case IDCANCEL: (void)m_rows.DiscardTableChanges(); break;
        default: break;
        }
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}
