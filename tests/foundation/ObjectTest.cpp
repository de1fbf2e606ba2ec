/*
 * Exercises the base services of the program: class records that answer questions of kind by name,
 * the pool of temporary objects, a thread that can be stopped and restarted, a balanced tree and
 * the hourglass cursor. The pool is a single global, so the tests that count its objects first
 * empty it with Collect(-1). The thread test follows a counter raised by the thread's body, and
 * the tree test walks the nodes recursively to compare real heights with the stored balance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "foundation/GarbageCollector.h"
#include "foundation/String.h"
#include "foundation/Tree.h"
#include "foundation/WaitCursor.h"
#include "foundation/XThread.h"
#include "resources/StringIds.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/WindowDriver.h"

// A small hierarchy standing in for the window classes: a record on every
// level but one, which keeps the record of its base.
class CTestWnd : public CObject {
    DECLARE_CLASS_RECORD()
public:
    // Constructors run from the base down and each stamps its own record over the one before, so
    // the last class that stamps decides what the object reports.
    CTestWnd() { StampClassRecord(); }
};
class CTestDialog : public CTestWnd {
    DECLARE_CLASS_RECORD()
public:
    CTestDialog() { StampClassRecord(); }
};
class CTestFormWnd : public CTestDialog {
    DECLARE_CLASS_RECORD()
public:
    CTestFormWnd() { StampClassRecord(); }
};
class CTestFormWithoutRecord : public CTestFormWnd {};
class CTestGrid : public CTestFormWnd {
    DECLARE_CLASS_RECORD()
public:
    CTestGrid() { StampClassRecord(); }
};
DEFINE_CLASS_RECORD(CTestWnd, CObject);
DEFINE_CLASS_RECORD(CTestDialog, CTestWnd);
DEFINE_CLASS_RECORD(CTestFormWnd, CTestDialog);
DEFINE_CLASS_RECORD(CTestGrid, CTestFormWnd);

TEST(Object, IsKindOfWalksTheChain) {
    CTestFormWithoutRecord form;
    for (const char* name : {"CTestFormWnd", "CTestDialog", "CTestWnd", "CObject"}) EXPECT_TRUE(form.IsKindOf(name)) << name;
    // Names must match whole and in case. The class without a record cannot be found under its own
    // name, since its objects carry the record of CTestFormWnd.
    for (const char* name : {"CTestGrid", "CTestFormWithoutRecord", "ctestformwnd", "CTestForm", ""})
        EXPECT_FALSE(form.IsKindOf(name)) << name;
    EXPECT_FALSE(form.IsKindOf(nullptr));
    EXPECT_STREQ("CTestFormWnd", form.GetClassRecord()->name);
    EXPECT_EQ(CClassInfo::kSignature, form.GetClassRecord()->signature);

    CTestGrid grid;
    EXPECT_TRUE(grid.IsKindOf("CTestGrid"));
    EXPECT_FALSE(CTestDialog().IsKindOf("CTestFormWnd"));
    EXPECT_TRUE(CString().IsKindOf("CString"));
    EXPECT_FALSE(CString().IsKindOf("CTestWnd"));
}

// Reaches the pool's list, which no caller can put out of step.
struct GarbageCollectorProbe {
    // Moves the count alone and leaves the list as it is. The caller must move it back, or the
    // global pool stays out of step for the tests that follow.
    static void AddToCount(int n) { g_garbageCollector.m_count += n; }
};

namespace {

// Points to a vector local to the running test. The destructor of CPooled writes through it, so
// all pooled objects must be gone before it is set back to null.
std::vector<int>* g_freed;

class CPooled : public CObject {
public:
    explicit CPooled(int id) : m_id(id) {}
    ~CPooled() override { g_freed->push_back(m_id); }

private:
    int m_id;
};

}  // namespace

TEST(GarbageCollector, CollectFreesTheNewestFirst) {
    MessageBoxRecorder boxes;
    g_garbageCollector.Collect(-1);
    std::vector<int> freed;
    g_freed = &freed;

    g_garbageCollector.Collect(2048);  // empty pool
    for (int i = 0; i < 3000; ++i) ASSERT_NE(nullptr, g_garbageCollector.New<CPooled>(i));
    // Zero frees nothing; only a negative argument means the whole pool.
    g_garbageCollector.Collect(0);
    EXPECT_EQ(3000, g_garbageCollector.Count());

    // 3000 - 2048 leaves 952. The ids rise in order of creation, so 2999 down to 952 are freed
    // here and 951 down to 0 by the next call.
    g_garbageCollector.Collect(2048);
    EXPECT_EQ(952, g_garbageCollector.Count());
    ASSERT_EQ(2048u, freed.size());
    EXPECT_EQ(2999, freed.front());
    EXPECT_EQ(952, freed.back());

    g_garbageCollector.Collect(-1);
    EXPECT_EQ(0, g_garbageCollector.Count());
    ASSERT_EQ(3000u, freed.size());
    EXPECT_EQ(0, freed.back());
    EXPECT_TRUE(boxes.Shown().empty());
    g_freed = nullptr;
}

TEST(GarbageCollector, ReportsAnInconsistentPool) {
    MessageBoxRecorder boxes;
    g_garbageCollector.Collect(-1);
    NewTempStringCopy(L"x");
    GarbageCollectorProbe::AddToCount(1);  // the count claims one object more than the list holds
    // The count says 2 but the list holds one string. That string is freed, and the count of 1
    // that remains with nothing in the list brings up the message.
    g_garbageCollector.Collect(-1);
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Memory error, please restart your application", boxes.Shown()[0].text);
    EXPECT_EQ(L"Chyba", boxes.Shown()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), boxes.Shown()[0].type & MB_ICONMASK);
    EXPECT_EQ(1, g_garbageCollector.Count());  // left as the loop left it
    // Takes back the extra one, so that the next Collect finds count and list in agreement and
    // shows no second box.
    GarbageCollectorProbe::AddToCount(-1);
    g_garbageCollector.Collect(-1);
    EXPECT_EQ(1u, boxes.Shown().size());
}

namespace {

class CCountingThread : public CXThread {
public:
    explicit CCountingThread(DWORD exitCode) : m_exitCode(exitCode) {}
    // The thread must end while this class is still whole: Run uses rounds and m_exitCode, which
    // are already destroyed when the base destructor starts.
    ~CCountingThread() override { Stop(); }
    // Raised by the thread while the test reads it, hence atomic.
    std::atomic<int> rounds{0};

protected:
    DWORD Run() override {
        while (!StopRequested()) {
            ++rounds;
            Sleep(1);
        }
        return m_exitCode;
    }

private:
    DWORD m_exitCode;
};

void WaitForRounds(const CCountingThread& t, int n) {
    WaitFor([&] { return t.rounds >= n; });
}

}  // namespace

TEST(XThread, StopReturnsTheBodysExitCode) {
    CCountingThread never(7);
    // A thread that was never started gives 0 and not its own code of 7.
    EXPECT_EQ(0u, never.Stop());

    CCountingThread thread(0xC0DE);
    ASSERT_TRUE(thread.Start());
    // Without this wait Stop could come before the body has done a single round.
    WaitForRounds(thread, 3);
    EXPECT_TRUE(thread.IsRunning());
    DWORD id = thread.ThreadId();
    ASSERT_TRUE(thread.Start());  // already running: the same thread goes on
    EXPECT_EQ(id, thread.ThreadId());
    EXPECT_EQ(0xC0DEu, thread.Stop());
    EXPECT_FALSE(thread.IsRunning());
    // The exit code is handed out once; a second Stop finds no thread and gives 0.
    EXPECT_EQ(0u, thread.Stop());

    // The counter is not reset by a restart, so the new run is recognised by three rounds more
    // than the old total.
    int before = thread.rounds;
    ASSERT_TRUE(thread.Start());  // a stopped thread object starts again
    WaitForRounds(thread, before + 3);
    EXPECT_EQ(0xC0DEu, thread.Stop());
}

namespace {

using CStringTree = CTree<CString, int>;

// Height of the subtree; checks order, the balance field and the AVL bound on the way.
int CheckSubtree(const CStringTree* node, std::vector<std::wstring>* inOrder) {
    if (!node) return 0;
    // Left subtree, own key, right subtree: this order of steps is what makes the collected keys
    // ascend in a correct tree.
    int left = CheckSubtree(node->Left(), inOrder);
    inOrder->push_back(node->Key().Text());
    int right = CheckSubtree(node->Right(), inOrder);
    // The balance is right height minus left height, so a node with only a right leaf has 1.
    EXPECT_EQ(right - left, node->Balance()) << testing::PrintToString(std::wstring(node->Key().Text()));
    EXPECT_LE(std::abs(right - left), 1);
    return 1 + std::max(left, right);
}

}  // namespace

TEST(Tree, StaysBalancedAndOrdered) {
    std::vector<std::wstring> keys;
    // Starting at 100000 keeps each number at six digits, so the order of the texts is that of the
    // numbers. Without rebalancing these keys would form one chain 1500 nodes deep.
    for (int i = 0; i < 1500; ++i) keys.push_back(L"k" + std::to_wstring(100000 + i));  // ascending: worst case
    // A fixed seed gives the same keys in each run, so a failure can be repeated.
    std::mt19937 random(12345);
    for (int i = 0; i < 1500; ++i) keys.push_back(L"r" + std::to_wstring(random()));
    for (const wchar_t* k : {L"Čáp", L"cap", L"Cap", L"čáp", L"a-b", L"ab", L""}) keys.push_back(k);

    CStringTree* tree = nullptr;
    int added = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        int* value = nullptr;
        // Insert takes the root by reference, since the first key creates it and rotations can
        // replace it. It returns 1 for a new key and 0 for one already there, and sets value in
        // both cases.
        int r = CStringTree::Insert(tree, CString(keys[i].c_str()), &value);
        ASSERT_NE(-1, r);
        ASSERT_NE(nullptr, value);
        if (r == 1) {
            *value = static_cast<int>(i);
            ++added;
        }
    }
    std::sort(keys.begin(), keys.end());
    // Random numbers may repeat, so the expected count is taken after removing duplicates; unique
    // drops only neighbours and needs the sort first.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    EXPECT_EQ(static_cast<int>(keys.size()), added);

    std::vector<std::wstring> inOrder;
    int height = CheckSubtree(tree, &inOrder);
    EXPECT_LE(height, 15);  // 1.44 log2(3007)
    ASSERT_EQ(keys.size(), inOrder.size());
    // Strictly less, which also rules out two nodes with equal keys.
    for (size_t i = 1; i < inOrder.size(); ++i)
        EXPECT_LT(CompareTreeKeys(CString(inOrder[i - 1].c_str()), CString(inOrder[i].c_str())), 0) << i;

    for (const std::wstring& k : keys) {
        int* found = CStringTree::Find(tree, CString(k.c_str()));
        ASSERT_NE(nullptr, found);
        int* again = nullptr;
        // Inserting a present key adds nothing and leads to the stored value, at the same address
        // that Find returns.
        EXPECT_EQ(0, CStringTree::Insert(tree, CString(k.c_str()), &again));
        EXPECT_EQ(found, again);
    }
    EXPECT_EQ(nullptr, CStringTree::Find(tree, CString(L"missing")));
    // A null root is a valid empty tree.
    EXPECT_EQ(nullptr, CStringTree::Find(nullptr, CString(L"k100000")));
    // The record carries this fixed text, not the actual key and value types.
    EXPECT_TRUE(tree->IsKindOf("CTree<KEY,VAL>"));
    EXPECT_STREQ("CTree<KEY,VAL>", tree->GetClassRecord()->name);
    delete tree;
}

TEST(WaitCursor, ShowsTheHourglassUntilRestored) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    SetCursor(arrow);
    {
        CWaitCursor cursor;
        EXPECT_EQ(wait, GetCursor());
        cursor.Restore();
        EXPECT_EQ(arrow, GetCursor());
        // Puts the hourglass back by hand so that a second Restore, if it acted, would show up as
        // an arrow.
        SetCursor(wait);
        cursor.Restore();  // once only
        EXPECT_EQ(wait, GetCursor());
        SetCursor(arrow);
        // Remembers the arrow set just above. At the end of the block inner is destroyed first and
        // brings it back; cursor has already restored and changes nothing.
        CWaitCursor inner;
        EXPECT_EQ(wait, GetCursor());
    }
    EXPECT_EQ(arrow, GetCursor());
}
