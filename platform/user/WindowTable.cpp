/*
 * Keeps the process-wide tables of windows and window classes and implements the window calls on
 * top of them. CreateWindowExA finds a class, stores a new Window in a slot and sends the creation
 * messages; DestroyWindow takes it apart again and frees the slot. Handles are resolved through
 * Find, so one that outlived its window gives null. Child rectangles are relative to the parent's
 * client area, and the offset helpers add them up for mapping, clipping and hit tests. Nothing
 * here locks the tables, so calls must not run on several threads at once.
 */
#include "platform/user/Window.h"

#include <algorithm>
#include <utility>
#include <cstring>
#include <map>

namespace platform::user {

namespace {

// A handle is (generation << 32) | (slot + 1), so a destroyed window's handle is refused.
struct Slot {
    std::uint32_t m_generation = 1;
    // Owns the window; null while the slot waits in m_free. The Window is allocated apart from the
    // vector, so a Window* stays valid when m_slots grows.
    std::unique_ptr<Window> m_window;
};

struct Tables {
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free;
    // Stacking order of the top-level windows, with the topmost last. Children are listed in their
    // parent's m_children instead.
    std::vector<HWND> m_topLevels;
    std::map<std::string, std::unique_ptr<WindowClass>> m_classes; // names compared case-insensitively
};

Tables& TheTables()
{
    static Tables s_tables;
    return s_tables;
}

std::string ClassKey(const char* name)
{
    std::string key = name ? name : "";
    // tolower is undefined for negative values other than EOF, hence the cast for bytes above 127.
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Puts the window into a free or new slot and stamps its m_handle. The first window gets slot 0
// and generation 1, so 0x0000000100000001; after it is destroyed, the next one in that slot gets
// 0x0000000200000001. The generation fills the upper half, so HWND must be 64 bits wide.
HWND NewHandle(std::unique_ptr<Window> window)
{
    Tables& tables = TheTables();
    std::uint32_t index;
    if (!tables.m_free.empty()) {
        index = tables.m_free.back();
        tables.m_free.pop_back();
    } else {
        index = std::uint32_t(tables.m_slots.size());
        tables.m_slots.emplace_back();
    }
    Slot& slot = tables.m_slots[index];
    const std::uint64_t value = (std::uint64_t(slot.m_generation) << 32) | (index + 1u);
    window->m_handle = reinterpret_cast<HWND>(std::uintptr_t(value));
    slot.m_window = std::move(window);
    return slot.m_window->m_handle;
}

// The handle must be live, as the index is used without the checks Find makes. Raising the
// generation is what makes old copies of the handle fail once the slot is reused.
void FreeHandle(HWND hwnd)
{
    const auto value = std::uint64_t(reinterpret_cast<std::uintptr_t>(hwnd));
    Tables& tables = TheTables();
    const std::uint32_t index = std::uint32_t(value & 0xFFFFFFFFu) - 1;
    Slot& slot = tables.m_slots[index];
    slot.m_window.reset();
    ++slot.m_generation;
    tables.m_free.push_back(index);
}

// Must run before FreeHandle, while the window can still name its parent. A dead handle left in
// m_children would break GetDlgItem, which dereferences what Find returns.
void RemoveFromParent(Window& window)
{
    if (Window* parent = Find(window.m_parent)) {
        auto& siblings = parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window.m_handle), siblings.end());
    }
    auto& tops = TheTables().m_topLevels;
    tops.erase(std::remove(tops.begin(), tops.end(), window.m_handle), tops.end());
}

} // namespace

// The low half is slot + 1, so 0 means no window. A slot counts as a match if it is occupied and
// its generation equals the upper half. The pointer lasts until the window is destroyed, so look
// it up again after code that may do that.
Window* Find(HWND hwnd)
{
    const auto value = std::uint64_t(reinterpret_cast<std::uintptr_t>(hwnd));
    const std::uint64_t index = value & 0xFFFFFFFFu;
    Tables& tables = TheTables();
    if (index == 0 || index > tables.m_slots.size())
        return nullptr;
    Slot& slot = tables.m_slots[index - 1];
    if (!slot.m_window || slot.m_generation != std::uint32_t(value >> 32))
        return nullptr;
    return slot.m_window.get();
}

