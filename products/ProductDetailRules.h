// The rules of the product detail that need no window: the flag check boxes
// (at most one product kind; ignore-stock only with serial numbers or
// batches, expiration only with batches; the "Sada" page for sets, macro
// cards and related goods), the check before the detail closes, where the
// picture comes from and how it is fitted into its area, and how the stock
// page writes prices.
#pragma once
#include <windows.h>

#include <string>

#include "foundation/String.h"

namespace productdetail {

// The nine flag boxes as bits.
enum Box : unsigned {
    kBoxB = 1u << 0,  // batches
    kBoxS = 1u << 1,  // serial numbers
    kBoxV = 1u << 2,  // service
    kBoxT = 1u << 3,  // set
    kBoxM = 1u << 4,  // macro card
    kBoxR = 1u << 5,  // related goods
    kBoxI = 1u << 6,  // ignore stock
    kBoxX = 1u << 7,  // expiration
    kBoxC = 1u << 8,  // category
};
// The product kinds, of which one box at most is ticked.
constexpr unsigned kKindBoxes = kBoxC | kBoxS | kBoxB | kBoxV | kBoxT | kBoxM | kBoxR;
// The kinds that have components and show the "Sada" page.
constexpr unsigned kSetBoxes = kBoxT | kBoxM | kBoxR;

struct BoxState {
    unsigned checked = 0;
    bool enableI = false;
    bool enableX = false;
    bool setPage = false;  // the "Sada" page is shown
};

// The box of a flag letter (0 for another letter) and the letter of a box.
unsigned BoxOfLetter(wchar_t letter);
wchar_t LetterOfBox(unsigned box);
// The boxes the Flags text ticks.
unsigned BoxesOfFlags(const wchar_t* flags);
// Flags with the letters of the ticked boxes placed and those of the unticked ones taken out;
// characters that are no box letter keep their places.
CString FlagsWithBoxes(const CString& flags, unsigned checked);

// The boxes as loaded: nothing changes, I and X are enabled as the rules allow.
BoxState Loaded(unsigned checked, bool canChange);
// After a click on one of the kind boxes (checked holds its new state): a ticked kind unticks the
// other six; I goes without S and B, X without B.
BoxState AfterKindClick(unsigned checked, unsigned clicked, bool canChange);
// Whether a product of these flags shows the "Sada" page.
bool ShowsSetPage(const wchar_t* flags);

// The string id of the message for a product that cannot be saved (the ID first), 0 when it can.
unsigned MissingField(const wchar_t* idProduct, const wchar_t* name);

// The full path of a product picture: the synchronised-files folder followed by the name, only
// when the name stays inside that folder (relative, no drive, share or ".."); false otherwise.
bool PicturePath(const std::wstring& syncDir, const wchar_t* name, std::wstring* path);
// Where a picture of width x height is drawn in the area: within the area less 2 pixels on each
// side, its aspect kept, centred. Empty when either has no size.
RECT FitPicture(const RECT& area, int width, int height);

// A price with two to four decimals: trailing zeros beyond the second go.
CString PriceText(double value);

}  // namespace productdetail
