// What the price-list forms do to the tables, without windows: the virtual
// price-list update with its questions and its taking back, the identifiers
// new lists propose, the shared cursors the frame prepares, and the tier row
// the item page reads and writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "database/Criteria.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "foundation/AppName.h"
#include "products/FormPriceListDetail.h"
#include "products/FormPriceListFrame.h"
#include "products/FormProductSelect.h"
#include "products/ModPriceList.h"
#include "products/PriceListEditing.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

using Row = CDbfPriceListDetail;
using Tier = CDbfPriceListDiscount;
using pricelists::UpdateResult;

// Adds a list named after its identifier. With only an identifier given it is a kind P list
// without a base, owned by R1. The row stays pending until the caller runs data.Commit().
void List(SalesData& data, const wchar_t* id, const wchar_t* type = L"P", const wchar_t* base = L"",
          const wchar_t* coefficient = L"0", const wchar_t* offset = L"0", const wchar_t* owner = L"R1") {
    data.Row(g_dbfPriceList, {{"IDType", type}, {"IDPriceList", id}, {"IDPriceListBase", base},
                              {"Coefficient", coefficient}, {"Offset", offset}, {"Name", id}, {"AID", owner}});
}

// Adds one product row to a list. Like List, it leaves the row uncommitted, which
// NoPutsBackOnlyTheRecomputedPrices relies on to imitate unsaved edits.
void Price(SalesData& data, const wchar_t* list, const wchar_t* product, const wchar_t* price,
           const wchar_t* package = L"") {
    data.Row(g_dbfPriceListDetail,
             {{"IDPriceList", list}, {"IDProduct", product}, {"PriceUnit", price}, {"IDPriceListPackage", package}});
}

// Every row's PriceUnit by "list/product" (packaged rows as "list/product/package").
std::map<std::wstring, double> Prices() {
    // Rows sharing list, product and package fall on one key, and the last one read wins. The
    // tests look keys up with at(), so a row that has vanished throws and fails the test instead
    // of reading as zero.
    std::map<std::wstring, double> prices;
    CRecordsetMaster rs(&g_dbfPriceListDetail);
    for (bool on = rs.MoveFirst(); on; on = rs.MoveNext()) {
        std::wstring key = std::wstring(rs.GetField(Row::kIdPriceList).GetText().Text()) + L"/" +
                           rs.GetField(Row::kIdProduct).GetText().Text();
        const CString package = rs.GetField(Row::kIdPackage).GetText();
        if (!package.IsEmpty()) key += std::wstring(L"/") + package.Text();
        prices[key] = rs.GetField(Row::kPriceUnit).GetDouble();
    }
    return prices;
}

// Flags the first row of the list and product, whatever its package, as kept by hand. The ASSERT
// and FAIL macros need a void function and return only from this helper, so the calling test runs
// on after a failure here.
void SetManual(const wchar_t* list, const wchar_t* product) {
    CRecordsetMaster rs(&g_dbfPriceListDetail);
    for (bool on = rs.MoveFirst(); on; on = rs.MoveNext())
        if (rs.GetField(Row::kIdPriceList).GetText().Equals(list) && rs.GetField(Row::kIdProduct).GetText().Equals(product)) {
            rs.GetField(Row::kManualUpdate).SetText(L"1");
            ASSERT_TRUE(rs.Update());
            return;
        }
    FAIL() << "no row";
}

// Stands the form's cursor on the list, as opening its detail form does.
void OpenList(const wchar_t* id) {
    // The cursor is shared, so criteria set earlier are cleared before the search; otherwise they
    // could hide the wanted list.
    replication::ResetRecordsetCriteria(SharedPriceListFormCursor, true);
    // A failed search ends only this helper; the test carries on and reports the failure along
    // with its own.
    ASSERT_TRUE(SharedPriceListFormCursor.Find(id, ColumnKey(CDbfPriceList::kIdPriceList)));
}

