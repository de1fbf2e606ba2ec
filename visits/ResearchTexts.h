// The texts of research entry: the cash-register typing of a shelf price, counts
// typed as small sums, the total of the four counts, the column captions a
// research renames, and the obligation letters of the research product chooser.
#pragma once
#include "foundation/String.h"

namespace research {

// The price text after a change, as a cash register takes digits: spaces, "," and "." dropped,
// leading zeros removed, padded with zeros to three digits and a "." before the last two ("125"
// gives "1.25", "1.5" gives "0.15"). "???" stays; a text without any digit left stays empty, so a
// cleared price is still blank rather than zero.
CString CashRegisterText(const wchar_t* text);
// A count or price on leaving its field: an arithmetic expression ("3*12+4" gives "40", a
// malformed one "0"), two decimals with trailing zeros trimmed; an empty text stays empty.
CString EvaluateEntryText(const wchar_t* text);
// The value a shown text stands for in a total: "???" and empty count as 0.
double EntryValue(const wchar_t* text);
// Two decimals, trailing zeros trimmed ("40", "2.5").
CString TrimmedNumber(double value);
// The total of four count texts as the entry page shows it.
CString TotalOfCounts(const CString counts[4]);

// The column list ("width;caption;..." per descriptor column) of the result list for a research:
// the captions of columns 1, 3, 4 and 5 become the research's four count names where these are not
// empty, and columns 15 to 18 take their captions (formats holding "%s") from those four.
CString ResultColumnNames(const wchar_t* defaults, const CString countNames[4]);

// The seven obligation letters of the research product chooser: the configured template when it is
// exactly seven characters, else "PDFSOEX".
CString ObligationLetters(const wchar_t* configured);
// The letters of the ticked boxes, in box order.
CString TickedLetters(const CString& letters, const bool ticked[7]);

}  // namespace research
