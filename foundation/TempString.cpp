// Temporary strings: made in the pool, freed by the next idle pass.
#include "foundation/GarbageCollector.h"
#include "foundation/String.h"

CString* NewTempString(int n) {
    CString* s = g_garbageCollector.New<CString>();
    // Null tells only that the pool gave no object; if just the room is lacking, the caller gets a
    // string whose Buffer() is null.
    if (s) s->GetBuffer(n);
    return s;
}

CString* NewTempStringFromInt(int i) {
    CString* s = g_garbageCollector.New<CString>();
    if (s) s->Format(L"%i", i);
    return s;
}

CString* NewTempStringCopy(const wchar_t* text) {
    return g_garbageCollector.New<CString>(text);
}

CString* LoadTempString(UINT id) {
    CString* s = g_garbageCollector.New<CString>();
    // A null name means the executable's own module, so id is looked up there and not in a DLL.
    if (s) s->LoadResourceText(GetModuleHandleW(nullptr), id);
    return s;
}

CString* FormatFixedTemp(int decimals, int width, double value) {
    CString* s = g_garbageCollector.New<CString>();
    // The formatter takes a reference, so null must be ruled out first.
    if (s) FormatFixed(decimals, width, value, *s);
    return s;
}

CString* FormatQuantityTemp(int decimals, int width, double value) {
    CString* s = g_garbageCollector.New<CString>();
    if (s) FormatQuantity(decimals, width, value, *s);
    return s;
}
