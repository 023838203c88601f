/*
 * Simulates a desktop in memory: window calls change a map of windows and a bottom-to-top order,
 * while the input methods turn a virtual pointer and focus into queued events. Poll hands that
 * queue over; Wait runs the idle hook when the queue is empty and, if nothing comes of it, moves
 * the virtual clock to the deadline. Mouse input finds its target by position or by the held
 * button's grab, keyboard input by m_focus, so a test raises a window before typing into it.
 */
#include "platform/display/headless/HeadlessDisplay.h"

#include "platform/kernel/Kernel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform::display {

HeadlessDisplay& HeadlessDisplay::Install(DWORD startTick)
{
    auto display = std::unique_ptr<HeadlessDisplay>(new HeadlessDisplay());
    display->m_now = startTick;
    HeadlessDisplay& installed = *display;
    // The lambda keeps a reference, which stays good because moving the unique_ptr below hands
    // over ownership and leaves the object where it is.
    SetTickSource([&installed] { return installed.m_now; });
    SetBackend(std::move(display));
    return installed;
}

// The tick source refers to m_now in this object, so it must be let go before the object is gone.
HeadlessDisplay::~HeadlessDisplay() { SetTickSource({}); }

bool HeadlessDisplay::CreateWindow(WindowId id, const WindowShape& request)
{
    OsWindow window;
    window.m_title = request.m_title;
    window.m_resizable = request.m_resizable;
    int x = request.m_x, y = request.m_y;
    if (request.m_centered) {
        // Centred, each new one a little lower and to the right, as window managers do.
        x = std::max(0, (1920 - request.m_width) / 2) + m_cascade;
        y = std::max(0, (1080 - request.m_height) / 2) + m_cascade;
        // The offset runs 0, 24 up to 216, then starts over. A first 400 × 300 window lands at
        // 760, 390, the second at 784, 414.
        m_cascade = (m_cascade + 24) % 240;
    }
    window.m_rect = {x, y, x + request.m_width, y + request.m_height};
    window.m_pixels.assign(std::size_t(request.m_width) * std::size_t(request.m_height), 0);
    m_windows[id] = std::move(window);
    m_order.push_back(id);
    return true;
}

void HeadlessDisplay::DestroyWindow(WindowId id)
{
    m_windows.erase(id);
    // The order must hold exactly the ids of existing windows, as WindowAt looks each one up with
    // at(), which throws for a missing one.
    m_order.erase(std::remove(m_order.begin(), m_order.end(), id), m_order.end());
    // Focus falls to the topmost window left, or to 0, without a FocusGained event.
    if (m_focus == id)
        m_focus = m_order.empty() ? 0 : m_order.back();
    if (m_grab == id)
        m_grab = 0;
}

void HeadlessDisplay::ShowWindow(WindowId id, bool show)
{
    if (auto it = m_windows.find(id); it != m_windows.end())
        it->second.m_visible = show;
}

void HeadlessDisplay::SetTitle(WindowId id, const std::string& title)
{
    if (auto it = m_windows.find(id); it != m_windows.end())
        it->second.m_title = title;
}

void HeadlessDisplay::SetIcon(WindowId id, const IconImage& icon)
{
    if (auto it = m_windows.find(id); it != m_windows.end())
        it->second.m_icon = icon;
}

void HeadlessDisplay::SetBounds(WindowId id, int x, int y, int width, int height)
{
    auto it = m_windows.find(id);
    if (it == m_windows.end())
        return;
    OsWindow& window = it->second;
    // The row length changes with the width, so the overlap is copied pixel by pixel and new area
    // stays 0. Going from 4 to 10 wide, the pixel at column 2, row 1 moves from index 6 to 12.
    std::vector<std::uint32_t> pixels(std::size_t(std::max(1, width)) * std::size_t(std::max(1, height)), 0);
    const int oldWidth = window.m_rect.right - window.m_rect.left;
    const int oldHeight = window.m_rect.bottom - window.m_rect.top;
    for (int row = 0; row < std::min(height, oldHeight); ++row)
        for (int col = 0; col < std::min(width, oldWidth); ++col)
            pixels[std::size_t(row) * std::size_t(width) + std::size_t(col)] =
                window.m_pixels[std::size_t(row) * std::size_t(oldWidth) + std::size_t(col)];
    window.m_pixels = std::move(pixels);
    window.m_rect = {x, y, x + width, y + height};
}

