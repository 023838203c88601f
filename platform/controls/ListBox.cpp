/*
 * Runs the list box window: it registers the class, paints the items and routes messages.
 * ListBoxProc handles creation itself, sends the LB_ range to OnListMessage and the rest to
 * OnWindowMessage, which leaves what it doesn't handle to OnInputMessage. They share one
 * ListBoxState per window. The item height has to be set before anything that lays out rows,
 * because the layout divides by it.
 */
#include "platform/controls/ListBox.h"

#include "platform/user/ClassicStyle.h"
#include "platform/user/WindowState.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ListBoxInput.h"
#include "platform/controls/ListBoxItems.h"
#include "platform/controls/ListBoxState.h"
#include "platform/controls/ScrollBar.h"

#include <string>

namespace platform::controls {

namespace listbox {

namespace {

constexpr int kTextMargin = 2;

// Fills the whole row before drawing the text, which is why the window needs no background erase.
// A selected row in a disabled list gets the button face and grey text instead of the highlight.
void PaintItem(HDC hdc, const RECT& rect, const std::string& text, bool selected, bool enabled, HBRUSH back,
               COLORREF color)
{
    if (selected) {
        FillRect(hdc, &rect, GetSysColorBrush(enabled ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        color = GetSysColor(enabled ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT);
    } else {
        FillRect(hdc, &rect, back);
    }
    const COLORREF old = SetTextColor(hdc, color);
    RECT textRect{rect.left + kTextMargin, rect.top, rect.right - kTextMargin, rect.bottom};
    DrawTextA(hdc, text.c_str(), int(text.size()), &textRect, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
    SetTextColor(hdc, old);
}

void Paint(HWND hwnd, const ListBoxState& s)
{
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    // The parent may choose the colours, as for any list box; the default is the window's.
    auto back = reinterpret_cast<HBRUSH>(SendMessageA(GetParent(hwnd), WM_CTLCOLORLISTBOX,
                                                      reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    if (!back)
        back = GetSysColorBrush(COLOR_WINDOW);
    const bool enabled = IsWindowEnabled(hwnd);
    // Read after the parent has answered, since it may have set the text colour on this DC. A
    // disabled list ignores that colour.
    const COLORREF color = enabled ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
    HGDIOBJ oldFont = s.m_font ? SelectObject(hdc, s.m_font) : nullptr;
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    const RECT area = ItemsArea(hwnd, s);
    int index = s.m_top;
    // A row that is cut off at the bottom is still painted. With rows of 14, an area 50 high and
    // top item 3, items 3 to 6 start at 0, 14, 28 and 42, and item 7 at 56 ends the loop.
    for (; index < Count(s) && (index - s.m_top) * s.m_itemHeight < area.bottom; ++index)
        PaintItem(hdc, ItemRect(hwnd, s, index), s.m_items[std::size_t(index)].m_text, index == s.m_selection,
                  enabled, back, color);
    // Starts where the last painted row ended: two rows of 14 leave 28 to 50 to fill. When the
    // rows reach past the bottom the rectangle is empty and nothing is filled.
    const RECT rest{0, (index - s.m_top) * s.m_itemHeight, area.right, area.bottom};
    if (!IsRectEmpty(&rest))
        FillRect(hdc, &rest, back);
    // A caret scrolled off above the top has no row to mark.
    if (s.m_focused && s.m_caret >= s.m_top)
        platform::user::classic::DrawFocusRect(hdc, ItemRect(hwnd, s, s.m_caret));
    SetBkMode(hdc, oldMode);
    if (oldFont)
        SelectObject(hdc, oldFont);
    EndPaint(hwnd, &paint);
}

void OnCreate(HWND hwnd, ListBoxState& s)
{
    // Set first, because FitToItems and ItemsChanged both divide by it.
    s.m_itemHeight = LineHeight(nullptr);
    if (StyleOf(hwnd) & WS_VSCROLL) {
        RegisterScrollBarClass();
        RECT client{};
        GetClientRect(hwnd, &client);
        // Created without WS_VISIBLE; SyncScrollBar shows it once there are more items than fit on
        // a page.
        s.m_scrollBar = CreateWindowExA(0, WC_SCROLLBAR, "", WS_CHILD | SBS_VERT, client.right - kScrollBarSize, 0,
                                        kScrollBarSize, client.bottom, hwnd, nullptr, nullptr, nullptr);
    }
    FitToItems(hwnd, s);
    ItemsChanged(hwnd, s);
}

void OnSetFont(HWND hwnd, ListBoxState& s, WPARAM wParam, LPARAM lParam)
{
    s.m_font = reinterpret_cast<HFONT>(wParam);
    // A new height changes how many items fit, so the window is fitted and the top item clamped
    // again below. The font is only kept by handle here, not copied.
    s.m_itemHeight = LineHeight(s.m_font);
    FitToItems(hwnd, s);
    ItemsChanged(hwnd, s);
    if (lParam)
        InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT OnWindowMessage(HWND hwnd, ListBoxState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // the items and the rest below them cover the client area
    case WM_PAINT:
        Paint(hwnd, s);
        return 0;
    case WM_SIZE:
        OnSize(hwnd, s);
        return 0;
    case WM_SETFONT:
        OnSetFont(hwnd, s, wParam, lParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s.m_font);
    case WM_SETREDRAW: // while off, changes neither paint nor move the scroll bar
        s.m_redraw = wParam != 0;
        // SyncScrollBar does nothing while redraw is off, so changes made meanwhile reach the bar
        // here. The flag has to be set before the call.
        if (s.m_redraw) {
            SyncScrollBar(hwnd, s);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_ENABLE:
        // The bar takes over the list's enabled state, and the rows change colour with it.
        SyncScrollBar(hwnd, s);
        Redraw(hwnd, s);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s.m_focused = message == WM_SETFOCUS;
        Redraw(hwnd, s);
        return 0;
    case WM_GETDLGCODE: // Enter and Tab stay with the dialog
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return OnInputMessage(hwnd, s, message, wParam, lParam);
    }
}

// Between creation and destruction, with the window's state (see WindowState.h).
LRESULT ListBoxProc(HWND hwnd, ListBoxState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) { // the item height of the default font; the scroll bar for WS_VSCROLL
        OnCreate(hwnd, s);
        return 0;
    }
    // Child windows are destroyed after their parent gets WM_DESTROY. With the handle cleared,
    // later layout acts as if there were no bar.
    if (message == WM_DESTROY)
        s.m_scrollBar = nullptr; // going with us
    // A message in this range that OnListMessage has no case for gets 0 and does not reach
    // DefWindowProc.
    if (message >= LB_ADDSTRING && message <= LB_GETITEMHEIGHT)
        return OnListMessage(hwnd, s, message, wParam, lParam);
    return OnWindowMessage(hwnd, s, message, wParam, lParam);
}

} // namespace

} // namespace listbox

void RegisterListBoxClass()
{
    RegisterScrollBarClass(); // for the list's own scroll bar
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and so LBN_DBLCLK would not be
    // sent.
    user::RegisterStateWindowClass<listbox::ListBoxState, listbox::ListBoxProc>(WC_LISTBOX, CS_DBLCLKS);
}

} // namespace platform::controls
