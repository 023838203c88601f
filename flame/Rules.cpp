#include "flame/Rules.h"

#include "flame/Flame.h"
#include "platform/kernel/Crt.h"
#include "surface/Bitmaps.h"

int s_frameCount = 0;
DWORD s_lastFpsTick = 0;
bool s_lastFpsTickSet = false;
bool s_randomSeeded = false;

namespace {

std::vector<std::uint32_t>* s_recorder = nullptr;

} // namespace

int RandomUpTo(int n)
{
    if (n < 1)
        return 0;
    if (!s_randomSeeded) {
        crt::srand(GetTickCount());
        s_randomSeeded = true;
    }
    if (s_recorder) [[unlikely]]
        s_recorder->push_back(std::uint32_t(n) + 1);
    // Past the generator's range the modulo changes nothing; this keeps n + 1 from overflowing.
    const int value = crt::rand();
    return n >= crt::kRandMax ? value : value % (n + 1);
}

void StepPoint(POINT& point, int direction, int strength)
{
    using namespace flame;
    int s = std::clamp(strength, 0, kMaxStrength);
    for (;;) {
        const int r = RandomUpTo(s + 7);
        Move move{0, 0};
        if (r <= 7) {
            move = kRandomMoves[r];
        } else if (direction == kCentre) {
            s = 0; // draw again among the eight
            continue;
        } else if (direction >= 0 && direction < kDirections) {
            move = kDirectedMoves[direction][r & 1];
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

namespace flame {

void RecordDraws(std::vector<std::uint32_t>* divisors) { s_recorder = divisors; }

COLORREF Mix(COLORREF picture, COLORREF fire, BlendWeights weights)
{
    COLORREF result = 0;
    for (int shift : {0, 8, 16})
        result |= COLORREF(MixChannel(int((picture >> shift) & 0xFF), int((fire >> shift) & 0xFF), weights)) << shift;
    return result;
}

void StartFrameClock()
{
    if (!s_lastFpsTickSet) {
        s_lastFpsTick = GetTickCount();
        s_lastFpsTickSet = true;
    }
}

// Column by column, top to bottom, writing straight into the fire buffer: pixels written
// below or in later columns act again in the same frame.
void BurnStraight(CFlame& flame, int step, int direction, int strength)
{
    const CGradient& gradient = flame.m_gradient;
    const COLORREF key = flame.m_keyColor;
    const int width = flame.m_image.m_width, height = flame.m_image.m_height;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const COLORREF fire = flame.m_fire.GetPixelUnchecked(x, y);
            // An empty pixel ignites where it burns; a flame cools by 1 + RandomUpTo(step)
            // from the first entry of its colour; a colour in no entry passes the last one on.
            int index;
            if (fire == key) {
                if (flame.m_burning.GetPixelUnchecked(x, y) == key)
                    continue;
                index = 0;
            } else {
                const COLORREF* colors = gradient.m_colors;
                const COLORREF* end = colors + std::max(0, gradient.m_count);
                const COLORREF* found = std::find(colors, end, fire);
                index = found != end ? int(found - colors) + 1 + RandomUpTo(step) : gradient.m_count - 1;
            }
            POINT q{x, y};
            StepPoint(q, direction, strength);
            const COLORREF below = flame.m_burning.GetPixel(q.x, q.y);
            if (below == CLR_INVALID || index >= gradient.m_count || index < 0)
                continue;
            if (below != key) {
                const int u = RandomUpTo(kPutOutRange);
                const int v = RandomUpTo(u);
                if (v <= RandomUpTo(kPutOutBar)) {
                    flame.m_fire.SetPixelUnchecked(q.x, q.y, key);
                    continue;
                }
            }
            flame.m_fire.SetPixelUnchecked(q.x, q.y, gradient.m_colors[index]);
        }
    }
}

namespace {

// The picture into the temporary bitmap, the flame keyed over it, and the whole onto hdc.
bool DrawOverlay(const CFlame& flame, HDC memory, HDC hdc, int left, int top)
{
    const int width = flame.m_image.m_width, height = flame.m_image.m_height;
    const int picture = flame.m_image.Draw(memory, {0, 0, width, height}, 0, 0, SRCCOPY);
    const bool keyed =
        DrawKeyed(memory, flame.m_fire.m_hBitmap, 0, 0, width, height, width, height, flame.m_keyColor);
    const BOOL copied = BitBlt(hdc, left, top, width, height, memory, 0, 0, SRCCOPY);
    return picture && keyed && copied;
}

bool DrawBlend(const CFlame& flame, HDC hdc, int left, int top, int transparency)
{
    const int width = flame.m_image.m_width, height = flame.m_image.m_height;
    CDib scratch(width, height, flame.m_keyColor);
    const BlendWeights weights = BlendWeights::For(transparency);
    const auto mix = [weights](COLORREF picture, COLORREF fire) { return Mix(picture, fire, weights); };
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            scratch.SetPixel(x, y, BlendPixel(flame.m_image.GetPixel(x, y), flame.m_fire.GetPixel(x, y),
                                              flame.m_keyColor, mix));
    return scratch.Draw(hdc, {left, top, left + width, top + height}, 0, 0, SRCCOPY) != 0;
}

} // namespace

bool ComposeStraight(const CFlame& flame, HDC hdc, int left, int top, bool onlyFlame, int transparency)
{
    const int width = flame.m_image.m_width, height = flame.m_image.m_height;
    if (onlyFlame)
        return flame.m_fire.Draw(hdc, {left, top, left + width, top + height}, 0, 0, SRCCOPY) != 0;
    HDC memory = CreateCompatibleDC(hdc);
    HBITMAP bitmap = CreateScreenBitmap(width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const bool drawn = transparency == -1 ? DrawOverlay(flame, memory, hdc, left, top)
                                          : DrawBlend(flame, hdc, left, top, transparency);
    SelectObject(memory, old);
    const BOOL bitmapDeleted = DeleteObject(bitmap);
    const BOOL memoryDeleted = DeleteDC(memory);
    return drawn && bitmapDeleted && memoryDeleted;
}

void CountFrame(CFlame& flame)
{
    s_frameCount = int(unsigned(s_frameCount) + 1u);
    const DWORD now = GetTickCount();
    if (DWORD(now - s_lastFpsTick) >= 1000) { // unsigned: the tick count may wrap between
        s_lastFpsTick = now;
        flame.m_fps = s_frameCount;
        s_frameCount = 0;
    }
}

} // namespace flame
