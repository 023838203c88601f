/*
 * Holds the layout, scrolling and selection rules that the list box's painting, item messages and
 * input share. Positions follow from the top item, the item height and the client area less a
 * visible scroll bar. SetTop, Select and ItemsChanged keep the top item within its range and bring
 * the scroll bar and the picture up to date. Redraw and SyncScrollBar do nothing while redrawing
 * is off.
 */
#include "platform/controls/ListBoxState.h"

#include "platform/user/WindowState.h"
#include "platform/controls/ListBoxText.h"
#include "platform/controls/ScrollBar.h"

#include <algorithm>

namespace platform::controls::listbox {

namespace {

// Reads the bar's own style bit; IsWindowVisible would also say no whenever the list or a window
// above it is hidden.
bool ScrollBarShown(const ListBoxState& s)
{
    return s.m_scrollBar && (GetWindowLongA(s.m_scrollBar, GWL_STYLE) & WS_VISIBLE);
}

} // namespace

ListBoxState* StateOf(HWND hwnd) { return user::StateOf<ListBoxState>(hwnd); }

DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongA(hwnd, GWL_STYLE)); }

// Looks at each item once, beginning after start and ending with start itself: with five items and
// start 3 the order is 4, 0, 1, 2, 3. A start out of range searches from the first item, and an
// empty list never reaches the remainder by zero.
int FindPrefix(const ListBoxState& s, int start, const std::string& prefix)
{
    const int count = Count(s);
    if (start < -1 || start >= count)
        start = -1;
    for (int step = 1; step <= count; ++step) {
        const int index = (start + step) % count;
        if (StartsIgnoringCase(s.m_items[std::size_t(index)].m_text, prefix))
            return index;
    }
    return int(LB_ERR);
}

int LineHeight(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA metrics{};
    const bool ok = GetTextMetricsA(dc, &metrics);
    if (old)
        SelectObject(dc, old);
    DeleteDC(dc);
    // The result is always positive, as callers divide by it.
    return ok && metrics.tmHeight > 0 ? int(metrics.tmHeight) : 14;
}

RECT ItemsArea(HWND hwnd, const ListBoxState& s)
{
    RECT area{};
    GetClientRect(hwnd, &area);
    if (ScrollBarShown(s))
        area.right = std::max(0L, long(area.right) - kScrollBarSize);
    return area;
}

int PageItems(HWND hwnd, const ListBoxState& s)
{
    // Counts whole rows, so 50 pixels with rows of 14 hold 3; the minimum of 1 keeps paging and
    // scrolling moving in a tiny window.
    return std::max(1, int(ItemsArea(hwnd, s).bottom) / s.m_itemHeight);
}

int MaxTop(HWND hwnd, const ListBoxState& s) { return std::max(0, Count(s) - PageItems(hwnd, s)); }

RECT ItemRect(HWND hwnd, const ListBoxState& s, int index)
{
    const RECT area = ItemsArea(hwnd, s);
    const int top = (index - s.m_top) * s.m_itemHeight;
    return {0, top, area.right, top + s.m_itemHeight};
}

int ItemAt(HWND hwnd, const ListBoxState& s, int y)
{
    // Negative values have to go before the division, which rounds toward zero: -5 / 14 is 0 and
    // would hit the top item.
    if (y < 0 || y >= ItemsArea(hwnd, s).bottom)
        return -1;
    const int index = s.m_top + y / s.m_itemHeight;
    return index < Count(s) ? index : -1;
}

void Redraw(HWND hwnd, const ListBoxState& s)
{
    if (!s.m_redraw)
        return;
    const RECT area = ItemsArea(hwnd, s);
    InvalidateRect(hwnd, &area, FALSE);
}