void HeadlessDisplay::Raise(WindowId id)
{
    if (!m_windows.count(id))
        return;
    m_order.erase(std::remove(m_order.begin(), m_order.end(), id), m_order.end());
    m_order.push_back(id);
    m_focus = id;
}

void HeadlessDisplay::Present(WindowId id, const std::uint32_t* pixels, std::ptrdiff_t stride, int width, int height,
                              const RECT& changed)
{
    auto it = m_windows.find(id);
    if (it == m_windows.end())
        return;
    OsWindow& window = it->second;
    const int ownWidth = window.m_rect.right - window.m_rect.left;
    const int ownHeight = window.m_rect.bottom - window.m_rect.top;
    // Clipped to the caller's picture and to the window's own size, since the two can differ
    // around a resize.
    const int right = std::min({int(changed.right), width, ownWidth});
    const int bottom = std::min({int(changed.bottom), height, ownHeight});
    for (int y = std::max(0, int(changed.top)); y < bottom; ++y)
        for (int x = std::max(0, int(changed.left)); x < right; ++x)
            window.m_pixels[std::size_t(y) * std::size_t(ownWidth) + std::size_t(x)] = pixels[stride * y + x] & 0x00FFFFFF;
    ++window.m_presents;
    // Kept as the caller gave it, before clipping; a call that copies nothing still counts as a
    // present.
    window.m_lastChanged = changed;
}

void HeadlessDisplay::Poll(std::vector<Event>& events)
{
    events.insert(events.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
}

void HeadlessDisplay::Wait(std::optional<DWORD> deadline, std::vector<Event>& events)
{
    // The hook runs only with an empty queue, so input already injected is delivered before more
    // is made.
    const bool acted = m_pending.empty() && m_idleHook && m_idleHook(deadline);
    if (!m_pending.empty()) {
        Poll(events);
        return;
    }
    if (acted)
        return; // let the program look at what the hook changed
    if (deadline) {
        // The signed difference keeps this right when the tick count wraps: with now 0xFFFFFFFB
        // and deadline 5 it is 10, so the clock jumps. A deadline already past never turns it
        // back.
        if (std::int32_t(*deadline - m_now) > 0)
            m_now = *deadline; // nothing happens until then: jump there
        return;
    }
    std::fprintf(stderr, "headless display: the program waits for input, and none is scripted\n");
    // Without a deadline nothing could ever end this wait, so the run stops here instead of
    // hanging.
    std::abort();
}

POINT HeadlessDisplay::ClientOrigin(WindowId id)
{
    auto it = m_windows.find(id);
    return it == m_windows.end() ? POINT{0, 0} : POINT{it->second.m_rect.left, it->second.m_rect.top};
}

WindowId HeadlessDisplay::WindowAt(POINT point) const
{
    // Goes from the top of the order down, so the uppermost visible window wins; right and bottom
    // edges lie outside.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        const OsWindow& window = m_windows.at(*it);
        if (window.m_visible && point.x >= window.m_rect.left && point.x < window.m_rect.right &&
            point.y >= window.m_rect.top && point.y < window.m_rect.bottom)
            return *it;
    }
    return 0;
}

void HeadlessDisplay::Queue(Event event) { m_pending.push_back(std::move(event)); }

void HeadlessDisplay::MouseEvent(EventKind kind, MouseButton button, int clicks)
{
    // While a button is held its window gets all mouse events, even outside its bounds: with its
    // left edge at 100 and the pointer at 90, m_x is -10.
    const WindowId target = m_grab ? m_grab : WindowAt(m_cursor);
    if (!target)
        return;
    const RECT& rect = m_windows.at(target).m_rect;
    Event event;
    event.m_kind = kind;
    event.m_window = target;
    event.m_x = m_cursor.x - rect.left;
    event.m_y = m_cursor.y - rect.top;
    event.m_button = button;
    event.m_clicks = clicks;
    Queue(event);
}

