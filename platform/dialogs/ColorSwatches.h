#pragma once
// The swatch grids of the colour dialog (the 48 basic and the 16 custom colours): eight
// swatches a row, one of them selected (framed), the selected one also carrying the focus
// rectangle while the grid has the keyboard focus. A click or an arrow key selects a
// swatch and tells the parent.

#include "platform/user/User.h"

namespace platform::dialogs {

constexpr const char* kColorSwatchesClass = "PyreluxColorSwatches";
constexpr int kSwatchColumns = 8;

// Messages of the colour dialog's own windows start here, clear of the dialog's WM_USER ones.
constexpr UINT kColorWindowMessage = WM_USER + 0x200;
// wParam count (up to 64), lParam const COLORREF*: copies the colours; the rows follow the count.
constexpr UINT kSwatchSetColors = kColorWindowMessage + 0;
// wParam index, lParam colour: replaces one swatch.
constexpr UINT kSwatchSetColor = kColorWindowMessage + 1;
// wParam index: returns its colour, or CLR_INVALID.
constexpr UINT kSwatchGetColor = kColorWindowMessage + 2;
// wParam index, or -1 for none: selects without telling the parent.
constexpr UINT kSwatchSetSel = kColorWindowMessage + 3;
// Returns the selected index, or -1.
constexpr UINT kSwatchGetSel = kColorWindowMessage + 4;

// WM_COMMAND notification code: the user selected a swatch.
constexpr WORD kSwatchSelected = 1;

void RegisterColorSwatchesClass();

} // namespace platform::dialogs
