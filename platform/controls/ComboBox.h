#pragma once
// The combo box control ("ComboBox"), of the drop-down list kind: a box showing the
// selected item and a button; a click or F4 opens the list of items below the box (above
// it when the window has no room below), where a click or Enter chooses one and Escape or
// a click elsewhere closes it unchanged. Closed, the arrow keys and typed letters change
// the selection in place. The parent hears CBN_SELCHANGE for every change the user makes,
// CBN_DROPDOWN before the list opens, then CBN_SELENDOK or CBN_SELENDCANCEL and
// CBN_CLOSEUP as it closes; CB_SETCURSEL notifies nothing.

#include "platform/user/User.h"

#include <string>
#include <vector>

namespace platform::controls {

void RegisterComboBoxClass();

namespace combobox {

// Items shown at once in the open list; more scroll with the highlight.
constexpr int kVisibleItems = 8;

struct ComboBoxState {
    std::vector<std::string> m_items;
    int m_selection = -1;
    HFONT m_font = nullptr;
    int m_itemHeight = 14;
    bool m_focused = false;
    // The open list: its window (a child of the top-level window, so that it may reach
    // past the box's parent), the item under the pointer or the keys, its first shown item.
    HWND m_list = nullptr;
    int m_highlight = -1;
    int m_top = 0;
};

int Count(const ComboBoxState& s);

} // namespace combobox

} // namespace platform::controls
