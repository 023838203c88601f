#pragma once
// Inside the window layer: the window objects behind the handles.

#include "platform/display/Display.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/user/User.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::user {

struct WindowClass {
    std::string m_name;
    UINT m_style = 0;
    WNDPROC m_proc = nullptr;
    int m_wndExtra = 0;
    HBRUSH m_background = nullptr;
    HICON m_icon = nullptr;
};

struct Window {
    HWND m_handle = nullptr;
    const WindowClass* m_class = nullptr;
    WNDPROC m_proc = nullptr;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    HWND m_parent = nullptr; // children only
    HWND m_owner = nullptr;  // top-level windows only
    int m_id = 0;
    RECT m_rect{};           // window rectangle: in the parent's client area, or on the screen
    std::string m_text;
    LONG_PTR m_userData = 0;
    std::vector<LONG_PTR> m_extra; // the class's extra words
    std::vector<HWND> m_children;  // creation order, which is also tab and Z order

    // Update region, kept as its bounding rectangle in client coordinates.
    RECT m_update{};
    bool m_hasUpdate = false;
    bool m_erase = false;
    bool m_frame = false;
    bool m_painting = false;

    // Top-level windows: the backing surface and the part of it not yet presented. Its
    // pixels may be the display's own presenting memory, lent by the backend.
    std::unique_ptr<gdi::Bitmap> m_surface;
    bool m_surfaceLent = false;
    RECT m_dirty{};
    bool m_hasDirty = false;
    bool m_osWindow = false;
    bool m_minimized = false; // iconified by the window manager: nothing to paint for
    HWND m_lastFocus = nullptr;
    HICON m_iconBig = nullptr;
    HICON m_iconSmall = nullptr;
    bool m_destroying = false;

    bool IsChild() const { return (m_style & WS_CHILD) != 0; }
    int Border() const { return (m_exStyle & WS_EX_CLIENTEDGE) ? 2 : (IsChild() && (m_style & WS_BORDER)) ? 1 : 0; }
    int Width() const { return m_rect.right - m_rect.left; }
    int Height() const { return m_rect.bottom - m_rect.top; }
    RECT ClientRect() const
    {
        const int b = Border();
        return {0, 0, std::max(0, Width() - 2 * b), std::max(0, Height() - 2 * b)};
    }
};

Window* Find(HWND hwnd);
Window* FindTopLevel(HWND hwnd);
display::WindowId IdOf(HWND hwnd);
HWND FromId(display::WindowId id);
std::vector<HWND> TopLevelWindows(); // bottom to top
void BringToTop(HWND topLevel);

// Visible with every ancestor.
bool IsShown(const Window& window);
// Offset of a window's client area, and of its window rectangle, in its top-level
// window's surface.
POINT ClientOffset(const Window& window);
POINT WindowOffset(const Window& window);
// The part of the top-level surface this window's client area may draw on.
RECT VisibleClientRect(const Window& window);

// Painting and presenting.
void InvalidateWindow(Window& window, const RECT* rect, bool erase, bool children);
HWND NextWindowToPaint();
void MarkDirty(Window& topLevel, const RECT& surfaceRect);
void PresentAll();
// The backing surface follows the window's size, keeping what it holds where both sizes overlap.
void ResizeSurface(Window& topLevel);
// Before a present: moves the surface's pixels into the memory the backend presents from when
// it lends it, and back into memory of the surface's own when it stops; the surface stays the
// bitmap every context draws on. A move into fresh memory marks the whole surface changed.
void PlaceSurface(Window& topLevel, display::Backend& backend);
// Lets the drawing library ask the window layer for window contexts; once is enough.
void InstallWindowDcProvider();

// Hands the window's icon to its OS window, once there is one.
void ApplyIcon(Window& topLevel);

// Focus and activation.
void OnWindowGone(HWND hwnd);
void Activate(HWND topLevel, bool raiseOs);
HWND ActiveModalOf(HWND topLevel);

// Timers.
void KillWindowTimers(HWND hwnd);

// Input from the backend: queued as it arrives, turned into messages one event at a time.
void DispatchBackendEvents(std::vector<display::Event>& events);
bool TranslateNextInput();
// Posts WM_DROPFILES for files let go at a client point of a top-level window.
void DeliverDrop(HWND topLevel, POINT client, const std::vector<std::string>& files);

// The display backend, or none.
display::Backend* Backend();

} // namespace platform::user
