/*
 * Tracks what each window must repaint and brings the result to the screen. InvalidateWindow
 * gathers one update rectangle per window, the message loop finds such windows through
 * NextWindowToPaint, and BeginPaint hands out a device context on the surface that a top-level
 * window shares with its children. Releasing a context marks that area dirty, and PresentAll
 * passes dirty areas to the backend. Showing, enabling and moving windows feed the same path; they
 * also send messages whose handlers may destroy the window, so handles are looked up again
 * afterwards.
 */
#include "platform/user/Window.h"

#include <algorithm>
#include <utility>

namespace platform::user {

namespace {

// The result is the bounding box, gap included: (0, 0, 10, 10) and (90, 90, 100, 100) give (0, 0,
// 100, 100).
RECT Union(const RECT& a, const RECT& b)
{
    RECT r{};
    UnionRect(&r, &a, &b);
    return r;
}

// Surface rectangle of part of a window's client area.
RECT ClientToSurface(const Window& window, const RECT& client)
{
    const POINT offset = ClientOffset(window);
    return {client.left + offset.x, client.top + offset.y, client.right + offset.x, client.bottom + offset.y};
}

// Over the middle of the owner (of the screen while the owner is not on it), kept on the
// screen where it fits.
POINT CentreOverOwner(const Window& top, const Window& owner, SIZE screen)
{
    const RECT around = owner.m_osWindow ? owner.m_rect : RECT{0, 0, screen.cx, screen.cy};
    // With an owner from 100 to 900 and a window 300 wide, x is 100 + (800 - 300) / 2 = 350.
    int x = around.left + (around.right - around.left - top.Width()) / 2;
    int y = around.top + (around.bottom - around.top - top.Height()) / 2;
    if (screen.cx > 0 && screen.cy > 0) {
        // The limit to 0 is applied last, so a window larger than the screen keeps its left and
        // top edges visible and runs off the far side.
        x = std::max(0, std::min(x, int(screen.cx) - top.Width()));
        y = std::max(0, std::min(y, int(screen.cy) - top.Height()));
    }
    return {x, y};
}

void EnsureOsWindow(Window& top)
{
    display::Backend* backend = Backend();
    if (!backend || top.m_osWindow)
        return;
    // A window at (0, 0) has no position of its own: an owned one opens over its owner, the
    // others where the window manager puts them.
    const bool placed = top.m_rect.left != 0 || top.m_rect.top != 0;
    const Window* owner = Find(top.m_owner);
    if (!placed && owner) {
        const POINT at = CentreOverOwner(top, *owner, backend->ScreenSize());
        OffsetRect(&top.m_rect, at.x - top.m_rect.left, at.y - top.m_rect.top);
    }
    display::WindowShape request;
    request.m_title = top.m_text;
    request.m_x = top.m_rect.left;
    request.m_y = top.m_rect.top;
    // An empty window still asks for one pixel each way.
    request.m_width = std::max(1, top.Width());
    request.m_height = std::max(1, top.Height());
    request.m_resizable = (top.m_style & WS_THICKFRAME) != 0;
    request.m_centered = !placed && !owner;
    // If this fails, m_osWindow stays unset and the next showing tries again.
    top.m_osWindow = backend->CreateWindow(IdOf(top.m_handle), request);
    if (top.m_osWindow) {
        // The screen may have put the window elsewhere. Mouse positions are worked out from
        // m_rect, so it must hold the real origin of the client area.
        const POINT origin = backend->ClientOrigin(IdOf(top.m_handle));
        top.m_rect = {origin.x, origin.y, origin.x + request.m_width, origin.y + request.m_height};
        ApplyIcon(top); // sent before there was an OS window to take it
    }
}

HDC WindowDc(HWND hwnd, bool wholeWindow)
{
    Window* window = Find(hwnd);
    Window* top = FindTopLevel(hwnd);
    if (!window || !top || !top->m_surface)
        return nullptr;
    RECT clip = VisibleClientRect(*window);
    POINT origin = ClientOffset(*window);
    // For a child the whole window includes its border, so the clip is its full rectangle cut to
    // what is visible of the parent's client area. For a top-level window the flag changes
    // nothing.
    if (wholeWindow && window->IsChild()) {
        origin = WindowOffset(*window);
        RECT whole{origin.x, origin.y, origin.x + window->Width(), origin.y + window->Height()};
        if (Window* parent = Find(window->m_parent); parent && IsShown(*window)) {
            const RECT parentClip = VisibleClientRect(*parent);
            IntersectRect(&clip, &whole, &parentClip);
        } else {
            // A hidden child still gets a context, but with an empty clip, so drawing leaves no
            // trace.
            clip = {0, 0, 0, 0};
        }
    }
    return gdi::CreateTargetDC(top->m_surface.get(), hwnd, origin, clip);
}

int ReleaseWindowDc(HWND, HDC hdc)
{
    gdi::DeviceContext* dc = gdi::LookupDc(hdc);
    if (!dc || dc->m_kind != gdi::DcKind::Window)
        return 0;
    // Done before the context is destroyed, since the clip is read from it. The whole clip counts
    // as changed, whatever was drawn.
    if (Window* top = FindTopLevel(dc->m_window))
        MarkDirty(*top, dc->DeviceClip());
    gdi::DestroyTargetDC(hdc);
    return 1;
}

struct ProviderInstaller {
    ProviderInstaller() { gdi::SetWindowDcProvider({WindowDc, ReleaseWindowDc}); }
};

} // namespace

void InstallWindowDcProvider()
{
    // The static object is built on the first call only, so calling this again does nothing.
    static ProviderInstaller s_installer;
}

void InvalidateWindow(Window& window, const RECT* rect, bool erase, bool children)
{
    const RECT client = window.ClientRect();
    RECT area = client;
    // A rectangle wholly outside the client area leaves the window as it was.
    if (rect && !IntersectRect(&area, rect, &client))
        return;
    // No rectangle means the whole window, border included.
    if (!rect)
        window.m_frame = true;
    // A window with no client area left may still need its border painted.
    if (IsRectEmpty(&area) && !window.m_frame)
        return;
    window.m_update = window.m_hasUpdate ? Union(window.m_update, area) : area;
    window.m_hasUpdate = true;
    // Once asked for, erasing stays due until the next paint, even if a later call does not want
    // it.
    window.m_erase = window.m_erase || erase;
    // Without WS_CLIPCHILDREN the parent paints over its children, so they repaint too.
    if (!children || (window.m_style & WS_CLIPCHILDREN))
        return;
    for (HWND childHandle : window.m_children) {
        Window* child = Find(childHandle);
        if (!child || !(child->m_style & WS_VISIBLE))
            continue;
        RECT overlap{};
        // The area and the child's m_rect are both in this window's client coordinates, so they
        // can be compared directly.
        if (!IntersectRect(&overlap, &area, &child->m_rect))
            continue;
        const bool whole = EqualRect(&overlap, &child->m_rect);
        // Moves the overlap into the child's client coordinates, past its border: for a child at
        // 50 with a border of 1, a left edge of 60 becomes 9.
        OffsetRect(&overlap, -child->m_rect.left - child->Border(), -child->m_rect.top - child->Border());
        InvalidateWindow(*child, whole ? nullptr : &overlap, erase, true);
        // The overlap may touch the border, which the client rectangle passed on cannot express.
        if (!whole)
            child->m_frame = true;
    }
}

namespace {

// A parent is found before its children, so that they paint over its background and not under it.
// A hidden window rules out everything inside it.
HWND FirstNeedingPaint(HWND hwnd)
{
    Window* window = Find(hwnd);
    if (!window || !(window->m_style & WS_VISIBLE))
        return nullptr;
    if (window->m_hasUpdate)
        return hwnd;
    for (HWND child : window->m_children)
        if (HWND found = FirstNeedingPaint(child))
            return found;
    return nullptr;
}

} // namespace

HWND NextWindowToPaint()
{
    // An iconified window keeps its update region for when it is restored.
    for (HWND top : TopLevelWindows())
        if (Window* window = Find(top); window && !window->m_minimized)
            if (HWND found = FirstNeedingPaint(top))
                return found;
    return nullptr;
}

void MarkDirty(Window& top, const RECT& surfaceRect)
{
    if (IsRectEmpty(&surfaceRect))
        return;
    // In surface coordinates. The area grows until PresentAll takes it.
    top.m_dirty = top.m_hasDirty ? Union(top.m_dirty, surfaceRect) : surfaceRect;
    top.m_hasDirty = true;
}

void PresentAll()
{
    display::Backend* backend = Backend();
    for (HWND hwnd : TopLevelWindows()) {
        Window* top = Find(hwnd);
        if (!top || !top->m_hasDirty || !top->m_surface)
            continue;
        const bool shown = backend && top->m_osWindow && (top->m_style & WS_VISIBLE);
        if (shown)
            PlaceSurface(*top, *backend); // may widen what is to be presented
        // Dropped for a hidden window as well, because showing it invalidates all of it again.
        top->m_hasDirty = false;
        if (!shown || !top->m_surface)
            continue;
        const gdi::Bitmap& surface = *top->m_surface;
        RECT changed = top->m_dirty;
        const RECT bounds{0, 0, surface.m_width, surface.m_height};
        // The area may reach past the surface, which can have shrunk since it was marked.
        if (IntersectRect(&changed, &changed, &bounds))
            backend->Present(IdOf(hwnd), surface.m_row0, surface.m_stride, surface.m_width, surface.m_height, changed);
    }
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;

// Returns whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int command)
{
    Window* window = Find(hwnd);
    if (!window)
        return FALSE;
    const bool wasVisible = (window->m_style & WS_VISIBLE) != 0;
    const bool show = command != SW_HIDE;
    if (show == wasVisible)
        return wasVisible;
    if (show)
        window->m_style |= WS_VISIBLE;
    else
        window->m_style &= ~WS_VISIBLE;
    // Sent after the style has changed, so the handler already sees the new state.
    SendMessageA(hwnd, WM_SHOWWINDOW, show, 0);
    if (window->IsChild()) {
        if (Window* parent = Find(window->m_parent)) {
            // The parent repaints this rectangle, which on hiding fills the place the child
            // leaves.
            RECT area = window->m_rect;
            InvalidateWindow(*parent, &area, true, false);
        }
        // A hidden child must not keep the focus, for itself or anything inside it, so the parent
        // gets it.
        if (show)
            InvalidateWindow(*window, nullptr, true, true);
        else if (IsChild(hwnd, GetFocus()) || GetFocus() == hwnd)
            SetFocus(GetParent(hwnd));
        return wasVisible;
    }
    if (show) {
        window->m_minimized = false; // shown by the program: the unmapping it saw was its own hiding
        EnsureOsWindow(*window);
        if (display::Backend* backend = Backend(); backend && window->m_osWindow) {
            backend->SetTitle(IdOf(hwnd), window->m_text);
            backend->ShowWindow(IdOf(hwnd), true);
            // The screen may place a window only when it is shown.
            const POINT origin = backend->ClientOrigin(IdOf(hwnd));
            // Only the position is taken over; the size stays.
            OffsetRect(&window->m_rect, origin.x - window->m_rect.left, origin.y - window->m_rect.top);
        }
        InvalidateWindow(*window, nullptr, true, true);
        if (command != SW_SHOWNA && command != SW_SHOWNOACTIVATE)
            Activate(hwnd, true);
    } else {
        if (display::Backend* backend = Backend(); backend && window->m_osWindow)
            backend->ShowWindow(IdOf(hwnd), false);
        // When the active window is hidden, its owner takes its place.
        if (GetActiveWindow() == hwnd)
            Activate(window->m_owner, true);
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd)
{
    Window* window = Find(hwnd);
    return window && IsShown(*window) ? TRUE : FALSE;
}

// Returns whether the window was disabled before, which is also the answer when nothing has to
// change.
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Window* window = Find(hwnd);
    if (!window)
        return FALSE;
    const bool wasDisabled = (window->m_style & WS_DISABLED) != 0;
    if (bool(enable) == !wasDisabled)
        return wasDisabled;
    if (enable)
        window->m_style &= ~WS_DISABLED;
    else
        window->m_style |= WS_DISABLED;
    // A disabled window must not go on receiving keys or captured mouse input, so both are given
    // up before WM_ENABLE is sent.
    if (!enable && (GetFocus() == hwnd || IsChild(hwnd, GetFocus())))
        SetFocus(nullptr);
    if (!enable && GetCapture() == hwnd)
        ReleaseCapture();
    SendMessageA(hwnd, WM_ENABLE, enable, 0);
    if (Find(hwnd))
        InvalidateWindow(*Find(hwnd), nullptr, true, true);
    return wasDisabled;
}

// Looks at the window's own flag only, not at its parents, which is why input code tests the
// top-level window as well.
BOOL IsWindowEnabled(HWND hwnd)
{
    Window* window = Find(hwnd);
    return window && !(window->m_style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags)
{
    Window* window = Find(hwnd);
    if (!window)
        return FALSE;
    // The new rectangle is built apart, so it can be compared with the old one before it is
    // stored.
    RECT rect = window->m_rect;
    if (!(flags & SWP_NOMOVE))
        OffsetRect(&rect, x - rect.left, y - rect.top);
    if (!(flags & SWP_NOSIZE)) {
        rect.right = rect.left + std::max(0, width);
        rect.bottom = rect.top + std::max(0, height);
    }
    const bool moved = rect.left != window->m_rect.left || rect.top != window->m_rect.top;
    const bool sized = rect.right - rect.left != window->Width() || rect.bottom - rect.top != window->Height();
    if (window->IsChild() && (moved || sized) && IsShown(*window))
        if (Window* parent = Find(window->m_parent)) {
            // The place being left must be repainted by the parent, and is known only until m_rect
            // is replaced.
            RECT old = window->m_rect;
            InvalidateWindow(*parent, &old, true, false);
        }
    window->m_rect = rect;
    if (!window->IsChild()) {
        ResizeSurface(*window);
        if (display::Backend* backend = Backend(); backend && window->m_osWindow && (moved || sized))
            backend->SetBounds(IdOf(hwnd), rect.left, rect.top, window->Width(), window->Height());
    }
    // WM_SIZE carries the client size, without the border.
    if (sized)
        SendMessageA(hwnd, WM_SIZE, 0, MAKELPARAM(WORD(window->ClientRect().right), WORD(window->ClientRect().bottom)));
    if (moved)
        SendMessageA(hwnd, WM_MOVE, 0, 0);
    if (Find(hwnd) && (moved || sized))
        InvalidateWindow(*Find(hwnd), nullptr, true, true);
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, SW_SHOW);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (!hwnd) {
        for (HWND top : TopLevelWindows())
            InvalidateWindow(*Find(top), nullptr, erase, true);
        return TRUE;
    }
    Window* window = Find(hwnd);
    if (!window)
        return FALSE;
    InvalidateWindow(*window, rect, erase != FALSE, true);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags)
{
    Window* window = Find(hwnd);
    if (!window)
        return FALSE;
    if (flags & RDW_INVALIDATE)
        InvalidateWindow(*window, rect, (flags & RDW_ERASE) != 0, true);
    // Comes after the invalidation, so both flags together paint the new area before returning.
    if (flags & RDW_UPDATENOW)
        UpdateWindow(hwnd);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    Window* window = Find(hwnd);
    if (!window)
        return FALSE;
    // The update region is a rectangle: validating part of it keeps the rest whole.
    if (!rect || (rect->left <= window->m_update.left && rect->top <= window->m_update.top &&
                  rect->right >= window->m_update.right && rect->bottom >= window->m_update.bottom)) {
        // Reached only when the whole update rectangle is covered: with (0, 0, 100, 100) pending,
        // validating (0, 0, 100, 50) changes nothing.
        window->m_hasUpdate = false;
        window->m_erase = false;
        window->m_frame = false;
        window->m_update = {};
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL)
{
    Window* window = Find(hwnd);
    if (!window)
        return FALSE;
    if (rect)
        *rect = window->m_hasUpdate ? window->m_update : RECT{0, 0, 0, 0};
    // False when only the border is due, since the rectangle is then empty.
    return window->m_hasUpdate && !IsRectEmpty(&window->m_update);
}

BOOL UpdateWindow(HWND hwnd)
{
    Window* window = Find(hwnd);
    if (!window)
        return FALSE;
    const Window* top = FindTopLevel(hwnd);
    // A minimized window keeps its update region until it is restored, as in NextWindowToPaint.
    if (top && top->m_minimized)
        return TRUE;
    // Sent directly, without waiting for the message loop to reach painting.
    if (window->m_hasUpdate && IsShown(*window))
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    // The loop runs over a copy, because paint handlers may add or remove children. A child
    // destroyed meanwhile is no longer found and is passed over.
    if (Window* after = Find(hwnd))
        for (HWND child : std::vector<HWND>(after->m_children))
            UpdateWindow(child);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    Window* window = Find(hwnd);
    Window* top = FindTopLevel(hwnd);
    if (!window || !paint || !top || !top->m_surface)
        return nullptr;
    *paint = PAINTSTRUCT{};
    // The region is saved and cleared before any message goes out, so whatever a handler
    // invalidates while painting counts as a new update and is not lost.
    const RECT update = window->m_hasUpdate ? window->m_update : RECT{0, 0, 0, 0};
    const bool erase = window->m_erase;
    const bool frame = window->m_frame;
    window->m_hasUpdate = false;
    window->m_erase = false;
    window->m_frame = false;
    window->m_update = {};
    // Tells DispatchMessageA that painting has begun, so it does not validate an update that
    // arrives before EndPaint.
    window->m_painting = true;
    if (frame && window->Border() > 0)
        SendMessageA(hwnd, WM_NCPAINT, 1, 0);

    const POINT origin = ClientOffset(*window);
    RECT clip = ClientToSurface(*window, update);
    const RECT visible = VisibleClientRect(*window);
    // The update is cut to what is visible, so a child cannot draw outside its part of the shared
    // surface.
    IntersectRect(&clip, &clip, &visible);
    HDC hdc = gdi::CreateTargetDC(top->m_surface.get(), hwnd, origin, clip);
    paint->hdc = hdc;
    paint->rcPaint = update;
    paint->fErase = TRUE;
    // The background is erased through the same context, so it stays within the update area.
    if (erase && Find(hwnd))
        paint->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    // Cleared even when paint is null, or the window would count as painting from then on.
    if (Window* window = Find(hwnd))
        window->m_painting = false;
    if (!paint)
        return FALSE;
    ReleaseDC(hwnd, paint->hdc);
    return TRUE;
}