// Base list B (X1 200, X2 100, X4 with an empty price), derived list V (Coefficient 10, Offset 5) over it with
// X1, X2, X3 (missing from B), X4, X5 (missing from B) and M (kept by hand at 50), and list N without a base.
void DerivedFixture(SalesData& data) {
    // All six products exist, but V receives only X1, X2 and M here. Tests that need X3, X4 or X5
    // in V add those rows themselves, so each one decides which questions the update will ask.
    for (const wchar_t* id : {L"X1", L"X2", L"X3", L"X4", L"X5", L"M"}) data.Product(id);
    List(data, L"B");
    List(data, L"V", L"P", L"B", L"10", L"5");
    List(data, L"N");
    Price(data, L"B", L"X1", L"200");
    Price(data, L"B", L"X2", L"100");
    // X4 is present in B but has no price, a different case from X3 and X5, which have no row in B
    // at all. The update words its question differently for the two.
    Price(data, L"B", L"X4", L"");
    Price(data, L"B", L"M", L"300");
    // The price 1 is neither of the computed results 175 and 85, so a test can tell a recomputed
    // row from an untouched or restored one.
    for (const wchar_t* id : {L"X1", L"X2"}) Price(data, L"V", id, L"1");
    Price(data, L"V", L"M", L"50");
    Price(data, L"N", L"X1", L"7");
    data.Commit();
    SetManual(L"V", L"M");
    // SetManual wrote through its own cursor and not through data, so the table is named here
    // before the second commit.
    data.Touch(g_dbfPriceListDetail);
    // Nothing of the fixture may stay pending: later tests compare the table file byte for byte
    // and expect IsChanged() to be false after a refused update.
    data.Commit();
}

TEST(VirtualPriceList, DerivedRowsFollowTheBaseAndHandKeptRowsStay) {
    SalesData data;
    DerivedFixture(data);
    MessageBoxRecorder boxes;
    OpenList(L"V");
    // Read after the fixture's commits and before the update, so any difference found later could
    // only come from the update itself.
    const auto fileBefore = ReadFileBytes(data.File(L"price_list_detail.dbf"));

    // The update takes no list argument: it works on the list where OpenList left the form's
    // cursor.
    EXPECT_EQ(UpdateResult::kDone, pricelists::UpdateVirtualPriceList());

    const auto prices = Prices();
    // The percentage comes off first, then the fixed offset: 200 less 10 percent is 180, less 5 is
    // 175. Taking the offset first would give 175.5. X2 goes the same way from 100 over 90 to 85.
    EXPECT_DOUBLE_EQ(175, prices.at(L"V/X1"));
    EXPECT_DOUBLE_EQ(85, prices.at(L"V/X2"));
    // Computed from its base price of 300, M would be 265. The manual flag keeps it at 50.
    EXPECT_DOUBLE_EQ(50, prices.at(L"V/M"));
    EXPECT_DOUBLE_EQ(200, prices.at(L"B/X1"));
    EXPECT_TRUE(boxes.Shown().empty());
    // Pending until the detail form commits: the file is as it was.
    EXPECT_TRUE(g_dbfPriceListDetail.IsChanged());
    EXPECT_TRUE(fileBefore == ReadFileBytes(data.File(L"price_list_detail.dbf")));
}

TEST(VirtualPriceList, MissingProductsAndPricesAreAskedAboutAndYesSkipsThem) {
    SalesData data;
    DerivedFixture(data);
    // X3 has no row in B and X4 has one with an empty price, so both kinds of question come up in
    // one run.
    Price(data, L"V", L"X3", L"3");
    Price(data, L"V", L"X4", L"4");
    data.Commit();
    MessageBoxRecorder boxes;
    // The answers are used up in the order the boxes appear, one for each problem row.
    boxes.Script({IDYES, IDYES});
    OpenList(L"V");

    // Skipped rows do not make the update a failure: it still counts as done when every question
    // was answered Yes.
    EXPECT_EQ(UpdateResult::kDone, pricelists::UpdateVirtualPriceList());

    const auto& shown = boxes.Shown();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(L"Cenu produktu 'X3' ID(X3) nelze aktualizovat.\r\rV ceníku, na kterém je tento ceník založen (B) nebyl "
              L"tento produkt nalezen.\r\rChcete a aktualizaci pokračovat?",
              shown[0].text);
    EXPECT_NE(std::wstring::npos, shown[1].text.find(L"ID(X4)"));
    EXPECT_NE(std::wstring::npos, shown[1].text.find(L"není vyplněna cena za jednotku"));
    for (const ShownMessageBox& box : shown) {
        // The second button is No, so pressing Enter without reading picks the answer that takes
        // the update back.
        EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2), box.type);
        EXPECT_EQ(std::wstring(GetApplicationName()), box.caption);
    }
    const auto prices = Prices();
    // A skipped row keeps the price it had, while the rows that could be computed are still
    // updated in the same run.
    EXPECT_DOUBLE_EQ(3, prices.at(L"V/X3"));
    EXPECT_DOUBLE_EQ(4, prices.at(L"V/X4"));
    EXPECT_DOUBLE_EQ(175, prices.at(L"V/X1"));
    EXPECT_DOUBLE_EQ(85, prices.at(L"V/X2"));
}

