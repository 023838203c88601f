#include "platform/controls/ListBoxInput.h"

#include "platform/controls/ListBoxText.h"

#include <algorithm>

namespace platform::controls::listbox {

namespace {

constexpr DWORD kTypeAheadMs = 1000; // typed characters within this time make one prefix
constexpr int kWheelLines = 3;       // lines per wheel notch
constexpr int kWheelDelta = 120;     // wheel delta of one notch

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

} // namespace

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
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace platform::controls::listbox