Window* FindTopLevel(HWND hwnd)
{
    Window* window = Find(hwnd);
    while (window && window->IsChild())
        window = Find(window->m_parent);
    return window;
}

display::WindowId IdOf(HWND hwnd) { return display::WindowId(reinterpret_cast<std::uintptr_t>(hwnd)); }

HWND FromId(display::WindowId id)
{
    HWND hwnd = reinterpret_cast<HWND>(std::uintptr_t(id));
    return Find(hwnd) ? hwnd : nullptr;
}

// Returns a copy, so a caller such as DestroyWindow can loop over it while windows leave the list.
std::vector<HWND> TopLevelWindows() { return TheTables().m_topLevels; }

// Moves a listed window to the end, then does the same for the windows it owns. With [A, B, C] and
// B owned by A, raising A gives [B, C, A] and then [C, A, B]. The loop walks a copy because the
// nested calls reorder the list.
void BringToTop(HWND top)
{
    auto& tops = TheTables().m_topLevels;
    if (std::find(tops.begin(), tops.end(), top) == tops.end())
        return;
    tops.erase(std::remove(tops.begin(), tops.end(), top), tops.end());
    tops.push_back(top);
    // Owned windows stay above their owner.
    for (HWND owned : std::vector<HWND>(tops))
        if (Window* window = Find(owned); window && window->m_owner == top)
            BringToTop(owned);
}

// A child also needs WS_VISIBLE on its ancestors up to the top-level window; an owner's visibility
// does not count.
bool IsShown(const Window& window)
{
    for (const Window* w = &window; w; w = w->IsChild() ? Find(w->m_parent) : nullptr)
        if (!(w->m_style & WS_VISIBLE))
            return false;
    return true;
}

// Outer corner of the window relative to its top-level window, which itself gives (0, 0). The
// parent's border is added because m_rect starts inside it: a child at (10, 20) in a parent with
// border 1, itself at (5, 5) in a top-level window with border 0, gives (16, 26).
POINT WindowOffset(const Window& window)
{
    POINT offset{0, 0};
    const Window* w = &window;
    while (w->IsChild()) {
        const Window* parent = Find(w->m_parent);
        if (!parent)
            break;
        offset.x += w->m_rect.left + parent->Border();
        offset.y += w->m_rect.top + parent->Border();
        w = parent;
    }
    return offset;
}

// One border further in than WindowOffset. A top-level window adds none, as its client corner is
// taken to be the corner of its m_rect.
POINT ClientOffset(const Window& window)
{
    POINT offset = WindowOffset(window);
    if (window.IsChild()) {
        offset.x += window.Border();
        offset.y += window.Border();
    }
    return offset;
}

