#pragma once
// The hue/saturation field of the colour dialog: every hue from left (0) to right (239),
// saturation from the top (240) down to grey (0), all at luminance 120, with a cross-hair
// on the current hue and saturation. A click or a drag moves the cross-hair and tells the
// parent.

#include "platform/dialogs/ColorSwatches.h"

namespace platform::dialogs {

constexpr const char* kColorFieldClass = "PyreluxColorField";

// wParam hue, lParam saturation: moves the cross-hair without telling the parent.
constexpr UINT kFieldSetHueSat = kColorWindowMessage + 10;
// Returns MAKELONG(hue, saturation).
constexpr UINT kFieldGetHueSat = kColorWindowMessage + 11;

// WM_COMMAND notification code: the user moved the cross-hair.
constexpr WORD kFieldChanged = 1;

void RegisterColorFieldClass();

} // namespace platform::dialogs
