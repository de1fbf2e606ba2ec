// Access rights: the letter test, the access table as the program carries
// it and as the tokenizer reads other texts, and the gate every form passes:
// a missing letter refuses the form with the letters named and leaves the
// form the user was on; a full memory ends the program.
#include <gtest/gtest.h>

#include <string>

#include "app/AccessRights.h"
#include "app/CurrentUser.h"
#include "app/ShellServices.h"
#include "framework/App.h"
#include "framework/FormWnd.h"
#include "framework/FrameworkState.h"
#include "resources/FrameworkIds.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/WindowDriver.h"

namespace {

TEST(AccessRights, UserHasRights) {
    const struct {
        const wchar_t* held;
        const wchar_t* asked;
        int expected;
    } cases[] = {
        {L"SA", L"AS", 1},  // order does not matter
        {L"a", L"A", 0},    // case counts
        {L"AS", L"", 1},
        {L"", L"", 1},
        {L"", L"S", 0},     // nobody logged in
        {L"S", L"SA", 0},
        {L"XYZS", L"S", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << testing::PrintToString(std::wstring(c.held)) << " asked "
                                        << testing::PrintToString(std::wstring(c.asked)));
        g_currentUser.m_letters = c.held;
        EXPECT_EQ(c.expected, UserHasRights(c.asked));
    }
    g_currentUser.Clear();
}

// The access table's grammar, read by the same search the program uses.
TEST(AccessRights, LettersFromATable) {
    const struct {
        const char* table;
        const wchar_t* form;
        const wchar_t* letters;  // null: no line for the form
    } cases[] = {
        {"form_a;AS;\r\n", L"form_a", L"AS"},
        {"form_a;AS;\r\n", L"form_b", nullptr},
        {"\r\n// form_a;X;\r\n\r\nform_a;S;\r\n", L"form_a", L"S"},   // empty and comment lines skipped
        {"form_b;X;\r\n@\r\nform_a;S;\r\n", L"form_a", nullptr},      // the section ends at "@"
        {"f#;x;A#;B;\r\n", L"f;x", L"A;B"},                            // "#;" is a literal ";"
        {"f# x;# ;\r\n", L"f#x", L"#"},                                // "# " stands for "#"
        {"form_ab;A;\r\nform_a;S;\r\n", L"form_a", L"S"},              // whole names only
        {"form_b;X;form_a;Y;\r\nform_a;S;\r\n", L"form_a", L"S"},      // only first fields are names
        {"form_a;S;", L"form_a", L"S"},                                 // the data ends without CR LF
        {"form_\xe8;S;\r\n", L"form_\x010d", L"S"},                   // 8-bit names through Windows-1250
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        CString letters;
        const auto* data = reinterpret_cast<const unsigned char*>(c.table);
        const bool found = FindRequiredLetters(data, strlen(c.table), c.form, letters);
        ASSERT_EQ(c.letters != nullptr, found);
        if (c.letters) {
            EXPECT_STREQ(c.letters, letters.Text());
        }
    }
}

// The table built into the program names the administrator's and the exchange's forms.
TEST(AccessRights, TheProgramsTable) {
    ASSERT_TRUE(LoadAccessTable(GetModuleHandleW(nullptr)));
    const struct {
        const char* form;
        const wchar_t* letters;
    } cases[] = {
        {"data_xchg", L"S"}, {"data_xchg_settings", L"S"}, {"form_table_editor", L"A"},
        {"form_replication_settings", L"A"}, {"form_module_settings", L"A"}, {"form_client_list", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        CString letters;
        ASSERT_EQ(c.letters != nullptr, FindRequiredLetters(c.form, letters));
        if (c.letters) {
            EXPECT_STREQ(c.letters, letters.Text());
        }
    }
}

int g_memoryLoad = 0;
int TestMemoryLoad() { return g_memoryLoad; }

class FormGate : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadAccessTable(GetModuleHandleW(nullptr)));
        RegisterShellServices();
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        SetMemoryLoadSource(TestMemoryLoad);
        g_memoryLoad = 40;
    }
    void TearDown() override {
        SetMemoryLoadSource(nullptr);
        g_currentUser.Clear();
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        DiscardPendingMessages();
        g_activeForm = nullptr;
        g_mainFrameForm = nullptr;
        ClearFormHistory();
        app.ExitInstance(0);
    }

    // A form of the given context name, on the framework's test template.
    struct CNamedForm : CFormWnd {
        explicit CNamedForm(const char* name) : CFormWnd(IDD_DEFAULT_DETAIL_PAGE, 0, 0) { m_contextName = name; }
    };

    CApp app;
    CFormWnd frame;
    MessageBoxRecorder boxes;
};

TEST_F(FormGate, MissingLetterRefusesAndTheFormStays) {
    CNamedForm exchange("data_xchg"), editor("form_table_editor"), clients("form_client_list");
    g_currentUser.m_letters = L"S";
    ASSERT_EQ(1, frame.Navigate(&exchange, 0, nullptr));
    EXPECT_EQ(&exchange, g_activeForm);
    ASSERT_EQ(1, frame.Navigate(&clients, 0, nullptr));  // not in the table: open to everybody

    EXPECT_EQ(0, frame.Navigate(&editor, 0, nullptr));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"K provedení požadované operace nemáte oprávnění 'A'.", boxes.Shown()[0].text);
    EXPECT_EQ(L"Přístup odepřen", boxes.Shown()[0].caption);
    EXPECT_EQ(&clients, g_activeForm);
    EXPECT_FALSE(editor.m_hWnd && IsWindowVisible(editor.m_hWnd));

    g_currentUser.m_letters = L"AS";
    EXPECT_EQ(1, frame.Navigate(&editor, 0, nullptr));
    EXPECT_EQ(&editor, g_activeForm);
    EXPECT_EQ(1u, boxes.Shown().size());
}

TEST_F(FormGate, FullMemoryEndsTheProgram) {
    CNamedForm clients("form_client_list");
    g_currentUser.m_letters = L"AS";
    g_memoryLoad = 95;
    EXPECT_EQ(0, frame.Navigate(&clients, 0, nullptr));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_NE(std::wstring::npos, boxes.Shown()[0].text.find(L"Nastal nedostatek paměti"));
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(&frame, g_activeForm);

    g_memoryLoad = 94;
    EXPECT_EQ(1, frame.Navigate(&clients, 0, nullptr));
    EXPECT_EQ(&clients, g_activeForm);
}

}  // namespace