// The client area after clipping by the client areas of its ancestors, in top-level coordinates. A
// client from x 10 to 60 in a parent whose client runs from 0 to 40 leaves 10 to 40. Overlapping
// siblings are not subtracted, and a window that is not shown gives an empty rectangle.
RECT VisibleClientRect(const Window& window)
{
    RECT visible{0, 0, 0, 0};
    if (!IsShown(window))
        return visible;
    const POINT offset = ClientOffset(window);
    const RECT client = window.ClientRect();
    visible = {offset.x, offset.y, offset.x + client.right, offset.y + client.bottom};
    for (const Window* w = Find(window.m_parent); w && window.IsChild(); w = w->IsChild() ? Find(w->m_parent) : nullptr) {
        const POINT o = ClientOffset(*w);
        const RECT c = w->ClientRect();
        const RECT area{o.x, o.y, o.x + c.right, o.y + c.bottom};
        IntersectRect(&visible, &visible, &area);
        if (!w->IsChild())
            break;
    }
    return visible;
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;

ATOM RegisterClassA(const WNDCLASSA* wc)
{
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    auto& classes = TheTables().m_classes;
    const std::string key = ClassKey(wc->lpszClassName);
    if (classes.count(key))
        return 0; // already registered
    auto cls = std::make_unique<WindowClass>();
    cls->m_name = wc->lpszClassName;
    cls->m_style = wc->style;
    cls->m_proc = wc->lpfnWndProc;
    cls->m_wndExtra = std::max(0, wc->cbWndExtra);
    cls->m_background = wc->hbrBackground;
    cls->m_icon = wc->hIcon;
    classes[key] = std::move(cls);
    return ATOM(classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    return TheTables().m_classes.erase(ClassKey(className)) ? TRUE : FALSE;
}

// On success lpszClassName points into the table's own string, so it lasts no longer than the
// class's registration.
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wc)
{
    auto& classes = TheTables().m_classes;
    const auto found = classes.find(ClassKey(className));
    if (found == classes.end() || !wc)
        return FALSE;
    const WindowClass& cls = *found->second;
    *wc = WNDCLASSA{cls.m_style, cls.m_proc, 0,       cls.m_wndExtra, instance, cls.m_icon,
                    nullptr,     cls.m_background, nullptr, cls.m_name.c_str()};
    return TRUE;
}

// The window is in the tables before a message is sent, so its procedure can already use the
// handle in WM_NCCREATE. Answering that with 0, or WM_CREATE with -1, destroys the window and
// returns null. A handler may also destroy it itself, which the closing Find calls notice.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    auto& classes = TheTables().m_classes;
    const auto found = classes.find(ClassKey(className));
    if (found == classes.end()) {
        SetLastError(1407); // the class does not exist
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    Window* parentWindow = Find(parent);
    if (child && !parentWindow) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto window = std::make_unique<Window>();
    window->m_class = found->second.get();
    window->m_proc = window->m_class->m_proc;
    window->m_style = style;
    window->m_exStyle = exStyle;
    window->m_text = windowName ? windowName : "";
    // Extra bytes are rounded up to 8-byte words: 4 bytes give (4 + 7) / 8 = 1 word, 9 bytes give
    // 2.
    window->m_extra.assign(std::size_t((window->m_class->m_wndExtra + 7) / 8), 0);
    window->m_rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
    if (child) {
        window->m_parent = parent;
        window->m_id = int(reinterpret_cast<std::intptr_t>(menu));
    } else if (parentWindow) {
        window->m_owner = FindTopLevel(parent)->m_handle; // the owner of a popup is a top-level window
    }
    const bool visible = (style & WS_VISIBLE) != 0;
    window->m_style &= ~WS_VISIBLE; // shown after creation, as ShowWindow would
    HWND hwnd = NewHandle(std::move(window));
    Window& created = *Find(hwnd);
    if (child) {
        parentWindow->m_children.push_back(hwnd);
    } else {
        TheTables().m_topLevels.push_back(hwnd);
        ResizeSurface(created);
    }

    CREATESTRUCTA create{param,  instance,  menu, parent, height, width, y, x, LONG(style), windowName,
                         className, exStyle};
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
        SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (visible && Find(hwnd))
        ShowWindow(hwnd, SW_SHOW);
    return Find(hwnd) ? hwnd : nullptr;
}

// The handle stays valid until FreeHandle, so WM_DESTROY still finds the children alive.
// WM_NCDESTROY comes after they are gone and is where a procedure frees its per-window state, as
// CustomWindowProc does. m_destroying makes a nested call for the same window return FALSE, so it
// is not taken apart twice.
BOOL DestroyWindow(HWND hwnd)
{
    Window* window = Find(hwnd);
    if (!window || window->m_destroying)
        return FALSE;
    window->m_destroying = true;
    // Owned windows go first, then the window, then its children.
    for (HWND top : TopLevelWindows())
        if (Window* owned = Find(top); owned && owned->m_owner == hwnd)
            DestroyWindow(top);
    if (IsShown(*window) && window->IsChild())
        if (Window* parent = Find(window->m_parent)) {
            RECT area = window->m_rect;
            InvalidateWindow(*parent, &area, true, true);
        }
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    window = Find(hwnd);
    if (!window)
        return TRUE;
    // A copy is needed, since the nested calls take their handles out of m_children through
    // RemoveFromParent.
    const std::vector<HWND> children = window->m_children;
    for (HWND childHandle : children)
        DestroyWindow(childHandle);
    window = Find(hwnd);
    if (!window)
        return TRUE;
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    window = Find(hwnd);
    if (!window)
        return TRUE;
    KillWindowTimers(hwnd);
    OnWindowGone(hwnd);
    if (window->m_osWindow)
        if (auto* backend = Backend())
            backend->DestroyWindow(IdOf(hwnd));
    RemoveFromParent(*window);
    FreeHandle(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) ? TRUE : FALSE; }

// Accepts descendants at any depth but not the window itself. The climb stops at the first window
// that is not a child, so ownership does not count.
BOOL IsChild(HWND parent, HWND hwnd)
{
    for (Window* w = Find(hwnd); w && w->IsChild(); w = Find(w->m_parent))
        if (w->m_parent == parent)
            return TRUE;
    return FALSE;
}

// A child's parent, or the owner of a top-level window.
HWND GetParent(HWND hwnd)
{
    Window* window = Find(hwnd);
    if (!window)
        return nullptr;
    return window->IsChild() ? window->m_parent : window->m_owner;
}

HWND GetAncestorTopLevel(HWND hwnd)
{
    Window* window = FindTopLevel(hwnd);
    return window ? window->m_handle : nullptr;
}

HWND GetWindowOwner(HWND hwnd)
{
    Window* window = Find(hwnd);
    return window && !window->IsChild() ? window->m_owner : nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    Window* window = Find(hwnd);
    return window && window->IsChild() ? window->m_id : 0;
}

HWND GetDlgItem(HWND dialog, int id)
{
    Window* window = Find(dialog);
    if (!window)
        return nullptr;
    for (HWND child : window->m_children)
        if (Find(child)->m_id == id)
            return child;
    return nullptr;
}

// Cuts the name to leave room for the terminating zero and returns the copied length: "Button" in
// a 4-byte buffer becomes "But" and returns 3.
int GetClassNameA(HWND hwnd, LPSTR buffer, int size)
{
    Window* window = Find(hwnd);
    if (!window || !buffer || size <= 0)
        return 0;
    const std::string& name = window->m_class->m_name;
    const int n = std::min(int(name.size()), size - 1);
    std::memcpy(buffer, name.data(), std::size_t(n));
    buffer[n] = 0;
    return n;
}

HWND GetWindow(HWND hwnd, UINT command)
{
    Window* window = Find(hwnd);
    if (!window)
        return nullptr;
    if (command == GW_CHILD)
        return window->m_children.empty() ? nullptr : window->m_children.front();
    if (command == GW_OWNER)
        return window->m_owner;
    const std::vector<HWND> siblings = window->IsChild() ? Find(window->m_parent)->m_children : TopLevelWindows();
    const auto at = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (command) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return at + 1 < siblings.end() ? *(at + 1) : nullptr;
    case GW_HWNDPREV: return at > siblings.begin() ? *(at - 1) : nullptr;
    default: return nullptr;
    }
}

