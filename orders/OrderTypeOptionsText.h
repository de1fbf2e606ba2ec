// The option text of an order type (ORDT Options): character 0 is the cash
// kind, character 1 the stock kind, and every further character one option
// letter. The type editor's pages each own some of the letters; the rules
// here keep the two kinds and the other pages' letters whatever one page
// does.
#pragma once
#include "foundation/String.h"

namespace ordertypeoptions {

// The options padded with "N" to two characters, so that both kinds exist.
CString WithKinds(const CString& options);
// Whether the letter is among the option letters (from character 2 on).
bool HasOption(const CString& options, wchar_t letter);
// The options (padded as above) with the page's letters removed from character 2 on and the
// ticked ones appended in their order; every other character keeps its place.
CString WithPageLetters(const CString& options, const wchar_t* pageLetters, const wchar_t* ticked);
// The options with the character at position 0 or 1 (a kind) set to the letter.
CString WithKind(const CString& options, int position, wchar_t letter);

}  // namespace ordertypeoptions
