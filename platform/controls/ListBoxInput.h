#pragma once
// What the user does to a list box: clicks and drags select, keys move the selection,
// typing jumps to an item by prefix, the wheel and the scroll bar move the top item.

#include "platform/controls/ListBoxState.h"

namespace platform::controls::listbox {

// The mouse, keyboard, wheel and scroll bar messages; the rest go to DefWindowProc.
LRESULT OnInputMessage(HWND hwnd, ListBoxState& s, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace platform::controls::listbox
