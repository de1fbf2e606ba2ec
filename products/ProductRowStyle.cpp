/*
 * Works out the colours of a product row and the text of its stock cell. GetProductColours passes
 * one ProductColours through the tag of each group and then the flag letters; the tags fill only
 * what is still unset, so the first group has priority over the second. The stock functions are
 * separate from this: they look the product up and format its quantity.
 */
#include "products/ProductRowStyle.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

#include "database/Recordset.h"
#include "database/RecordsetMaster.h"
#include "tables/ProductTables.h"

namespace {

constexpr int kGroupIdColumn = 7;
constexpr int kGroupValueColumn = 9;
constexpr int kStockProductColumn = 9;
constexpr int kStockPcsColumn = 10;
constexpr uint32_t kFindInSlot0 = CRecordset::kFindInSlot;

constexpr COLORREF kGreen = RGB(0, 136, 0);
constexpr COLORREF kBlue = RGB(0, 0, 160);
constexpr COLORREF kRed = RGB(160, 0, 0);

// "#RRGGBB" read as red, green and blue bytes; false when the text holds no hexadecimal number.
bool ReadHexColour(const wchar_t*& p, COLORREF& colour) {
    if (*p != L'#') return false;
    ++p;
    wchar_t* end = nullptr;
    // Parsing stops at the first character that is no hexadecimal digit, so in "#FF0000#FFFFFF" it
    // ends at the second "#". p is left there, ready for the next call to read the background.
    const unsigned long value = wcstoul(p, &end, 16);
    if (end == p) return false;
    p = end;
    // The tag has red in its highest byte while a COLORREF has it in the lowest, so the bytes are
    // taken apart: "#FF8000" becomes RGB(255, 128, 0).
    colour = RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    return true;
}

void ApplyGroupValue(CRecordsetMaster& groups, const CString& idGroup, ProductColours& colours) {
    // Once both colours are set a further group could change nothing, so its lookup is saved.
    if (idGroup.IsEmpty() || (colours.hasText && colours.hasBackground)) return;
    if (!groups.Find(idGroup.Text(), kGroupIdColumn)) return;
    const CString value = groups.GetField(kGroupValueColumn).GetText();
    if (!value.IsEmpty()) ApplyColourTag(value.Text(), colours);
}

bool HasAnyFlag(const CString& flags, const wchar_t* letters) {
    for (const wchar_t* l = letters; *l; ++l)
        if (flags.FindChar(*l) >= 0) return true;
    return false;
}

}  // namespace

void ApplyColourTag(const wchar_t* tag, ProductColours& colours) {
    if (!tag) return;
    while (*tag == L' ') ++tag;
    const wchar_t* p = tag;
    COLORREF text = 0, background = 0;
    if (!ReadHexColour(p, text)) return;
    // p has moved past the first number here. Without a second one this is false and the
    // background stays open for a later tag.
    const bool hasSecond = ReadHexColour(p, background);
    if (!colours.hasText) {
        colours.text = text;
        colours.hasText = true;
    }
    if (hasSecond && !colours.hasBackground) {
        colours.background = background;
        colours.hasBackground = true;
    }
}

ProductColours GetProductColours(CRecordset& product, CRecordsetMaster& group1, CRecordsetMaster& group2,
                                 bool flagsOnlyWithoutText) {
    ProductColours colours;
    if (!product.IsOnRow()) return colours;
    ApplyGroupValue(group1, product.GetField(CDbfProduct::kGroup1).GetText(), colours);
    ApplyGroupValue(group2, product.GetField(CDbfProduct::kGroup2).GetText(), colours);
    const bool flagsApply = flagsOnlyWithoutText ? !colours.hasText : !(colours.hasText && colours.hasBackground);
    if (!flagsApply) return colours;
    const CString flags = product.GetField(CDbfProduct::kFlags).GetText();
    COLORREF colour = 0;
    // The order of the tests decides between several letters: flags "VB" give green, because S and
    // B are looked for before V.
    if (HasAnyFlag(flags, L"SB")) colour = kGreen;
    else if (HasAnyFlag(flags, L"V")) colour = kBlue;
    else if (HasAnyFlag(flags, L"TMR")) colour = kRed;
    else return colours;
    colours.text = colour;
    colours.hasText = true;
    return colours;
}

CString FormatStockQuantity(double pcs) {
    const double rounded = std::round(pcs * 1000.0) / 1000.0;
    wchar_t buffer[64] = {};
    // A small negative such as -0.0004 rounds to minus zero, which would print with its sign; the
    // comparison with 0 turns it into a plain zero.
    swprintf(buffer, 64, L"%.3f", rounded == 0 ? 0.0 : rounded);
    CString text(buffer);
    int n = text.Length();
    // Zeros are removed only when there is a decimal point: "12.500" becomes "12.5" and "100.000"
    // becomes "100", as the point stops the loop before the whole digits.
    if (text.FindChar(L'.') >= 0) {
        while (n > 0 && text[n - 1] == L'0') --n;
        if (n > 0 && text[n - 1] == L'.') --n;
        text.Truncate(n);
    }
    return text;
}

CString StockCellText(CRecordsetMaster& stock, const CString& idProduct) {
    // No ID, no table and no row all give an empty cell, whereas a row holding zero pieces shows
    // "0".
    if (idProduct.IsEmpty() || !stock.Table()) return CString();
    if (!stock.Find(idProduct.Text(), kStockProductColumn, kFindInSlot0)) return CString();
    return FormatStockQuantity(stock.GetField(kStockPcsColumn).GetDouble());
}
