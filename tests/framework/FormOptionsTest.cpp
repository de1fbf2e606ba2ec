// A form's option letters: read back from its "Options" setting or from its
// mode, applied to its mode at activation, and the main window's title taken
// from the "Name" of a form whose options say so.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "framework/App.h"
#include "framework/FormOptions.h"
#include "framework/FormSettings.h"
#include "framework/FormWnd.h"
#include "framework/FrameworkState.h"
#include "tests/framework/FrameworkTestObjects.h"

namespace {

// A tab switch form as kind tests see it.
class CSwitchLike : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    // Runs after the CFormWnd constructor, so the record declared here is in place before a test
    // uses the object.
    CSwitchLike() { StampClassRecord(); }
};
// The record carries the name "CFormSwitchWnd", not the C++ class name, so a kind test that goes
// by the record's name takes these objects for switch forms.
DEFINE_CLASS_RECORD_NAMED(CSwitchLike, CFormWnd, "CFormSwitchWnd");

class FormOptions : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFrameworkState();
        SetFormSettings(&settings);
    }
    void TearDown() override {
        // Unregisters the store before the fixture member it points to is destroyed.
        SetFormSettings(nullptr);
        ResetFrameworkState();
    }
    // Writes below the short path "Forms\form_order", while the first test also reads with the
    // program key in front; both spellings have to reach the same entry.
    void Set(const char* form, const wchar_t* key, const wchar_t* value) {
        std::wstring path = L"Forms\\";
        // Widens byte by byte, which is right for ASCII names, so form names in these tests must
        // stay ASCII.
        for (const char* c = form; *c; ++c) path += static_cast<wchar_t>(*c);
        (void)settings.WriteText(path.c_str(), key, value);
    }
    // Keeps a null result apart from an empty text, since the two mean different things for
    // options and titles.
    static std::wstring Text(const CString* s) { return s ? s->Text() : L"(null)"; }
    CMemorySettings settings;
};

TEST_F(FormOptions, OptionsComeFromTheSettingOrElseFromTheMode) {
    CFormWnd form;
    form.SetContextName("form_order");
    const wchar_t* path = L"Software\\Dravenkol\\Halverdine\\Forms\\form_order";
    form.SetMode(CFormWnd::kModeAdd | CFormWnd::kModeChange | CFormWnd::kModeFollowParent | CFormWnd::kModeNoAccessCheck);
    EXPECT_EQ(L"ACI", Text(GetFormOptions(&form, path)));
    // 15 is the four record bits together; the letters come out in the fixed order A, D, C, N.
    form.SetMode(15);
    EXPECT_EQ(L"ADCN", Text(GetFormOptions(&form, path)));
    // From here on the mode, still 15, no longer counts: a setting that exists wins over it even
    // when its text is empty.
    Set("form_order", L"Options", L"");
    EXPECT_EQ(L"", Text(GetFormOptions(&form, path)));  // exists, empty: no letters
    Set("form_order", L"Options", L"FCP");
    EXPECT_EQ(L"FCP", Text(GetFormOptions(&form, path)));
    EXPECT_EQ(L"FCP", Text(GetFormOptions(&form, L"Forms\\form_order")));
}

TEST_F(FormOptions, LettersSetExactlyTheFourRecordBits) {
    struct Case {
        const char* what;
        const char* context;
        const wchar_t* options;  // null: no setting
        // With mode 0x05 and "NPD", N and D set 0x0A, the missing A and C clear 0x05, and P
        // touches none of the four. With 0x2F and empty options the low four bits go and 0x20
        // stays.
        unsigned mode, expected;
    } cases[] = {
        {"empty options clear all four", "form_a", L"", 0x2F, 0x20},
        {"letters in any order", "form_b", L"NPD", 0x05, 0x0A},
        {"all of them", "form_c", L"CNAD", 0x100, 0x10F},
        {"no setting: unchanged", "form_d", nullptr, 0x05, 0x05},
        {"follows its parent: unchanged", "form_e", L"", 0x1F, 0x1F},
        {"no context name: unchanged", nullptr, L"", 0x0F, 0x0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFormWnd form;
        form.SetContextName(c.context);
        form.SetMode(c.mode);
        // The case without a context name has no path to store under, and Set would read through
        // the null name.
        if (c.options && c.context) Set(c.context, L"Options", c.options);
        CFormWnd::ApplyOptionLetters(&form);
        EXPECT_EQ(c.expected, form.Mode());
    }
}

TEST_F(FormOptions, TitleIsTheNameOfTheFirstFormUpTheChainThatAsksForIt) {
    CTestApp app;
    app.m_appName = L"Palvor";
    CFormWnd frame;
    frame.SetContextName("main_frame");
    g_mainFrameForm = &frame;
    CSwitchLike tabs;
    tabs.SetContextName("stock_pane");
    tabs.m_pOwner = &frame;
    CSwitchLike list;
    // This style makes it a list switch form, which hands the title search on to its owner,
    // whereas the tab switch form above ends the search with null when it has no title.
    list.SetStyle(CFormWnd::kStyleNoTabControl);
    list.SetContextName("settings_pane");
    list.m_pOwner = &frame;
    CFormWnd page;
    page.SetContextName("stock_card");
    page.m_pOwner = &tabs;
    CFormWnd listPage;
    listPage.SetContextName("users");
    listPage.m_pOwner = &list;

    EXPECT_EQ(L"Palvor", Text(GetFormTitle(nullptr)));
    EXPECT_EQ(L"(null)", Text(GetFormTitle(&page)));  // the tab switch form has no "F"
    EXPECT_EQ(L"Palvor", Text(GetFormTitle(&listPage)));  // a list switch form passes it on

    Set("main_frame", L"Options", L"F");  // "F" without a "Name": not yet a title
    EXPECT_EQ(L"Palvor", Text(GetFormTitle(&listPage)));
    Set("main_frame", L"Name", L"Obchodník Novák");
    EXPECT_EQ(L"Obchodník Novák", Text(GetFormTitle(&listPage)));
    Set("stock_pane", L"Name", L"Sklad");
    EXPECT_EQ(L"(null)", Text(GetFormTitle(&page)));
    Set("stock_pane", L"Options", L"AF");
    EXPECT_EQ(L"Sklad", Text(GetFormTitle(&page)));
    // The search starts at the form itself, so the page's own name now wins over "Sklad" from its
    // owner.
    Set("stock_card", L"Options", L"F");
    Set("stock_card", L"Name", L"Skladová karta");
    EXPECT_EQ(L"Skladová karta", Text(GetFormTitle(&page)));

    // With no application to name, the main frame's "Name" still answers for a null form. Once its
    // "F" is withdrawn too, the result is an empty text and not null.
    g_pApp = nullptr;
    app.m_appName = L"";
    EXPECT_EQ(L"Obchodník Novák", Text(GetFormTitle(nullptr)));
    Set("main_frame", L"Options", L"");
    EXPECT_EQ(L"", Text(GetFormTitle(nullptr)));  // no application name: empty text
}

}  // namespace
