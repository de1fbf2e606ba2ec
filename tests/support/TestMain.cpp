// Test programs start here: no real message box may ever wait for a person,
// so until a test installs its own recorder every box is recorded and
// answered (and reported on stderr, where an unexpected one shows in the log).
#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/Seams.h"

namespace {
int UnattendedMessageBox(HWND, const wchar_t* text, const wchar_t* caption, UINT type) {
    std::fwprintf(stderr, L"[message box] %ls: %ls\n", caption ? caption : L"", text ? text : L"");
    return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : ((type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL);
}
}  // namespace

int main(int argc, char** argv) {
    seams::Current().messageBox = UnattendedMessageBox;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
