// The keypad of a list: nine buttons, each standing for three letters, that
// jump in the sorted view to the first row whose text begins with a letter.
// Pressing a button again moves to its next letter, and after the last one
// back to the first.
#pragma once
#include <windows.h>

#include "foundation/String.h"

constexpr int kKeypadButtonCount = 9;
constexpr int kKeypadFirstId = 10000;
// The captions of the buttons; "#" stands for the digits, searched as "0".
extern const wchar_t* const kKeypadCaptions[kKeypadButtonCount];

// The letter button (0-8) turns the current letter into.
wchar_t NextKeypadLetter(int button, wchar_t current);

// What the search reads of the view: the text of the sort column in a row.
class IKeypadRows {
public:
    virtual CString KeypadRowText(int row) = 0;

protected:
    ~IKeypadRows() = default;
};

// A binary search of count rows sorted (ascending or descending) by the text: the row where
// rows beginning with the letter start; -1 for an empty view.
int KeypadSearchRow(int count, wchar_t letter, bool descending, IKeypadRows& rows);
