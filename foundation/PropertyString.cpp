/*
 * Turns a ";"-separated text into list items and back: LoadString fetches a resource text and
 * hands it to Parse, which steps a CSection over the fields, while Join writes the items out
 * again.
 */
#include "foundation/PropertyString.h"

#include <cwchar>

#include "foundation/GarbageCollector.h"
#include "foundation/Section.h"

using CStringBlockArray = CArray<CString, 64>;
DEFINE_CLASS_RECORD(CPropertyString, CStringBlockArray);

bool CPropertyString::LoadString(HMODULE module, UINT id) {
    if (!module || id == 0) {
        RemoveAll();
        return true;
    }
    CString text;
    if (text.LoadResourceText(module, id) <= 0) return false;
    Parse(text.Text());
    return true;
}

void CPropertyString::Parse(const wchar_t* text) {
    const int length = text ? static_cast<int>(std::wcslen(text)) : 0;
    if (length == 0) {
        RemoveAll();
        return;
    }
    CString field;
    wchar_t* buffer = field.GetBuffer(length);  // a field is never longer than the text
    if (!buffer) return;
    CSection<wchar_t> section(text, text + length);
    const wchar_t* pos = text;
    int i = 0;
    // Runs at least once, since the text is not empty here. "A;B#;C;" fills item 0 with "A" and
    // item 1 with "B;C"; NextField then fails at the final ";", so no empty third item is written.
    do {
        section.CopyField(buffer, pos);
        ElementAt(i++).AssignText(buffer);  // CopyField stops at any zero, so buffer holds the whole field
    } while (section.NextField(pos));
}

CString* CPropertyString::Join() {
    CString* s = g_garbageCollector.New<CString>();
    if (!s) return nullptr;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        s->AppendString(ElementAt(i));
        s->AppendChar(L';');
    }
    return s;
}
