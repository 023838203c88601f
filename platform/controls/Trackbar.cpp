#include "platform/controls/Trackbar.h"

#include "platform/user/ClassicStyle.h"
#include "platform/user/WindowState.h"
#include "platform/controls/Controls.h"

#include <algorithm>
#include <cstdint>

namespace platform::controls {

namespace {

namespace classic = platform::user::classic;

constexpr UINT_PTR kRepeatTimer = 1;
constexpr int kTickLength = 3;
constexpr int kTickGap = 2; // between a tick and the thumb
constexpr int kMaxThumbHeight = 20;
constexpr int kChannelHeight = 4;

enum class Mode { Idle, Dragging, Paging };

struct TrackbarState {
    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    int m_line = 1;
    int m_page = 0;
    bool m_pageSet = false; // until set, the page follows the range: a fifth of it
    Mode m_mode = Mode::Idle;
    int m_dragOffset = 0;    // cursor x minus the thumb's centre when the drag began
    int m_pageDirection = 0; // -1 toward the minimum (TB_PAGEUP), +1 toward the maximum
    POINT m_cursor{};
};

struct Layout {
    int m_trackLeft;  // thumb centre at the minimum
    int m_trackRight; // thumb centre at the maximum
    int m_thumbTop;
    int m_thumbBottom;
    RECT m_channel;
    bool m_ticksAbove;
    bool m_ticksBelow;
};

DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongA(hwnd, GWL_STYLE)); }
POINT PointOf(LPARAM lParam) { return {SHORT(LOWORD(DWORD(lParam))), SHORT(HIWORD(DWORD(lParam)))}; }

int PageOf(const TrackbarState& s)
{
    return s.m_pageSet ? s.m_page : int(std::max<std::int64_t>(1, (std::int64_t(s.m_max) - s.m_min) / 5));
}

classic::ThumbPoint PointingOf(DWORD style)
{
    if (style & TBS_BOTH)
        return classic::ThumbPoint::None;
    return (style & TBS_TOP) ? classic::ThumbPoint::Up : classic::ThumbPoint::Down;
}

Layout LayoutOf(HWND hwnd)
{
    RECT c{};
    GetClientRect(hwnd, &c);
    const DWORD style = StyleOf(hwnd);
    Layout l{};
    l.m_ticksAbove = !(style & TBS_NOTICKS) && (style & (TBS_TOP | TBS_BOTH));
    l.m_ticksBelow = !(style & TBS_NOTICKS) && (!(style & TBS_TOP) || (style & TBS_BOTH));
    const int above = l.m_ticksAbove ? kTickLength + kTickGap : 0;
    const int below = l.m_ticksBelow ? kTickLength + kTickGap : 0;
    const int thumbHeight = std::clamp(int(c.bottom) - 4 - above - below, 6, kMaxThumbHeight);
    l.m_thumbTop = above + (c.bottom - above - below - thumbHeight) / 2;
    l.m_thumbBottom = l.m_thumbTop + thumbHeight;
    l.m_trackLeft = kTrackbarMargin;
    l.m_trackRight = std::max(l.m_trackLeft, int(c.right) - kTrackbarMargin - 1);
    // The channel runs through the middle of the thumb's body, below or above its point.
    const int point = (kTrackbarThumbWidth - 1) / 2;
    int middle = l.m_thumbTop + thumbHeight / 2;
    if (PointingOf(style) == classic::ThumbPoint::Up)
        middle = l.m_thumbTop + point + (thumbHeight - point) / 2;
    else if (PointingOf(style) == classic::ThumbPoint::Down)
        middle = l.m_thumbTop + (thumbHeight - point) / 2;
    l.m_channel = {l.m_trackLeft - 3, middle - kChannelHeight / 2, l.m_trackRight + 4,
                   middle + kChannelHeight - kChannelHeight / 2};
    return l;
}

// The range maps onto the thumb centres from m_trackLeft to m_trackRight, rounded.
int CentreOf(const Layout& l, const TrackbarState& s, int pos)
{
    const std::int64_t span = std::int64_t(s.m_max) - s.m_min;
    if (span <= 0)
        return l.m_trackLeft;
    const std::int64_t width = l.m_trackRight - l.m_trackLeft;
    return l.m_trackLeft + int(((std::int64_t(pos) - s.m_min) * width * 2 + span) / (span * 2));
}

int PositionAt(const Layout& l, const TrackbarState& s, int x)
{
    const std::int64_t width = l.m_trackRight - l.m_trackLeft;
    if (width <= 0 || s.m_max <= s.m_min)
        return s.m_min;
    const std::int64_t offset = std::clamp<std::int64_t>(x - l.m_trackLeft, 0, width);
    const std::int64_t span = std::int64_t(s.m_max) - s.m_min;
    return s.m_min + int((offset * span * 2 + width) / (width * 2));
}

