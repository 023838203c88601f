#pragma once
// The colour dialog behind ChooseColorA (declared in CommonDialogs.h): the 48 basic and the
// 16 custom colours on the left; on the right, opened from the start with CC_FULLOPEN or by
// "Define Custom Colors >>", the hue/saturation field, the luminance bar, the preview and
// the Hue, Sat, Lum, Red, Green and Blue edits, kept in step with each other. The screen
// is true colour, so every colour is solid: CC_SOLIDCOLOR and CC_ANYCOLOR change nothing.

#include "platform/user/User.h"

namespace platform::dialogs {

// Control identifiers of the colour dialog.
constexpr int kColorBasic = 1100;   // the basic swatches
constexpr int kColorCustom = 1101;  // the custom swatches
constexpr int kColorDefine = 1102;  // "Define Custom Colors >>"
constexpr int kColorField = 1103;   // hue across, saturation up
constexpr int kColorLumBar = 1104;
constexpr int kColorPreview = 1105;
constexpr int kColorHue = 1110;     // the six edits, in this order
constexpr int kColorSat = 1111;
constexpr int kColorLum = 1112;
constexpr int kColorRed = 1113;
constexpr int kColorGreen = 1114;
constexpr int kColorBlue = 1115;
constexpr int kColorAdd = 1120;     // "Add to Custom Colors"

// Registers the dialog's own window classes (swatches, field, bar, preview); safe to call
// more than once.
void RegisterColorDialogClasses();

} // namespace platform::dialogs
