#include "platform/controls/Static.h"

#include "platform/user/WindowState.h"

#include "platform/user/ClassicStyle.h"
#include "platform/controls/Controls.h"

#include <string>

namespace platform::controls {

namespace {

namespace classic = platform::user::classic;

struct StaticState {
    HFONT m_font = nullptr;
};

DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongA(hwnd, GWL_STYLE)); }

std::string TextOf(HWND hwnd)
{
    std::string text(std::size_t(GetWindowTextLengthA(hwnd)) + 1, '\0');
    text.resize(std::size_t(GetWindowTextA(hwnd, text.data(), int(text.size()))));
    return text;
}

// The colour of a filled rectangle style, or CLR_INVALID for a text style.
COLORREF RectangleColor(DWORD style)
{
    switch (style & SS_TYPEMASK) {
    case SS_BLACKRECT: return GetSysColor(COLOR_3DDKSHADOW);
    case SS_GRAYRECT: return GetSysColor(COLOR_BTNSHADOW);
    case SS_WHITERECT: return GetSysColor(COLOR_BTNHIGHLIGHT);
    default: return CLR_INVALID;
    }
}

UINT TextFormat(DWORD style)
{
    UINT format = DT_NOPREFIX | DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER; break;
    case SS_RIGHT: format |= DT_RIGHT; break;
    default: format |= DT_LEFT; break;
    }
    // A vertically centred static holds one line; the others wrap at word breaks.
    return format | ((style & SS_CENTERIMAGE) ? DT_SINGLELINE | DT_VCENTER : DT_WORDBREAK);
}

void PaintText(HWND hwnd, HDC hdc, DWORD style, RECT rect)
{
    // The parent chooses the background brush and the text colour, as for any static.
    const LRESULT answer = SendMessageA(GetParent(hwnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc),
                                        reinterpret_cast<LPARAM>(hwnd));
    auto brush = reinterpret_cast<HBRUSH>(answer);
    FillRect(hdc, &rect, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    const std::string text = TextOf(hwnd);
    if (text.empty())
        return;
    if (!IsWindowEnabled(hwnd)) {
        classic::DrawLabel(hdc, text.c_str(), rect, TextFormat(style), false);
        return;
    }
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    DrawTextA(hdc, text.c_str(), -1, &rect, TextFormat(style));
    SetBkMode(hdc, oldMode);
}

void Paint(HWND hwnd, const StaticState& state)
{
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    if (!hdc)
        return;
    HGDIOBJ oldFont = state.m_font ? SelectObject(hdc, state.m_font) : nullptr;
    const DWORD style = StyleOf(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    if (style & SS_SUNKEN)
        client = classic::DrawEdge(hdc, client, classic::Edge::SunkenThin);
    if (const COLORREF color = RectangleColor(style); color != CLR_INVALID)
        classic::FillSolid(hdc, client, color);
    else
        PaintText(hwnd, hdc, style, client);
    if (oldFont)
        SelectObject(hdc, oldFont);
    EndPaint(hwnd, &paint);
}

} // namespace

// Between creation and destruction, with the window's state (see WindowState.h).
LRESULT StaticProc(HWND hwnd, StaticState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool notify = (StyleOf(hwnd) & SS_NOTIFY) != 0;
    switch (message) {
    case WM_ERASEBKGND: return 1; // painting covers the whole control
    case WM_PAINT: Paint(hwnd, state); return 0;
    case WM_NCHITTEST: return notify ? HTCLIENT : HTTRANSPARENT; // a plain static lets clicks through
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Sent from here, the class's own procedure, so a subclass that hands input on still notifies.
    case WM_LBUTTONDOWN:
        if (notify)
            user::NotifyParent(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (notify)
            user::NotifyParent(hwnd, STN_DBLCLK);
        return 0;
    case WM_SETFONT:
        state.m_font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(DWORD(lParam)))
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state.m_font);
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void RegisterStaticClass()
{
    user::RegisterStateWindowClass<StaticState, StaticProc>(WC_STATIC, CS_DBLCLKS); // for STN_DBLCLK
}

} // namespace platform::controls
