#include "platform/controls/UpDown.h"

#include "platform/user/ClassicStyle.h"
#include "platform/user/WindowState.h"
#include "platform/controls/Controls.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace platform::controls {

namespace {

namespace classic = platform::user::classic;

constexpr UINT_PTR kRepeatTimer = 1;

enum class Half { None, Increment, Decrement };

struct UpDownState {
    HWND m_buddy = nullptr;
    // The classic default range runs "backwards": upper 0, lower 100.
    int m_upper = 0;
    int m_lower = 100;
    int m_pos = 0;
    Half m_pressed = Half::None;
    bool m_over = false; // the cursor is over the pressed half
};

UpDownState* StateOf(HWND hwnd) { return user::StateOf<UpDownState>(hwnd); }
DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongA(hwnd, GWL_STYLE)); }
int Low(const UpDownState& s) { return std::min(s.m_lower, s.m_upper); }
int High(const UpDownState& s) { return std::max(s.m_lower, s.m_upper); }
POINT PointOf(LPARAM lParam) { return {SHORT(LOWORD(DWORD(lParam))), SHORT(HIWORD(DWORD(lParam)))}; }

// --- The buddy's text --------------------------------------------------------------------

std::string FormatPosition(int value, bool thousands)
{
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string text = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (thousands && i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

// Spaces around, an optional '-', then digits (separators between them when allowed).
std::optional<int> ParsePosition(const std::string& text, bool thousands)
{
    std::size_t at = text.find_first_not_of(' ');
    const std::size_t end = text.find_last_not_of(' ') + 1;
    if (at == std::string::npos)
        return std::nullopt;
    const bool negative = text[at] == '-';
    if (negative)
        ++at;
    long value = 0;
    bool digits = false;
    for (; at < end; ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            value = std::min(value * 10 + (c - '0'), 1000000L); // beyond any 16-bit range
            digits = true;
        } else if (!(c == ',' && thousands && digits)) {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    return int(negative ? -value : value);
}

// With UDS_SETBUDDYINT the buddy's text wins: a number in range becomes the position.
// False when the text is no such number (the position stays).
bool ReadBuddy(HWND hwnd, UpDownState& s)
{
    if (!(StyleOf(hwnd) & UDS_SETBUDDYINT) || !IsWindow(s.m_buddy))
        return true;
    const int length = GetWindowTextLengthA(s.m_buddy);
    std::string text(std::size_t(length) + 1, '\0');
    GetWindowTextA(s.m_buddy, text.data(), length + 1);
    text.resize(std::strlen(text.c_str()));
    const std::optional<int> value = ParsePosition(text, !(StyleOf(hwnd) & UDS_NOTHOUSANDS));
    if (!value || *value < Low(s) || *value > High(s))
        return false;
    s.m_pos = *value;
    return true;
}

// The buddy sends its EN_CHANGE from inside this call.
void WriteBuddy(HWND hwnd, const UpDownState& s)
{
    if ((StyleOf(hwnd) & UDS_SETBUDDYINT) && IsWindow(s.m_buddy))
        SetWindowTextA(s.m_buddy, FormatPosition(s.m_pos, !(StyleOf(hwnd) & UDS_NOTHOUSANDS)).c_str());
}

// --- Stepping ----------------------------------------------------------------------------

void Notify(HWND hwnd, WORD code, int pos)
{
    const UINT message = (StyleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    SendMessageA(GetParent(hwnd), message, MAKEWPARAM(code, WORD(pos)), reinterpret_cast<LPARAM>(hwnd));
}

// One step toward the upper end (increment) or the lower end, from the buddy's value.
// At the end of the range nothing happens, unless UDS_WRAP.
void Step(HWND hwnd, bool increment)
{
    UpDownState& s = *StateOf(hwnd);
    ReadBuddy(hwnd, s);
    const bool wrap = (StyleOf(hwnd) & UDS_WRAP) != 0;
    int next = s.m_pos + (increment == (s.m_upper >= s.m_lower) ? 1 : -1);
    if (next > High(s))
        next = wrap ? Low(s) : High(s);
    else if (next < Low(s))
        next = wrap ? High(s) : Low(s);
    if (next == s.m_pos)
        return;
    s.m_pos = next;
    WriteBuddy(hwnd, s);
    if (IsWindow(hwnd)) // the parent may have acted on EN_CHANGE
        Notify(hwnd, SB_THUMBPOSITION, next);
}

// --- The buddy's hook (UDS_ARROWKEYS, UDS_ALIGNRIGHT) -------------------------------------

struct BuddyHook {
    HWND m_upDown; // null once the up-down is gone but the hook could not be undone
    WNDPROC m_oldProc;
};

std::map<HWND, BuddyHook>& Hooks()
{
    static std::map<HWND, BuddyHook> s_hooks;
    return s_hooks;
}

// Up and Down step the up-down (UDS_ARROWKEYS); everything goes on to the buddy's own procedure.
LRESULT BuddyProc(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto found = Hooks().find(buddy);
    if (found == Hooks().end())
        return DefWindowProcA(buddy, message, wParam, lParam);
    const BuddyHook hook = found->second;
    const bool arrowKeys = hook.m_upDown && (StyleOf(hook.m_upDown) & UDS_ARROWKEYS);
    switch (message) {
    case WM_GETDLGCODE: // the buddy's own code, and the arrows
        return CallWindowProcA(hook.m_oldProc, buddy, message, wParam, lParam) | (arrowKeys ? DLGC_WANTARROWS : 0);
    case WM_KEYDOWN:
    case WM_KEYUP:
        if ((wParam == WPARAM(VK_UP) || wParam == WPARAM(VK_DOWN)) && arrowKeys && IsWindowEnabled(hook.m_upDown)) {
            if (message == WM_KEYDOWN)
                Step(hook.m_upDown, wParam == WPARAM(VK_UP));
            else
                Notify(hook.m_upDown, SB_ENDSCROLL, StateOf(hook.m_upDown)->m_pos);
            return 0;
        }
        break;
    case WM_NCPAINT: { // the buddy's border overdraws the aligned up-down: have it painted again after
        const LRESULT result = CallWindowProcA(hook.m_oldProc, buddy, message, wParam, lParam);
        if (hook.m_upDown && (StyleOf(hook.m_upDown) & UDS_ALIGNRIGHT)) {
            RECT strip{};
            GetClientRect(hook.m_upDown, &strip);
            strip.right = kUpDownBuddyOverlap;
            InvalidateRect(hook.m_upDown, &strip, FALSE);
        }
        return result;
    }
    case WM_NCDESTROY: {
        const LRESULT result = CallWindowProcA(hook.m_oldProc, buddy, message, wParam, lParam);
        Hooks().erase(buddy);
        if (hook.m_upDown && IsWindow(hook.m_upDown))
            if (UpDownState* s = StateOf(hook.m_upDown); s && s->m_buddy == buddy)
                s->m_buddy = nullptr;
        return result;
    }
    default:
        break;
    }
    return CallWindowProcA(hook.m_oldProc, buddy, message, wParam, lParam);
}

void HookBuddy(HWND upDown, HWND buddy)
{
    if (const auto found = Hooks().find(buddy); found != Hooks().end()) {
        found->second.m_upDown = upDown; // still in its chain from before
        return;
    }
    const LONG_PTR old = SetWindowLongA(buddy, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(BuddyProc));
    Hooks()[buddy] = {upDown, reinterpret_cast<WNDPROC>(old)};
}

void UnhookBuddy(HWND upDown, HWND buddy)
{
    const auto found = Hooks().find(buddy);
    if (found == Hooks().end() || found->second.m_upDown != upDown)
        return;
    // When someone subclassed the buddy after us, we stay in their chain, only handing on.
    if (GetWindowLongA(buddy, GWL_WNDPROC) != reinterpret_cast<LONG_PTR>(BuddyProc)) {
        found->second.m_upDown = nullptr;
        return;
    }
    SetWindowLongA(buddy, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(found->second.m_oldProc));
    Hooks().erase(found);
}

// --- Buddy and layout --------------------------------------------------------------------

// UDS_ALIGNRIGHT: over the buddy's right edge at its top and height, covering its border;
// the buddy narrows so that both together keep its old width.
void AlignToBuddy(HWND hwnd, HWND buddy)
{
    if (!(StyleOf(hwnd) & UDS_ALIGNRIGHT))
        return;
    RECT b{}, self{};
    GetWindowRect(buddy, &b);
    GetWindowRect(hwnd, &self);
    int width = self.right - self.left;
    if (width <= 0)
        width = kUpDownDefaultWidth;
    const int height = b.bottom - b.top;
    SetWindowPos(buddy, nullptr, 0, 0, std::max(0, b.right - b.left - (width - kUpDownBuddyOverlap)), height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    POINT at{b.right - width, b.top};
    ScreenToClient(GetParent(hwnd), &at);
    SetWindowPos(hwnd, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND SetBuddy(HWND hwnd, HWND buddy)
{
    UpDownState& s = *StateOf(hwnd);
    HWND previous = s.m_buddy;
    if (IsWindow(previous))
        UnhookBuddy(hwnd, previous);
    s.m_buddy = IsWindow(buddy) && buddy != hwnd ? buddy : nullptr;
    if (s.m_buddy) {
        if (StyleOf(hwnd) & (UDS_ARROWKEYS | UDS_ALIGNRIGHT))
            HookBuddy(hwnd, s.m_buddy);
        AlignToBuddy(hwnd, s.m_buddy);
    }
    return previous;
}

// --- Mouse and painting ------------------------------------------------------------------

RECT HalfRect(HWND hwnd, Half half)
{
    RECT c{};
    GetClientRect(hwnd, &c);
    if (StyleOf(hwnd) & UDS_HORZ) {
        const int mid = c.right / 2;
        return half == Half::Increment ? RECT{mid, 0, c.right, c.bottom} : RECT{0, 0, mid, c.bottom};
    }
    const int mid = c.bottom / 2;
    return half == Half::Increment ? RECT{0, 0, c.right, mid} : RECT{0, mid, c.right, c.bottom};
}

Half HalfAt(HWND hwnd, POINT p)
{
    for (Half half : {Half::Increment, Half::Decrement}) {
        const RECT r = HalfRect(hwnd, half);
        if (PtInRect(&r, p))
            return half;
    }
    return Half::None;
}

void Press(HWND hwnd, UpDownState& s, POINT p)
{
    const Half half = HalfAt(hwnd, p);
    if (half == Half::None || s.m_pressed != Half::None)
        return;
    s.m_pressed = half;
    s.m_over = true;
    SetCapture(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
    SetTimer(hwnd, kRepeatTimer, kUpDownFirstRepeatMs, nullptr);
    Step(hwnd, half == Half::Increment);
}

// Releasing the button, or losing the capture: SB_ENDSCROLL once.
void EndPress(HWND hwnd, UpDownState& s)
{
    if (s.m_pressed == Half::None)
        return;
    s.m_pressed = Half::None;
    KillTimer(hwnd, kRepeatTimer);
    InvalidateRect(hwnd, nullptr, FALSE);
    Notify(hwnd, SB_ENDSCROLL, s.m_pos);
}

void Paint(HWND hwnd, const UpDownState& s)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const bool horizontal = (StyleOf(hwnd) & UDS_HORZ) != 0;
    for (Half half : {Half::Increment, Half::Decrement}) {
        const bool pressed = s.m_pressed == half && s.m_over;
        RECT area = HalfRect(hwnd, half);
        classic::DrawButtonFace(hdc, area, pressed, false, false);
        // The same arrow pressed or not, moved down and right while pressed.
        InflateRect(&area, -1, -1);
        if (pressed)
            OffsetRect(&area, 1, 1);
        const bool up = half == Half::Increment;
        const classic::Arrow arrow = horizontal ? (up ? classic::Arrow::Right : classic::Arrow::Left)
                                                : (up ? classic::Arrow::Up : classic::Arrow::Down);
        classic::DrawArrow(hdc, area, arrow, enabled);
    }
    EndPaint(hwnd, &ps);
}

// Between creation and destruction, with the window's state (see WindowState.h).
LRESULT UpDownProc(HWND hwnd, UpDownState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: // UDS_AUTOBUDDY: the previous sibling is the buddy
        if (StyleOf(hwnd) & UDS_AUTOBUDDY)
            SetBuddy(hwnd, GetWindow(hwnd, GW_HWNDPREV));
        return 0;
    case WM_NCDESTROY:
        if (IsWindow(s.m_buddy))
            UnhookBuddy(hwnd, s.m_buddy);
        KillTimer(hwnd, kRepeatTimer);
        return 0;
    case UDM_SETRANGE: // MAKELONG(upper, lower), signed 16-bit each; the position stays
        s.m_upper = SHORT(LOWORD(DWORD(lParam)));
        s.m_lower = SHORT(HIWORD(DWORD(lParam)));
        return 0;
    case UDM_GETRANGE: // MAKELONG(upper, lower)
        return MAKELONG(WORD(s.m_upper), WORD(s.m_lower));
    case UDM_SETPOS: { // clamped; rewrites the buddy's text (its EN_CHANGE nested here); the old position
        const int previous = s.m_pos;
        s.m_pos = std::clamp(int(SHORT(LOWORD(DWORD(lParam)))), Low(s), High(s));
        WriteBuddy(hwnd, s);
        return previous;
    }
    case UDM_GETPOS: { // MAKELONG(position, 0), or MAKELONG(position, 1) when the buddy's text is no number in range
        const bool valid = ReadBuddy(hwnd, s);
        return MAKELONG(WORD(s.m_pos), valid ? 0 : 1);
    }
    case UDM_SETBUDDY: // the previous buddy
        return reinterpret_cast<LRESULT>(SetBuddy(hwnd, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(s.m_buddy);
    case WM_LBUTTONDOWN:
        Press(hwnd, s, PointOf(lParam));
        return 0;
    case WM_MOUSEMOVE:
        if (s.m_pressed != Half::None) {
            const RECT r = HalfRect(hwnd, s.m_pressed);
            const bool over = PtInRect(&r, PointOf(lParam)) != FALSE;
            if (over != s.m_over) {
                s.m_over = over;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        return 0;
    case WM_TIMER: // auto-repeat while held over the pressed arrow
        if (wParam != kRepeatTimer || s.m_pressed == Half::None) {
            KillTimer(hwnd, wParam);
            return 0;
        }
        SetTimer(hwnd, kRepeatTimer, kUpDownRepeatMs, nullptr);
        if (s.m_over)
            Step(hwnd, s.m_pressed == Half::Increment);
        return 0;
    case WM_LBUTTONUP:
        EndPress(hwnd, s);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        EndPress(hwnd, s);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the buttons cover the whole client area
    case WM_PAINT:
        Paint(hwnd, s);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterUpDownClass()
{
    user::RegisterStateWindowClass<UpDownState, UpDownProc>(UPDOWN_CLASS);
}

} // namespace platform::controls
