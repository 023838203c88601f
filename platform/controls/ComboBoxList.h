#pragma once
// The open list of a combo box ("ComboLBox"): a window that only paints the combo box's
// items; the combo box keeps the mouse captured and the focus while it is open, and asks
// this one where its items are.

#include "platform/controls/ComboBox.h"

namespace platform::controls::combobox {

void RegisterComboListClass();

// Opens the list for the combo box, placed below it or above it, and shows it.
HWND OpenList(HWND combo, const ComboBoxState& s);
// The item under a point in the combo box's client coordinates, or -1 outside the list.
int ListItemAt(HWND combo, const ComboBoxState& s, POINT comboPoint);
// Whether a point in the combo box's client coordinates is over the open list.
bool OverList(HWND combo, const ComboBoxState& s, POINT comboPoint);

} // namespace platform::controls::combobox
