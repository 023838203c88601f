#include "platform/controls/ListBox.h"

#include "platform/user/ClassicStyle.h"
#include "platform/user/User.h"
#include "platform/user/WindowState.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ScrollBar.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace platform::controls {

namespace {

constexpr DWORD kTypeAheadMs = 1000; // typed characters within this time make one prefix
constexpr int kWheelLines = 3;       // lines per wheel notch
constexpr int kWheelDelta = 120;     // wheel delta of one notch
constexpr int kTextMargin = 2;

struct Item {
    std::string m_text;
    LONG_PTR m_data = 0;
};

struct ListBoxState {
    std::vector<Item> m_items;
    int m_selection = -1;
    int m_caret = 0; // the item with the focus rectangle
    int m_top = 0;
    int m_itemHeight = 14;
    HFONT m_font = nullptr;
    HWND m_scrollBar = nullptr;
    bool m_focused = false;
    bool m_redraw = true;
    bool m_dragging = false; // the left button went down on the items and is held
    bool m_fitting = false;  // inside our own integral-height resize
    int m_wheel = 0;         // wheel delta not yet scrolled
    std::string m_typed;
    DWORD m_typedAt = 0;
};

ListBoxState* StateOf(HWND hwnd) { return user::StateOf<ListBoxState>(hwnd); }

DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongA(hwnd, GWL_STYLE)); }

int Count(const ListBoxState& s) { return int(s.m_items.size()); }

bool Valid(const ListBoxState& s, WPARAM index) { return LONG_PTR(index) >= 0 && LONG_PTR(index) < Count(s); }

// ---- text ----

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return Fold(static_cast<unsigned char>(x)) < Fold(static_cast<unsigned char>(y));
    });
}

bool StartsIgnoringCase(const std::string& text, const std::string& prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Fold(static_cast<unsigned char>(text[i])) != Fold(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The first item after `start` (wrapping; -1: from the top) that begins with `prefix`.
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

// Bytes in the UTF-8 sequence led by `lead`.
std::size_t SequenceLength(unsigned char lead)
{
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Whether text ends inside a character: WM_CHAR brings UTF-8 one byte at a time.
bool EndsMidCharacter(const std::string& text)
{
    std::size_t lead = text.size();
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80 && text.size() - lead < 3)
        --lead;
    if (lead == 0)
        return false;
    return text.size() - (lead - 1) < SequenceLength(static_cast<unsigned char>(text[lead - 1]));
}

// The first character of a non-empty text.
std::string FirstCharacter(const std::string& text)
{
    return text.substr(0, SequenceLength(static_cast<unsigned char>(text[0])));
}

// Whether text is one character, typed once or over and over.
bool SameCharacterOnly(const std::string& text)
{
    const std::size_t n = FirstCharacter(text).size();
    if (text.size() % n)
        return false;
    for (std::size_t i = n; i < text.size(); i += n)
        if (text.compare(i, n, text, 0, n))
            return false;
    return true;
}

// ---- geometry ----

int LineHeight(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA metrics{};
    const bool ok = GetTextMetricsA(dc, &metrics);
    if (old)
        SelectObject(dc, old);
    DeleteDC(dc);
    return ok && metrics.tmHeight > 0 ? int(metrics.tmHeight) : 14;
}

bool ScrollBarShown(const ListBoxState& s)
{
    return s.m_scrollBar && (GetWindowLongA(s.m_scrollBar, GWL_STYLE) & WS_VISIBLE);
}

// The client area less the scroll bar.
RECT ItemsArea(HWND hwnd, const ListBoxState& s)
{
    RECT area{};
    GetClientRect(hwnd, &area);
    if (ScrollBarShown(s))
        area.right = std::max(0L, long(area.right) - kScrollBarSize);
    return area;
}

// Items that fit whole; at least one.
int PageItems(HWND hwnd, const ListBoxState& s)
{
    return std::max(1, int(ItemsArea(hwnd, s).bottom) / s.m_itemHeight);
}

int MaxTop(HWND hwnd, const ListBoxState& s) { return std::max(0, Count(s) - PageItems(hwnd, s)); }

RECT ItemRect(HWND hwnd, const ListBoxState& s, int index)
{
    const RECT area = ItemsArea(hwnd, s);
    const int top = (index - s.m_top) * s.m_itemHeight;
    return {0, top, area.right, top + s.m_itemHeight};
}

// The item at a height of the client area, or -1.
int ItemAt(HWND hwnd, const ListBoxState& s, int y)
{
    if (y < 0 || y >= ItemsArea(hwnd, s).bottom)
        return -1;
    const int index = s.m_top + y / s.m_itemHeight;
    return index < Count(s) ? index : -1;
}

// ---- state changes ----

void Redraw(HWND hwnd, const ListBoxState& s)
{
    if (!s.m_redraw)
        return;
    const RECT area = ItemsArea(hwnd, s);
    InvalidateRect(hwnd, &area, FALSE);
}

// Shows the scroll bar while the items do not fit, and keeps its range, page and position.
void SyncScrollBar(HWND hwnd, ListBoxState& s)
{
    if (!s.m_scrollBar || !s.m_redraw)
        return;
    const int page = PageItems(hwnd, s);
    const bool needed = Count(s) > page;
    if (needed != ScrollBarShown(s)) {
        ShowWindow(s.m_scrollBar, needed ? SW_SHOWNA : SW_HIDE);
        Redraw(hwnd, s); // the items are wider or narrower now
    }
    EnableWindow(s.m_scrollBar, IsWindowEnabled(hwnd));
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

void EnsureVisible(HWND hwnd, ListBoxState& s, int index)
{
    if (index < s.m_top)
        SetTop(hwnd, s, index);
    else if (index >= s.m_top + PageItems(hwnd, s))
        SetTop(hwnd, s, index - PageItems(hwnd, s) + 1);
}

// Selects an item (-1: none) and scrolls it into view; says whether the selection changed.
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

// WM_COMMAND to the parent, for LBS_NOTIFY lists.
void Notify(HWND hwnd, WORD code)
{
    if (StyleOf(hwnd) & LBS_NOTIFY)
        SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(hwnd)), code),
                     reinterpret_cast<LPARAM>(hwnd));
}