TEST(VirtualPriceList, NoPutsBackOnlyTheRecomputedPrices) {
    SalesData data;
    DerivedFixture(data);
    Price(data, L"V", L"X3", L"3");
    Price(data, L"V", L"X5", L"5");
    data.Commit();
    // Not yet saved in the detail form: a row the picker added and a price typed by hand.
    Price(data, L"V", L"X4", L"44");
    // This row belongs to a list the update does not touch, so its unsaved 8 must outlive the
    // taking back as well.
    CRecordsetMaster rs(&g_dbfPriceListDetail);
    for (bool on = rs.MoveFirst(); on; on = rs.MoveNext())
        if (rs.GetField(Row::kIdPriceList).GetText().Equals(L"N")) {
            rs.GetField(Row::kPriceUnit).SetText(L"8");
            ASSERT_TRUE(rs.Update());
        }
    MessageBoxRecorder boxes;
    // X3 is skipped, X4 (empty base price) is skipped, X5 is answered No.
    boxes.Script({IDYES, IDYES, IDNO});
    OpenList(L"V");

    // One No undoes the whole run, including rows computed before the question and rows already
    // skipped with Yes.
    EXPECT_EQ(UpdateResult::kTakenBack, pricelists::UpdateVirtualPriceList());

    // Three problem rows give three questions; the taking back shows no box of its own.
    EXPECT_EQ(3u, boxes.Shown().size());
    const auto prices = Prices();
    // Back at the fixture's 1, not at the computed 175 and 85.
    EXPECT_DOUBLE_EQ(1, prices.at(L"V/X1"));
    EXPECT_DOUBLE_EQ(1, prices.at(L"V/X2"));
    // The unsaved values 44 and 8 are still there, so they were neither rolled back nor replaced
    // by what the file holds.
    EXPECT_DOUBLE_EQ(44, prices.at(L"V/X4"));
    EXPECT_DOUBLE_EQ(8, prices.at(L"N/X1"));
    EXPECT_DOUBLE_EQ(50, prices.at(L"V/M"));
}

TEST(VirtualPriceList, AListWithoutABaseIsRefusedAndNothingChanges) {
    SalesData data;
    DerivedFixture(data);
    MessageBoxRecorder boxes;
    OpenList(L"N");

    // The refusal comes before any row is written: one error box with only an OK button, and a
    // table without pending changes.
    EXPECT_EQ(UpdateResult::kNoBase, pricelists::UpdateVirtualPriceList());

    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Ceník nelze aktualizovat, protože není specifikován ceník, na kterém je tento ceník založen.",
              boxes.Shown()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONERROR), boxes.Shown()[0].type);
    EXPECT_FALSE(g_dbfPriceListDetail.IsChanged());
}

TEST(PriceListIds, NewListsProposeTheirKindsTemplate) {
    SalesData data;
    // The gap between PL001 and PL007 is deliberate test data: the proposal follows the highest
    // number, giving PL008, and does not fill the hole at PL002.
    List(data, L"PL001");
    List(data, L"PL007");
    List(data, L"AC001", L"A");
    data.Commit();
    const struct {
        wchar_t kind;
        // Numbers run separately for each kind. D has no list yet and starts at DI001, while the
        // single AC001 leads to AC002.
        const wchar_t* expected;
    } cases[] = {{L'P', L"PL008"}, {L'D', L"DI001"}, {L'A', L"AC002"}};
    for (const auto& c : cases) {
        CString id;
        EXPECT_EQ(S_OK, pricelists::ProposeListId(nullptr, c.kind, &id)) << static_cast<char>(c.kind);
        EXPECT_STREQ(c.expected, id.Text()) << static_cast<char>(c.kind);
    }
}