void HeadlessDisplay::MoveMouse(int x, int y)
{
    m_cursor = {x, y};
    MouseEvent(EventKind::MouseMove, MouseButton::Left, 0);
}

void HeadlessDisplay::Press(MouseButton button)
{
    // The grab is set first, so the press and what follows go to the same window; on the bare
    // desktop it is 0 and no event is queued.
    m_grab = WindowAt(m_cursor);
    MouseEvent(EventKind::MouseDown, button, 1);
}

void HeadlessDisplay::Release(MouseButton button)
{
    MouseEvent(EventKind::MouseUp, button, 1);
    // Cleared only after the MouseUp is queued, so that the release reaches the window that was
    // pressed.
    m_grab = 0;
}

void HeadlessDisplay::Click(int x, int y)
{
    MoveMouse(x, y);
    Press();
    Release();
}

void HeadlessDisplay::DoubleClick(int x, int y)
{
    // Two full clicks, each with m_clicks 1 and no clock movement between them.
    Click(x, y);
    Click(x, y);
}

void HeadlessDisplay::KeyDown(int key)
{
    Event event;
    event.m_kind = EventKind::KeyDown;
    event.m_window = m_focus;
    event.m_key = key;
    Queue(event);
}

void HeadlessDisplay::KeyUp(int key)
{
    Event event;
    event.m_kind = EventKind::KeyUp;
    event.m_window = m_focus;
    event.m_key = key;
    Queue(event);
}

void HeadlessDisplay::Key(int key)
{
    KeyDown(key);
    KeyUp(key);
}

void HeadlessDisplay::Type(const std::string& text)
{
    Event event;
    event.m_kind = EventKind::Text;
    event.m_window = m_focus;
    event.m_text = text;
    Queue(event);
}

void HeadlessDisplay::Wheel(int notches)
{
    // Goes by the pointer alone; a held button's grab plays no part.
    const WindowId target = WindowAt(m_cursor);
    if (!target)
        return;
    Event event;
    event.m_kind = EventKind::MouseWheel;
    event.m_window = target;
    event.m_wheel = notches;
    Queue(event);
}

void HeadlessDisplay::DropFiles(int x, int y, const std::vector<std::string>& files)
{
    // Uses the given point and leaves the virtual pointer where it was.
    const WindowId target = WindowAt({x, y});
    if (!target)
        return;
    const RECT& rect = m_windows.at(target).m_rect;
    Event event;
    event.m_kind = EventKind::DropFiles;
    event.m_window = target;
    event.m_x = x - rect.left;
    event.m_y = y - rect.top;
    event.m_files = files;
    Queue(event);
}

void HeadlessDisplay::Close(WindowId id)
{
    // Only queues the request; the window exists until DestroyWindow is called.
    Event event;
    event.m_kind = EventKind::Close;
    event.m_window = id;
    Queue(event);
}

void HeadlessDisplay::Minimize(WindowId id, bool minimized)
{
    Event event;
    event.m_kind = minimized ? EventKind::Minimized : EventKind::Restored;
    event.m_window = id;
    Queue(event);
}

void HeadlessDisplay::FocusAway()
{
    if (!m_focus)
        return;
    Event event;
    event.m_kind = EventKind::FocusLost;
    // The event needs the old focus, so m_focus is cleared last.
    event.m_window = m_focus;
    Queue(event);
    m_focus = 0;
}

void HeadlessDisplay::FocusBack(WindowId id)
{
    m_focus = id;
    Event event;
    event.m_kind = EventKind::FocusGained;
    event.m_window = id;
    Queue(event);
}

// The pointer holds until that window is destroyed: other entries coming or going do not move a
// map's elements.
const HeadlessDisplay::OsWindow* HeadlessDisplay::Window(WindowId id) const
{
    auto it = m_windows.find(id);
    return it == m_windows.end() ? nullptr : &it->second;
}

bool HeadlessDisplay::WindowPixels(WindowId id, std::vector<std::uint32_t>& pixels, int& width, int& height) const
{
    const OsWindow* window = Window(id);
    if (!window)
        return false;
    width = window->m_rect.right - window->m_rect.left;
    height = window->m_rect.bottom - window->m_rect.top;
    pixels = window->m_pixels;
    return true;
}

} // namespace platform::display