RECT ThumbRect(const Layout& l, const TrackbarState& s)
{
    const int left = CentreOf(l, s, s.m_pos) - kTrackbarThumbWidth / 2;
    return {left, l.m_thumbTop, left + kTrackbarThumbWidth, l.m_thumbBottom};
}

// Targets are 64-bit, so a step of any size cannot overflow. The minimum wins over the
// maximum while they cross (SETRANGEMIN before SETRANGEMAX).
void SetPosition(HWND hwnd, TrackbarState& s, std::int64_t target, bool redraw)
{
    const int pos = int(std::max<std::int64_t>(s.m_min, std::min<std::int64_t>(target, s.m_max)));
    if (pos == s.m_pos)
        return;
    s.m_pos = pos;
    if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
}

// Every user move, changed or not, with the position already in place.
void Notify(HWND hwnd, WORD code, WORD pos = 0)
{
    SendMessageA(GetParent(hwnd), WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(hwnd));
}

void PageStep(HWND hwnd, TrackbarState& s)
{
    SetPosition(hwnd, s, std::int64_t(s.m_pos) + s.m_pageDirection * std::int64_t(PageOf(s)), true);
    Notify(hwnd, s.m_pageDirection < 0 ? TB_PAGEUP : TB_PAGEDOWN);
}

// Paging stops once the thumb has reached the cursor.
bool ThumbShortOfCursor(HWND hwnd, const TrackbarState& s)
{
    const RECT thumb = ThumbRect(LayoutOf(hwnd), s);
    return s.m_pageDirection < 0 ? s.m_cursor.x < thumb.left : s.m_cursor.x >= thumb.right;
}

void Press(HWND hwnd, TrackbarState& s, POINT p)
{
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    if (!IsWindow(hwnd) || s.m_mode != Mode::Idle)
        return;
    const Layout l = LayoutOf(hwnd);
    const RECT thumb = ThumbRect(l, s);
    s.m_cursor = p;
    SetCapture(hwnd);
    if (p.x >= thumb.left && p.x < thumb.right) {
        s.m_mode = Mode::Dragging;
        s.m_dragOffset = p.x - CentreOf(l, s, s.m_pos);
        return;
    }
    s.m_mode = Mode::Paging;
    s.m_pageDirection = p.x < thumb.left ? -1 : 1;
    SetTimer(hwnd, kRepeatTimer, kTrackbarFirstRepeatMs, nullptr);
    PageStep(hwnd, s);
}

void Drag(HWND hwnd, TrackbarState& s, POINT p)
{
    s.m_cursor = p;
    if (s.m_mode != Mode::Dragging)
        return;
    const int pos = PositionAt(LayoutOf(hwnd), s, p.x - s.m_dragOffset);
    if (pos == s.m_pos)
        return;
    SetPosition(hwnd, s, pos, true);
    Notify(hwnd, TB_THUMBTRACK, WORD(s.m_pos));
}

// The button released or the capture lost: a drag ends with TB_THUMBPOSITION, and every
// mouse move with TB_ENDTRACK.
void EndMove(HWND hwnd, TrackbarState& s)
{
    const Mode mode = s.m_mode;
    if (mode == Mode::Idle)
        return;
    s.m_mode = Mode::Idle;
    KillTimer(hwnd, kRepeatTimer);
    if (mode == Mode::Dragging)
        Notify(hwnd, TB_THUMBPOSITION, WORD(s.m_pos));
    if (IsWindow(hwnd))
        Notify(hwnd, TB_ENDTRACK);
}

bool OnKeyDown(HWND hwnd, TrackbarState& s, WPARAM key)
{
    WORD code;
    std::int64_t target;
    const std::int64_t pos = s.m_pos;
    switch (key) {
    case WPARAM(VK_LEFT):
    case WPARAM(VK_UP): code = TB_LINEUP; target = pos - s.m_line; break;
    case WPARAM(VK_RIGHT):
    case WPARAM(VK_DOWN): code = TB_LINEDOWN; target = pos + s.m_line; break;
    case WPARAM(VK_PRIOR): code = TB_PAGEUP; target = pos - PageOf(s); break;
    case WPARAM(VK_NEXT): code = TB_PAGEDOWN; target = pos + PageOf(s); break;
    case WPARAM(VK_HOME): code = TB_TOP; target = s.m_min; break;
    case WPARAM(VK_END): code = TB_BOTTOM; target = s.m_max; break;
    default: return false;
    }
    SetPosition(hwnd, s, target, true);
    Notify(hwnd, code);
    return true;
}