// Reads the identifiers in the order of one sort slot. It leaves the cursor on that slot and past
// its last row, so a caller that needs another order must select it again.
std::vector<std::wstring> SlotIds(CRecordsetMaster& cursor, int slot) {
    std::vector<std::wstring> ids;
    cursor.SelectSortSlot(slot);
    for (bool on = cursor.MoveFirst(); on; on = cursor.MoveNext())
        ids.push_back(cursor.GetField(CDbfPriceList::kIdPriceList).GetText().Text());
    return ids;
}

TEST(PriceListCursors, ReloadOrdersTheVisibleListsByKind) {
    SalesData data;
    // P2 is added before P1 so that an order by identifier can be told from the order of
    // insertion.
    List(data, L"P2");
    List(data, L"D1", L"D");
    List(data, L"P1");
    List(data, L"A1", L"A");
    List(data, L"P0", L"P", L"", L"0", L"0", L"R2");  // another representative's
    // An owner of * makes the list visible alongside R1's own, whereas P0 of R2 is missing from
    // the slots checked below.
    List(data, L"S1", L"P", L"", L"0", L"0", L"*");
    data.Commit();

    pricelists::PrepareSharedPriceListCursors();

    // Slots 0, 1 and 2 of this cursor hold kinds P, D and A, each with its own lists only. The
    // other cursor has all visible lists together in slot 0.
    EXPECT_EQ((std::vector<std::wstring>{L"P1", L"P2", L"S1"}), SlotIds(SharedPriceListByTypeCursor, 0));
    EXPECT_EQ((std::vector<std::wstring>{L"D1"}), SlotIds(SharedPriceListByTypeCursor, 1));
    EXPECT_EQ((std::vector<std::wstring>{L"A1"}), SlotIds(SharedPriceListByTypeCursor, 2));
    EXPECT_EQ((std::vector<std::wstring>{L"A1", L"D1", L"P1", L"P2", L"S1"}), SlotIds(SharedPriceListCursor, 0));
    // No criterion stays behind: in natural order every row passes.
    for (CRecordsetMaster* cursor : {&SharedPriceListByTypeCursor, &SharedPriceListCursor}) {
        cursor->SelectSortSlot(CRecordsetMaster::kNaturalOrder);
        int count = 0;
        for (bool on = cursor->MoveFirst(true); on; on = cursor->MoveNext(true)) ++count;
        // Six is every list added above, P0 included, so ownership is filtered by the sort slots
        // and not by a criterion on the cursor.
        EXPECT_EQ(6, count);
    }
}

// Rows of list V: X1 without a package, X1 in package K, and X2; tiers of X1 in K and of X2 in list V,
// and one of X1 without a package in another list.
void TierFixture(SalesData& data) {
    for (const wchar_t* id : {L"X1", L"X2"}) data.Product(id);
    List(data, L"V");
    List(data, L"W");
    Price(data, L"V", L"X1", L"10");
    Price(data, L"V", L"X1", L"9", L"K");
    Price(data, L"V", L"X2", L"20");
    data.Row(g_dbfPriceListDiscount, {{"IDPriceList", L"V"}, {"IDProduct", L"X1"}, {"IDPricePkg", L"K"}, {"Pcs1", L"5"}});
    data.Row(g_dbfPriceListDiscount, {{"IDPriceList", L"V"}, {"IDProduct", L"X2"}, {"Pcs1", L"12"}, {"Price1", L"18"}});
    // A decoy: if the lookup ignored the list, the X1 row of V without a package would wrongly
    // show 99.
    data.Row(g_dbfPriceListDiscount, {{"IDPriceList", L"W"}, {"IDProduct", L"X1"}, {"Pcs1", L"99"}});
    data.Commit();
}

// Stands the row cursor on the row of the product and package.
bool StandOnRow(const wchar_t* product, const wchar_t* package) {
    // Moves the shared cursor itself, since the tier functions read the row it stands on. The list
    // is not compared, so callers first narrow the cursor with FilterListRows.
    CRecordsetMaster& rows = SharedPriceListRowCursor;
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true))
        if (rows.GetField(Row::kIdProduct).GetText().Equals(product) &&
            rows.GetField(Row::kIdPackage).GetText().Equals(package))
            return true;
    return false;
}

