// The research results one list shows: the results of one research at one
// visit (a page of the visit detail) or every result (the global list). The
// page pre-creates a row per surveyed product on the visit day, deletes the
// rows nobody touched when it is left, shows the client's previous result of
// each product beside an untouched row and copies it in on the first change,
// and adds products chosen or scanned at the shelf. A result whose DM still
// equals its DC was never changed (the result table's record hook moves DM).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "database/RecordsetMaster.h"
#include "foundation/String.h"

namespace research {

// Columns of a result row (RES).
enum ResultColumn : int {
    kResIdVisit = 7, kResIdResearch = 8, kResIdClient = 9, kResProduct = 10, kResFound = 11, kResAction = 12,
    kResPrice = 13, kResPcs1 = 14, kResFaces = 15, kResPcs2 = 16, kResPcs3 = 17, kResComment = 18, kResPcs4 = 19,
};
// Columns of a marketing product (PRMK).
enum ProductColumn : int {
    kPrmkId = 7, kPrmkManufacturer = 8, kPrmkGroup1 = 9, kPrmkGroup2 = 10, kPrmkName = 11, kPrmkEan = 12,
    kPrmkMarketShare = 13, kPrmkFaceSize = 14, kPrmkPriceMask = 15, kPrmkStockMask = 16,
};
// Columns of a research definition (MRRS) and of its product and question rows (MRDT) not named
// by the table classes.
enum DefinitionColumn : int {
    kMrrsDescription = 11, kMrrsPcs1Name = 15, kMrrsPcs2Name = 16, kMrrsPcs3Name = 17, kMrrsUfTabName = 18,
    kMrrsHideFields = 21, kMrrsPcs4Name = 26, kMrdtNumber = 10, kMrdtPcs = 13,
};
// The count columns of a result, in caption order (Pcs1 .. Pcs4).
inline constexpr int kCountColumns[4] = {kResPcs1, kResPcs2, kResPcs3, kResPcs4};
// HideFields bit that hides the promotion check box.
inline constexpr uint32_t kHidePromotionBit = 0x1000;

// Which values of the previous result the first change of an untouched row copies.
struct CopySwitches {
    bool action = true, price = true, faces = true, stock = true;
};

// The values of a result that the list shows beside a new one (texts as stored; blank stays empty).
struct ResultValues {
    CString action, price, faces;
    CString pcs[4];
};

// Whether the shelf price and the counts of a product are mandatory in a week.
struct Mandatory {
    bool price = false, counts = false;
};

class CResearchResults {
public:
    // What scanning a code did.
    enum ScanOutcome { kNoSuchProduct, kAlreadyListed, kAdded, kNotWritten };

    // Set by the visit detail for a page; empty for the global list.
    CString idVisit, idClient, idResearch;
    // Set for a page filled on its visit's day: it pre-creates rows and cleans up after itself.
    bool create = false;
    CopySwitches copy;

    // Puts the page's criteria on the result master (visit, client and research, each when set; the
    // product set when restricted) and rebuilds the history.
    void SetCriteria(CRecordsetMaster& results);
    // Restricts the page to the products of a group 1 and a group 2 code (empty: no restriction);
    // takes effect at the next SetCriteria.
    void RestrictToGroups(const wchar_t* group1, const wchar_t* group2);
    // Sets the criteria and counts the page's rows; with makeRows, first appends a result for each
    // product of the research that has none. True when the page has a row.
    bool Fill(CRecordsetMaster& results, bool makeRows);
    // The leaving clean-up: with a visit and the create flag, deletes every result of the page that
    // was never changed and saves the result table. The number of rows deleted.
    int CleanUp();

    // The client's newest result of the product at another visit; null when none.
    const ResultValues* HistoryOf(const wchar_t* product) const;
    void RebuildHistory();
    // The result row was never changed since it was created.
    static bool IsUntouched(CRecordset& row);
    // Before the first change of an untouched row: the previous result's values that the copy
    // switches name are put into the row (not written). False when nothing was copied.
    bool CopyHistoryInto(CRecordset& row);
    // A check-box cell of the list toggled: "1" when the value does not begin with "1", else "0",
    // after the history copy of an untouched row; the row is written.
    bool ToggleFlag(CRecordset& row, int column);
    // An in-place edit of a value: the history copy of an untouched row, then the value; written.
    bool SetValue(CRecordset& row, int column, const wchar_t* text);

    // Whether the page lists a result of the product.
    bool HasResult(const wchar_t* product) const;
    // Appends a result of the product for the page's visit, client and research with Found and
    // Action "0" or as given; with movedBack its DC goes one second back, so that the row counts as
    // changed and survives leaving the page. False when it could not be written.
    bool AppendResult(const wchar_t* product, const wchar_t* found, bool movedBack);
    // A scanned code: the marketing product with that EAN gets a result with Found "1" unless the
    // page lists one (or the page may not add: kNotWritten, nothing written).
    ScanOutcome AddScanned(const wchar_t* ean, bool mayAdd);
    // The marketing product chooser's answer (product, marked), every entry, hidden ones too: an
    // unmarked product loses its result, a marked one without a result gets one (Found "1", DC one
    // second back).
    void ApplyChoice(const std::vector<std::pair<CString, bool>>& marks);

    // Whether the price and the counts of the product are mandatory in the week of weekBit, by the
    // masks of the research, of its product row and of the product.
    Mandatory MandatoryFor(const wchar_t* product, uint64_t weekBit) const;

private:
    // The products the page's results name (to tell which are listed).
    std::vector<CString> ListedProducts() const;
    void SetPageCriteria(CRecordsetMaster& results, bool withGroups) const;

    std::map<std::wstring, ResultValues> m_history;
    CString m_group1, m_group2;
};

// The product rows of a research (IDProductOrQuestion of its MRDT rows of type "P", table order).
std::vector<CString> ResearchProducts(const wchar_t* idResearch);
// The marketing product with the code, by EAN; empty when none.
CString ProductByEan(const wchar_t* ean);

}  // namespace research
