#pragma once
// The preview box of the colour dialog: the current colour, its "Color" half on the left
// and its "Solid" half on the right. On a true-colour screen both are the colour itself.

#include "platform/dialogs/ColorSwatches.h"

namespace platform::dialogs {

constexpr const char* kColorPreviewClass = "PyreluxColorPreview";

// wParam colour: repaints.
constexpr UINT kPreviewSetColor = kColorWindowMessage + 30;

void RegisterColorPreviewClass();

} // namespace platform::dialogs
