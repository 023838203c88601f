#pragma once
// The list box's item messages (LB_ADDSTRING to LB_GETITEMHEIGHT): adding, inserting,
// deleting and reading items, the selection, the top item and the search by prefix.

#include "platform/controls/ListBoxState.h"

namespace platform::controls::listbox {

LRESULT OnListMessage(HWND hwnd, ListBoxState& s, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace platform::controls::listbox
