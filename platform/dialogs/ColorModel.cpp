#include "platform/dialogs/ColorModel.h"

#include <algorithm>

namespace platform::dialogs {

namespace {

constexpr int kSixth = kHlsMax / 6;        // 40 hue steps from a primary to the next secondary
constexpr int kRed = 0, kGreen = kHlsMax / 3, kBlue = kHlsMax * 2 / 3; // the primaries' hues

// a / b rounded to the nearest integer, halves upwards; b > 0, a of either sign.
int RoundDiv(long long a, long long b)
{
    const long long n = 2 * a + b, d = 2 * b;
    return int(n >= 0 ? n / d : -((-n + d - 1) / d));
}

int WrapHue(int hue) { return (hue % kHlsMax + kHlsMax) % kHlsMax; }

} // namespace

int ClampInt(int value, int low, int high) { return std::min(std::max(value, low), high); }

// With largest channel M, smallest m (0..255), sum M + m and spread d = M − m:
//   lum = sum × 240 / 510                              (the mean, on the 0..240 scale)
//   sat = d × 240 / sum             when lum <= 120    (the darker half)
//       = d × 240 / (510 − sum)     otherwise          (the lighter half)
//   hue = the largest channel's primary (red 0, green 80, blue 160)
//         + 40 × (the next channel round the circle − the previous one) / d,
// each worked out exactly and rounded once. A grey (d = 0) has sat 0 and hue 160.
Hls RgbToHls(COLORREF color)
{
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    const int largest = std::max({r, g, b}), smallest = std::min({r, g, b});
    const int sum = largest + smallest, spread = largest - smallest;
    Hls hls{kGreyHue, 0, RoundDiv(sum * kHlsMax, 2 * kRgbMax)};
    if (spread == 0)
        return hls;
    hls.m_sat = RoundDiv(spread * kHlsMax, hls.m_lum <= kHlsMax / 2 ? sum : 2 * kRgbMax - sum);
    if (r == largest)
        hls.m_hue = WrapHue(kRed + RoundDiv((g - b) * kSixth, spread));
    else if (g == largest)
        hls.m_hue = kGreen + RoundDiv((b - r) * kSixth, spread);
    else
        hls.m_hue = kBlue + RoundDiv((r - g) * kSixth, spread);
    return hls;
}

// The inverse. Every channel lies between two levels on the 0..240 scale,
//   high = lum × (240 + sat) / 240        when lum <= 120
//        = lum + sat − lum × sat / 240    otherwise,
//   low  = 2 × lum − high,
// and as the hue goes round it is high over the third of the circle centred on its
// primary, low over the opposite third, and ramps linearly over the sixths between.
// Red is read at hue + 80, green at hue, blue at hue − 80; the level goes to 0..255 by
// × 255 / 240. The work is done in 1/(240 × 240 × 40) steps so that only the end rounds.
COLORREF HlsToRgb(Hls hls)
{
    const int hue = WrapHue(hls.m_hue);
    const int sat = ClampInt(hls.m_sat, 0, kHlsMax);
    const int lum = ClampInt(hls.m_lum, 0, kHlsMax);
    if (sat == 0) {
        const BYTE grey = BYTE(RoundDiv(lum * kRgbMax, kHlsMax));
        return RGB(grey, grey, grey);
    }
    // The two levels, times 240.
    const long long high = lum <= kHlsMax / 2 ? (long long)lum * (kHlsMax + sat)
                                              : (long long)kHlsMax * (lum + sat) - (long long)lum * sat;
    const long long low = 2LL * kHlsMax * lum - high;
    auto channel = [&](int at) {
        at = WrapHue(at);
        long long level; // times 240 × 40
        if (at < kSixth)
            level = low * kSixth + (high - low) * at;
        else if (at < kHlsMax / 2)
            level = high * kSixth;
        else if (at < kBlue)
            level = low * kSixth + (high - low) * (kBlue - at);
        else
            level = low * kSixth;
        return BYTE(RoundDiv(level * kRgbMax, (long long)kHlsMax * kHlsMax * kSixth));
    };
    return RGB(channel(hue + kHlsMax / 3), channel(hue), channel(hue - kHlsMax / 3));
}

} // namespace platform::dialogs