bool IsMoveKey(WPARAM key)
{
    for (int k : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END})
        if (key == WPARAM(k))
            return true;
    return false;
}

void Paint(HWND hwnd, const TrackbarState& s)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT client{};
    GetClientRect(hwnd, &client);
    // The parent chooses the background, as for a static.
    const LRESULT brush = SendMessageA(GetParent(hwnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc),
                                       reinterpret_cast<LPARAM>(hwnd));
    FillRect(hdc, &client, brush ? reinterpret_cast<HBRUSH>(brush) : GetSysColorBrush(COLOR_BTNFACE));
    const Layout l = LayoutOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    classic::DrawEdge(hdc, l.m_channel, classic::Edge::Sunken);
    // Without TBS_AUTOTICKS the classic control marks the two ends only.
    const COLORREF tick = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW);
    for (int x : {CentreOf(l, s, s.m_min), CentreOf(l, s, s.m_max)}) {
        if (l.m_ticksAbove)
            classic::FillSolid(hdc, {x, l.m_thumbTop - kTickGap - kTickLength, x + 1, l.m_thumbTop - kTickGap}, tick);
        if (l.m_ticksBelow)
            classic::FillSolid(hdc, {x, l.m_thumbBottom + kTickGap, x + 1, l.m_thumbBottom + kTickGap + kTickLength},
                               tick);
    }
    classic::DrawSliderThumb(hdc, ThumbRect(l, s), PointingOf(StyleOf(hwnd)), enabled);
    if (GetFocus() == hwnd)
        classic::DrawFocusRect(hdc, client);
    EndPaint(hwnd, &ps);
}

// Between creation and destruction, with the window's state (see WindowState.h).
LRESULT TrackbarProc(HWND hwnd, TrackbarState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCDESTROY:
        KillTimer(hwnd, kRepeatTimer);
        return 0;
    case TBM_GETPOS:
        return s.m_pos;
    case TBM_SETPOS: // clamped; never notifies
        SetPosition(hwnd, s, int(LONG(lParam)), wParam != 0);
        return 0;
    case TBM_SETRANGE: // MAKELONG(min, max); the position is clamped silently
        s.m_min = SHORT(LOWORD(DWORD(lParam)));
        s.m_max = SHORT(HIWORD(DWORD(lParam)));
        SetPosition(hwnd, s, s.m_pos, false);
        if (wParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
        (message == TBM_SETRANGEMIN ? s.m_min : s.m_max) = int(LONG(lParam));
        SetPosition(hwnd, s, s.m_pos, false);
        if (wParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_GETRANGEMIN:
        return s.m_min;
    case TBM_GETRANGEMAX:
        return s.m_max;
    case TBM_SETPAGESIZE: { // the previous page size
        const int previous = PageOf(s);
        s.m_page = int(LONG(lParam));
        s.m_pageSet = true;
        return previous;
    }
    case TBM_GETPAGESIZE:
        return PageOf(s);
    case TBM_SETLINESIZE: { // the previous line size
        const int previous = s.m_line;
        s.m_line = int(LONG(lParam));
        return previous;
    }
    case TBM_GETLINESIZE:
        return s.m_line;
    case WM_LBUTTONDOWN: // takes the focus; drags the thumb or pages toward the click
        Press(hwnd, s, PointOf(lParam));
        return 0;
    case WM_MOUSEMOVE: // TB_THUMBTRACK for each change while dragging
        Drag(hwnd, s, PointOf(lParam));
        return 0;
    case WM_TIMER: // paging goes on while held, until the thumb reaches the cursor
        if (wParam != kRepeatTimer || s.m_mode != Mode::Paging) {
            KillTimer(hwnd, wParam);
            return 0;
        }
        SetTimer(hwnd, kRepeatTimer, kTrackbarRepeatMs, nullptr);
        if (ThumbShortOfCursor(hwnd, s))
            PageStep(hwnd, s);
        return 0;
    case WM_LBUTTONUP:
        EndMove(hwnd, s);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        EndMove(hwnd, s);
        return 0;
    case WM_KEYDOWN: // TB_LINEUP/LINEDOWN/PAGEUP/PAGEDOWN/TOP/BOTTOM, sent even when nothing moves
        if (!OnKeyDown(hwnd, s, wParam))
            return DefWindowProcA(hwnd, message, wParam, lParam);
        return 0;
    case WM_KEYUP: // TB_ENDTRACK after each move key
        if (IsMoveKey(wParam))
            Notify(hwnd, TB_ENDTRACK);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1; // painted whole in WM_PAINT
    case WM_PAINT:
        Paint(hwnd, s);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterTrackbarClass()
{
    user::RegisterStateWindowClass<TrackbarState, TrackbarProc>(TRACKBAR_CLASS);
}

} // namespace platform::controls
