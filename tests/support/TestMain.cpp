// Test programs start here: no real message box may ever wait for a person.
// A box no test expects (none installed its own recorder) is answered so that
// nothing blocks, and fails the running test.
#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/Seams.h"

namespace {
int UnattendedMessageBox(HWND, const wchar_t* text, const wchar_t* caption, UINT type) {
    std::fwprintf(stderr, L"[message box] %ls: %ls\n", caption ? caption : L"", text ? text : L"");
    ADD_FAILURE() << "a message box no test expected was shown";
    return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : ((type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL);
}
}  // namespace

int main(int argc, char** argv) {
    seams::Current().messageBox = UnattendedMessageBox;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
