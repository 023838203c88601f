#pragma once
// The colour model of the colour dialog: hue, saturation and luminance on the classic
// scales the dialog shows (hue 0..239, saturation and luminance 0..240), and the
// conversions to and from red, green and blue (0..255), rounded to the nearest step.

#include "platform/kernel/Types.h"

namespace platform::dialogs {

constexpr int kHlsMax = 240;        // saturation and luminance run 0..kHlsMax
constexpr int kHueMax = kHlsMax - 1; // hue is an angle: 240 steps, 0 and 240 the same red
constexpr int kRgbMax = 255;
// A grey has no hue; the classic dialog shows that of blue.
constexpr int kGreyHue = kHlsMax * 2 / 3;

struct Hls {
    int m_hue = 0;
    int m_sat = 0;
    int m_lum = 0;
    bool operator==(const Hls&) const = default;
};

Hls RgbToHls(COLORREF color);
// Out-of-range input is clamped first (hue wraps round). The top byte of the result is 0.
COLORREF HlsToRgb(Hls hls);

// The value within [low, high].
int ClampInt(int value, int low, int high);

} // namespace platform::dialogs