// Counts tiers of all lists, so an added row shows up even if it landed under the wrong list.
// After TierFixture the count is 3.
int TierRowCount() {
    CRecordsetMaster rs(&g_dbfPriceListDiscount);
    int count = 0;
    for (bool on = rs.MoveFirst(); on; on = rs.MoveNext()) ++count;
    return count;
}

TEST(PriceListTiers, ARowFindsTheTierOfItsProductAndPackageInItsList) {
    SalesData data;
    TierFixture(data);
    pricelists::FilterListRows(L"V");
    // X1 appears with and without package K. Only the packaged row has a tier in V, so the package
    // must match exactly, an empty one included.
    const struct {
        const wchar_t* product;
        const wchar_t* package;
        const wchar_t* pcs1;  // null: no tier row
    } cases[] = {{L"X1", L"", nullptr}, {L"X1", L"K", L"5"}, {L"X2", L"", L"12"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(StandOnRow(c.product, c.package)) << c.product;
        // The texts are loaded before FindTierOfRow is called, so LoadTierTexts has to find the
        // tier by itself and return empty texts when there is none.
        const pricelists::TierTexts texts = pricelists::LoadTierTexts(SharedPriceListRowCursor);
        EXPECT_EQ(c.pcs1 != nullptr, pricelists::FindTierOfRow(SharedPriceListRowCursor)) << c.product << c.package;
        EXPECT_STREQ(c.pcs1 ? c.pcs1 : L"", texts[0].Text()) << c.product << c.package;
    }
    ASSERT_TRUE(StandOnRow(L"X2", L""));
    // Quantity and price alternate in the texts: index 0 is the first tier's quantity, 12, and
    // index 1 its price, 18.
    EXPECT_STREQ(L"18", pricelists::LoadTierTexts(SharedPriceListRowCursor)[1].Text());
}

TEST(PriceListTiers, EmptyEditsAddNoTierRowAndOneQuantityAddsOne) {
    SalesData data;
    TierFixture(data);
    // X2 in package K has no tier, although X2 without a package does. Saving for it must add a
    // row and leave the existing one alone.
    Price(data, L"V", L"X2", L"19", L"K");
    data.Commit();
    pricelists::FilterListRows(L"V");
    ASSERT_TRUE(StandOnRow(L"X1", L""));
    const int before = TierRowCount();

    // Saving only empty texts for a row without a tier counts as success, yet creates nothing.
    EXPECT_TRUE(pricelists::SaveTierTexts(SharedPriceListRowCursor, pricelists::TierTexts{}));
    EXPECT_EQ(before, TierRowCount());

    ASSERT_TRUE(StandOnRow(L"X2", L"K"));
    pricelists::TierTexts texts;
    texts[0] = L"10";
    EXPECT_TRUE(pricelists::SaveTierTexts(SharedPriceListRowCursor, texts));
    EXPECT_EQ(before + 1, TierRowCount());
    // This also stands the shared tier cursor on the new row, which the checks below read.
    ASSERT_TRUE(pricelists::FindTierOfRow(SharedPriceListRowCursor));
    CRecordsetMaster& tier = SharedPriceListTierCursor;
    // The new row takes list, product and package from the price row, not from the texts.
    EXPECT_DOUBLE_EQ(10, tier.GetField(Tier::TierColumn(1)).GetDouble());
    EXPECT_STREQ(L"V", tier.GetField(Tier::kIdPriceList).GetText().Text());
    EXPECT_STREQ(L"X2", tier.GetField(Tier::kIdProduct).GetText().Text());
    EXPECT_STREQ(L"K", tier.GetField(Tier::kIdPackage).GetText().Text());
    EXPECT_STREQ(L"R1", tier.GetField(3).GetText().Text());
    // A tier left blank is stored as empty, not as zero.
    EXPECT_TRUE(tier.GetField(Tier::TierColumn(2)).GetText().IsEmpty());

    // The same texts again change nothing; a changed one is written into that row.
    texts[1] = L"7,5";
    EXPECT_TRUE(pricelists::SaveTierTexts(SharedPriceListRowCursor, texts));
    EXPECT_EQ(before + 1, TierRowCount());
    ASSERT_TRUE(pricelists::FindTierOfRow(SharedPriceListRowCursor));
    EXPECT_DOUBLE_EQ(7.5, SharedPriceListTierCursor.GetField(Tier::TierColumn(1) + 1).GetDouble());
}

// The row list of list V over the tier fixture, its view built as when it is shown.
struct RowList {
    CFormPriceListDetailBase::CFormList list;
    CRecordset row{&SharedPriceListRowCursor};

    RowList() {
        OpenList(L"V");
        list.ResetFilter();
        (void)list.ApplyColumnFilters(false);
    }
    // Returns the row's index in the view, or -1 if it is not listed. On a match the member row is
    // left standing on it.
    int RowOf(const wchar_t* product, const wchar_t* package = L"") {
        for (int r = 0; r < list.GetRowCount(); ++r)
            if (list.MoveToRow(&row, r) && row.GetField(Row::kIdProduct).GetText().Equals(product) &&
                row.GetField(Row::kIdPackage).GetText().Equals(package))
                return r;
        return -1;
    }
    std::wstring Cell(int r, int column) {
        // The marker matches no expected text, so a failed move cannot pass for an empty cell.
        if (!list.MoveToRow(&row, r)) return L"####";
        // A negative position names the descriptor column itself, shown or not.
        return list.FormatCellText(&row, nullptr, -column).Text();
    }
};

TEST(PriceListRowList, TierCellsComeFromTheTierOfTheRowsProductAndPackage) {
    SalesData data;
    TierFixture(data);
    RowList rows;
    using L = CFormPriceListDetailBase::CFormList;
    const int x2 = rows.RowOf(L"X2");
    const int x1k = rows.RowOf(L"X1", L"K");
    const int x1 = rows.RowOf(L"X1");
    ASSERT_GE(x2, 0);
    EXPECT_EQ(L"12", rows.Cell(x2, L::kColFirstTier));
    EXPECT_EQ(L"18", rows.Cell(x2, L::kColFirstTier + 1));
    // Three columns on lies in the second tier, which the fixture never fills, so the cell is
    // blank.
    EXPECT_EQ(L"", rows.Cell(x2, L::kColFirstTier + 3));
    EXPECT_EQ(L"5", rows.Cell(x1k, L::kColFirstTier));
    // X1 without a package has no tier in V (the one of list W is not its).
    EXPECT_EQ(L"", rows.Cell(x1, L::kColFirstTier));
}

TEST(PriceListRowList, APriceTypedInPlaceIsKeptByHandWhereverTheColumnStands) {
    SalesData data;
    TierFixture(data);
    RowList rows;
    using L = CFormPriceListDetailBase::CFormList;
    // The order is changed so that the price column's position, 2 counted from zero, comes from
    // this layout. Code that took a position for a column number would edit or flag the wrong
    // thing.
    rows.list.m_columns.SetOrder({L::kColProduct, 3, L::kColPrice, L::kColManual});
    const int position = rows.list.m_columns.FindPosition(L::kColPrice);
    ASSERT_EQ(2, position);
    const int x2 = rows.RowOf(L"X2");
    // SetCellText takes the position in the current layout, unlike Cell, which addresses the
    // descriptor column.
    rows.list.SetCellText(x2, position, L"12,5");
    ASSERT_TRUE(rows.list.MoveToRow(&rows.row, x2));
    EXPECT_DOUBLE_EQ(12.5, rows.row.GetField(Row::kPriceUnit).GetDouble());
    // With this flag set, the row counts as kept by hand, the same state that protects M from the
    // virtual update.
    EXPECT_EQ(1, rows.row.GetField(Row::kManualUpdate).GetInt());
    // Another column edited in place leaves the flag as it was.
    const int x1 = rows.RowOf(L"X1");
    // Typing 0 into the flag's own column must leave 0; if every edit in place set the flag, it
    // would read 1.
    rows.list.SetCellText(x1, rows.list.m_columns.FindPosition(L::kColManual), L"0");
    ASSERT_TRUE(rows.list.MoveToRow(&rows.row, x1));
    EXPECT_EQ(0, rows.row.GetField(Row::kManualUpdate).GetInt());
}

TEST(PriceListRowList, PickedProductsGetRowsOfTheOpenListAndUntickedOnesGo) {
    MessageBoxRecorder boxes;
    SalesData data;
    TierFixture(data);
    data.Product(L"X3");
    data.Commit();
    RowList rows;
    CFormProductSelect picker(nullptr, 0, L"", 0, 0, 1, 0);
    // The ticks start from the products of the row cursor, which RowList has narrowed to V: X1 and
    // X2 are ticked, X3 is not.
    picker.LoadSelection(&SharedPriceListRowCursor, Row::kIdProduct, -1, 0);
    CRecordset selection(&picker.Selection());
    for (int r = 0; r < picker.GetRowCount(); ++r) {
        ASSERT_TRUE(picker.MoveToRow(&selection, r));
        const CString product = selection.GetField(CFormProductSelect::kSelProduct).GetText();
        // X1 loses its tick, X3 gets one, X2 keeps its own.
        if (product.Equals(L"X1") || product.Equals(L"X3")) {
            // Only the picker's own selection changes here. The price-list rows are altered later,
            // by ApplySelectionToPriceList.
            selection.GetField(CFormProductSelect::kSelTicked).SetInt(product.Equals(L"X3") ? 1 : 0);
            ASSERT_TRUE(selection.Update());
        }
    }
    picker.ApplySelectionToPriceList(nullptr);

    std::vector<std::wstring> listed;
    CRecordsetMaster all(&g_dbfPriceListDetail);
    for (bool on = all.MoveFirst(); on; on = all.MoveNext())
        listed.push_back(std::wstring(all.GetField(Row::kIdPriceList).GetText().Text()) + L"/" +
                         all.GetField(Row::kIdProduct).GetText().Text());
    std::sort(listed.begin(), listed.end());
    // Both X1 rows are gone, with and without the package, and X2 is not added a second time.
    // Duplicates would show, because the list keeps every row read.
    EXPECT_EQ((std::vector<std::wstring>{L"V/X2", L"V/X3"}), listed);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(PriceListActionOptions, GlobalActionsApplyToEveryListOnceStored) {
    SalesData data;
    data.Product(L"X1");
    List(data, L"P1");
    data.Row(g_dbfPriceList, {{"IDType", L"A"}, {"IDPriceList", L"A1"}, {"Coefficient", L"10"}, {"Offset", L"0"},
                              {"DateStart", L"1.12.2026"}, {"DateEnd", L"31.12.2026"}, {"Name", L"Akce"}});
    Price(data, L"P1", L"X1", L"100");
    // The action holds a row of another product: X1 gets the action's discount off its price.
    data.Product(L"X9");
    // With a row for X9 only, the action does not cover X1 by product. Whether X1 gets the
    // discount therefore depends on the stored option alone.
    Price(data, L"A1", L"X9", L"50");
    data.Commit();
    // The destructor clears the stored option even when an ASSERT leaves the test early, so G does
    // not carry over into other tests.
    struct OptionsReset {
        ~OptionsReset() { (void)CSettingValue(L"Forms\\mod_price_list", L"Options").SetString(L""); }
    } reset;
    (void)CSettingValue(L"Forms\\mod_price_list", L"Options").SetString(L"");
    ModPriceList().PreparePriceListCursors();
    const CDateTime today = CDateTime::Zero();
    double price = 0;
    CString action;
    EXPECT_FALSE(ModPriceList().GetActionPrice(L"P1", &price, nullptr, &action, L"X1", 100, today, 1));

    CFormPriceListFrame::CActionList::CPropertyPageList page;
    // Argument 0 reads the stored options into the page and 1 writes them back. Assigning
    // m_engineOptions alone stores nothing.
    page.PersistSettings(0);
    EXPECT_TRUE(page.m_engineOptions.IsEmpty());
    page.m_engineOptions = L"G";
    page.PersistSettings(1);

    EXPECT_STREQ(L"G", CSettingValue(L"Forms\\mod_price_list", L"Options").GetString().Text());
    // The same call with the same date now succeeds, without preparing the cursors again, so the
    // stored option takes effect at once.
    ASSERT_TRUE(ModPriceList().GetActionPrice(L"P1", &price, nullptr, &action, L"X1", 100, today, 1));
    // The action's coefficient of 10 percent comes off the 100 passed in, and its offset is 0. The
    // 50 of the X9 row plays no part.
    EXPECT_DOUBLE_EQ(90, price);
    EXPECT_STREQ(L"A1", action.Text());
}

}  // namespace
