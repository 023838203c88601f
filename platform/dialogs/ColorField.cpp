#include "platform/dialogs/ColorField.h"

#include "platform/dialogs/ColorModel.h"
#include "platform/dialogs/CustomWindow.h"
#include "platform/gdi/PixelWord.h"

#include <cstring>
#include <vector>

namespace platform::dialogs {

namespace {

constexpr int kFieldLum = kHlsMax / 2;
constexpr int kCrossReach = 9; // the cross-hair's arms end this far from its centre
constexpr int kCrossGap = 3;   // and leave this much of the colour free around it

struct FieldState {
    int m_hue = 0;
    int m_sat = 0;
    DragState m_drag;
    // The spectrum as 0x00RRGGBB words, top row first, made again when the size changes.
    std::vector<std::uint32_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
};

SIZE ClientSize(HWND hwnd)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    return {client.right, client.bottom};
}

// Column x of w shows hue x × 239 / (w − 1); row y of h shows saturation 240 − y × 240 / (h − 1).
int HueAt(int x, int w) { return w <= 1 ? 0 : ClampInt((x * kHueMax + (w - 1) / 2) / (w - 1), 0, kHueMax); }
int SatAt(int y, int h)
{
    return h <= 1 ? kHlsMax : kHlsMax - ClampInt((y * kHlsMax + (h - 1) / 2) / (h - 1), 0, kHlsMax);
}
int XOfHue(int hue, int w) { return w <= 1 ? 0 : (hue * (w - 1) + kHueMax / 2) / kHueMax; }
int YOfSat(int sat, int h) { return h <= 1 ? 0 : ((kHlsMax - sat) * (h - 1) + kHlsMax / 2) / kHlsMax; }

void MakeSpectrum(FieldState& state, SIZE size)
{
    if (state.m_width == size.cx && state.m_height == size.cy)
        return;
    state.m_width = size.cx;
    state.m_height = size.cy;
    state.m_pixels.assign(std::size_t(std::max(0, size.cx)) * std::size_t(std::max(0, size.cy)), 0);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            const COLORREF c = HlsToRgb({HueAt(x, size.cx), SatAt(y, size.cy), kFieldLum});
            state.m_pixels[std::size_t(y) * std::size_t(size.cx) + std::size_t(x)] =
                platform::gdi::ColorToWord(c);
        }
}

// Copies the spectrum through a DIB section made for this paint only.
void DrawSpectrum(HDC hdc, const FieldState& state)
{
    if (state.m_pixels.empty())
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = state.m_width;
    info.bmiHeader.biHeight = -state.m_height; // top-down, as the words are kept
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return;
    std::memcpy(bits, state.m_pixels.data(), state.m_pixels.size() * sizeof(std::uint32_t));
    HDC memory = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(hdc, 0, 0, state.m_width, state.m_height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

// Four black arms, two pixels thick, round the current point.
void DrawCrossHair(HDC hdc, POINT at)
{
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT arms[4] = {
        {at.x - kCrossReach, at.y - 1, at.x - kCrossGap, at.y + 1},
        {at.x + kCrossGap + 1, at.y - 1, at.x + kCrossReach + 1, at.y + 1},
        {at.x - 1, at.y - kCrossReach, at.x + 1, at.y - kCrossGap},
        {at.x - 1, at.y + kCrossGap + 1, at.x + 1, at.y + kCrossReach + 1},
    };
    for (const RECT& arm : arms)
        FillRect(hdc, &arm, black);
}

void Paint(HWND hwnd, FieldState& state)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    const SIZE size = ClientSize(hwnd);
    MakeSpectrum(state, size);
    DrawSpectrum(hdc, state);
    DrawCrossHair(hdc, {XOfHue(state.m_hue, size.cx), YOfSat(state.m_sat, size.cy)});
    EndPaint(hwnd, &ps);
}

void TrackMouse(HWND hwnd, FieldState& state, LPARAM lParam)
{
    const SIZE size = ClientSize(hwnd);
    const int hue = HueAt(SHORT(LOWORD(lParam)), size.cx), sat = SatAt(SHORT(HIWORD(lParam)), size.cy);
    if (hue == state.m_hue && sat == state.m_sat)
        return;
    state.m_hue = hue;
    state.m_sat = sat;
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifyParent(hwnd, kFieldChanged);
}

LRESULT ColorFieldProc(HWND hwnd, FieldState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A press and every move while it is held set the hue and saturation and send kFieldChanged.
    if (HandleDrag(hwnd, state.m_drag, message, lParam, [&](LPARAM at) { TrackMouse(hwnd, state, at); }))
        return 0;
    switch (message) {
    case WM_PAINT:
        Paint(hwnd, state);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the spectrum covers the whole client area
    case kFieldSetHueSat:
        state.m_hue = ClampInt(int(wParam), 0, kHueMax);
        state.m_sat = ClampInt(int(lParam), 0, kHlsMax);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case kFieldGetHueSat:
        return MAKELONG(WORD(state.m_hue), WORD(state.m_sat));
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterColorFieldClass()
{
    RegisterCustomWindowClass<FieldState, ColorFieldProc>(kColorFieldClass);
}

} // namespace platform::dialogs
