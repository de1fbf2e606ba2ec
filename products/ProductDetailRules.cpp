/*
 * Works out flag boxes, picture placement and price texts from its arguments alone, keeping no
 * state between calls. Flags travel as bits: BoxesOfFlags reads them from the text, Loaded or
 * AfterKindClick turns them into the state to show, and FlagsWithBoxes writes them back. One table
 * of letters serves both directions, so reading and writing cannot disagree.
 */
#include "products/ProductDetailRules.h"

#include <cmath>
#include <cwchar>

#include "exchange/FileSync.h"
#include "foundation/DX.h"
#include "resources/ProductFormIds.h"

namespace productdetail {

namespace {

// A new entry also needs the 9 in FlagsWithBoxes raised, in its arrays, loop and call.
const struct {
    unsigned box;
    wchar_t letter;
} kLetters[] = {{kBoxB, L'B'}, {kBoxS, L'S'}, {kBoxV, L'V'}, {kBoxT, L'T'}, {kBoxM, L'M'},
                {kBoxR, L'R'}, {kBoxI, L'I'}, {kBoxX, L'X'}, {kBoxC, L'C'}};

// Unticks what the ticked kinds do not allow, then derives the rest from the corrected bits.
BoxState Settle(unsigned checked, bool canChange) {
    if (!(checked & (kBoxS | kBoxB))) checked &= ~kBoxI;
    if (!(checked & kBoxB)) checked &= ~kBoxX;
    BoxState state;
    state.checked = checked;
    state.enableI = canChange && (checked & (kBoxS | kBoxB)) != 0;
    state.enableX = canChange && (checked & kBoxB) != 0;
    state.setPage = (checked & kSetBoxes) != 0;
    return state;
}

}  // namespace

unsigned BoxOfLetter(wchar_t letter) {
    for (const auto& l : kLetters)
        if (l.letter == letter) return l.box;
    return 0;
}

wchar_t LetterOfBox(unsigned box) {
    for (const auto& l : kLetters)
        if (l.box == box) return l.letter;
    return 0;
}

unsigned BoxesOfFlags(const wchar_t* flags) {
    unsigned boxes = 0;
    for (const wchar_t* p = flags; p && *p; ++p) boxes |= BoxOfLetter(*p);
    return boxes;
}

CString FlagsWithBoxes(const CString& flags, unsigned checked) {
    CDX::FlagEntry table[9];
    bool ticked[9];
    for (int i = 0; i < 9; ++i) {
        table[i] = {static_cast<uint16_t>(i), static_cast<uint16_t>(kLetters[i].letter)};
        ticked[i] = (checked & kLetters[i].box) != 0;
    }
    return flagtext::PlaceCheckedLetters(flags, 0, table, ticked, 9);
}

BoxState Loaded(unsigned checked, bool canChange) {
    BoxState state;
    state.checked = checked;
    state.enableI = canChange && (checked & (kBoxS | kBoxB)) != 0;
    state.enableX = canChange && (checked & kBoxB) != 0;
    state.setPage = (checked & kSetBoxes) != 0;
    return state;
}

BoxState AfterKindClick(unsigned checked, unsigned clicked, bool canChange) {
    if ((clicked & kKindBoxes) && (checked & clicked)) checked = (checked & ~kKindBoxes) | clicked;
    return Settle(checked, canChange);
}

bool ShowsSetPage(const wchar_t* flags) { return (BoxesOfFlags(flags) & kSetBoxes) != 0; }

unsigned MissingField(const wchar_t* idProduct, const wchar_t* name) {
    if (!idProduct || !*idProduct) return IDS_PRODUCT_ID_MISSING;
    if (!name || !*name) return IDS_PRODUCT_NAME_MISSING;
    return 0;
}

bool PicturePath(const std::wstring& syncDir, const wchar_t* name, std::wstring* path) {
    return SyncedFilePath(syncDir, name, path);
}

RECT FitPicture(const RECT& area, int width, int height) {
    RECT out = {};
    // For an area of 204 x 104, w is 200 and h is 100. A picture of 400 x 100 is then limited by
    // the width: it is drawn 200 x 50, at left 2 and top 27.
    const int w = area.right - area.left - 4;
    const int h = area.bottom - area.top - 4;
    if (width <= 0 || height <= 0 || w <= 0 || h <= 0) return out;
    int drawW = w;
    int drawH = h;
    // Limited by the height when the area is wider than the picture's proportions.
    if (static_cast<long long>(h) * width < static_cast<long long>(w) * height)
        drawW = static_cast<int>(static_cast<long long>(width) * h / height);
    else
        drawH = static_cast<int>(static_cast<long long>(height) * w / width);
    out.left = area.left + 2 + (w - drawW) / 2;
    out.top = area.top + 2 + (h - drawH) / 2;
    out.right = out.left + drawW;
    out.bottom = out.top + drawH;
    return out;
}

CString PriceText(double value) {
    wchar_t text[64];
    swprintf(text, 64, L"%.4f", value);
    size_t length = wcslen(text);
    const wchar_t* point = wcschr(text, L'.');
    if (point) {
        // The shortest length allowed, the point and two decimals included: 12.5000 has its point
        // at 2, so it stops at 5 characters, 12.50, while 12.3450 becomes 12.345.
        const size_t minimum = static_cast<size_t>(point - text) + 3;
        while (length > minimum && text[length - 1] == L'0') text[--length] = 0;
    }
    return CString(text);
}

}  // namespace productdetail
