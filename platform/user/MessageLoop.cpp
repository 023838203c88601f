/*
 * Holds the message queue, the timers and the quit request, and hands them out as messages.
 * GetMessageA and PeekMessageA both go through NextMessage, which polls the backend, looks for a
 * posted message, translates raw input, and then tries quit, painting and timers; only a waiting
 * caller sleeps when nothing is ready. DispatchMessageA passes the message to the window procedure
 * through SendMessageA, or straight to a timer's callback. The queue is a single object used
 * without a lock, so these calls belong on one thread.
 */
#include "platform/user/Window.h"

#include <algorithm>
#include <utility>
#include <deque>
#include <thread>

namespace platform::user {

namespace {

struct Timer {
    HWND m_window;
    UINT_PTR m_id;
    UINT m_elapse;
    TIMERPROC m_proc;
    DWORD m_due;
};

struct Queue {
    std::deque<MSG> m_posted;
    std::vector<Timer> m_timers;
    // A flag and not a posted message, so that messages already waiting are delivered before
    // WM_QUIT.
    bool m_quit = false;
    int m_quitCode = 0;
    // Raised before use, so the first timer without a window gets id 0x8000.
    UINT_PTR m_nextTimerId = 0x7FFF;
};

Queue& TheQueue()
{
    static Queue s_queue;
    return s_queue;
}

// The signed difference survives the tick count wrapping: with now 5 and due 0xFFFFFFFB it is 10,
// so the timer is due. This holds for gaps below 2^31 ms, about 24 days.
bool Due(DWORD now, DWORD due) { return std::int32_t(now - due) >= 0; }

// A window filter also lets through messages for its children, and a range of 0 to 0 means no
// limit.
bool Matches(const MSG& msg, HWND hwnd, UINT low, UINT high)
{
    if (hwnd && msg.hwnd != hwnd && !IsChild(hwnd, msg.hwnd))
        return false;
    return (low == 0 && high == 0) || (msg.message >= low && msg.message <= high);
}

void PumpBackend(bool wait, std::optional<DWORD> deadline)
{
    std::vector<display::Event> events;
    if (display::Backend* backend = Backend()) {
        if (wait)
            backend->Wait(deadline, events);
        else
            backend->Poll(events);
    } else if (wait && deadline) {
        // No screen at all: just let the time pass.
        const std::int32_t left = std::int32_t(*deadline - GetTickCount());
        if (left > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
    }
    DispatchBackendEvents(events);
}

// The earliest due time of a timer the caller's filter lets through: a due timer it holds
// back must not make the wait return at once, over and over.
std::optional<DWORD> NextDeadline(HWND hwnd, UINT low, UINT high)
{
    std::optional<DWORD> deadline;
    const DWORD now = GetTickCount();
    for (const Timer& timer : TheQueue().m_timers) {
        // Tests the very message the timer would produce, so this filter and the one in
        // NextMessage agree.
        if (!Matches(MSG{timer.m_window, WM_TIMER, timer.m_id, 0, now, {0, 0}}, hwnd, low, high))
            continue;
        // Measured from now, so an overdue timer counts as negative and comes first.
        if (!deadline || std::int32_t(timer.m_due - now) < std::int32_t(*deadline - now))
            deadline = timer.m_due;
    }
    return deadline;
}

// The next message by priority: posted messages and input, then painting, then timers.
bool NextMessage(MSG& msg, HWND hwnd, UINT low, UINT high, bool remove, bool wait)
{
    Queue& queue = TheQueue();
    // A wait has just taken what the screen had; asking it again at once would only cost
    // (an iconified window wakes for its frame timer alone, a hundred times a second).
    bool justWaited = false;
    for (;;) {
        if (!justWaited)
            PumpBackend(false, std::nullopt);
        justWaited = false;
        for (auto it = queue.m_posted.begin(); it != queue.m_posted.end(); ++it) {
            if (!Matches(*it, hwnd, low, high))
                continue;
            // Copied first, because erasing destroys the queued message.
            msg = *it;
            if (remove)
                queue.m_posted.erase(it);
            return true;
        }
        // Only one raw event is translated before the posted messages are looked at again, so the
        // program can handle its message before the next event is translated.
        if (TranslateNextInput())
            continue;
        // Reached once no posted message matches and the raw input is used up. The filter is not
        // applied to WM_QUIT.
        if (queue.m_quit) {
            msg = MSG{nullptr, WM_QUIT, WPARAM(queue.m_quitCode), 0, GetTickCount(), {0, 0}};
            if (remove)
                queue.m_quit = false;
            return true;
        }
        // Nothing is taken from a queue here: the window is offered again until BeginPaint or
        // ValidateRect clears its update region.
        if (HWND paint = NextWindowToPaint()) {
            MSG candidate{paint, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
            if (Matches(candidate, hwnd, low, high)) {
                msg = candidate;
                return true;
            }
        }
        // Comes after painting, so windows repainted one after another reach the screen together,
        // and before a wait, so nothing drawn is held back.
        PresentAll();
        const DWORD now = GetTickCount();
        Timer* next = nullptr;
        // The most overdue timer wins, so a fast one cannot starve the others; on a tie the
        // earlier entry goes first.
        for (Timer& timer : queue.m_timers)
            if (Due(now, timer.m_due) && (!next || std::int32_t(timer.m_due - next->m_due) < 0))
                next = &timer;
        if (next) {
            MSG candidate{next->m_window, WM_TIMER, next->m_id, reinterpret_cast<LPARAM>(next->m_proc), now, {0, 0}};
            if (Matches(candidate, hwnd, low, high)) {
                msg = candidate;
                if (remove)
                    next->m_due = now + next->m_elapse; // counted from now: no burst after a slow frame
                return true;
            }
        }
        if (!wait)
            return false;
        PumpBackend(true, NextDeadline(hwnd, low, high));
        justWaited = true;
    }
}

} // namespace

void PostInput(const MSG& msg) { TheQueue().m_posted.push_back(msg); }

// Drops the window's posted messages as well as its timers, so neither is delivered after this.
void KillWindowTimers(HWND hwnd)
{
    auto& timers = TheQueue().m_timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [hwnd](const Timer& t) { return t.m_window == hwnd; }),
                 timers.end());
    auto& posted = TheQueue().m_posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                 posted.end());
}

