/*
 * Turns raw display events into window messages, and keeps the focus, active window, capture,
 * pressed keys and mouse buttons they depend on. DispatchBackendEvents only stores events;
 * TranslateNextInput, called by the message loop, converts one at a time, and Post appends the
 * result to the message queue. One InputState is shared by the translation and the public focus,
 * capture and activation calls. Activate and SetFocus call each other, and both send messages
 * whose handlers may change the same state, so they test it again after sending.
 */
#include "platform/user/Window.h"

#include <algorithm>
#include <utility>
#include <array>
#include <deque>

namespace platform::user {

void PostInput(const MSG& msg);

namespace {

struct InputState {
    HWND m_focus = nullptr;
    HWND m_active = nullptr;
    // Cleared when another program comes to the front, while m_active stays as it was.
    HWND m_foreground = nullptr;
    HWND m_capture = nullptr;
    // Indexed by virtual key code and updated as events are translated, so it matches the messages
    // made so far and not events still waiting.
    std::array<bool, 256> m_keys{};
    POINT m_cursor{0, 0};
    // The four m_lastDown fields describe the last left or right press, for telling a double
    // click.
    HWND m_lastDownWindow = nullptr;
    int m_lastDownButton = -1;
    DWORD m_lastDownTime = 0;
    POINT m_lastDownPoint{0, 0};
    // Left, right, middle, in the order of the index OnMouseButton works out.
    bool m_buttons[3] = {false, false, false};
};

InputState& State()
{
    static InputState s_state;
    return s_state;
}

// OnMouseButton updates m_buttons before asking, so a press message includes its own button and a
// release message does not.
WPARAM MouseKeys()
{
    const InputState& s = State();
    WPARAM keys = 0;
    if (s.m_buttons[0])
        keys |= MK_LBUTTON;
    if (s.m_buttons[1])
        keys |= MK_RBUTTON;
    if (s.m_buttons[2])
        keys |= MK_MBUTTON;
    if (s.m_keys[VK_SHIFT])
        keys |= MK_SHIFT;
    if (s.m_keys[VK_CONTROL])
        keys |= MK_CONTROL;
    return keys;
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    PostInput(MSG{hwnd, message, wParam, lParam, GetTickCount(), State().m_cursor});
}

LPARAM ClientPoint(HWND hwnd, POINT screen)
{
    ScreenToClient(hwnd, &screen);
    // The casts keep the low 16 bits. With the mouse captured, a point 5 pixels left of the window
    // gives 0xFFFB, which reads back as -5 when taken as a SHORT.
    return MAKELPARAM(WORD(screen.x), WORD(screen.y));
}

// The window that gets a mouse message at a screen point of a top-level window.
HWND MouseTarget(HWND top, POINT screen)
{
    // Capture wins wherever the pointer is, even over another top-level window.
    if (State().m_capture && IsWindow(State().m_capture))
        return State().m_capture;
    Window* window = Find(top);
    if (!window)
        return nullptr;
    POINT client{screen.x - window->m_rect.left, screen.y - window->m_rect.top};
    return ChildWindowFromPoint(top, client);
}

void OnMouseButton(HWND top, const display::Event& event, bool down)
{
    InputState& s = State();
    const int index = event.m_button == display::MouseButton::Left ? 0 : event.m_button == display::MouseButton::Right ? 1 : 2;
    // Recorded before the early returns below, or a release over a disabled window would leave the
    // button down for good.
    s.m_buttons[index] = down;
    if (!down && !IsWindowEnabled(top))
        return; // a window disabled by a modal one takes no mouse input
    if (down) {
        // A window disabled by a modal one brings that one forward instead.
        if (!IsWindowEnabled(top)) {
            if (HWND modal = ActiveModalOf(top))
                Activate(modal, true);
            return;
        }
        // A click brings its window to the front, also when another program had it.
        if (GetForegroundWindow() != top || GetActiveWindow() != top)
            Activate(top, true);
    }
    // Looked up only after Activate, whose message handlers may have taken the capture or changed
    // the windows.
    HWND target = MouseTarget(top, s.m_cursor);
    if (!target || !IsWindowEnabled(target))
        return;
    const LPARAM point = ClientPoint(target, s.m_cursor);
    if (!down) {
        Post(target, index == 0 ? WM_LBUTTONUP : index == 1 ? WM_RBUTTONUP : WM_MBUTTONUP, MouseKeys(), point);
        return;
    }
    if (index == 2) { // pastes the primary selection on X; no double clicks
        Post(target, WM_MBUTTONDOWN, MouseKeys(), point);
        return;
    }
    // A second press soon after and near the first on the same window is a double click,
    // for classes that ask for them.
    const DWORD now = GetTickCount();
    // After a press at (100, 100), one at (104, 97) is near and one at (105, 100) is not.
    const bool nearby = std::abs(s.m_cursor.x - s.m_lastDownPoint.x) <= 4 && std::abs(s.m_cursor.y - s.m_lastDownPoint.y) <= 4;
    // The unsigned difference stays right when the tick count wraps. Find(target) cannot be null
    // here, since IsWindowEnabled has just found the window.
    const bool doubleClick = target == s.m_lastDownWindow && index == s.m_lastDownButton &&
                             DWORD(now - s.m_lastDownTime) <= GetDoubleClickTime() && nearby &&
                             (Find(target)->m_class->m_style & CS_DBLCLKS);
    // Forgetting the window after a double click makes a third quick press a plain one: four fast
    // presses give down, double, down, double.
    s.m_lastDownWindow = doubleClick ? nullptr : target;
    s.m_lastDownButton = index;
    s.m_lastDownTime = now;
    s.m_lastDownPoint = s.m_cursor;
    const UINT message = index == 0 ? (doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN)
                                    : (doubleClick ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN);
    Post(target, message, MouseKeys(), point);
}

void OnKey(HWND top, const display::Event& event, bool down)
{
    InputState& s = State();
    const int key = event.m_key & 0xFF;
    // Recorded even if no message follows, so GetKeyState stays right while a modal window blocks
    // this one.
    s.m_keys[std::size_t(key)] = down;
    // Without a focus window the key goes to the active window, and failing that to the one the
    // event names.
    HWND target = s.m_focus && IsWindow(s.m_focus) ? s.m_focus : GetActiveWindow();
    if (!target)
        target = top;
    if (!IsWindowEnabled(GetAncestorTopLevel(target)))
        return;
    // Alt is left out of its own test: pressing it alone sends WM_KEYDOWN, and another key pressed
    // while it is held sends WM_SYSKEYDOWN.
    const bool system = s.m_keys[VK_MENU] && key != VK_MENU;
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // The low word is the repeat count and bit 30 says the key was already down, so an
    // auto-repeated press carries 0x40000001.
    Post(target, message, WPARAM(key), event.m_repeat ? (1 | (1 << 30)) : 1);
}

void OnText(const display::Event& event)
{
    HWND target = State().m_focus;
    if (!target || !IsWindow(target) || !IsWindowEnabled(GetAncestorTopLevel(target)))
        return;
    // One message per byte, so a character of several bytes arrives as several WM_CHAR in order.
    // The unsigned type keeps bytes above 127 from being sign-extended in wParam.
    for (unsigned char byte : event.m_text)
        Post(target, WM_CHAR, WPARAM(byte), 1);
}

} // namespace

namespace {

// Raw events wait here and become messages one at a time, when the loop gets to them:
// a move after a press then sees the capture the press took.
std::deque<display::Event>& RawInput()
{
    static std::deque<display::Event> s_raw;
    return s_raw;
}

void TranslateEvent(const display::Event& event);

} // namespace

void DispatchBackendEvents(std::vector<display::Event>& events)
{
    for (display::Event& event : events)
        RawInput().push_back(std::move(event));
    events.clear();
}

// True means an event was used up, even if it made no message; the caller then looks at the posted
// messages again.
bool TranslateNextInput()
{
    if (RawInput().empty())
        return false;
    // Taken off the queue before translation, because a handler run by Activate may start its own
    // message loop and come back here; it must not meet the same event twice.
    const display::Event event = std::move(RawInput().front());
    RawInput().pop_front();
    TranslateEvent(event);
    return true;
}

namespace {

void TranslateEvent(const display::Event& event)
{
    InputState& s = State();
    {
        HWND top = FromId(event.m_window);
        if (!top)
            return;
        Window* window = Find(top);
        switch (event.m_kind) {
        case display::EventKind::MouseMove:
        case display::EventKind::MouseDown:
        case display::EventKind::MouseUp: {
            // Events carry positions relative to the window's client area; the state keeps screen
            // coordinates.
            s.m_cursor = {window->m_rect.left + event.m_x, window->m_rect.top + event.m_y};
            if (event.m_kind == display::EventKind::MouseMove) {
                // With capture the target may belong to a window other than top, so both are
                // tested.
                if (HWND target = MouseTarget(top, s.m_cursor); target && IsWindowEnabled(target) && IsWindowEnabled(top))
                    Post(target, WM_MOUSEMOVE, MouseKeys(), ClientPoint(target, s.m_cursor));
            } else {
                OnMouseButton(top, event, event.m_kind == display::EventKind::MouseDown);
            }
            break;
        }
        case display::EventKind::MouseWheel:
            // The wheel follows the focus, not the pointer, and its position stays in screen
            // coordinates, unlike the other mouse messages. A step of 1 puts 120 in the high word,
            // and -1 puts 0xFF88 there.
            if (HWND target = s.m_focus ? s.m_focus : top)
                Post(target, WM_MOUSEWHEEL, MAKEWPARAM(WORD(MouseKeys()), WORD(SHORT(event.m_wheel * 120))),
                     MAKELPARAM(WORD(s.m_cursor.x), WORD(s.m_cursor.y)));
            break;
        case display::EventKind::KeyDown:
        case display::EventKind::KeyUp:
            OnKey(top, event, event.m_kind == display::EventKind::KeyDown);
            break;
        case display::EventKind::Text:
            OnText(event);
            break;
        case display::EventKind::Close:
            if (IsWindowEnabled(top))
                Post(top, WM_CLOSE, 0, 0);
            else if (HWND modal = ActiveModalOf(top))
                Activate(modal, true);
            break;
        case display::EventKind::Resized:
            // For this event m_x and m_y hold the new width and height.
            SetWindowPos(top, nullptr, 0, 0, event.m_x, event.m_y, SWP_NOMOVE | SWP_NOZORDER);
            break;
        case display::EventKind::Moved: {
            const int w = window->Width(), h = window->Height();
            // Stored directly: SetWindowPos would send the position back to the backend through
            // SetBounds.
            window->m_rect = {event.m_x, event.m_y, event.m_x + w, event.m_y + h};
            break;
        }
        case display::EventKind::FocusGained:
            if (!IsWindowEnabled(top)) {
                if (HWND modal = ActiveModalOf(top))
                    Activate(modal, true);
            } else {
                // The screen has already given this window the focus, so it need not be raised
                // again.
                Activate(top, false);
            }
            break;
        case display::EventKind::FocusLost:
            // Another window of this program may have taken the foreground before this event is
            // translated; that one must stay.
            if (s.m_foreground == top)
                s.m_foreground = nullptr; // another program is in front now
            break;
        case display::EventKind::DropFiles:
            // A window waiting on a modal one takes no drop.
            if (IsWindowEnabled(top))
                DeliverDrop(top, {event.m_x, event.m_y}, event.m_files);
            break;
        case display::EventKind::Exposed:
            // The pixels are still on the surface, so they only have to be presented again, with
            // no WM_PAINT.
            MarkDirty(*window, {0, 0, window->Width(), window->Height()});
            break;
        case display::EventKind::Minimized:
            window->m_minimized = true;
            break;
        case display::EventKind::Restored:
            // ShowWindow clears the flag itself, so a restore that follows it repaints nothing
            // twice.
            if (window->m_minimized) {
                window->m_minimized = false;
                InvalidateWindow(*window, nullptr, true, true);
                MarkDirty(*window, {0, 0, window->Width(), window->Height()});
            }
            break;
        }
    }
}

} // namespace

// The enabled top-level window owned (directly or not) by a disabled one: the modal
// window that keeps it disabled.
HWND ActiveModalOf(HWND top)
{
    for (HWND candidate : TopLevelWindows()) {
        Window* window = Find(candidate);
        if (!window || !(window->m_style & WS_VISIBLE) || !IsWindowEnabled(candidate))
            continue;
        // Follows the whole chain: if A owns B and B owns C, with A and B disabled, C is found for
        // A as well as for B.
        for (HWND owner = window->m_owner; owner; owner = GetWindowOwner(owner))
            if (owner == top)
                return candidate;
    }
    return nullptr;
}

void Activate(HWND top, bool raiseOs)
{
    InputState& s = State();
    Window* window = Find(top);
    if (!window || window->IsChild())
        return;
    // Set even if top is already active, since losing the foreground to another program does not
    // change m_active.
    s.m_foreground = top;
    BringToTop(top);
    if (s.m_active != top) {
        // The old window hears of the change first, while m_active still names it; the new one is
        // told after the switch.
        HWND previous = s.m_active;
        if (previous && IsWindow(previous))
            SendMessageA(previous, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(top));
        s.m_active = top;
        SendMessageA(top, WM_ACTIVATE, 1, reinterpret_cast<LPARAM>(previous));
        // A handler may have activated another window, which then keeps the focus. Otherwise a
        // focus already inside top is left alone, and one outside it returns to the control that
        // last had it.
        if (s.m_active == top && (!s.m_focus || GetAncestorTopLevel(s.m_focus) != top))
            SetFocus(window->m_lastFocus && IsWindow(window->m_lastFocus) ? window->m_lastFocus : top);
    }
    if (raiseOs && window->m_osWindow)
        if (display::Backend* backend = Backend())
            backend->Raise(IdOf(top));
}

void OnWindowGone(HWND hwnd)
{
    InputState& s = State();
    if (s.m_capture == hwnd)
        s.m_capture = nullptr;
    if (s.m_focus == hwnd)
        s.m_focus = nullptr;
    if (s.m_lastDownWindow == hwnd)
        s.m_lastDownWindow = nullptr;
    if (s.m_active == hwnd || s.m_foreground == hwnd) {
        // When the window was in front, its visible owner takes over. The handles are cleared
        // before that, so Activate and SetFocus send nothing more to the window that is going.
        HWND owner = GetWindowOwner(hwnd);
        if (s.m_active == hwnd)
            s.m_active = nullptr;
        if (s.m_foreground == hwnd)
            s.m_foreground = nullptr;
        if (owner && IsWindowVisible(owner))
            Activate(owner, true);
    }
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;

HWND SetFocus(HWND hwnd)
{
    InputState& s = State();
    HWND previous = s.m_focus;
    // An invalid handle changes nothing, while null is allowed and takes the focus from every
    // window.
    if (hwnd && !IsWindow(hwnd))
        return nullptr;
    if (hwnd == previous)
        return previous;
    if (hwnd) {
        HWND top = GetAncestorTopLevel(hwnd);
        // The recursion ends because Activate sets m_active before it calls SetFocus: the inner
        // call finds the window active and does not activate it again.
        if (s.m_active != top)
            Activate(top, false);
        if (Window* topWindow = Find(top))
            topWindow->m_lastFocus = hwnd;
    }
    // Activating the window may have moved the focus already, to this window or another.
    HWND losing = s.m_focus;
    if (losing == hwnd)
        return previous;
    // Set before the messages go out, so a handler calling GetFocus sees the new window.
    s.m_focus = hwnd;
    if (losing && IsWindow(losing))
        SendMessageA(losing, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere; this window then gets no
    // WM_SETFOCUS.
    if (hwnd && IsWindow(hwnd) && s.m_focus == hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(losing), 0);
    return previous;
}

HWND GetFocus()
{
    HWND focus = State().m_focus;
    return IsWindow(focus) ? focus : nullptr;
}

HWND SetCapture(HWND hwnd)
{
    HWND previous = State().m_capture;
    // An invalid handle ends the capture. The new state is in place before the old holder is told.
    State().m_capture = IsWindow(hwnd) ? hwnd : nullptr;
    if (previous && previous != hwnd && IsWindow(previous))
        SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return previous;
}

BOOL ReleaseCapture()
{
    HWND previous = State().m_capture;
    State().m_capture = nullptr;
    if (previous && IsWindow(previous))
        SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return IsWindow(State().m_capture) ? State().m_capture : nullptr; }

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    // Asks the screen for the present position, which may be newer than the last event translated.
    // Without a backend, the position from that event is used.
    if (display::Backend* backend = Backend())
        State().m_cursor = backend->CursorPos();
    *point = State().m_cursor;
    return TRUE;
}

// The result has its top bit set while the key is down, so callers test it with 0x8000.
SHORT GetKeyState(int key)
{
    if (key == VK_LBUTTON)
        return State().m_buttons[0] ? SHORT(0x8000) : 0;
    if (key == VK_RBUTTON)
        return State().m_buttons[1] ? SHORT(0x8000) : 0;
    return State().m_keys[std::size_t(key & 0xFF)] ? SHORT(0x8000) : 0;
}

HWND GetForegroundWindow() { return IsWindow(State().m_foreground) ? State().m_foreground : nullptr; }

BOOL SetForegroundWindow(HWND hwnd)
{
    // A child window may be passed too; its top-level window is what comes forward.
    HWND top = GetAncestorTopLevel(hwnd);
    if (!top)
        return FALSE;
    Activate(top, true);
    return TRUE;
}

HWND GetActiveWindow() { return IsWindow(State().m_active) ? State().m_active : nullptr; }

HWND SetActiveWindow(HWND hwnd)
{
    HWND previous = GetActiveWindow();
    if (HWND top = GetAncestorTopLevel(hwnd))
        Activate(top, true);
    return previous;
}

UINT GetDoubleClickTime() { return 500; }

BOOL MessageBeep(UINT) { return TRUE; }
