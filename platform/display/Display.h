#pragma once
// The one bridge between the window layer and a real screen. Each top-level window of the
// window layer has one OS window here, named by an id the window layer chooses. Pixels
// arrive as 32-bit words 0x00RRGGBB, top row first.

#include "platform/kernel/Types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::display {

using WindowId = std::uint64_t;

struct WindowShape {
    std::string m_title;
    int m_x = 0; // screen position of the client area; the backend may place it itself
    int m_y = 0;
    int m_width = 1;
    int m_height = 1;
    bool m_resizable = false;
    // No position of its own: the window manager places it (without one, the backend puts it
    // in the middle of the screen).
    bool m_centered = true;
};

enum class EventKind {
    MouseMove,   // m_x, m_y: client coordinates
    MouseDown,   // m_button, m_clicks
    MouseUp,
    MouseWheel,  // m_wheel: +1 per notch away from the user
    KeyDown,     // m_key: virtual-key code, m_repeat
    KeyUp,
    Text,        // m_text: UTF-8 typed text
    Close,       // the close box
    Resized,     // m_x, m_y: the new client width and height
    Moved,       // m_x, m_y: the new screen position of the client area
    FocusGained, // the OS window got the keyboard focus
    FocusLost,
    Exposed,     // the OS window needs its pixels again
    DropFiles,   // m_files: paths dropped at m_x, m_y (client coordinates), first one first
    Minimized,   // iconified or unmapped: nothing of it can be seen
    Restored,    // visible again after Minimized
};

enum class MouseButton { Left, Right, Middle };

struct Event {
    EventKind m_kind = EventKind::MouseMove;
    WindowId m_window = 0;
    int m_x = 0;
    int m_y = 0;
    MouseButton m_button = MouseButton::Left;
    int m_clicks = 1;
    int m_wheel = 0;
    int m_key = 0;
    bool m_repeat = false;
    std::string m_text;
    std::vector<std::string> m_files;
};

// Pixels of an icon image, 0xAARRGGBB, top row first.
struct IconImage {
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
};

// Memory a window is presented from, lent to the window layer (Backend::LendPixels).
struct PixelLoan {
    std::uint32_t* m_row0 = nullptr; // top row
    std::ptrdiff_t m_stride = 0;     // words from one row to the next one down
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual bool CreateWindow(WindowId id, const WindowShape& request) = 0;
    virtual void DestroyWindow(WindowId id) = 0;
    virtual void ShowWindow(WindowId id, bool show) = 0;
    virtual void SetTitle(WindowId id, const std::string& title) = 0;
    virtual void SetIcon(WindowId id, const IconImage& icon) = 0;
    // Client area size and screen position.
    virtual void SetBounds(WindowId id, int x, int y, int width, int height) = 0;
    // Brings the window to the front and gives it the keyboard focus.
    virtual void Raise(WindowId id) = 0;
    // Shows the changed rectangle of a window's pixels (width × height words, rows
    // `stride` words apart, top row first).
    virtual void Present(WindowId id, const std::uint32_t* pixels, std::ptrdiff_t stride, int width, int height,
                         const RECT& changed) = 0;
    // Where the backend can, it lends the memory a window is presented from, so that the
    // window layer draws its picture there and Present of those very pixels copies nothing.
    // `loan` comes in as the memory the caller still draws in from an earlier loan (empty
    // for none) and goes out as the memory lent for width × height pixels: the same while it
    // can be presented, else new memory whose content the caller must fill. The memory of a
    // loan stays allocated until the window's next LendPixels without it, Present of other
    // pixels, or its destruction (the backend's end included). False when nothing can be
    // lent now; false for memory still held means it can no longer be presented (the window
    // changed size): the caller copies its picture out, then may ask again holding nothing.
    virtual bool LendPixels(WindowId, int /*width*/, int /*height*/, PixelLoan& /*loan*/) { return false; }

    // Appends the events that are waiting, without blocking.
    virtual void Poll(std::vector<Event>& events) = 0;
    // Blocks until at least one event arrives or the tick count reaches deadline
    // (forever without one), then appends the events.
    virtual void Wait(std::optional<DWORD> deadline, std::vector<Event>& events) = 0;

    virtual POINT ClientOrigin(WindowId id) = 0; // screen position of the client area
    // Screen coordinates: from the pointer events while the pointer is over one of our
    // windows (a warped pointer moves no device), from the global state elsewhere.
    virtual POINT CursorPos() = 0;
    virtual WindowId FocusedWindow() = 0;        // 0 when none of ours has the focus
    virtual SIZE ScreenSize() = 0;

    virtual std::string ClipboardText() = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    // The X primary selection: the text last selected, pasted by a middle click.
    virtual std::string PrimarySelectionText() = 0;
    virtual void SetPrimarySelectionText(const std::string& text) = 0;
};

// The backend in use; the window layer asks for it at every call.
void SetBackend(std::unique_ptr<Backend> backend);
Backend* CurrentBackend();

} // namespace platform::display