void SelectByUser(HWND hwnd, ListBoxState& s, int index)
{
    if (Select(hwnd, s, std::clamp(index, 0, Count(s) - 1)))
        Notify(hwnd, LBN_SELCHANGE);
}

// After the items changed: the top, the scroll bar and the picture follow.
void ItemsChanged(HWND hwnd, ListBoxState& s)
{
    s.m_top = std::clamp(s.m_top, 0, MaxTop(hwnd, s));
    s.m_caret = std::clamp(s.m_caret, 0, std::max(0, Count(s) - 1));
    SyncScrollBar(hwnd, s);
    Redraw(hwnd, s);
}

// Without LBS_NOINTEGRALHEIGHT the list shrinks to show whole items only.
void FitToItems(HWND hwnd, ListBoxState& s)
{
    if ((StyleOf(hwnd) & LBS_NOINTEGRALHEIGHT) || s.m_fitting)
        return;
    RECT client{}, window{};
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &window);
    const int extra = client.bottom % s.m_itemHeight;
    if (extra == 0 || client.bottom < s.m_itemHeight)
        return;
    s.m_fitting = true;
    SetWindowPos(hwnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - extra,
                 SWP_NOMOVE | SWP_NOZORDER);
    s.m_fitting = false;
}

void OnSize(HWND hwnd, ListBoxState& s)
{
    FitToItems(hwnd, s);
    if (s.m_scrollBar) {
        RECT client{};
        GetClientRect(hwnd, &client);
        MoveWindow(s.m_scrollBar, client.right - kScrollBarSize, 0, kScrollBarSize, client.bottom, TRUE);
    }
    ItemsChanged(hwnd, s);
}

// ---- item messages ----

LRESULT Insert(HWND hwnd, ListBoxState& s, LONG_PTR index, LPARAM text)
{
    if (index < -1 || index > Count(s))
        return LB_ERR;
    if (index == -1)
        index = Count(s);
    s.m_items.insert(s.m_items.begin() + index, Item{text ? reinterpret_cast<const char*>(text) : "", 0});
    if (s.m_selection >= index)
        ++s.m_selection;
    if (s.m_caret >= index && Count(s) > 1)
        ++s.m_caret;
    ItemsChanged(hwnd, s);
    return index;
}

