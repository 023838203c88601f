#include "platform/controls/ComboBox.h"

#include "platform/controls/ComboBoxList.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ListBoxState.h"
#include "platform/controls/ListBoxText.h"
#include "platform/display/VirtualKeys.h"
#include "platform/user/ClassicStyle.h"
#include "platform/user/ControlMessages.h"
#include "platform/user/WindowState.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::controls {

namespace combobox {

int Count(const ComboBoxState& s) { return int(s.m_items.size()); }

namespace {

constexpr int kTextMargin = 2;

using user::NotifyParent;

POINT PointOf(LPARAM lParam) { return {short(LOWORD(DWORD(lParam))), short(HIWORD(DWORD(lParam)))}; }

// The drop button at the right end of the box, as wide as the box is high less its edge.
RECT ButtonRect(HWND hwnd)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const int side = std::max(0, client.bottom - 4);
    return {client.right - 2 - side, 2, client.right - 2, client.bottom - 2};
}

void Redraw(HWND hwnd, const ComboBoxState& s)
{
    InvalidateRect(hwnd, nullptr, FALSE);
    if (s.m_list)
        InvalidateRect(s.m_list, nullptr, FALSE);
}

// Keeps the highlight among the shown items of the open list.
void ShowHighlight(ComboBoxState& s)
{
    if (s.m_highlight < 0)
        return;
    if (s.m_highlight < s.m_top)
        s.m_top = s.m_highlight;
    else if (s.m_highlight >= s.m_top + kVisibleItems)
        s.m_top = s.m_highlight - kVisibleItems + 1;
}

// A change the user made: the selection moves and the parent hears of it.
void Choose(HWND hwnd, ComboBoxState& s, int index)
{
    if (index < 0 || index >= Count(s) || index == s.m_selection)
        return;
    s.m_selection = index;
    Redraw(hwnd, s);
    NotifyParent(hwnd, CBN_SELCHANGE);
}

void Open(HWND hwnd, ComboBoxState& s)
{
    if (s.m_list || !IsWindowEnabled(hwnd))
        return;
    NotifyParent(hwnd, CBN_DROPDOWN);
    s.m_highlight = s.m_selection;
    s.m_top = 0;
    ShowHighlight(s);
    s.m_list = OpenList(hwnd, s);
    if (!s.m_list)
        return;
    SetCapture(hwnd);
    Redraw(hwnd, s);
}

// Closes the open list; with `accept`, the highlighted item becomes the selection first.
void Close(HWND hwnd, ComboBoxState& s, bool accept)
{
    if (!s.m_list)
        return;
    if (accept)
        Choose(hwnd, s, s.m_highlight);
    HWND list = s.m_list;
    s.m_list = nullptr; // first, so that losing the capture below does not close twice
    if (GetCapture() == hwnd)
        ReleaseCapture();
    DestroyWindow(list);
    NotifyParent(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    NotifyParent(hwnd, CBN_CLOSEUP);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The item a navigation key leads to from `from`; -1 for a key that does not navigate.
int Step(const ComboBoxState& s, int from, int key)
{
    const int last = Count(s) - 1;
    if (last < 0)
        return -1;
    switch (key) {
    case VK_UP:
    case VK_LEFT: return from < 0 ? 0 : std::max(0, from - 1);
    case VK_DOWN:
    case VK_RIGHT: return std::min(last, from + 1);
    case VK_PRIOR: return std::max(0, from - (kVisibleItems - 1));
    case VK_NEXT: return std::min(last, std::max(0, from) + (kVisibleItems - 1));
    case VK_HOME: return 0;
    case VK_END: return last;
    default: return -1;
    }
}

// The next item after `from` that starts with the typed character, going round.
int Find(const ComboBoxState& s, int from, char typed)
{
    const std::string prefix(1, typed);
    for (int step = 1; step <= Count(s); ++step) {
        const int index = ((from < 0 ? -1 : from) + step) % Count(s);
        if (listbox::StartsIgnoringCase(s.m_items[std::size_t(index)], prefix))
            return index;
    }
    return -1;
}

// Closed, the keys change the selection; open, they move the highlight until Enter.
void OnKeyDown(HWND hwnd, ComboBoxState& s, int key, bool alt)
{
    if (key == VK_F4 || (alt && (key == VK_UP || key == VK_DOWN))) {
        if (s.m_list)
            Close(hwnd, s, true);
        else
            Open(hwnd, s);
        return;
    }
    if (s.m_list) {
        if (key == VK_RETURN || key == VK_ESCAPE) {
            Close(hwnd, s, key == VK_RETURN);
            return;
        }
        const int next = Step(s, s.m_highlight, key);
        if (next >= 0) {
            s.m_highlight = next;
            ShowHighlight(s);
            Redraw(hwnd, s);
        }
        return;
    }
    Choose(hwnd, s, Step(s, s.m_selection, key));
}

void OnChar(HWND hwnd, ComboBoxState& s, char typed)
{
    if (static_cast<unsigned char>(typed) < ' ')
        return;
    if (s.m_list) {
        const int found = Find(s, s.m_highlight, typed);
        if (found >= 0) {
            s.m_highlight = found;
            ShowHighlight(s);
            Redraw(hwnd, s);
        }
        return;
    }
    Choose(hwnd, s, Find(s, s.m_selection, typed));
}

// A press on the box opens or closes the list; one outside the open list closes it.
void OnButtonDown(HWND hwnd, ComboBoxState& s, POINT point)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const bool onBox = PtInRect(&client, point) != 0;
    if (!s.m_list) {
        if (onBox) {
            SetFocus(hwnd);
            Open(hwnd, s);
        }
        return;
    }
    if (!OverList(hwnd, s, point))
        Close(hwnd, s, false);
}

// Letting go over an item chooses it: after a click there, or after dragging from the box.
void OnButtonUp(HWND hwnd, ComboBoxState& s, POINT point)
{
    if (!s.m_list)
        return;
    const int index = ListItemAt(hwnd, s, point);
    if (index >= 0) {
        s.m_highlight = index;
        Close(hwnd, s, true);
    }
}

void OnMouseMove(HWND hwnd, ComboBoxState& s, POINT point)
{
    if (!s.m_list)
        return;
    const int index = ListItemAt(hwnd, s, point);
    if (index >= 0 && index != s.m_highlight) {
        s.m_highlight = index;
        InvalidateRect(s.m_list, nullptr, FALSE);
    }
}

void Paint(HWND hwnd, const ComboBoxState& s)
{
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    RECT client{};
    GetClientRect(hwnd, &client);
    const bool enabled = IsWindowEnabled(hwnd);
    const RECT field = user::classic::DrawEdge(hdc, client, user::classic::Edge::Sunken);
    FillRect(hdc, &field, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    const RECT button = ButtonRect(hwnd);
    const RECT face = user::classic::DrawButtonFace(hdc, button, s.m_list != nullptr, false, false);
    user::classic::DrawArrow(hdc, face, user::classic::Arrow::Down, enabled);
    // The selected item, lit while the box has the focus and its list is closed.
    RECT text{field.left + 1, field.top + 1, button.left - 1, field.bottom - 1};
    const bool lit = s.m_focused && !s.m_list && enabled;
    if (lit)
        FillRect(hdc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
    if (s.m_selection >= 0) {
        HGDIOBJ oldFont = s.m_font ? SelectObject(hdc, s.m_font) : nullptr;
        const int oldMode = SetBkMode(hdc, TRANSPARENT);
        const COLORREF old =
            SetTextColor(hdc, GetSysColor(!enabled ? COLOR_GRAYTEXT : lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT inner{text.left + kTextMargin, text.top, text.right - kTextMargin, text.bottom};
        const std::string& name = s.m_items[std::size_t(s.m_selection)];
        DrawTextA(hdc, name.c_str(), int(name.size()), &inner, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_VCENTER);
        SetTextColor(hdc, old);
        SetBkMode(hdc, oldMode);
        if (oldFont)
            SelectObject(hdc, oldFont);
    }
    if (lit)
        user::classic::DrawFocusRect(hdc, text);
    EndPaint(hwnd, &paint);
}

// CB_ messages: the items and the selection, as the list box's LB_ counterparts.
LRESULT OnItemMessage(HWND hwnd, ComboBoxState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto index = int(wParam);
    const bool valid = index >= 0 && index < Count(s);
    switch (message) {
    case CB_ADDSTRING: // the new item's index, at the end
    case CB_INSERTSTRING: { // at wParam, or the end for -1
        const char* text = reinterpret_cast<const char*>(lParam);
        const int at = message == CB_ADDSTRING || index < 0 ? Count(s) : index;
        if (at > Count(s))
            return CB_ERR;
        try {
            s.m_items.insert(s.m_items.begin() + at, text ? text : "");
        } catch (const std::bad_alloc&) {
            return CB_ERRSPACE;
        }
        if (s.m_selection >= at)
            ++s.m_selection;
        Redraw(hwnd, s);
        return at;
    }
    case CB_DELETESTRING: // the count left, CB_ERR for no such item
        if (!valid)
            return CB_ERR;
        s.m_items.erase(s.m_items.begin() + index);
        if (s.m_selection == index)
            s.m_selection = -1;
        else if (s.m_selection > index)
            --s.m_selection;
        Redraw(hwnd, s);
        return Count(s);
    case CB_RESETCONTENT:
        Close(hwnd, s, false);
        s.m_items.clear();
        s.m_selection = -1;
        Redraw(hwnd, s);
        return 0;
    case CB_GETCOUNT:
        return Count(s);
    case CB_GETCURSEL:
        return s.m_selection;
    case CB_SETCURSEL: // the new selection, CB_ERR (and none) for an index out of range
        s.m_selection = valid ? index : -1;
        if (s.m_list)
            s.m_highlight = s.m_selection;
        Redraw(hwnd, s);
        return valid ? index : CB_ERR;
    case CB_GETLBTEXTLEN:
        return valid ? LRESULT(s.m_items[std::size_t(index)].size()) : CB_ERR;
    case CB_GETLBTEXT: { // copies the item and its end into lParam, which must hold them
        if (!valid || !lParam)
            return CB_ERR;
        const std::string& text = s.m_items[std::size_t(index)];
        std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        return LRESULT(text.size());
    }
    case CB_SHOWDROPDOWN: // opens or closes the list as the user would, without choosing
        if (wParam)
            Open(hwnd, s);
        else
            Close(hwnd, s, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s.m_list ? TRUE : FALSE;
    default:
        return 0;
    }
}

// Between creation and destruction, with the window's state (see WindowState.h).
LRESULT ComboBoxProc(HWND hwnd, ComboBoxState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= CB_ADDSTRING && message <= CB_GETDROPPEDSTATE)
        return OnItemMessage(hwnd, s, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        s.m_itemHeight = listbox::LineHeight(nullptr);
        return 0;
    case WM_DESTROY:
        if (s.m_list)
            DestroyWindow(s.m_list);
        s.m_list = nullptr;
        return 0;
    case WM_SETFONT:
        s.m_font = reinterpret_cast<HFONT>(wParam);
        s.m_itemHeight = listbox::LineHeight(s.m_font);
        if (lParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s.m_font);
    case WM_GETTEXT: { // the selected item, cut to the buffer; the bytes copied
        if (wParam == 0 || !lParam)
            return 0;
        const std::string text = s.m_selection >= 0 ? s.m_items[std::size_t(s.m_selection)] : std::string();
        const std::size_t n = std::min(text.size(), std::size_t(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return s.m_selection >= 0 ? LRESULT(s.m_items[std::size_t(s.m_selection)].size()) : 0;
    case WM_ERASEBKGND:
        return 1; // the edge and the field cover the client area
    case WM_PAINT:
        Paint(hwnd, s);
        return 0;
    case WM_ENABLE:
        if (!wParam)
            Close(hwnd, s, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS: // sends CBN_SETFOCUS
        s.m_focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS: // an open list closes unchanged; sends CBN_KILLFOCUS
        Close(hwnd, s, false);
        s.m_focused = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyParent(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_CAPTURECHANGED: // another window took the mouse: the list closes unchanged
        if (reinterpret_cast<HWND>(lParam) != hwnd)
            Close(hwnd, s, false);
        return 0;
    case WM_GETDLGCODE: { // the arrows and letters always; Enter and Escape while open
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        const bool closing = s.m_list && msg && msg->message == WM_KEYDOWN &&
                             (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (closing ? DLGC_WANTALLKEYS : 0);
    }
    case WM_KEYDOWN:
        OnKeyDown(hwnd, s, int(wParam), false);
        return 0;
    case WM_SYSKEYDOWN: // Alt+Up and Alt+Down open and close; other Alt keys are the dialog's
        if (wParam == VK_UP || wParam == VK_DOWN) {
            OnKeyDown(hwnd, s, int(wParam), true);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_CHAR:
        OnChar(hwnd, s, char(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnButtonDown(hwnd, s, PointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(hwnd, s, PointOf(lParam));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(hwnd, s, PointOf(lParam));
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

} // namespace combobox

void RegisterComboBoxClass()
{
    combobox::RegisterComboListClass();
    user::RegisterStateWindowClass<combobox::ComboBoxState, combobox::ComboBoxProc>(WC_COMBOBOX, CS_DBLCLKS);
}

} // namespace platform::controls
