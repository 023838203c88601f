#include "flame/Flame.h"
#include "flame/Render.h"

#include "platform/kernel/Crt.h"
#include "surface/Bitmaps.h"

#include <algorithm>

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

void DrawKeyed(HDC hdc, HBITMAP bitmap, int x, int y, int width, int height, int srcWidth, int srcHeight,
               COLORREF key)
{
    const COLORREF oldBack = SetBkColor(hdc, 0x00FFFFFF);
    const COLORREF oldText = SetTextColor(hdc, 0x00000000);
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateKeyMask(bitmap, key);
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
}

// Visits the picture column by column, top to bottom, writing straight into the fire
// buffer: pixels written below or in later columns act again in this same frame.
void CFlame::BurnStep(int step, int direction, int strength)
{
    const int width = m_image.m_width;
    const int height = m_image.m_height;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const COLORREF fire = m_fire.GetPixelUnchecked(x, y);
            int index;
            if (fire == m_keyColor) {
                if (m_burning.GetPixelUnchecked(x, y) == m_keyColor)
                    continue;
                index = 0; // burning area without flame: ignite
            } else {
                const COLORREF* found = std::find(m_gradient.m_colors, m_gradient.m_colors + m_gradient.m_count, fire);
                if (found != m_gradient.m_colors + m_gradient.m_count)
                    index = int(found - m_gradient.m_colors) + 1 + RandomUpTo(step);
                else
                    index = m_gradient.m_count - 1;
            }
            POINT q{x, y};
            StepPoint(q, direction, strength);
            const COLORREF below = m_burning.GetPixel(q.x, q.y);
            if (below == CLR_INVALID)
                continue; // the neighbour lies outside: flames are cut at the edges
            // Cooled past the end, or no entry at all to pass on.
            if (index >= m_gradient.m_count || index < 0)
                continue;
            if (below != m_keyColor) {
                const int u = RandomUpTo(100);
                const int v = RandomUpTo(u);
                const int w = RandomUpTo(50);
                if (v <= w) {
                    m_fire.SetPixelUnchecked(q.x, q.y, m_keyColor); // put out over the burning area
                    continue;
                }
            }
            m_fire.SetPixelUnchecked(q.x, q.y, m_gradient.m_colors[index]);
        }
    }
}

bool CFlame::DrawOverlay(HDC memory, HDC hdc, int left, int top)
{
    const int width = m_image.m_width;
    const int height = m_image.m_height;
    const int picture = m_image.Draw(memory, {0, 0, width, height}, 0, 0, SRCCOPY);
    DrawKeyed(memory, m_fire.m_hBitmap, 0, 0, width, height, width, height, m_keyColor);
    const BOOL copied = BitBlt(hdc, left, top, width, height, memory, 0, 0, SRCCOPY);
    return picture && copied;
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

    bool result;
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
    CountFrame();
    return result;
}
