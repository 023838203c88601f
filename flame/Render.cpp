#include "flame/Flame.h"
#include "flame/PixelWords.h"
#include "flame/Render.h"
#include "flame/Rows.h"

#include "platform/kernel/Crt.h"
#include "surface/Bitmaps.h"

#include "platform/gdi/DirectAccess.h"

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int s_frameCount = 0;
DWORD s_lastFpsTick = 0;
bool s_lastFpsTickSet = false;
bool s_randomSeeded = false;

int RandomUpTo(int n)
{
    if (n < 1)
        return 0;
    if (!s_randomSeeded) {
        crt::srand(GetTickCount());
        s_randomSeeded = true;
    }
    // Past the generator's range the modulo changes nothing; this keeps n + 1 from overflowing.
    const int value = crt::rand();
    return n >= crt::kRandMax ? value : value % (n + 1);
}

namespace {

struct Move {
    int dx, dy;
};

// The eight random moves, by the number drawn.
constexpr Move kRandomMoves[8] = {{0, -1}, {-1, -1}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, -1}};

// A directed move; diagonals take their horizontal part for odd r, the vertical for even.
bool DirectedMove(int direction, int r, Move& move)
{
    const bool odd = (r & 1) != 0;
    switch (direction) {
    case 0: move = odd ? Move{-1, 0} : Move{0, -1}; return true;
    case 1: move = {0, -1}; return true;
    case 2: move = odd ? Move{1, 0} : Move{0, -1}; return true;
    case 3: move = {-1, 0}; return true;
    case 5: move = {1, 0}; return true;
    case 6: move = odd ? Move{-1, 0} : Move{0, 1}; return true;
    case 7: move = {0, 1}; return true;
    case 8: move = odd ? Move{1, 0} : Move{0, 1}; return true;
    default: move = {0, 0}; return false;
    }
}

// Strengths past the generator's range draw the same numbers; the cap keeps s + 7 in range.
constexpr int kMaxStrength = 1 << 20;

} // namespace

void StepPoint(POINT& point, int direction, int strength)
{
    int s = std::clamp(strength, 0, kMaxStrength);
    for (;;) {
        const int r = RandomUpTo(s + 7);
        Move move;
        if (r <= 7) {
            move = kRandomMoves[r];
        } else if (direction == 4) {
            s = 0; // the centre: draw again among the eight
            continue;
        } else {
            DirectedMove(direction, r, move);
        }
        point.x += move.dx;
        point.y += move.dy;
        return;
    }
}

bool DrawKeyed(HDC hdc, HBITMAP bitmap, int x, int y, int width, int height, int srcWidth, int srcHeight,
               COLORREF key)
{
    // Without the mask the three transfers would leave the bitmap xor-ed over hdc.
    HBITMAP mask = CreateKeyMask(bitmap, key);
    if (!mask)
        return false;
    const COLORREF oldBack = SetBkColor(hdc, 0x00FFFFFF);
    const COLORREF oldText = SetTextColor(hdc, 0x00000000);
    HDC memory = CreateCompatibleDC(nullptr);
    // (D xor S) and not M, xor S: the bitmap where the mask is white, D where it is black.
    HGDIOBJ old = SelectObject(memory, bitmap);
    StretchBlt(hdc, x, y, width, height, memory, 0, 0, srcWidth, srcHeight, SRCINVERT);
    SelectObject(memory, mask);
    StretchBlt(hdc, x, y, width, height, memory, 0, 0, srcWidth, srcHeight, 0x00220326);
    SelectObject(memory, bitmap);
    StretchBlt(hdc, x, y, width, height, memory, 0, 0, srcWidth, srcHeight, SRCINVERT);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(mask);
    SetBkColor(hdc, oldBack);
    SetTextColor(hdc, oldText);
    return true;
}

using flame::kColorBits;
using flame::WordOf;

bool CFlame::DrawOverlay(HDC memory, HDC hdc, int left, int top)
{
    const int width = m_image.m_width;
    const int height = m_image.m_height;
    const int picture = m_image.Draw(memory, {0, 0, width, height}, 0, 0, SRCCOPY);
    const bool keyed = DrawKeyed(memory, m_fire.m_hBitmap, 0, 0, width, height, width, height, m_keyColor);
    const BOOL copied = BitBlt(hdc, left, top, width, height, memory, 0, 0, SRCCOPY);
    return picture && keyed && copied;
}

