/*
 * Computes a flame frame one pixel at a time, with plain loops and one random draw after another.
 * DrawFrame first moves the fire in place, then puts fire and picture on the target and counts the
 * frame. It works on the CFlame passed in and on seed, tick and frame counters declared outside
 * it, so each call continues from the state the last one left. The order of pixels and draws is
 * part of the result.
 */
#include "tests/oracle/ReferenceFrame.h"

#include "flame/Render.h"
#include "platform/kernel/Crt.h"
#include "surface/Bitmaps.h"

#include <algorithm>

namespace reference {

namespace {

// Not owned: the vector must outlive its use here, until RecordDraws is given another one or null,
// which stops recording.
std::vector<std::uint32_t>* s_recorder = nullptr;

// Gives a value in 0..n. For n below 1 it returns 0 without drawing, recording or seeding, so such
// calls leave the sequence untouched.
int ReferenceRandomUpTo(int n)
{
    if (n < 1)
        return 0;
    if (!s_randomSeeded) {
        crt::srand(GetTickCount());
        s_randomSeeded = true;
    }
    // Added as unsigned, since n + 1 would overflow for the largest int.
    if (s_recorder)
        s_recorder->push_back(std::uint32_t(n) + 1);
    const int value = crt::rand();
    return n >= crt::kRandMax ? value : value % (n + 1);
}

void ReferenceStepPoint(POINT& point, int direction, int strength)
{
    static const POINT kRandom[8] = {{0, -1}, {-1, -1}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, -1}};
    // The clamp keeps s + 7 from overflowing and at least 7, so every entry of kRandom can be
    // reached.
    int s = std::clamp(strength, 0, 1 << 20);
    for (;;) {
        // Strength sets how often the direction wins: at 0, r is 0..7 and the step is always
        // random; at 93, r is 0..100 and only 8 of 101 values are.
        const int r = ReferenceRandomUpTo(s + 7);
        if (r <= 7) {
            point.x += kRandom[r].x;
            point.y += kRandom[r].y;
            return;
        }
        const bool odd = r & 1;
        switch (direction) {
        case 0: odd ? --point.x : --point.y; return;
        case 1: --point.y; return;
        case 2: odd ? ++point.x : --point.y; return;
        case 3: --point.x; return;
        // No direction to follow: with s at 0 the next draw is at most 7, so the loop ends on its
        // second pass.
        case 4: s = 0; continue;
        case 5: ++point.x; return;
        case 6: odd ? --point.x : ++point.y; return;
        case 7: ++point.y; return;
        case 8: odd ? ++point.x : ++point.y; return;
        default: return;
        }
    }
}

void BurnStep(CFlame& f, int step, int direction, int strength)
{
    const int width = f.m_image.m_width, height = f.m_image.m_height;
    // Columns outside, rows inside, writing into the map being read: fire moved down or right is
    // met again in the same step, fire moved up or left is not.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const COLORREF fire = f.m_fire.GetPixelUnchecked(x, y);
            int index;
            if (fire == f.m_keyColor) {
                if (f.m_burning.GetPixelUnchecked(x, y) == f.m_keyColor)
                    continue;
                // No fire here but the burning map is set, so a new flame starts at the first
                // gradient colour.
                index = 0;
            } else {
                int found = -1;
                for (int i = 0; i < f.m_gradient.m_count; ++i)
                    if (f.m_gradient.m_colors[i] == fire) {
                        found = i;
                        break;
                    }
                // Fire ages by at least one colour: found 3 with step 2 gives 4..6. A colour
                // outside the gradient takes the last entry without a draw.
                index = found >= 0 ? found + 1 + ReferenceRandomUpTo(step) : f.m_gradient.m_count - 1;
            }
            POINT q{x, y};
            ReferenceStepPoint(q, direction, strength);
            const COLORREF below = f.m_burning.GetPixel(q.x, q.y);
            // The target can lie one pixel outside the image, and this test must come before the
            // unchecked writes. An index past the gradient writes nothing, and the source pixel
            // keeps its colour.
            if (below == CLR_INVALID || index >= f.m_gradient.m_count || index < 0)
                continue;
            if (below != f.m_keyColor) {
                // Three separate statements fix the order of the draws. As v is drawn up to u, it
                // leans low, and when u is 0 it takes no draw. With u 40, v 15 and w 20 the target
                // is put out.
                const int u = ReferenceRandomUpTo(100);
                const int v = ReferenceRandomUpTo(u);
                const int w = ReferenceRandomUpTo(50);
                if (v <= w) {
                    f.m_fire.SetPixelUnchecked(q.x, q.y, f.m_keyColor);
                    continue;
                }
            }
            f.m_fire.SetPixelUnchecked(q.x, q.y, f.m_gradient.m_colors[index]);
        }
    }
}