void SyncScrollBar(HWND hwnd, ListBoxState& s)
{
    if (!s.m_scrollBar || !s.m_redraw)
        return;
    const int page = PageItems(hwnd, s);
    const bool needed = Count(s) > page;
    // Shown or hidden before Redraw, because ItemsArea takes its width from the bar's visibility.
    if (needed != ScrollBarShown(s)) {
        ShowWindow(s.m_scrollBar, needed ? SW_SHOWNA : SW_HIDE);
        Redraw(hwnd, s); // the items are wider or narrower now
    }
    EnableWindow(s.m_scrollBar, IsWindowEnabled(hwnd));
    // The range ends at the last item and the page is taken off it: 10 items with a page of 3 give
    // 0 to 9 and a last position of 7, the same as MaxTop.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, Count(s) - 1), UINT(page), s.m_top, 0};
    SendMessageA(s.m_scrollBar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
}

void SetTop(HWND hwnd, ListBoxState& s, int top)
{
    top = std::clamp(top, 0, MaxTop(hwnd, s));
    if (top == s.m_top)
        return;
    s.m_top = top;
    Redraw(hwnd, s);
    SyncScrollBar(hwnd, s);
}

// Scrolls no further than needed. With top 0 and a page of 3, item 5 makes the top 3, so it
// becomes the last full row.
void EnsureVisible(HWND hwnd, ListBoxState& s, int index)
{
    if (index < s.m_top)
        SetTop(hwnd, s, index);
    else if (index >= s.m_top + PageItems(hwnd, s))
        SetTop(hwnd, s, index - PageItems(hwnd, s) + 1);
}

// Scrolls even when the selection stays the same. Clearing with -1 leaves the caret, so the arrow
// keys can resume from there. The result says whether the selection changed, which decides about
// LBN_SELCHANGE.
bool Select(HWND hwnd, ListBoxState& s, int index)
{
    if (index >= 0)
        EnsureVisible(hwnd, s, index);
    if (index == s.m_selection)
        return false;
    s.m_selection = index;
    if (index >= 0)
        s.m_caret = index;
    Redraw(hwnd, s);
    return true;
}

// The parent handles this before the call returns and may destroy the list, so the state should
// not be touched afterwards without a check.
void Notify(HWND hwnd, WORD code)
{
    if (StyleOf(hwnd) & LBS_NOTIFY)
        SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(hwnd)), code),
                     reinterpret_cast<LPARAM>(hwnd));
}

// Takes an index beyond either end, as keys and drags produce, but needs at least one item,
// because the clamp has no valid range otherwise.
void SelectByUser(HWND hwnd, ListBoxState& s, int index)
{
    if (Select(hwnd, s, std::clamp(index, 0, Count(s) - 1)))
        Notify(hwnd, LBN_SELCHANGE);
}

void ItemsChanged(HWND hwnd, ListBoxState& s)
{
    // Clamped before the bar is synced, since the bar is given this top. The selection is left to
    // the caller.
    s.m_top = std::clamp(s.m_top, 0, MaxTop(hwnd, s));
    s.m_caret = std::clamp(s.m_caret, 0, std::max(0, Count(s) - 1));
    SyncScrollBar(hwnd, s);
    Redraw(hwnd, s);
}

void FitToItems(HWND hwnd, ListBoxState& s)
{
    if ((StyleOf(hwnd) & LBS_NOINTEGRALHEIGHT) || s.m_fitting)
        return;
    RECT client{}, window{};
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &window);
    // A client height of 100 with rows of 14 leaves 2 over, so the window shrinks by 2 to show 7
    // whole rows.
    const int extra = client.bottom % s.m_itemHeight;
    if (extra == 0 || client.bottom < s.m_itemHeight)
        return;
    // The resize can bring another WM_SIZE, and so OnSize, before SetWindowPos returns; the flag
    // keeps that from fitting again.
    s.m_fitting = true;
    SetWindowPos(hwnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - extra,
                 SWP_NOMOVE | SWP_NOZORDER);
    s.m_fitting = false;
}

void OnSize(HWND hwnd, ListBoxState& s)
{
    // Fitting may change the height, so the client area for the bar is read after it.
    FitToItems(hwnd, s);
    if (s.m_scrollBar) {
        RECT client{};
        GetClientRect(hwnd, &client);
        MoveWindow(s.m_scrollBar, client.right - kScrollBarSize, 0, kScrollBarSize, client.bottom, TRUE);
    }
    ItemsChanged(hwnd, s);
}

} // namespace platform::controls::listbox
