// Where the pages of a switch form go: which pages are shown at all, and at
// which position a page is inserted among those already there. The switch
// form asks these for every page it inserts; ArrangeSwitchPages plays a whole
// build through them, so the rules can be checked without a window.
#pragma once
#include <optional>
#include <vector>

namespace switchpages {

// An order of -1 hides a page; orders from 1000 up are for users with the
// administrator's right only and count without the 1000.
constexpr int kHiddenOrder = -1;
constexpr int kAdministratorOrder = 1000;

// The order a page is inserted with: the given one, or the page's own when
// the given one is 0. False when the page is not shown (hidden, or reserved
// for the administrator and the user is not one).
bool ResolveOrder(int given, int pageOrder, bool administrator, int& order);

// List: before the first item whose order (less 1000 when it is 1000 or
// above) is at least the new order; after the last when there is none. Pages
// of equal order thus end up in the reverse of their insertion order.
int ListPosition(const std::vector<int>& itemOrders, int order);

// Tabs: walking from the last tab to the first, after the first tab whose
// order is at most the new one (compared unsigned); at 0 when there is none.
// An order of 0 takes the order of the tab looked at, so it appends; order
// is updated to what the tab is stored with. Equal orders keep their
// insertion order.
int TabPosition(const std::vector<int>& tabOrders, int& order);

// A whole build: the table's orders, what the settings put in their place
// (by table index), and whether the user is the administrator. The table
// indexes of the shown pages in display order; orders receives the table as
// the settings left it.
std::vector<int> ArrangeSwitchPages(std::vector<int>& orders, const std::vector<std::optional<int>>& settings,
                                    bool administrator, bool list);

}  // namespace switchpages
