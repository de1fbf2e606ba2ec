// Navigation and its history, with forms that have no windows: which form is
// left and shown, what the history holds afterwards, and what a refusal by
// either side leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/FormHistory.h"
#include "framework/FormWnd.h"
#include "framework/FrameworkState.h"
#include "tests/framework/FrameworkTestObjects.h"

namespace {

// Each note ends in a space: "+X" shown, "-X" left, "!X" turned down by the activation check,
// "stayX" refused to leave, "saveX" asked to save. The tests compare the whole string, so order
// and spacing count.
std::string g_log;  // what the forms were asked to do, in order

// A form without a window that records its activation and deactivation.
class CFakeForm : public CFormWnd {
public:
    CFakeForm(char name, unsigned style = 0) : CFormWnd(0, style, 0), name(name) {}
    // The handle is a number made up in SetUp, so it is cleared before the base destructor runs
    // and could take it for a real window.
    ~CFakeForm() override { m_hWnd = nullptr; }

    int Activate(CFormWnd* previous, unsigned flags) override {
        // The check runs only if one is installed and this form's mode does not exempt it. A
        // refusal returns before the mode is touched, so the form keeps its earlier activation
        // flags.
        const bool checked = !(m_mode & kModeNoAccessCheck) && g_pfnCheckFormActivation;
        if (checked && !g_pfnCheckFormActivation(this, previous, flags)) {
            g_log += std::string("!") + name + " ";
            return 0;
        }
        // The low four bits of the flags replace the ones kept from the last activation, moved up
        // by eight: 0x5 becomes 0x500.
        m_mode = (m_mode & ~kModeActivationFlags) | ((flags & 0xF) << 8);
        g_log += std::string("+") + name;
        // No test here passes this flag itself, so "/first" in an expected log means that Navigate
        // added it for a form with kStyleFirstPage.
        if (flags & kNavFirstPage) g_log += "/first";
        g_log += " ";
        return 1;
    }
    int Deactivate(CFormWnd*) override {
        if (refuseLeaving) {
            g_log += std::string("stay") + name + " ";
            return 0;
        }
        g_log += std::string("-") + name + " ";
        return 1;
    }
    // Only direction 1, saving, is logged. The return of 0 does not stop a step: the expected logs
    // show the form being left after its save.
    int ExchangeData(int direction) override {
        if (direction == 1) g_log += std::string("save") + name + " ";
        return 0;
    }
    void EnableControls(int) override {}

    char name;
    bool refuseLeaving = false;
};

// The cast is unchecked, so the argument must be null or one of the fixture's forms. The codes
// kBack and kForward are not objects and must not get here.
char NameOf(CFormWnd* form) { return form ? static_cast<CFakeForm*>(form)->name : '0'; }

// "MA MB* MC": host and shown form of every entry, the current one starred.
std::string Describe() {
    // An empty history gives an empty string. After a step back, the form that can still be
    // reached forward does not appear: "AC<" is described as "MA*", though a forward query there
    // succeeds.
    CFormHistory& h = FormHistory();
    std::string s;
    for (int i = 0; i < h.Count(); ++i) {
        FormHistoryEntry* e = h.GetEntry(i);
        if (!s.empty()) s += ' ';
        s += NameOf(e->host);
        s += NameOf(e->shown);
        if (i == h.Position()) s += '*';
    }
    return s;
}

// Zero refuses nobody, because NameOf returns a letter or the character '0', which is not the
// value 0.
char g_refusedForm = 0;
int RefuseOneForm(CFormWnd* form, CFormWnd*, unsigned) { return NameOf(form) != g_refusedForm; }

class FormHistoryTest : public ::testing::Test {
protected:
    // The state is reset before M becomes the main frame, and the log is emptied last, so that a
    // test starts with no notes.
    void SetUp() override {
        ResetFrameworkState();
        ClearFormHistory();
        g_mainFrameForm = &M;
        // Distinct non-null handles, such as 0x7FFF0041 for A, make the forms look as if their
        // windows had been created.
        for (CFakeForm* f : {&M, &A, &B, &C}) f->m_hWnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0000 + f->name));
        g_log.clear();
    }
    // The history and the framework's globals can point at this fixture's forms, so both are
    // emptied before the forms are destroyed.
    void TearDown() override {
        ClearFormHistory();
        ResetFrameworkState();
    }
    int Go(CFormWnd* target, unsigned flags = 0) { return M.Navigate(target, flags, nullptr); }
    CFormWnd* Form(char c) {
        switch (c) {
            case 'A': return &A;
            case 'B': return &B;
            case 'C': return &C;
            case '<': return CFormWnd::kBack;
            case '>': return CFormWnd::kForward;
            default: return nullptr;
        }
    }
    // Steps as characters: a form letter, '<' back, '>' forward; all must succeed.
    void Walk(const char* steps) {
        // A failed assertion ends only this helper, not the calling test; the message names the
        // step that failed.
        for (const char* s = steps; *s; ++s) ASSERT_EQ(1, Go(Form(*s))) << "step " << *s;
        // Only the step under test should show up in the log that the caller compares.
        g_log.clear();
    }

    // B alone carries kStyleFirstPage, so only B is expected with "/first".
    CFakeForm M{'M'}, A{'A'}, B{'B', CFormWnd::kStyleFirstPage}, C{'C'};
};