LRESULT Add(HWND hwnd, ListBoxState& s, LPARAM text)
{
    if (!(StyleOf(hwnd) & LBS_SORT))
        return Insert(hwnd, s, -1, text);
    const std::string value = text ? reinterpret_cast<const char*>(text) : "";
    // After any equal items, so that equal texts keep the order they came in.
    const auto at = std::upper_bound(
        s.m_items.begin(), s.m_items.end(), value,
        [](const std::string& v, const Item& item) { return LessIgnoringCase(v, item.m_text); });
    return Insert(hwnd, s, at - s.m_items.begin(), text);
}

LRESULT Delete(HWND hwnd, ListBoxState& s, WPARAM wParam)
{
    if (!Valid(s, wParam))
        return LB_ERR;
    const int index = int(wParam);
    s.m_items.erase(s.m_items.begin() + index);
    if (s.m_selection == index)
        s.m_selection = -1;
    else if (s.m_selection > index)
        --s.m_selection;
    if (s.m_caret > index)
        --s.m_caret;
    ItemsChanged(hwnd, s);
    return Count(s);
}

void Reset(HWND hwnd, ListBoxState& s)
{
    s.m_items.clear();
    s.m_selection = -1;
    s.m_caret = 0;
    s.m_top = 0;
    ItemsChanged(hwnd, s);
}

LRESULT GetText(const ListBoxState& s, WPARAM index, LPARAM buffer)
{
    if (!Valid(s, index))
        return LB_ERR;
    const std::string& text = s.m_items[index].m_text;
    if (buffer)
        std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return LRESULT(text.size());
}

LRESULT GetItemRect(HWND hwnd, const ListBoxState& s, WPARAM index, LPARAM rect)
{
    if (!Valid(s, index) || !rect)
        return LB_ERR;
    *reinterpret_cast<RECT*>(rect) = ItemRect(hwnd, s, int(index));
    return 1;
}

LRESULT OnListMessage(HWND hwnd, ListBoxState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LB_ADDSTRING: // returns the new item's index (its sorted place with LBS_SORT)
        return Add(hwnd, s, lParam);
    case LB_INSERTSTRING: // at wParam, -1 for the end; never sorts
        return Insert(hwnd, s, LONG_PTR(wParam), lParam);
    case LB_DELETESTRING: // returns the items left
        return Delete(hwnd, s, wParam);
    case LB_RESETCONTENT:
        Reset(hwnd, s);
        return 0;
    case LB_GETCOUNT:
        return Count(s);
    case LB_GETTEXT: // lParam: a buffer big enough; returns the length without the NUL
        return GetText(s, wParam, lParam);
    case LB_GETTEXTLEN:
        return GetText(s, wParam, 0);
    case LB_SETITEMDATA:
        if (!Valid(s, wParam))
            return LB_ERR;
        s.m_items[wParam].m_data = lParam;
        return TRUE;
    case LB_GETITEMDATA:
        return Valid(s, wParam) ? s.m_items[wParam].m_data : LB_ERR;
    case LB_SETCURSEL: // no notification; -1 clears and answers LB_ERR, as documented
        if (LONG_PTR(wParam) == -1) {
            Select(hwnd, s, -1);
            return LB_ERR;
        }
        if (!Valid(s, wParam))
            return LB_ERR;
        Select(hwnd, s, int(wParam));
        return LRESULT(wParam);
    case LB_GETCURSEL:
        return s.m_selection >= 0 ? s.m_selection : LB_ERR;
    case LB_GETTOPINDEX:
        return s.m_top;
    case LB_SETTOPINDEX: // clamped so that the last page stays full
        if (!Valid(s, wParam))
            return LB_ERR;
        SetTop(hwnd, s, int(wParam));
        return 0;
    case LB_GETITEMHEIGHT:
        return s.m_itemHeight;
    case LB_FINDSTRING: // prefix, ignoring case, after item wParam and wrapping
        return lParam ? FindPrefix(s, int(LONG_PTR(wParam)), reinterpret_cast<const char*>(lParam)) : LB_ERR;
    case LB_GETITEMRECT:
        return GetItemRect(hwnd, s, wParam, lParam);
    default:
        return 0;
    }
}

// ---- painting ----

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

