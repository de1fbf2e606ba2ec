/*
 * Works out which pages appear and at which index, on plain integers instead of windows.
 * ArrangeSwitchPages sends each table entry through ResolveOrder, then through ListPosition or
 * TabPosition, and inserts at the same index into two parallel vectors, so stored[k] stays the
 * order of page shown[k].
 */
#include "framework/SwitchPageOrder.h"

namespace switchpages {

bool ResolveOrder(int given, int pageOrder, bool administrator, int& order) {
    order = given ? given : pageOrder;
    if (order == kHiddenOrder) return false;
    if (order >= kAdministratorOrder) {
        if (!administrator) return false;
        order -= kAdministratorOrder;
    }
    return true;
}

int ListPosition(const std::vector<int>& itemOrders, int order) {
    const int count = static_cast<int>(itemOrders.size());
    for (int i = 0; i < count; ++i) {
        int itemOrder = itemOrders[i];
        // List items keep the unreduced order, so the 1000 comes off here too: among 10, 1020 and
        // 30, a new 20 goes to index 1.
        if (itemOrder >= kAdministratorOrder) itemOrder -= kAdministratorOrder;
        if (itemOrder >= order) return i;
    }
    return count;
}

int TabPosition(const std::vector<int>& tabOrders, int& order) {
    for (int i = static_cast<int>(tabOrders.size()) - 1; i >= 0; --i) {
        // Order 0 also arises from 1000 less the 1000. With tabs 10 and 20 it becomes 20 and lands
        // at index 2.
        if (order == 0) order = tabOrders[i];
        if (static_cast<unsigned>(tabOrders[i]) <= static_cast<unsigned>(order)) return i + 1;
    }
    return 0;
}

std::vector<int> ArrangeSwitchPages(std::vector<int>& orders, const std::vector<std::optional<int>>& settings,
                                    bool administrator, bool list) {
    std::vector<int> shown;   // table indexes in display order
    std::vector<int> stored;  // the order each shown page is kept with
    for (int i = 0; i < static_cast<int>(orders.size()); ++i) {
        if (i < static_cast<int>(settings.size()) && settings[i]) orders[i] = *settings[i];
        int order = 0;
        if (!ResolveOrder(0, orders[i], administrator, order)) continue;
        int position;
        if (list) {
            position = ListPosition(stored, order);
            stored.insert(stored.begin() + position, orders[i]);  // a list item keeps its page's order
        } else {
            position = TabPosition(stored, order);
            stored.insert(stored.begin() + position, order);  // a tab keeps the order it was placed by
        }
        shown.insert(shown.begin() + position, i);
    }
    return shown;
}

}  // namespace switchpages
