/*
 * Draws the open list of a combo box and answers which row lies under a point, while keeping no
 * items of its own. OpenList passes the combo box as creation parameter, WM_CREATE stores that
 * handle, and each paint reads the ComboBoxState behind it for items, first row and highlight.
 * Painting, sizing and hit testing share one geometry, a one-pixel frame around rows of
 * m_itemHeight, so they have to change together. The handle OpenList returns must be in m_list
 * before ListItemAt or OverList can find the list.
 */
#include "platform/controls/ComboBoxList.h"

#include "platform/controls/ListBoxState.h"
#include "platform/user/ClassicStyle.h"
#include "platform/user/ControlMessages.h"
#include "platform/user/WindowState.h"

#include <algorithm>

namespace platform::controls::combobox {

namespace {

constexpr const char* kListClass = "ComboLBox";
constexpr int kTextMargin = 2;

struct ComboListState {
    HWND m_combo = nullptr;
};

void Paint(HWND hwnd, const ComboListState& list)
{
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    RECT client{};
    GetClientRect(hwnd, &client);
    // The list is a child of the top-level window, so it can outlive the combo box; then just the
    // empty frame is drawn.
    const ComboBoxState* s = IsWindow(list.m_combo) ? user::StateOf<ComboBoxState>(list.m_combo) : nullptr;
    // A one-pixel black frame around the items.
    FillRect(hdc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
    RECT inside{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    FillRect(hdc, &inside, GetSysColorBrush(COLOR_WINDOW));
    if (s) {
        HGDIOBJ oldFont = s->m_font ? SelectObject(hdc, s->m_font) : nullptr;
        const int oldMode = SetBkMode(hdc, TRANSPARENT);
        // With m_top 3 and 20 items, rows 3 to 10 are drawn, item 5 at inside.top + 2 *
        // m_itemHeight.
        for (int index = s->m_top; index < Count(*s) && index < s->m_top + kVisibleItems; ++index) {
            const int top = inside.top + (index - s->m_top) * s->m_itemHeight;
            RECT item{inside.left, top, inside.right, top + s->m_itemHeight};
            const bool lit = index == s->m_highlight;
            if (lit)
                FillRect(hdc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
            const COLORREF old = SetTextColor(hdc, GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            RECT text{item.left + kTextMargin, item.top, item.right - kTextMargin, item.bottom};
            const std::string& name = s->m_items[std::size_t(index)];
            DrawTextA(hdc, name.c_str(), int(name.size()), &text, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
            SetTextColor(hdc, old);
        }
        SetBkMode(hdc, oldMode);
        if (oldFont)
            SelectObject(hdc, oldFont);
    }
    EndPaint(hwnd, &paint);
}

LRESULT ComboListProc(HWND hwnd, ComboListState& list, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: // lpCreateParams: the combo box whose items are shown
        list.m_combo = static_cast<HWND>(reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the frame and the items cover the client area
    case WM_PAINT:
        Paint(hwnd, list);
        return 0;
    case WM_NCHITTEST: // the combo box has the mouse captured; nothing else gets it here
        return HTTRANSPARENT;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// The list's rectangle in the combo box's client coordinates.
RECT ListRect(HWND combo, const ComboBoxState& s)
{
    RECT rect{};
    // With no list open the rectangle stays empty and contains no point, so the callers need no
    // check of their own.
    if (!s.m_list)
        return rect;
    GetWindowRect(s.m_list, &rect);
    MapWindowPoints(nullptr, combo, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

} // namespace

void RegisterComboListClass()
{
    user::RegisterStateWindowClass<ComboListState, ComboListProc>(kListClass);
}

HWND OpenList(HWND combo, const ComboBoxState& s)
{
    HWND top = GetAncestorTopLevel(combo);
    RECT box{};
    GetWindowRect(combo, &box);
    MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&box), 2);
    RECT room{};
    GetClientRect(top, &room);
    // An empty combo box still opens one blank row. Three items of 14 pixels give 3 * 14 + 2 = 44,
    // the 2 being the frame.
    const int shown = std::clamp(Count(s), 1, kVisibleItems);
    const int height = shown * s.m_itemHeight + 2;
    // When neither side has room the list stays below. For a box from 180 to 200, a height of 44
    // and a window 220 high, 244 is too low and 136 fits, so it opens above at 136.
    const int y = box.bottom + height <= room.bottom || box.top - height < 0 ? box.bottom : box.top - height;
    // Created last among the window's children, so it is painted over its siblings.
    return CreateWindowExA(0, kListClass, "", WS_CHILD | WS_VISIBLE, box.left, y, box.right - box.left, height, top,
                           nullptr, nullptr, combo);
}

int ListItemAt(HWND combo, const ComboBoxState& s, POINT comboPoint)
{
    const RECT rect = ListRect(combo, s);
    if (!PtInRect(&rect, comboPoint) || s.m_itemHeight <= 0)
        return -1;
    // The 1 is the top frame line. In a full list of 14-pixel rows the bottom frame line, at 113,
    // gives row 8 and is clamped to 7.
    const int row = (comboPoint.y - rect.top - 1) / s.m_itemHeight;
    const int index = s.m_top + std::clamp(row, 0, kVisibleItems - 1);
    return index < Count(s) ? index : -1;
}

bool OverList(HWND combo, const ComboBoxState& s, POINT comboPoint)
{
    const RECT rect = ListRect(combo, s);
    return PtInRect(&rect, comboPoint) != 0;
}

} // namespace platform::controls::combobox
