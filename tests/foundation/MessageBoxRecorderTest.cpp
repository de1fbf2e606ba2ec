// The tests' stand-in for the message box is strict: a box neither answered by
// its script nor read back by the test fails the test it appeared in.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "foundation/Seams.h"
#include "tests/support/MessageBoxRecorder.h"

namespace {

int Show(const wchar_t* text) { return seams::ShowMessageBox(nullptr, text, L"Palvor", MB_YESNO); }
void (*g_run)() = nullptr;  // the case under the failure check, which may use no local variable

TEST(MessageBoxRecorder, ABoxNobodyExpectedFailsTheTest) {
    struct Case {
        const char* what;
        void (*run)();
        bool fails;
    } cases[] = {
        {"unscripted and never read", [] { MessageBoxRecorder boxes; (void)Show(L"Smazat?"); }, true},
        {"cleared without reading", [] {
             MessageBoxRecorder boxes;
             (void)Show(L"Smazat?");
             boxes.Clear();
             (void)boxes.Shown();
         }, true},
        {"answered by the script", [] {
             MessageBoxRecorder boxes;
             boxes.Script({IDYES});
             EXPECT_EQ(IDYES, Show(L"Smazat?"));
         }, false},
        {"read back by the test", [] {
             MessageBoxRecorder boxes;
             EXPECT_EQ(IDNO, Show(L"Smazat?"));
             EXPECT_EQ(1u, boxes.Shown().size());
         }, false},
        {"one past the script", [] {
             MessageBoxRecorder boxes;
             boxes.Script({IDYES});
             (void)Show(L"Smazat?");
             (void)Show(L"Opravdu?");
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fails) {
            g_run = c.run;
            EXPECT_NONFATAL_FAILURE(g_run(), "a message box no test expected");
        } else {
            c.run();
        }
    }
}

}  // namespace