COLORREF Mix(COLORREF picture, COLORREF fire, float pictureWeight, float fireWeight)
{
    COLORREF result = 0;
    for (int shift : {0, 8, 16}) {
        const double p = double((picture >> shift) & 0xFF);
        const double f = double((fire >> shift) & 0xFF);
        // The cast truncates: 200 and 101 at half weight each give 150.5, stored as 150. The
        // weights must add up to about 1, or a channel would spill into the next.
        result |= COLORREF(int(p * double(pictureWeight) + f * double(fireWeight))) << shift;
    }
    return result;
}

bool Blend(CFlame& f, HDC hdc, int left, int top, int transparency)
{
    const int width = f.m_image.m_width, height = f.m_image.m_height;
    CDib scratch(width, height, f.m_keyColor);
    const int t = std::clamp(transparency, 0, 100);
    const float u = float(double(t) / 100.0);
    // Taken from the already rounded u, not from t; because Mix truncates, a tiny change in a
    // weight can shift a channel by one.
    const float v = float(1.0 - double(u));
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const COLORREF picture = f.m_image.GetPixel(x, y);
            const COLORREF fire = f.m_fire.GetPixel(x, y);
            COLORREF result;
            if (picture == f.m_keyColor)
                result = fire;
            else if (fire == f.m_keyColor || fire == picture)
                result = picture;
            else
                result = Mix(picture, fire, v, u);
            scratch.SetPixel(x, y, result);
        }
    return scratch.Draw(hdc, {left, top, left + width, top + height}, 0, 0, SRCCOPY) != 0;
}

void CountFrame(CFlame& f)
{
    s_frameCount = int(unsigned(s_frameCount) + 1u);
    const DWORD now = GetTickCount();
    // Unsigned difference, so a tick count that wraps does no harm. The count is not scaled by the
    // time passed: 30 frames in 1500 ms set m_fps to 30.
    if (DWORD(now - s_lastFpsTick) >= 1000) {
        s_lastFpsTick = now;
        f.m_fps = s_frameCount;
        s_frameCount = 0;
    }
}

} // namespace

void RecordDraws(std::vector<std::uint32_t>* divisors) { s_recorder = divisors; }

bool DrawFrame(CFlame& f, int step, HDC hdc, int left, int top, bool onlyFlame, int transparency, int direction,
               int strength)
{
    // An empty image leaves before any random draw, tick or frame count.
    if (f.m_image.m_width == 0)
        return false;
    if (!s_lastFpsTickSet) {
        s_lastFpsTick = GetTickCount();
        s_lastFpsTickSet = true;
    }
    const int width = f.m_image.m_width, height = f.m_image.m_height;
    BurnStep(f, step, direction, strength);
    bool result;
    if (onlyFlame) {
        result = f.m_fire.Draw(hdc, {left, top, left + width, top + height}, 0, 0, SRCCOPY) != 0;
    } else {
        HDC memory = CreateCompatibleDC(hdc);
        HBITMAP bitmap = CreateScreenBitmap(width, height);
        HGDIOBJ old = SelectObject(memory, bitmap);
        bool drawn;
        // Only -1 lays the fire opaquely over the picture, with key-coloured pixels left out;
        // other negative values reach Blend, which clamps them to 0.
        if (transparency == -1) {
            const int picture = f.m_image.Draw(memory, {0, 0, width, height}, 0, 0, SRCCOPY);
            DrawKeyed(memory, f.m_fire.m_hBitmap, 0, 0, width, height, width, height, f.m_keyColor);
            drawn = picture && BitBlt(hdc, left, top, width, height, memory, 0, 0, SRCCOPY);
        } else {
            drawn = Blend(f, hdc, left, top, transparency);
        }
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back first.
        SelectObject(memory, old);
        // Both deletions run before the results are combined, since && would skip them after a
        // failed draw.
        const BOOL bitmapDeleted = DeleteObject(bitmap);
        const BOOL memoryDeleted = DeleteDC(memory);
        result = drawn && bitmapDeleted && memoryDeleted;
    }
    // The frame counts even when drawing it failed.
    CountFrame(f);
    return result;
}

} // namespace reference
