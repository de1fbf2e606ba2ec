// Which pages a switch form shows and in which order, as a table: the
// table's orders, the access settings put in their place, the administrator's
// right, and list or tabs.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "framework/SwitchPageOrder.h"

namespace {

using switchpages::ArrangeSwitchPages;
using Settings = std::vector<std::optional<int>>;

TEST(SwitchPageOrder, PagesAreOrderedAndFilteredByTableSettingsAndRight) {
    struct Case {
        const char* what;
        // The index is the page, the value its order. -1 hides a page; from 1000 on it is for the
        // administrator, for whom 1000 is taken off.
        std::vector<int> orders;
        // An empty entry leaves the table's order alone, and the list may be shorter than the
        // table.
        Settings settings;
        bool administrator;
        // A list puts a page before those of equal order, tabs put it after them. For the
        // administrator, {1002, 1, 0, 1001} counts as 2, 1, 0, 1, and page 3 goes in front of page
        // 1: 2, 3, 1, 0.
        bool list;
        std::vector<int> shown;
    } cases[] = {
        {"equal orders: a list shows them reversed", {0, 0, 0, 0}, {}, false, true, {3, 2, 1, 0}},
        {"equal orders: tabs keep the table order", {0, 0, 0, 0}, {}, false, false, {0, 1, 2, 3}},
        {"list by order, ties before", {30, 10, 20, 0}, {}, false, true, {3, 1, 2, 0}},
        {"tabs by order, order 0 appends", {30, 10, 20, 0}, {}, false, false, {1, 2, 0, 3}},
        {"FormAccess3 = -1 hides the fourth list page", {0, 0, 0, 0, 0}, {{}, {}, {}, -1}, false, true, {4, 2, 1, 0}},
        {"PageAccess3 = 1000 hides the fourth tab from a user", {0, 0, 0, 0, 0}, {{}, {}, {}, 1000}, false, false,
         {0, 1, 2, 4}},
        {"PageAccess3 = 1000 shows the fourth tab to the administrator", {0, 0, 0, 0, 0}, {{}, {}, {}, 1000}, true,
         false, {0, 1, 2, 3, 4}},
        {"list pages from 1000 count without it for the administrator", {1002, 1, 0, 1001}, {}, true, true,
         {2, 3, 1, 0}},
        {"list pages from 1000 are not shown to a user", {1002, 1, 0, 1001}, {}, false, true, {2, 1}},
        {"a setting lifts a page reserved for the administrator", {0, 1000}, {{}, 5}, false, true, {0, 1}},
        {"a setting reserves a page for the administrator", {3, 5}, {1000}, false, true, {1}},
        {"a table order of -1 hides the page", {0, -1, 0}, {}, true, false, {0, 2}},
        {"a setting shows a page the table hides", {0, -1}, {{}, 7}, false, false, {0, 1}},
        {"tabs compare unsigned: a negative order goes last", {5, -5, 3}, {}, false, false, {2, 0, 1}},
        {"lists compare signed: a negative order goes first", {5, -5, 3}, {}, false, true, {1, 2, 0}},
        {"from 2000 the administrator's page keeps 1000 more", {2000, 1500, 999}, {}, true, false, {1, 2, 0}},
        {"no pages", {}, {}, true, true, {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, because the call writes the settings into the table it is given.
        std::vector<int> orders = c.orders;
        EXPECT_EQ(c.shown, ArrangeSwitchPages(orders, c.settings, c.administrator, c.list));
    }
}

TEST(SwitchPageOrder, SettingsStayInTheTableAndABuildKeepsTheTableOwnOrders) {
    // The settings' orders are in the table for the rest of the run.
    std::vector<int> orders = {0, 0, 0, 0};
    ArrangeSwitchPages(orders, {{}, {}, {}, -1}, false, true);
    EXPECT_EQ((std::vector<int>{0, 0, 0, -1}), orders);
    // No settings are passed this time, yet page 3 stays hidden by the -1 the first call left in
    // the table.
    EXPECT_EQ((std::vector<int>{2, 1, 0}), ArrangeSwitchPages(orders, {}, false, true));

    // A tab reserved for the administrator stays reserved when the pages are
    // built again for another user.
    std::vector<int> tabs = {0, 1000, 0};
    // The administrator's order without the 1000 is used for this build only. Were it written
    // back, the page would show for the next user too.
    EXPECT_EQ((std::vector<int>{0, 1, 2}), ArrangeSwitchPages(tabs, {}, true, false));
    EXPECT_EQ((std::vector<int>{0, 1000, 0}), tabs);
    EXPECT_EQ((std::vector<int>{0, 2}), ArrangeSwitchPages(tabs, {}, false, false));
}

TEST(SwitchPageOrder, PlacementOfOnePage) {
    int order = 0;
    // -1 hides the page even from the administrator.
    EXPECT_FALSE(switchpages::ResolveOrder(0, -1, true, order));
    EXPECT_FALSE(switchpages::ResolveOrder(1000, 0, false, order));
    ASSERT_TRUE(switchpages::ResolveOrder(1004, 0, true, order));
    EXPECT_EQ(4, order);
    ASSERT_TRUE(switchpages::ResolveOrder(0, 7, false, order));  // 0 takes the page's own
    EXPECT_EQ(7, order);

    struct Tab {
        std::vector<int> tabs;
        int order;
        int position;
        // The order after the call, which can change it: 0 among {1, 2, 3} goes to the end and
        // takes over the last order, 3, so the tabs stay sorted.
        int stored;
    } tabs[] = {
        {{}, 0, 0, 0}, {{1, 2, 3}, 0, 3, 3}, {{1, 2, 3}, 2, 2, 2}, {{1, 2, 3}, 1, 1, 1}, {{5, 6}, 4, 0, 4},
    };
    for (Tab& t : tabs) {
        // Passed by reference, so a copy keeps the case's own value.
        int o = t.order;
        EXPECT_EQ(t.position, switchpages::TabPosition(t.tabs, o));
        EXPECT_EQ(t.stored, o);
    }
    // Before its equal, where TabPosition above gives 1 for the same values.
    EXPECT_EQ(0, switchpages::ListPosition({1, 2, 3}, 1));
    EXPECT_EQ(3, switchpages::ListPosition({1, 2, 3}, 4));
    EXPECT_EQ(1, switchpages::ListPosition({0, 1003}, 2));  // 1003 counts as 3
}

}  // namespace
