/*
 * Answers window messages that a window procedure leaves to the default, and holds the tables
 * those answers draw on: system colours with their brushes, icons, and text for the clipboard and
 * primary selection. DefWindowProcA looks up the Window behind a handle, reads or changes its
 * fields, and passes new titles and icons to the display backend when the window has an OS window.
 * Icons have to be registered before LoadIconA can find them by id. The clipboard functions ask
 * for the backend on each call and use process-local strings only when there is none.
 */
#include "platform/user/Resources.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <utility>
#include <array>
#include <cstring>
#include <map>

namespace platform::user {

namespace {

// The classic colour scheme: face 0xC0C0C0, highlight white, shadow 0x808080, dark shadow
// black, window white, selection navy.
constexpr std::array<COLORREF, 25> kSysColors = {
    0x00C8C8C8, 0x00808000, 0x00800000, 0x00808080, 0x00C0C0C0, 0x00FFFFFF, 0x00000000, 0x00000000, 0x00000000,
    0x00FFFFFF, 0x00C0C0C0, 0x00C0C0C0, 0x00808080, 0x00800000, 0x00FFFFFF, 0x00C0C0C0, 0x00808080, 0x00808080,
    0x00000000, 0x00C0C0C0, 0x00FFFFFF, 0x00000000, 0x00DFDFDF, 0x00000000, 0x00E1FFFF,
};

// Icons are only ever added, so a handle stays valid for the whole run. Handles start at 1, which
// leaves null free to mean no icon.
struct IconTable {
    std::vector<std::vector<display::IconImage>> m_icons; // HICON is index + 1
    // Registering an id again points it at the new icon; handles already given out for the old one
    // still work.
    std::map<int, HICON> m_byResource;
};

IconTable& Icons()
{
    static IconTable s_icons;
    return s_icons;
}

std::string& LocalClipboard()
{
    static std::string s_text;
    return s_text;
}

std::string& LocalPrimarySelection()
{
    static std::string s_text;
    return s_text;
}

// A class background may be a real brush or a small number standing for a system colour plus one.
// Values 1 to 25 are taken as colours: 16 becomes index 15, the button face. Null passes through
// unchanged, and WM_ERASEBKGND then skips the fill.
HBRUSH BackgroundBrush(HBRUSH brush)
{
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    if (value > 0 && value <= kSysColors.size())
        return GetSysColorBrush(int(value - 1)); // (HBRUSH)(COLOR_xxx + 1)
    return brush;
}

// Draws inside the window's own rectangle, in window coordinates. The client edge takes
// precedence, so a window with both styles gets no extra WS_BORDER line.
void PaintFrame(HWND hwnd, const Window& window)
{
    HDC hdc = GetWindowDC(hwnd);
    RECT rect{0, 0, window.Width(), window.Height()};
    if (window.m_exStyle & WS_EX_CLIENTEDGE) {
        // Sunken: shadow and dark shadow above and left, highlight and face below and right.
        const COLORREF outer[2] = {GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT)};
        const COLORREF inner[2] = {GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNFACE)};
        // Each pass draws a one-pixel ring and shrinks the rectangle: a 100 by 50 window gets
        // rings at (0,0,100,50) and (1,1,99,49). The bottom and right edges are filled last, so
        // they own the corners they share with the top and left.
        for (const COLORREF* pair : {outer, inner}) {
            HBRUSH topLeft = CreateSolidBrush(pair[0]);
            HBRUSH bottomRight = CreateSolidBrush(pair[1]);
            RECT edge{rect.left, rect.top, rect.right, rect.top + 1};
            FillRect(hdc, &edge, topLeft);
            edge = {rect.left, rect.top, rect.left + 1, rect.bottom};
            FillRect(hdc, &edge, topLeft);
            edge = {rect.left, rect.bottom - 1, rect.right, rect.bottom};
            FillRect(hdc, &edge, bottomRight);
            edge = {rect.right - 1, rect.top, rect.right, rect.bottom};
            FillRect(hdc, &edge, bottomRight);
            // These brushes are made anew for each ring, unlike the shared ones from
            // GetSysColorBrush, so they must be released here.
            DeleteObject(topLeft);
            DeleteObject(bottomRight);
            InflateRect(&rect, -1, -1);
        }
    } else if (window.m_style & WS_BORDER) {
        FrameRect(hdc, &rect, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
    ReleaseDC(hwnd, hdc);
}

} // namespace

// Prefers the big icon, falls back to the small one, and picks the image closest to 32 pixels
// wide. If neither yields an image, nothing is sent to the backend.
void ApplyIcon(Window& top)
{
    display::Backend* backend = Backend();
    if (top.IsChild() || !top.m_osWindow || !backend)
        return;
    if (const display::IconImage* image = IconImageOf(top.m_iconBig ? top.m_iconBig : top.m_iconSmall, 32))
        backend->SetIcon(IdOf(top.m_handle), *image);
}

HICON RegisterIconResource(int id, std::vector<display::IconImage> images)
{
    IconTable& table = Icons();
    table.m_icons.push_back(std::move(images));
    // Taken after the push, the size is already index + 1: the first icon gets handle 1.
    HICON icon = reinterpret_cast<HICON>(std::uintptr_t(table.m_icons.size()));
    table.m_byResource[id] = icon;
    return icon;
}

// The result points into the table and must not be freed. It is null for a null or unknown handle
// and for an icon without images.
const display::IconImage* IconImageOf(HICON icon, int size)
{
    const auto index = reinterpret_cast<std::uintptr_t>(icon);
    IconTable& table = Icons();
    if (index == 0 || index > table.m_icons.size() || table.m_icons[index - 1].empty())
        return nullptr;
    const auto& images = table.m_icons[index - 1];
    const display::IconImage* best = &images.front();
    // The strict comparison keeps the earlier image on a tie: for size 32, widths 16 and 48 are
    // equally far, so whichever was listed first wins.
    for (const auto& image : images)
        if (std::abs(image.m_width - size) < std::abs(best->m_width - size))
            best = &image;
    return best;
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;

// An index outside the table gives 0, which cannot be told apart from a black entry.
DWORD GetSysColor(int index)
{
    return index >= 0 && std::size_t(index) < kSysColors.size() ? kSysColors[std::size_t(index)] : 0;
}

// Creates each brush on first request and hands out the same handle from then on, so callers share
// it and should not treat it as their own.
HBRUSH GetSysColorBrush(int index)
{
    static std::array<HBRUSH, kSysColors.size()> s_brushes{};
    if (index < 0 || std::size_t(index) >= kSysColors.size())
        return nullptr;
    HBRUSH& brush = s_brushes[std::size_t(index)];
    if (!brush) {
        auto object = std::make_unique<gdi::Brush>();
        object->m_color = kSysColors[std::size_t(index)];
        object->m_stock = true; // shared for the whole run, like the system's
        brush = static_cast<HBRUSH>(gdi::AddObject(gdi::ObjectKind::Brush, std::move(object)));
    }
    return brush;
}

// The name is read as a number and never dereferenced, so only ids in the MAKEINTRESOURCE style
// can match.
HICON LoadIconA(HINSTANCE, LPCSTR name)
{
    const auto id = int(reinterpret_cast<std::uintptr_t>(name));
    auto& table = Icons().m_byResource;
    const auto found = table.find(id);
    return found == table.end() ? nullptr : found->second;
}

HINSTANCE GetModuleHandleA(LPCSTR) { return nullptr; }

BOOL SetClipboardTextA(const char* text)
{
    // Null is stored as empty text, because a std::string must not be built from a null pointer.
    const std::string value = text ? text : "";
    if (display::Backend* backend = Backend())
        backend->SetClipboardText(value);
    else
        LocalClipboard() = value;
    return TRUE;
}

std::string GetClipboardTextA()
{
    if (display::Backend* backend = Backend())
        return backend->ClipboardText();
    return LocalClipboard();
}

BOOL SetPrimarySelectionTextA(const char* text)
{
    const std::string value = text ? text : "";
    if (display::Backend* backend = Backend())
        backend->SetPrimarySelectionText(value);
    else
        LocalPrimarySelection() = value;
    return TRUE;
}

std::string GetPrimarySelectionTextA()
{
    if (display::Backend* backend = Backend())
        return backend->PrimarySelectionText();
    return LocalPrimarySelection();
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* window = Find(hwnd);
    if (!window)
        return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_SETTEXT: {
        // Working on a copy keeps this correct even if lParam points into the window's own title.
        // A null pointer clears the title.
        const std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // The frame painting sets the title at every frame; the screen hears of changes only.
        const bool changed = text != window->m_text;
        window->m_text = text;
        if (changed && !window->IsChild() && window->m_osWindow)
            if (display::Backend* backend = Backend())
                backend->SetTitle(IdOf(hwnd), window->m_text);
        return TRUE;
    }
    case WM_GETTEXT: {
        // wParam is the buffer size including the terminator, so zero must be refused before the
        // subtraction below wraps round. With size 4, "Hello" is cut to "Hel" and 3 is returned.
        if (wParam == 0 || !lParam)
            return 0;
        const std::size_t n = std::min(window->m_text.size(), std::size_t(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), window->m_text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(window->m_text.size());
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // The empty begin and end pair validates the update region; without it the window would
        // keep being asked to paint.
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = BackgroundBrush(window->m_class->m_background);
        if (!brush)
            return 0;
        // The nonzero result reports the background as erased, while the 0 above tells the caller
        // that nothing was filled.
        RECT client = window->ClientRect();
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_NCPAINT:
        PaintFrame(hwnd, *window);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_SETICON: {
        // Any wParam other than ICON_SMALL selects the big slot. The previous handle goes back to
        // the sender.
        HICON& slot = wParam == ICON_SMALL ? window->m_iconSmall : window->m_iconBig;
        HICON previous = std::exchange(slot, reinterpret_cast<HICON>(lParam));
        ApplyIcon(*window);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_SMALL ? window->m_iconSmall : window->m_iconBig);
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the top-level window even when a child has the focus. Posting lets the
        // current message finish before the window can go away.
        if (wParam == WPARAM(VK_F4))
            PostMessageA(GetAncestorTopLevel(hwnd), WM_CLOSE, 0, 0);
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        // wParam is the control's device context. The colours are set on it, and the returned
        // brush, which is shared, is for filling behind the text.
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR: {
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
        return 0;
    }
}