display::Backend* Backend() { return display::CurrentBackend(); }

} // namespace platform::user

using namespace platform;
using namespace platform::user;

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* window = Find(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Runs the procedure at once, ahead of anything queued. It may destroy the window, so callers
    // look the handle up again before using it.
    return window->m_proc(hwnd, message, wParam, lParam);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(GetDlgItem(dialog, id), message, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null window is accepted: the message is queued, and DispatchMessageA ignores it.
    if (hwnd && !Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    TheQueue().m_posted.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount(), cursor});
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    TheQueue().m_quit = true;
    TheQueue().m_quitCode = exitCode;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg)
        return FALSE;
    NextMessage(*msg, hwnd, filterMin, filterMax, true, true);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove)
{
    if (!msg)
        return FALSE;
    return NextMessage(*msg, hwnd, filterMin, filterMax, (remove & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

// Keys that type a character of their own: the text of printable keys comes from the
// screen's text input instead.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    const int key = int(msg->wParam);
    int ch = 0;
    // These four keys have codes equal to their characters. With Ctrl and without Alt, letters
    // become control codes: Ctrl+C gives 'C' - 'A' + 1 = 3.
    if (key == VK_BACK || key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE)
        ch = key;
    else if ((GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000) && key >= 'A' && key <= 'Z')
        ch = key - 'A' + 1;
    if (!ch)
        return FALSE;
    // Put at the front so the character follows its own key and comes before keys already queued.
    TheQueue().m_posted.push_front(MSG{msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, WPARAM(ch),
                                       msg->lParam, msg->time, msg->pt});
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    const LRESULT result = SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // A window that handles WM_PAINT without painting would be asked again at once.
    if (msg->message == WM_PAINT)
        if (Window* window = Find(msg->hwnd); window && window->m_hasUpdate && !window->m_painting)
            ValidateRect(msg->hwnd, nullptr);
    return result;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    if (hwnd && !Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    Queue& queue = TheQueue();
    if (!hwnd)
        id = ++queue.m_nextTimerId;
    // The floor keeps a timer of 0 ms from being due on every pass.
    elapse = std::max(elapse, USER_TIMER_MINIMUM);
    const DWORD due = GetTickCount() + elapse;
    for (Timer& timer : queue.m_timers)
        if (timer.m_window == hwnd && timer.m_id == id) {
            // Setting the same window and id again restarts the timer in place instead of adding a
            // second one.
            timer = {hwnd, id, elapse, proc, due};
            return id ? id : 1;
        }
    queue.m_timers.push_back({hwnd, id, elapse, proc, due});
    // Zero means failure, so a timer with id 0 reports 1.
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto& timers = TheQueue().m_timers;
    const auto found =
        std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.m_window == hwnd && t.m_id == id; });
    if (found == timers.end())
        return FALSE;
    // WM_TIMER is made on demand and not queued by NextMessage, so no late tick is left to remove.
    timers.erase(found);
    return TRUE;
}