void Paint(HWND hwnd, const ListBoxState& s, HDC hdc)
{
    // The parent may choose the colours, as for any list box; the default is the window's.
    auto back = reinterpret_cast<HBRUSH>(SendMessageA(GetParent(hwnd), WM_CTLCOLORLISTBOX,
                                                      reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    if (!back)
        back = GetSysColorBrush(COLOR_WINDOW);
    const bool enabled = IsWindowEnabled(hwnd);
    const COLORREF color = enabled ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
    HGDIOBJ oldFont = s.m_font ? SelectObject(hdc, s.m_font) : nullptr;
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    const RECT area = ItemsArea(hwnd, s);
    int index = s.m_top;
    for (; index < Count(s) && (index - s.m_top) * s.m_itemHeight < area.bottom; ++index)
        PaintItem(hdc, ItemRect(hwnd, s, index), s.m_items[std::size_t(index)].m_text, index == s.m_selection,
                  enabled, back, color);
    const RECT rest{0, (index - s.m_top) * s.m_itemHeight, area.right, area.bottom};
    if (!IsRectEmpty(&rest))
        FillRect(hdc, &rest, back);
    if (s.m_focused && s.m_caret >= s.m_top)
        platform::user::classic::DrawFocusRect(hdc, ItemRect(hwnd, s, s.m_caret));
    SetBkMode(hdc, oldMode);
    if (oldFont)
        SelectObject(hdc, oldFont);
}

// ---- input ----

void OnButtonDown(HWND hwnd, LPARAM lParam, bool doubleClick)
{
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    ListBoxState* s = StateOf(hwnd);
    if (!IsWindow(hwnd) || !s)
        return;
    const int index = ItemAt(hwnd, *s, SHORT(HIWORD(lParam)));
    s->m_dragging = true;
    SetCapture(hwnd);
    if (index < 0)
        return;
    if (Select(hwnd, *s, index))
        Notify(hwnd, LBN_SELCHANGE);
    if (doubleClick && IsWindow(hwnd))
        Notify(hwnd, LBN_DBLCLK);
}

// Dragging with the button held moves the selection, scrolling at the edges.
void OnMouseMove(HWND hwnd, ListBoxState& s, WPARAM wParam, LPARAM lParam)
{
    if (!s.m_dragging || !(wParam & MK_LBUTTON) || Count(s) == 0)
        return;
    const int y = SHORT(HIWORD(lParam));
    int index = ItemAt(hwnd, s, y);
    if (y < 0)
        index = s.m_top - 1;
    else if (y >= ItemsArea(hwnd, s).bottom)
        index = s.m_top + PageItems(hwnd, s);
    if (index >= 0 || y < 0)
        SelectByUser(hwnd, s, index);
}

// Arrows, Page Up/Down, Home and End move the selection; says whether the key was one.
bool OnKeyDown(HWND hwnd, ListBoxState& s, WPARAM key)
{
    const int current = s.m_selection;
    const int page = std::max(1, PageItems(hwnd, s) - 1);
    int target;
    switch (key) {
    case VK_UP: target = current < 0 ? s.m_caret : current - 1; break;
    case VK_DOWN: target = current < 0 ? s.m_caret : current + 1; break;
    case VK_PRIOR: target = current < 0 ? s.m_caret : current - page; break;
    case VK_NEXT: target = current < 0 ? s.m_caret : current + page; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = Count(s) - 1; break;
    default: return false;
    }
    if (Count(s) > 0)
        SelectByUser(hwnd, s, target);
    return true;
}

// Typing jumps to the next item that starts with what was typed within the last second;
// one character typed again and again steps through the items starting with it.
void OnChar(HWND hwnd, ListBoxState& s, WPARAM ch)
{
    if (ch < 0x20 || ch == 0x7F || Count(s) == 0)
        return; // Enter, Tab, Escape, Backspace and Ctrl+letters are not text
    const DWORD now = GetTickCount();
    if (DWORD(now - s.m_typedAt) > kTypeAheadMs)
        s.m_typed.clear();
    s.m_typedAt = now;
    s.m_typed += char(ch);
    if (EndsMidCharacter(s.m_typed))
        return;
    // A growing prefix may still match the current item; one character looks past it.
    const int found = SameCharacterOnly(s.m_typed) ? FindPrefix(s, s.m_selection, FirstCharacter(s.m_typed))
                                                   : FindPrefix(s, s.m_selection - 1, s.m_typed);
    if (found >= 0)
        SelectByUser(hwnd, s, found);
}

void OnWheel(HWND hwnd, ListBoxState& s, WPARAM wParam)
{
    s.m_wheel += SHORT(HIWORD(wParam));
    const int notches = s.m_wheel / kWheelDelta;
    s.m_wheel -= notches * kWheelDelta;
    if (notches)
        SetTop(hwnd, s, s.m_top - notches * kWheelLines); // away from the user scrolls up
}

// WM_VSCROLL from our scroll bar: lines, pages and the thumb move the top item.
void OnScroll(HWND hwnd, ListBoxState& s, WPARAM wParam, LPARAM lParam)
{
    const int page = PageItems(hwnd, s);
    switch (LOWORD(wParam)) {
    case SB_LINEUP: SetTop(hwnd, s, s.m_top - 1); break;
    case SB_LINEDOWN: SetTop(hwnd, s, s.m_top + 1); break;
    case SB_PAGEUP: SetTop(hwnd, s, s.m_top - page); break;
    case SB_PAGEDOWN: SetTop(hwnd, s, s.m_top + page); break;
    case SB_TOP: SetTop(hwnd, s, 0); break;
    case SB_BOTTOM: SetTop(hwnd, s, MaxTop(hwnd, s)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The high word holds only 16 bits; the scroll bar knows the whole position.
        SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, HIWORD(wParam)};
        if (lParam)
            SendMessageA(reinterpret_cast<HWND>(lParam), SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
        SetTop(hwnd, s, info.nTrackPos);
        break;
    }
    default: break;
    }
}

// ---- creation ----

void OnCreate(HWND hwnd, ListBoxState& s)
{
    s.m_itemHeight = LineHeight(nullptr);
    if (StyleOf(hwnd) & WS_VSCROLL) {
        RegisterScrollBarClass();
        RECT client{};
        GetClientRect(hwnd, &client);
        s.m_scrollBar = CreateWindowExA(0, WC_SCROLLBAR, "", WS_CHILD | SBS_VERT, client.right - kScrollBarSize, 0,
                                        kScrollBarSize, client.bottom, hwnd, nullptr, nullptr, nullptr);
    }
    FitToItems(hwnd, s);
    ItemsChanged(hwnd, s);
}

void OnSetFont(HWND hwnd, ListBoxState& s, WPARAM wParam, LPARAM lParam)
{
    s.m_font = reinterpret_cast<HFONT>(wParam);
    s.m_itemHeight = LineHeight(s.m_font);
    FitToItems(hwnd, s);
    ItemsChanged(hwnd, s);
    if (lParam)
        InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT OnWindowMessage(HWND hwnd, ListBoxState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hwnd, &paint);
        Paint(hwnd, s, hdc);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the paint covers everything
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
        if (s.m_redraw) {
            SyncScrollBar(hwnd, s);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_ENABLE:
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
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

LRESULT OnInputMessage(HWND hwnd, ListBoxState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN: // selects the item under the cursor: LBN_SELCHANGE if it changed
    case WM_LBUTTONDBLCLK: // the same, then LBN_DBLCLK on an item
        OnButtonDown(hwnd, lParam, message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(hwnd, s, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (s.m_dragging) {
            s.m_dragging = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        s.m_dragging = false;
        return 0;
    case WM_MOUSEWHEEL: // three lines a notch
        OnWheel(hwnd, s, wParam);
        return 0;
    case WM_VSCROLL:
        OnScroll(hwnd, s, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
        return OnKeyDown(hwnd, s, wParam) ? 0 : DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_CHAR:
        OnChar(hwnd, s, wParam);
        return 0;
    default:
        return OnWindowMessage(hwnd, s, message, wParam, lParam);
    }
}

// Between creation and destruction, with the window's state (see WindowState.h).
LRESULT ListBoxProc(HWND hwnd, ListBoxState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) { // the item height of the default font; the scroll bar for WS_VSCROLL
        OnCreate(hwnd, s);
        return 0;
    }
    if (message == WM_DESTROY)
        s.m_scrollBar = nullptr; // going with us
    if (message >= LB_ADDSTRING && message <= LB_GETITEMHEIGHT)
        return OnListMessage(hwnd, s, message, wParam, lParam);
    return OnInputMessage(hwnd, s, message, wParam, lParam);
}

} // namespace

void RegisterListBoxClass()
{
    RegisterScrollBarClass(); // for the list's own scroll bar
    user::RegisterStateWindowClass<ListBoxState, ListBoxProc>(WC_LISTBOX, CS_DBLCLKS);
}

} // namespace platform::controls
