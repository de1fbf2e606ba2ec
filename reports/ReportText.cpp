/*
 * Small text helpers over recordset fields, string resources and the Windows collation.
 */
#include "reports/ReportText.h"

#include "framework/FrameworkState.h"

namespace reporttext {

std::wstring TextOf(CRecordset& rs, int column) { return rs.GetField(column).GetText().Text(); }

CString Loaded(UINT id) {
    CString text;
    text.LoadResourceText(g_hInstance, id);
    return text;
}

bool CollatesBefore(const std::wstring& a, const std::wstring& b) {
    // Lengths are passed explicitly; a failed comparison returns 0 and so counts as not before.
    return CompareStringW(LOCALE_USER_DEFAULT, 0, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                          static_cast<int>(b.size())) == CSTR_LESS_THAN;
}

}  // namespace reporttext
