#include "platform/dialogs/LuminanceBar.h"

#include "platform/user/ClassicStyle.h"
#include "platform/dialogs/ColorModel.h"
#include "platform/dialogs/CustomWindow.h"

namespace platform::dialogs {

namespace {

namespace classic = platform::user::classic;

constexpr int kArrowHalfHeight = 4;

struct BarState {
    Hls m_hls;
    DragState m_drag;
};

// The bar's colours inside its sunken edge, left of the arrow's room.
RECT Inside(HWND hwnd)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    return {client.left + 2, client.top + 2, std::max(client.left + 2, client.right - kLuminanceArrowWidth - 2),
            std::max(client.top + 3, client.bottom - 2)};
}

// Row y of the inside's h rows shows luminance 240 − y × 240 / (h − 1): white on top, black below.
int LumAt(int y, const RECT& inside)
{
    const int h = inside.bottom - inside.top;
    const int row = ClampInt(y - inside.top, 0, h - 1);
    return h <= 1 ? kHlsMax : kHlsMax - (row * kHlsMax + (h - 1) / 2) / (h - 1);
}

int YOfLum(int lum, const RECT& inside)
{
    const int h = inside.bottom - inside.top;
    return inside.top + (h <= 1 ? 0 : ((kHlsMax - lum) * (h - 1) + kHlsMax / 2) / kHlsMax);
}

// A filled triangle pointing left at the bar, its tip on the current luminance.
void DrawArrow(HDC hdc, int left, int y)
{
    for (int i = 0; i <= kArrowHalfHeight; ++i) {
        const RECT column{left + i, y - i, left + i + 1, y + i + 1};
        FillRect(hdc, &column, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
}

void Paint(HWND hwnd, const BarState& state)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT client{};
    GetClientRect(hwnd, &client);
    const RECT inside = Inside(hwnd);
    classic::FillSolid(hdc, {inside.right + 2, client.top, client.right, client.bottom}, GetSysColor(COLOR_BTNFACE));
    classic::DrawEdge(hdc, {inside.left - 2, inside.top - 2, inside.right + 2, inside.bottom + 2},
                      classic::Edge::Sunken);
    for (int y = inside.top; y < inside.bottom; ++y)
        classic::FillSolid(hdc, {inside.left, y, inside.right, y + 1},
                           HlsToRgb({state.m_hls.m_hue, state.m_hls.m_sat, LumAt(y, inside)}));
    DrawArrow(hdc, inside.right + 3, YOfLum(state.m_hls.m_lum, inside));
    EndPaint(hwnd, &ps);
}

void TrackMouse(HWND hwnd, BarState& state, LPARAM lParam)
{
    const int lum = LumAt(SHORT(HIWORD(lParam)), Inside(hwnd));
    if (lum == state.m_hls.m_lum)
        return;
    state.m_hls.m_lum = lum;
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifyParent(hwnd, kLumChanged);
}

LRESULT LuminanceBarProc(HWND hwnd, BarState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A press and every move while it is held set the luminance and send kLumChanged.
    if (HandleDrag(hwnd, state.m_drag, message, lParam, [&](LPARAM at) { TrackMouse(hwnd, state, at); }))
        return 0;
    switch (message) {
    case WM_PAINT:
        Paint(hwnd, state);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers the whole client area
    case kLumSetHls: {
        const Hls hls{ClampInt(LOWORD(wParam), 0, kHueMax), ClampInt(HIWORD(wParam), 0, kHlsMax),
                      ClampInt(int(lParam), 0, kHlsMax)};
        if (!(hls == state.m_hls)) {
            state.m_hls = hls;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case kLumGetLum:
        return state.m_hls.m_lum;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterLuminanceBarClass()
{
    RegisterCustomWindowClass<BarState, LuminanceBarProc>(kLuminanceBarClass);
}

} // namespace platform::dialogs