namespace {

COLORREF Mix(COLORREF picture, COLORREF fire, float pictureWeight, float fireWeight)
{
    COLORREF result = 0;
    for (int shift : {0, 8, 16}) {
        const double p = double((picture >> shift) & 0xFF);
        const double f = double((fire >> shift) & 0xFF);
        result |= COLORREF(int(p * double(pictureWeight) + f * double(fireWeight))) << shift;
    }
    return result;
}

} // namespace

bool CFlame::DrawBlend(HDC hdc, int left, int top, int transparency)
{
    const int width = m_image.m_width;
    const int height = m_image.m_height;
    CDib scratch(width, height, m_keyColor);
    // Single-precision weights: their sum can fall just short of 1.
    const int t = std::clamp(transparency, 0, 100);
    const float u = float(double(t) / 100.0);
    const float v = float(1.0 - double(u));
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const COLORREF picture = m_image.GetPixel(x, y);
            const COLORREF fire = m_fire.GetPixel(x, y);
            COLORREF result;
            if (picture == m_keyColor)
                result = fire;
            else if (fire == m_keyColor || fire == picture)
                result = picture;
            else
                result = Mix(picture, fire, v, u);
            scratch.SetPixel(x, y, result);
        }
    }
    return scratch.Draw(hdc, {left, top, left + width, top + height}, 0, 0, SRCCOPY) != 0;
}

void CFlame::CountFrame()
{
    s_frameCount = int(unsigned(s_frameCount) + 1u);
    const DWORD now = GetTickCount();
    if (DWORD(now - s_lastFpsTick) >= 1000) { // unsigned: the tick count may wrap between
        s_lastFpsTick = now;
        m_fps = s_frameCount;
        s_frameCount = 0;
    }
}

namespace {

// One channel of the blend for every pair of picture and flame values at one
// transparency: the same single-precision weights and double-precision sums as the
// per-pixel rule, looked up instead of worked out.
class BlendTable {
public:
    const std::uint8_t* For(int transparency)
    {
        const int t = std::clamp(transparency, 0, 100);
        if (t != m_transparency) {
            const float u = float(double(t) / 100.0);
            const float v = float(1.0 - double(u));
            for (int p = 0; p < 256; ++p)
                for (int f = 0; f < 256; ++f)
                    m_values[std::size_t(p) * 256 + std::size_t(f)] =
                        std::uint8_t(int(double(p) * double(v) + double(f) * double(u)));
            m_transparency = t;
        }
        return m_values.data();
    }

private:
    int m_transparency = -1;
    std::array<std::uint8_t, 256 * 256> m_values{};
};

enum class Output { FlameOnly, Overlay, Blend };

} // namespace