TEST_F(FormHistoryTest, StepsAndWhatTheHistoryHoldsAfterwards) {
    struct Case {
        const char* what;
        const char* before;  // steps walked first
        char target;         // '<' back, '>' forward, '?' back query, '!' forward query, or a form
        unsigned flags;
        int result;
        const char* history;
        char active;
        const char* log;
    } cases[] = {
        {"back with an empty history", "", '<', 0, 0, "", '0', ""},
        {"first form", "", 'A', 0, 1, "MA*", 'A', "+A "},
        {"second form leaves the first", "A", 'C', 0, 1, "MA MC*", 'C', "saveA -A +C "},
        {"back from the first entry shows the main frame", "A", '<', 0, 1, "", 'M', "saveA -A +M "},
        {"back keeps nothing ahead", "AC", '<', 0, 1, "MA*", 'A', "saveC -C +A "},
        {"forward retraces", "AC<", '>', 0, 1, "MA MC*", 'C', "saveA -A +C "},
        {"forward at the end", "AC", '>', 0, 0, "MA MC*", 'C', ""},
        {"new form after back drops what lay ahead", "AC<", 'B', 0, 1, "MA MB*", 'B', "saveA -A +B/first "},
        {"back query", "A", '?', 0, 1, "MA*", 'A', ""},
        {"back query, empty history", "", '?', 0, 0, "", '0', ""},
        {"forward query with a form ahead", "AC<", '!', 0, 1, "MA*", 'A', ""},
        {"forward query at the end", "AC", '!', 0, 0, "MA MC*", 'C', ""},
        {"empty first: nothing is current, so nothing is left", "AC", 'B', 0x20, 1, "", 'B', "saveC +B/first "},
        {"after emptying nothing lies ahead", "AC<<", '!', 0, 0, "", 'M', ""},
        {"not recorded", "A", 'C', 0x40, 1, "MA*", 'C', "saveA -A +C "},
        {"the active form's controls kept", "A", 'C', 0x1000, 1, "MA MC*", 'C', "-A +C "},
        {"back and forward never add the first-page flag", "B", '<', 0, 1, "", 'M', "saveB -B +M "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts without history or active form, so rows do not depend on their order.
        ClearFormHistory();
        g_activeForm = nullptr;
        Walk(c.before);
        // A query uses the same target as the real step and differs only by kNavQuery. It tells
        // whether the step is possible and must leave history, active form and log alone.
        CFormWnd* target = c.target == '?' ? CFormWnd::kBack : c.target == '!' ? CFormWnd::kForward : Form(c.target);
        const unsigned flags = c.flags | (c.target == '?' || c.target == '!' ? unsigned{CFormWnd::kNavQuery} : 0u);
        EXPECT_EQ(c.result, Go(target, flags));
        EXPECT_EQ(c.history, Describe());
        EXPECT_EQ(c.active, NameOf(g_activeForm));
        EXPECT_EQ(c.log, g_log);
    }
}

TEST_F(FormHistoryTest, TargetsThatAreNoFormShowNothing) {
    Walk("A");
    // Null and small numbers cast to pointers must be turned down without being dereferenced; the
    // history and the empty log show that A was not even asked to save.
    for (uintptr_t code : {0u, 3u, 4u}) EXPECT_EQ(0, Go(reinterpret_cast<CFormWnd*>(code)));
    EXPECT_EQ("MA*", Describe());
    EXPECT_EQ("", g_log);
}

TEST_F(FormHistoryTest, ActivationFlagsReachTheModeAndTheParameterTheState) {
    int parameter = 7;
    ASSERT_EQ(1, M.Navigate(&A, 0x5, &parameter));
    // The 0x5 passed to Navigate arrives here by way of Activate, which shifts it to 0x500.
    EXPECT_EQ(0x500u, A.Mode() & CFormWnd::kModeActivationFlags);
    EXPECT_EQ(&parameter, g_formParameter);
    ASSERT_EQ(1, Go(&C));
    EXPECT_EQ(&A, g_previousForm);
}

TEST_F(FormHistoryTest, Removal) {
    struct Case {
        const char* what;
        const char* before;
        char form;
        int result;
        const char* history;
    } cases[] = {
        {"empty history", "", 'A', 0, ""},
        {"not in the history", "AB", 'C', 0, "MA MB*"},
        {"the only entry becomes the main frame", "A", 'A', 1, "MM*"},
        {"the later of two occurrences", "ABA", 'A', 1, "MA MB*"},
        {"from the middle", "ABC", 'B', 1, "MA MC*"},
        {"entries ahead of the position are not searched", "AB<", 'B', 0, "MA*"},
    };
    // Removal edits only the entries up to the current position, searching from the latest. With
    // "ABC", taking out B moves C from index 2 to 1 and the position follows it, giving "MA MC*".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearFormHistory();
        Walk(c.before);
        EXPECT_EQ(c.result, RemoveFromHistory(Form(c.form)));
        EXPECT_EQ(c.history, Describe());
    }
    ClearFormHistory();
    Walk("AB<");
    EXPECT_TRUE(IsInHistory(&A));
    EXPECT_FALSE(IsInHistory(&B));  // only ahead of the current position
}

