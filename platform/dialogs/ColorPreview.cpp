#include "platform/dialogs/ColorPreview.h"

#include "platform/user/ClassicStyle.h"

namespace platform::dialogs {

namespace {

namespace classic = platform::user::classic;

// The colour lives in the window's extra word; no other state.
COLORREF ColorOf(HWND hwnd) { return COLORREF(GetWindowLongA(hwnd, 0)); }

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT client{};
    GetClientRect(hwnd, &client);
    // A true-colour screen shows every colour solid: the dithered "Color" half on the left
    // and the "Solid" half on the right are one and the same fill.
    classic::FillSolid(hdc, client, ColorOf(hwnd));
    EndPaint(hwnd, &ps);
}

LRESULT ColorPreviewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers the whole client area
    case kPreviewSetColor:
        if (ColorOf(hwnd) != COLORREF(wParam)) {
            SetWindowLongA(hwnd, 0, LONG_PTR(COLORREF(wParam)));
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterColorPreviewClass()
{
    WNDCLASSA wc{};
    if (GetClassInfoA(nullptr, kColorPreviewClass, &wc))
        return;
    wc.lpfnWndProc = ColorPreviewProc;
    wc.cbWndExtra = 8;
    wc.lpszClassName = kColorPreviewClass;
    RegisterClassA(&wc);
}

} // namespace platform::dialogs
