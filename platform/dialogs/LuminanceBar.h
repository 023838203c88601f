#pragma once
// The luminance bar of the colour dialog: the current hue and saturation from white at the
// top (luminance 240) through the colour to black at the bottom (0), with a small arrow to
// its right at the current luminance. A click or a drag on it moves the arrow and tells the
// parent.

#include "platform/dialogs/ColorSwatches.h"

namespace platform::dialogs {

constexpr const char* kLuminanceBarClass = "PyreluxLuminanceBar";
// Pixels right of the bar kept for the arrow.
constexpr int kLuminanceArrowWidth = 9;

// wParam MAKEWPARAM(hue, saturation), lParam luminance: repaints without telling the parent.
constexpr UINT kLumSetHls = kColorWindowMessage + 20;
// Returns the luminance.
constexpr UINT kLumGetLum = kColorWindowMessage + 21;

// WM_COMMAND notification code: the user moved the arrow.
constexpr WORD kLumChanged = 1;

void RegisterLuminanceBarClass();

} // namespace platform::dialogs
