// The gradient strip: it shows the flame's gradient and picks the three colours.

#include "app/PyreluxDlg.h"

#include "app/WindowUtilities.h"
#include "platform/dialogs/CommonDialogs.h"
#include "surface/Bitmaps.h"

#include <cmath>

LRESULT GradientStripProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* dialog = reinterpret_cast<CPyreluxDlg*>(GetWindowLongA(window, GWL_USERDATA));
    if (!dialog)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        // The default procedure validates; the static's own painting never runs.
        DefWindowProcA(window, WM_PAINT, wParam, lParam);
        const CGradient& gradient = dialog->m_flame.m_gradient;
        if (gradient.m_count <= 0)
            return 0;
        const SIZE size = GetWindowSizeOf(window);
        HDC memory = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateScreenBitmap(gradient.m_count, 1);
        HGDIOBJ old = SelectObject(memory, bitmap);
        for (int i = 0; i < gradient.m_count; ++i)
            SetPixel(memory, i, 0, gradient.m_colors[i]);
        HDC windowDc = GetWindowDC(window);
        StretchBlt(windowDc, 0, 0, size.cx, size.cy, memory, 0, 0, gradient.m_count, 1, SRCCOPY);
        ReleaseDC(window, windowDc);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        return 0;
    }
    case WM_ERASEBKGND:
    case WM_NCPAINT:
        return -1; // nothing is erased or framed: the gradient covers the whole window
    default:
        return CallWindowProcA(dialog->m_oldStripProc, window, message, wParam, lParam);
    }
}

void CPyreluxDlg::OnStnClickedGradientStrip()
{
    if (m_flame.m_gradient.m_count <= 0)
        return;
    // Where the cursor is now, not where the click was.
    POINT point{0, 0};
    GetCursorPos(&point);
    ::ScreenToClient(m_gradientStrip.m_hWnd, &point);
    const RECT rect = GetWindowRectOf(m_gradientStrip.m_hWnd);
    const LONG width = rect.right - rect.left;
    // A strip that cannot be measured has width 0: clamp before converting, so the
    // quotient's infinity or NaN never reaches the conversion.
    double quotient = double(point.x) / (double(width) / 3.0);
    if (std::isnan(quotient) || quotient < 0.0)
        quotient = 0.0;
    else if (quotient > 2.0)
        quotient = 2.0;
    const int third = int(quotient);

    COLORREF* const colors[3] = {&m_hotColor, &m_coldColor, &m_backColor};
    CHOOSECOLORA request{};
    request.lStructSize = kChooseColorSizeOriginal;
    request.hwndOwner = m_hWnd;
    request.hInstance = nullptr;
    request.rgbResult = *colors[third];
    request.lpCustColors = s_customColors;
    request.Flags = CC_RGBINIT | CC_FULLOPEN | CC_SOLIDCOLOR;

    SetTimer(COLOR_TITLE_TIMER + UINT_PTR(third), 0, nullptr);
    KillTimer(FRAME_TIMER);
    if (ChooseColorA(&request)) {
        *colors[third] = request.rgbResult;
        Rebuild(third == 2 ? true : m_restartOnChange);
    }
    SetTimer(FRAME_TIMER, 0, nullptr);
}