// A refusal by the form being left or by the target's activation leaves the
// history, the active form and what is shown as they were before the step.
TEST_F(FormHistoryTest, RefusedStepsChangeNothing) {
    struct Case {
        const char* what;
        const char* before;
        char refusesLeaving;  // form whose Deactivate refuses
        char refusedByCheck;  // form the activation check refuses
        char target;
        const char* log;
    } cases[] = {
        {"back refused by the form left", "AB", 'B', 0, '<', "saveB stayB "},
        {"forward refused by the form left", "AB<", 'A', 0, '>', "saveA stayA "},
        {"new form after back refused by the form left", "AB<", 'A', 0, 'C', "saveA stayA "},
        {"new form refused by the activation check", "A", 0, 'C', 'C', "saveA -A !C +A "},
        {"forward refused by the activation check", "AB<", 0, 'B', '>', "saveA -A !B +A "},
        {"back refused by the activation check", "AB", 0, 'A', '<', "saveB -B !A +B "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearFormHistory();
        g_activeForm = nullptr;
        // The check stays off during the walk, because g_refusedForm still holds the previous
        // row's letter: the row refusing B is followed by one that walks "AB".
        g_pfnCheckFormActivation = nullptr;
        Walk(c.before);
        const std::string history = Describe();
        CFormWnd* const active = g_activeForm;
        if (c.refusesLeaving) static_cast<CFakeForm*>(Form(c.refusesLeaving))->refuseLeaving = true;
        g_refusedForm = c.refusedByCheck;
        g_pfnCheckFormActivation = RefuseOneForm;
        EXPECT_EQ(0, Go(Form(c.target)));
        EXPECT_EQ(history, Describe());
        EXPECT_EQ(active, g_activeForm);
        EXPECT_EQ(c.log, g_log);
        // The refusal is withdrawn so that the next row can walk on. The mode bit must be clear
        // too, as a form left with it set would skip the activation check from then on.
        for (CFakeForm* f : {&A, &B, &C}) {
            f->refuseLeaving = false;
            EXPECT_FALSE(f->Mode() & CFormWnd::kModeNoAccessCheck);
        }
    }
}

TEST(FormHistoryEntries, BlocksAreMadeOnDemandAndFreedWhenEmpty) {
    // This is a history of its own, apart from the shared FormHistory(). Position -1 means that no
    // entry is current.
    CFormHistory h;
    EXPECT_EQ(-1, h.Position());
    // Asking for an entry beyond the end creates it and all before it, so index 130 gives a count
    // of 131.
    FormHistoryEntry* distant = h.GetEntry(130);
    distant->extra = 42;
    EXPECT_EQ(131, h.Count());
    EXPECT_EQ(42u, h.GetEntry(130)->extra);
    h.SetPosition(130);
    // Recording goes to the place after the current position, here index 131, and so must not
    // touch the value stored in entry 130.
    h.Record(nullptr, nullptr);
    EXPECT_EQ(132, h.Count());
    EXPECT_EQ(42u, h.GetEntry(130)->extra);  // whole entries stay as they were
    // With the position before the first entry, everything lies ahead, so DropAhead empties the
    // history.
    h.SetPosition(-1);
    h.DropAhead();
    EXPECT_EQ(0, h.Count());
}

}  // namespace