// Hands back the previous value, so a caller can restore it or, for GWL_WNDPROC, pass messages on
// to it with CallWindowProcA.
LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value)
{
    Window* window = Find(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_WNDPROC: {
        if (!value)
            return 0;
        auto old = reinterpret_cast<LONG_PTR>(window->m_proc);
        window->m_proc = reinterpret_cast<WNDPROC>(value);
        return old;
    }
    case GWL_USERDATA: return std::exchange(window->m_userData, value);
    case GWL_ID: return std::exchange(window->m_id, int(value));
    case GWL_STYLE: {
        const DWORD old = window->m_style;
        // Visibility cannot change through this call: a hidden window given a style with
        // WS_VISIBLE stays hidden, and a visible one stays visible.
        window->m_style = (DWORD(value) & ~WS_VISIBLE) | (old & WS_VISIBLE);
        return LONG_PTR(old);
    }
    case GWL_EXSTYLE: return LONG_PTR(std::exchange(window->m_exStyle, DWORD(value)));
    default:
        // Extra words are addressed by byte offset: with two words, 0 and 8 are valid, while 4 and
        // 16 end in ERROR_INVALID_PARAMETER.
        if (index >= 0 && index % 8 == 0 && std::size_t(index / 8) < window->m_extra.size())
            return std::exchange(window->m_extra[std::size_t(index / 8)], value);
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

LONG_PTR GetWindowLongA(HWND hwnd, int index)
{
    Window* window = Find(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(window->m_proc);
    case GWL_USERDATA: return window->m_userData;
    case GWL_ID: return window->m_id;
    case GWL_STYLE: return LONG_PTR(window->m_style);
    case GWL_EXSTYLE: return LONG_PTR(window->m_exStyle);
    case GWL_HINSTANCE: return 0;
    default:
        if (index >= 0 && index % 8 == 0 && std::size_t(index / 8) < window->m_extra.size())
            return window->m_extra[std::size_t(index / 8)];
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Goes through WM_SETTEXT instead of writing m_text, so the window's own procedure decides what a
// new text means.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (!Find(hwnd))
        return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size)
{
    if (!Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!buffer || size <= 0)
        return 0;
    return int(SendMessageA(hwnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd)
{
    if (!Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return int(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) { return SetWindowTextA(GetDlgItem(dialog, id), text); }

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size)
{
    return UINT(GetWindowTextA(GetDlgItem(dialog, id), buffer, size));
}

// A top-level m_rect is already in screen coordinates; a child adds its WindowOffset to that. With
// the top-level window at (100, 50), an offset of (16, 26) and a width of 30, left is 116 and
// right is 146.
BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    Window* window = Find(hwnd);
    if (!window || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!window->IsChild()) {
        *rect = window->m_rect;
        return TRUE;
    }
    const POINT offset = WindowOffset(*window);
    const RECT top = FindTopLevel(hwnd)->m_rect;
    *rect = {top.left + offset.x, top.top + offset.y, top.left + offset.x + window->Width(),
             top.top + offset.y + window->Height()};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    Window* window = Find(hwnd);
    if (!window || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = window->ClientRect();
    return TRUE;
}

namespace {

bool ClientScreenOrigin(HWND hwnd, POINT& origin)
{
    Window* window = Find(hwnd);
    if (!window)
        return false;
    const POINT offset = ClientOffset(*window);
    const RECT top = FindTopLevel(hwnd)->m_rect;
    origin = {top.left + offset.x, top.top + offset.y};
    return true;
}

} // namespace

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    POINT origin{};
    if (!point || !ClientScreenOrigin(hwnd, origin))
        return FALSE;
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    POINT origin{};
    if (!point || !ClientScreenOrigin(hwnd, origin))
        return FALSE;
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

// Shifts the points by the difference of the two client origins, where a null handle stands for
// the screen at (0, 0). From origin (100, 50) to origin (30, 20), the point (5, 5) becomes (75,
// 35). The shift is also returned, x in the low 16 bits and y in the high ones.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    POINT a{0, 0}, b{0, 0};
    if (from && !ClientScreenOrigin(from, a))
        return 0;
    if (to && !ClientScreenOrigin(to, b))
        return 0;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += a.x - b.x;
        points[i].y += a.y - b.y;
    }
    return MAKELONG(WORD(a.x - b.x), WORD(a.y - b.y));
}

namespace {

// Window under a point of the screen: the topmost visible, enabled window whose hit test
// does not pass the point on.
HWND HitChild(HWND parent, POINT client)
{
    Window* window = Find(parent);
    for (HWND childHandle : window->m_children) {
        Window* child = Find(childHandle);
        // A disabled child is passed over, so the point falls to a later sibling or to the parent.
        if (!child || !(child->m_style & WS_VISIBLE) || (child->m_style & WS_DISABLED))
            continue;
        if (!PtInRect(&child->m_rect, client))
            continue;
        POINT screen = client;
        ClientToScreen(parent, &screen);
        if (SendMessageA(childHandle, WM_NCHITTEST, 0, MAKELPARAM(WORD(screen.x), WORD(screen.y))) == HTTRANSPARENT)
            continue;
        // The next level expects client coordinates of the child, so its border comes off too:
        // (25, 25) over a child at (10, 10) with border 1 becomes (14, 14).
        POINT inner{client.x - child->m_rect.left - child->Border(), client.y - child->m_rect.top - child->Border()};
        HWND deeper = HitChild(childHandle, inner);
        return deeper ? deeper : childHandle;
    }
    return nullptr;
}

} // namespace

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    if (!Find(parent))
        return nullptr;
    HWND hit = HitChild(parent, point);
    return hit ? hit : parent;
}

// Walks the list backwards to try the topmost window first. The first visible hit ends the search,
// and that window itself is returned when none of its children takes the point.
HWND WindowFromPoint(POINT point)
{
    const std::vector<HWND> tops = TopLevelWindows();
    // The most recently activated window is on top; fall back to creation order.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* top = Find(*it);
        if (!top || !(top->m_style & WS_VISIBLE) || !PtInRect(&top->m_rect, point))
            continue;
        POINT client{point.x - top->m_rect.left, point.y - top->m_rect.top};
        return ChildWindowFromPoint(*it, client);
    }
    return nullptr;
}
