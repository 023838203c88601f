#pragma once
// A screen without a screen: windows on a virtual 1920 × 1080 desktop, input injected by
// tests, an idle hook that runs whenever the program would wait (also inside nested modal
// loops), and virtual time that jumps to the next deadline.

#include "platform/display/Display.h"

#include <functional>
#include <map>

namespace platform::display {

class HeadlessDisplay : public Backend {
public:
    // Makes a headless display the backend and its clock the tick source.
    static HeadlessDisplay& Install(DWORD startTick = 1000000);
    ~HeadlessDisplay() override;

    bool CreateWindow(WindowId id, const WindowShape& request) override;
    void DestroyWindow(WindowId id) override;
    void ShowWindow(WindowId id, bool show) override;
    void SetTitle(WindowId id, const std::string& title) override;
    void SetIcon(WindowId id, const IconImage& icon) override;
    void SetBounds(WindowId id, int x, int y, int width, int height) override;
    void Raise(WindowId id) override;
    void Present(WindowId id, const std::uint32_t* pixels, std::ptrdiff_t stride, int width, int height,
                 const RECT& changed) override;
    void Poll(std::vector<Event>& events) override;
    void Wait(std::optional<DWORD> deadline, std::vector<Event>& events) override;
    POINT ClientOrigin(WindowId id) override;
    POINT CursorPos() override { return m_cursor; }
    WindowId FocusedWindow() override { return m_focus; }
    SIZE ScreenSize() override { return {1920, 1080}; }
    std::string ClipboardText() override { return m_clipboard; }
    void SetClipboardText(const std::string& text) override { m_clipboard = text; }
    std::string PrimarySelectionText() override { return m_primary; }
    void SetPrimarySelectionText(const std::string& text) override { m_primary = text; }

    // Time.
    DWORD Now() const { return m_now; }
    void Advance(DWORD ms) { m_now += ms; }
    // Runs whenever the program has nothing to do but wait (until the given deadline, or
    // for input only); it may inject input, act on the program or move the clock, and
    // says whether it did anything.
    using IdleHook = std::function<bool(std::optional<DWORD> deadline)>;
    void SetIdleHook(IdleHook hook) { m_idleHook = std::move(hook); }

    // Input, in screen coordinates.
    void MoveMouse(int x, int y);
    void Press(MouseButton button = MouseButton::Left);
    void Release(MouseButton button = MouseButton::Left);
    void Click(int x, int y);
    void DoubleClick(int x, int y);
    void KeyDown(int key);
    void KeyUp(int key);
    void Key(int key); // down and up
    void Type(const std::string& text);
    void Wheel(int notches); // positive: away from the user
    void Close(WindowId id);
    // Files let go at a screen point, as a file manager's drag ends.
    void DropFiles(int x, int y, const std::vector<std::string>& files);
    // The window manager iconifies a window, or shows it again.
    void Minimize(WindowId id, bool minimized);
    // Another program takes the keyboard focus, or ours gets it back.
    void FocusAway();
    void FocusBack(WindowId id);

    // What a person would see.
    struct OsWindow {
        std::string m_title;
        RECT m_rect{};
        bool m_visible = false;
        bool m_resizable = false;
        IconImage m_icon;
        std::vector<std::uint32_t> m_pixels; // as last presented
        int m_presents = 0;
        RECT m_lastChanged{};
    };
    const OsWindow* Window(WindowId id) const;
    std::vector<WindowId> Windows() const { return m_order; } // bottom to top
    // A copy of what the window shows, 0x00RRGGBB words, top row first, for whoever wants
    // to look at it or save it; false for a window that does not exist.
    bool WindowPixels(WindowId id, std::vector<std::uint32_t>& pixels, int& width, int& height) const;

private:
    HeadlessDisplay() = default;
    WindowId WindowAt(POINT point) const;
    void Queue(Event event);
    void MouseEvent(EventKind kind, MouseButton button, int clicks);

    std::map<WindowId, OsWindow> m_windows;
    std::vector<WindowId> m_order;
    std::vector<Event> m_pending;
    IdleHook m_idleHook;
    DWORD m_now = 0;
    POINT m_cursor{0, 0};
    WindowId m_focus = 0;
    WindowId m_grab = 0; // the window a held button was pressed on
    int m_cascade = 0;
    std::string m_clipboard;
    std::string m_primary;
};

} // namespace platform::display