// Composes the frame straight into the destination's pixels: the same pixels the
// temporary bitmaps and raster operations would give, clipped the same way.
bool CFlame::ComposeDirect(HDC hdc, int left, int top, bool onlyFlame, int transparency)
{
    platform::gdi::PixelTarget target;
    if (!platform::gdi::AccessPixels(hdc, target))
        return false;
    const int width = m_image.m_width;
    const int height = m_image.m_height;
    const std::int64_t originX = std::int64_t(left) + target.m_origin.x;
    const std::int64_t originY = std::int64_t(top) + target.m_origin.y;
    const std::int64_t x0 = std::max<std::int64_t>(originX, target.m_clip.left);
    const std::int64_t x1 = std::min<std::int64_t>(originX + width, target.m_clip.right);
    const std::int64_t y0 = std::max<std::int64_t>(originY, target.m_clip.top);
    const std::int64_t y1 = std::min<std::int64_t>(originY + height, target.m_clip.bottom);
    if (x0 >= x1 || y0 >= y1)
        return true; // nothing of the frame falls inside the clip
    const Output output = onlyFlame ? Output::FlameOnly : transparency == -1 ? Output::Overlay : Output::Blend;
    static BlendTable s_blend;
    const std::uint8_t* mix = output == Output::Blend ? s_blend.For(transparency) : nullptr;
#if defined(__SSE2__)
    flame::BlendLanes lanes;
    const bool inLanes = output == Output::Blend && lanes.For(std::clamp(transparency, 0, 100));
#endif
    const std::uint32_t key = WordOf(m_keyColor);
    const auto* fireWords = reinterpret_cast<const std::uint32_t*>(m_fire.m_bits);
    const auto* imageWords = reinterpret_cast<const std::uint32_t*>(m_image.m_bits);
    for (std::int64_t row = y0; row < y1; ++row) {
        // Source rows are stored bottom-up; column col of the target shows x = col - originX.
        const std::ptrdiff_t sourceRow = std::ptrdiff_t(height - 1 - (row - originY)) * width;
        const std::uint32_t* flameRow = fireWords + sourceRow;
        const std::uint32_t* pictureRow = imageWords + sourceRow;
        std::uint32_t* out = target.m_row0 + target.m_stride * row + x0;
        const std::ptrdiff_t first = std::ptrdiff_t(x0 - originX), last = std::ptrdiff_t(x1 - originX);
        switch (output) {
        case Output::FlameOnly:
            flame::CopyRow(flameRow + first, out, last - first);
            break;
        case Output::Overlay:
            flame::OverlayRow(flameRow + first, pictureRow + first, out, last - first, key);
            break;
        case Output::Blend: {
            // Where the picture is the key the flame shows; where the flame is the key or the
            // picture's own colour the picture does. Only the other pixels are mixed.
            const auto blend = [mix, key](std::uint32_t flame, std::uint32_t picture) {
                if (picture == key)
                    return flame;
                if (flame == key || flame == picture)
                    return picture;
                return std::uint32_t(mix[(picture >> 16) * 256 + (flame >> 16)]) << 16 |
                       std::uint32_t(mix[((picture >> 8) & 0xFF) * 256 + ((flame >> 8) & 0xFF)]) << 8 |
                       mix[(picture & 0xFF) * 256 + (flame & 0xFF)];
            };
            std::ptrdiff_t x = first;
#if defined(__SSE2__)
            // Four at a time, the pixels to mix picked out of each four by a mask, and mixed
            // in lanes where the weights allow it, else one by one through the table.
            if (inLanes)
                x += flame::BlendEight(lanes, flameRow + x, pictureRow + x, out, last - x, key);
            const __m128i colour = _mm_set1_epi32(int(kColorBits)), keys = _mm_set1_epi32(int(key));
            for (; x + 4 <= last; x += 4) {
                const __m128i flame =
                    _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(flameRow + x)), colour);
                const __m128i picture =
                    _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pictureRow + x)), colour);
                const __m128i pictureIsKey = _mm_cmpeq_epi32(picture, keys);
                const __m128i plain = _mm_or_si128(pictureIsKey, _mm_or_si128(_mm_cmpeq_epi32(flame, keys),
                                                                              _mm_cmpeq_epi32(flame, picture)));
                const __m128i shown =
                    _mm_or_si128(_mm_and_si128(pictureIsKey, flame), _mm_andnot_si128(pictureIsKey, picture));
                __m128i* to = reinterpret_cast<__m128i*>(out + (x - first));
                const int mixed = ~_mm_movemask_ps(_mm_castsi128_ps(plain)) & 0xF;
                if (mixed && inLanes) {
                    const __m128i mixture = lanes.Mix(picture, flame);
                    _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(plain, shown), _mm_andnot_si128(plain, mixture)));
                    continue;
                }
                _mm_storeu_si128(to, shown);
                for (int rest = mixed; rest; rest &= rest - 1) {
                    const std::ptrdiff_t at = x + __builtin_ctz(unsigned(rest));
                    out[at - first] = blend(flameRow[at] & kColorBits, pictureRow[at] & kColorBits);
                }
            }
#endif
            for (; x < last; ++x)
                out[x - first] = blend(flameRow[x] & kColorBits, pictureRow[x] & kColorBits);
            break;
        }
        }
    }
    return true;
}

bool CFlame::DrawFrame(int step, HDC hdc, int left, int top, bool onlyFlame, int transparency, int direction,
                       int strength)
{
    if (m_image.m_width == 0)
        return false;
    if (!s_lastFpsTickSet) {
        s_lastFpsTick = GetTickCount();
        s_lastFpsTickSet = true;
    }
    const int width = m_image.m_width;
    const int height = m_image.m_height;
    BurnStep(step, direction, strength);

    bool result = true;
    if (!ComposeDirect(hdc, left, top, onlyFlame, transparency)) {
        // A destination without colour pixels of its own: through bitmaps and transfers.
        if (onlyFlame) {
            result = m_fire.Draw(hdc, {left, top, left + width, top + height}, 0, 0, SRCCOPY) != 0;
        } else {
            HDC memory = CreateCompatibleDC(hdc);
            HBITMAP bitmap = CreateScreenBitmap(width, height);
            HGDIOBJ old = SelectObject(memory, bitmap);
            const bool drawn = transparency == -1 ? DrawOverlay(memory, hdc, left, top)
                                                  : DrawBlend(hdc, left, top, transparency);
            SelectObject(memory, old);
            const BOOL bitmapDeleted = DeleteObject(bitmap);
            const BOOL memoryDeleted = DeleteDC(memory);
            result = drawn && bitmapDeleted && memoryDeleted;
        }
    }
    CountFrame();
    return result;
}
