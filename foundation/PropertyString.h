// CPropertyString: an ordered list of strings split from a ';'-separated text
// in the section-record syntax ("#;" a ";" inside an item, "# " a "#"). Most
// column and option lists of the user interface are made of it.
#pragma once
#include <windows.h>

#include "foundation/Array.h"
#include "foundation/String.h"

class CPropertyString : public CArray<CString, 64> {
    DECLARE_CLASS_RECORD()
public:
    CPropertyString() { StampClassRecord(); }

    // String-table entry id of module (at most 1023 characters), parsed. A null
    // module or id 0 clears the list and succeeds; an empty or missing entry
    // fails and leaves the list as it was.
    [[nodiscard]] bool LoadString(HMODULE module, UINT id);
    // Null or empty text clears the list; otherwise the fields go to items
    // 0, 1, 2 ... up to the end of the text, a ";" that is its last character,
    // or the end of the record (";" then carriage return). Items beyond the
    // parsed fields keep what they held.
    void Parse(const wchar_t* text);
    // A temporary string of every item followed by ";" ("A;B;"; "" for no items).
    // Items are written as they are, without escapes. Null only when the pool is out of memory.
    CString* Join();
};
