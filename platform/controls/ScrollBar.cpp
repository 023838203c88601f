/*
 * Turns presses, drags and timer ticks on a scroll bar window into WM_VSCROLL or WM_HSCROLL
 * messages to the parent, and answers the SBM_ messages that set or read its range, page and
 * position. User actions leave m_pos alone; it changes only through SetInfo. LayoutOf converts the
 * state to pixels for painting and hit testing alike, so both agree on where each part lies.
 * m_held links the handlers: a press sets it, moves and timer ticks act on it, and EndTracking
 * clears it. The parent may destroy the bar while handling a notification, so the state is used
 * after Notify only when it returns true.
 */
#include "platform/controls/ScrollBar.h"

#include "platform/user/ClassicStyle.h"
#include "platform/user/User.h"
#include "platform/user/WindowState.h"
#include "platform/controls/Controls.h"

#include <algorithm>

namespace platform::controls {

namespace {

namespace classic = platform::user::classic;

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatDelay = 300;   // ms a held arrow or page click waits before repeating
constexpr UINT kRepeatInterval = 50; // ms between repeats after that
// In pixels; keeps the thumb large enough to grab when the page is a tiny part of the range.
constexpr int kMinThumb = 8;

enum class Part { None, BackArrow, ForwardArrow, BackPage, ForwardPage, Thumb };

struct ScrollBarState {
    int m_min = 0;
    // Inclusive: the range holds m_max - m_min + 1 positions.
    int m_max = 100;
    // 0: no page; the thumb then gets a fixed length and m_max itself can be reached.
    UINT m_page = 0;
    int m_pos = 0;
    int m_trackPos = 0;       // the dragged thumb's position; the position itself otherwise
    Part m_held = Part::None; // what the left button went down on
    bool m_over = false;      // the cursor is still over the held arrow or page part
    int m_grab = 0;           // during a drag: the cursor's offset from the thumb's start
    int m_thumbAt = 0;        // during a drag: where the thumb is drawn, following the cursor
};

// The bar along its axis, in pixels from its top (or left) end.
struct Layout {
    int m_length = 0;
    int m_arrow = 0; // length of each arrow button
    int m_trackStart = 0;
    int m_trackEnd = 0;
    int m_thumbStart = 0;
    int m_thumbLength = 0; // 0: no thumb
};

ScrollBarState* StateOf(HWND hwnd) { return user::StateOf<ScrollBarState>(hwnd); }

bool IsVertical(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & SBS_VERT) != 0; }

// The highest position: the one that shows the last page.
int LastPos(const ScrollBarState& s)
{
    // Range 0..99 with page 10 gives 99 - 10 + 1 = 90; a page of 0 counts as 1 and gives 99. The
    // sum is 64-bit because int limits could overflow it.
    const long long last = (long long)s.m_max - std::max<UINT>(s.m_page, 1) + 1;
    return int(std::clamp<long long>(last, s.m_min, std::max(s.m_min, s.m_max)));
}

// False when the page covers the whole range; the bar then shows no thumb and ignores presses.
bool Scrolls(const ScrollBarState& s) { return LastPos(s) > s.m_min; }

int Clamp(const ScrollBarState& s, int pos) { return std::clamp(pos, s.m_min, LastPos(s)); }

bool Active(HWND hwnd, const ScrollBarState& s) { return IsWindowEnabled(hwnd) && Scrolls(s); }

// Rounds to the nearest whole number for the non-negative values used here: 168 * 10 / 100 gives
// 17. A zero denominator, as when the thumb fills the track and has no travel, gives 0.
int Scale(long long value, long long numerator, long long denominator)
{
    return denominator == 0 ? 0 : int((value * numerator + denominator / 2) / denominator);
}

Layout LayoutOf(HWND hwnd, const ScrollBarState& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const bool vertical = IsVertical(hwnd);
    Layout l;
    l.m_length = vertical ? client.bottom : client.right;
    const int thickness = vertical ? client.right : client.bottom;
    // Square arrows, unless the bar is too short for two: 16 thick and 20 long gives two arrows of
    // 10 and an empty track.
    l.m_arrow = std::min(thickness, l.m_length / 2);
    l.m_trackStart = l.m_arrow;
    l.m_trackEnd = l.m_length - l.m_arrow;
    const int track = l.m_trackEnd - l.m_trackStart;
    if (!Active(hwnd, s))
        return l;
    const long long range = (long long)s.m_max - s.m_min + 1;
    // A bar 16 thick and 200 long has a track of 168; range 0..99 with page 10 makes the thumb 17
    // long. At position 45 it starts at 16 + 45 * 151 / 90, rounded to 92. Without a page the
    // thumb is as long as the bar is thick.
    const int thumb = s.m_page ? std::max(kMinThumb, Scale(track, s.m_page, range)) : std::max(kMinThumb, thickness);
    // A thumb that does not fit is left out, but the arrows keep working.
    if (thumb > track)
        return l;
    l.m_thumbLength = thumb;
    // During a drag the thumb stays at the cursor's pixel, even if the parent sets a different
    // position meanwhile.
    l.m_thumbStart = s.m_held == Part::Thumb
                         ? s.m_thumbAt
                         : l.m_trackStart + Scale(s.m_pos - s.m_min, track - thumb, LastPos(s) - s.m_min);
    return l;
}

// The position a thumb starting at `start` pixels stands for.
int PosAtThumb(const ScrollBarState& s, const Layout& l, int start)
{
    // The inverse of the thumb placement in LayoutOf: with a travel of 151 and a last position of
    // 90, a thumb starting at 92 is 76 into the track and gives position 45.
    const int travel = l.m_trackEnd - l.m_trackStart - l.m_thumbLength;
    return Clamp(s, s.m_min + Scale(start - l.m_trackStart, LastPos(s) - s.m_min, travel));
}

// Signed, since a captured mouse can report coordinates left of or above the window.
int Along(HWND hwnd, LPARAM lParam) { return IsVertical(hwnd) ? SHORT(HIWORD(lParam)) : SHORT(LOWORD(lParam)); }

Part PartAt(HWND hwnd, const ScrollBarState& s, LPARAM lParam)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const POINT point{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))};
    // Leaving the bar sideways counts as leaving the held part too, not only moving along the
    // axis.
    if (!PtInRect(&client, point))
        return Part::None;
    const Layout l = LayoutOf(hwnd, s);
    const int at = Along(hwnd, lParam);
    if (at < l.m_arrow)
        return Part::BackArrow;
    if (at >= l.m_trackEnd)
        return Part::ForwardArrow;
    if (!l.m_thumbLength)
        return Part::None;
    if (at < l.m_thumbStart)
        return Part::BackPage;
    return at < l.m_thumbStart + l.m_thumbLength ? Part::Thumb : Part::ForwardPage;
}

WORD CodeOf(Part part)
{
    // The horizontal codes have the same values, so one mapping serves both directions. The
    // default stands for ForwardPage: callers turn None and Thumb away first.
    switch (part) {
    case Part::BackArrow: return SB_LINEUP;
    case Part::ForwardArrow: return SB_LINEDOWN;
    case Part::BackPage: return SB_PAGEUP;
    default: return SB_PAGEDOWN;
    }
}

// Sends the parent WM_VSCROLL or WM_HSCROLL; says whether the scroll bar is still there.
bool Notify(HWND hwnd, WORD code, int pos)
{
    // Only the low 16 bits of the position fit: 70000 arrives as 4464. A parent with a longer
    // range has to ask for SIF_TRACKPOS.
    SendMessageA(GetParent(hwnd), IsVertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, WORD(pos)),
                 reinterpret_cast<LPARAM>(hwnd));
    return IsWindow(hwnd) && StateOf(hwnd);
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void DrawArrowButton(HDC hdc, const RECT& rect, classic::Arrow arrow, bool pressed, bool enabled)
{
    RECT inner = classic::DrawButtonFace(hdc, rect, pressed, false, false);
    if (pressed)
        OffsetRect(&inner, 1, 1);
    classic::DrawArrow(hdc, inner, arrow, enabled);
}

void DrawTrack(HDC hdc, const RECT& rect, bool pressed)
{
    if (pressed)
        classic::FillDither(hdc, rect, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNSHADOW));
    else
        classic::FillDither(hdc, rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNFACE));
}

void Paint(HWND hwnd, const ScrollBarState& s, HDC hdc)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const bool vertical = IsVertical(hwnd), active = Active(hwnd, s);
    const Layout l = LayoutOf(hwnd, s);
    // Widens a stretch along the axis to the bar's full thickness, so the same drawing code serves
    // both directions.
    auto span = [&](int from, int to) {
        return vertical ? RECT{0, from, client.right, to} : RECT{from, 0, to, client.bottom};
    };
    auto pressed = [&](Part part) { return s.m_held == part && s.m_over; };
    DrawArrowButton(hdc, span(0, l.m_arrow), vertical ? classic::Arrow::Up : classic::Arrow::Left,
                    pressed(Part::BackArrow), active);
    DrawArrowButton(hdc, span(l.m_trackEnd, l.m_length), vertical ? classic::Arrow::Down : classic::Arrow::Right,
                    pressed(Part::ForwardArrow), active);
    if (!l.m_thumbLength) {
        DrawTrack(hdc, span(l.m_trackStart, l.m_trackEnd), false);
        return;
    }
    const int thumbEnd = l.m_thumbStart + l.m_thumbLength;
    DrawTrack(hdc, span(l.m_trackStart, l.m_thumbStart), pressed(Part::BackPage));
    DrawTrack(hdc, span(thumbEnd, l.m_trackEnd), pressed(Part::ForwardPage));
    classic::DrawButtonFace(hdc, span(l.m_thumbStart, thumbEnd), false, false, false);
}

void OnButtonDown(HWND hwnd, ScrollBarState& s, LPARAM lParam)
{
    if (!Active(hwnd, s))
        return;
    if (GetWindowLongA(hwnd, GWL_STYLE) & WS_TABSTOP)
        SetFocus(hwnd);
    const Part part = PartAt(hwnd, s, lParam);
    if (part == Part::None)
        return;
    // Taken before m_held is set: with Part::Thumb held, LayoutOf would return m_thumbAt, which
    // this press has not filled in yet.
    const Layout l = LayoutOf(hwnd, s);
    s.m_held = part;
    s.m_over = true;
    SetCapture(hwnd);
    Redraw(hwnd);
    if (part == Part::Thumb) {
        // A press at 97 on a thumb starting at 92 keeps 5, so the thumb does not jump to the
        // cursor when the drag begins.
        s.m_grab = Along(hwnd, lParam) - l.m_thumbStart;
        s.m_thumbAt = l.m_thumbStart;
        s.m_trackPos = s.m_pos;
        return;
    }
    // Started before the first notification, after which the window may no longer exist.
    SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
    Notify(hwnd, CodeOf(part), 0);
}

// The thumb follows the cursor; the parent hears of each new position it stands for.
void OnDrag(HWND hwnd, ScrollBarState& s, LPARAM lParam)
{
    const Layout l = LayoutOf(hwnd, s);
    // The thumb can vanish in mid-drag, when the parent disables the bar or enlarges the page.
    if (!l.m_thumbLength)
        return;
    const int at = std::clamp(Along(hwnd, lParam) - s.m_grab, l.m_trackStart, l.m_trackEnd - l.m_thumbLength);
    if (at != s.m_thumbAt) {
        s.m_thumbAt = at;
        Redraw(hwnd);
    }
    const int pos = PosAtThumb(s, l, at);
    // Several pixels can stand for one position; the parent hears of it once. The comparison is
    // with m_trackPos because m_pos may stay put during the drag.
    if (pos == s.m_trackPos)
        return;
    // Stored first, so a parent asking for SIF_TRACKPOS inside its handler reads the new value.
    s.m_trackPos = pos;
    Notify(hwnd, SB_THUMBTRACK, pos);
}

void OnMouseMove(HWND hwnd, ScrollBarState& s, LPARAM lParam)
{
    if (s.m_held == Part::Thumb) {
        OnDrag(hwnd, s, lParam);
    } else if (s.m_held != Part::None) {
        const bool over = PartAt(hwnd, s, lParam) == s.m_held;
        if (over != s.m_over) {
            s.m_over = over;
            Redraw(hwnd);
        }
    }
}

// Repeats the held arrow or page action while the cursor stays on it; a page click stops
// once the thumb has reached the cursor.
void OnRepeat(HWND hwnd, ScrollBarState& s)
{
    if (s.m_held == Part::None || s.m_held == Part::Thumb) {
        KillTimer(hwnd, kRepeatTimer);
        return;
    }
    // The cursor is read afresh because the thumb may have moved under a resting mouse: the spot
    // that was BackPage is then Thumb, and paging pauses.
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(hwnd, &cursor);
    const bool over = PartAt(hwnd, s, MAKELPARAM(WORD(cursor.x), WORD(cursor.y))) == s.m_held;
    if (over != s.m_over) {
        s.m_over = over;
        Redraw(hwnd);
    }
    // The same timer id replaces the longer first delay with the short interval.
    SetTimer(hwnd, kRepeatTimer, kRepeatInterval, nullptr);
    if (over)
        Notify(hwnd, CodeOf(s.m_held), 0);
}

void EndTracking(HWND hwnd, ScrollBarState& s)
{
    // m_trackPos is left as it is, so the parent can still read it while handling
    // SB_THUMBPOSITION.
    s.m_held = Part::None;
    s.m_over = false;
    KillTimer(hwnd, kRepeatTimer);
    Redraw(hwnd);
}

// Ends what the press started: SB_THUMBPOSITION after a drag, then SB_ENDSCROLL.
void OnButtonUp(HWND hwnd, ScrollBarState& s)
{
    const Part held = s.m_held;
    if (held == Part::None)
        return;
    // Copied because, once nothing is held, any SetInfo overwrites m_trackPos with m_pos.
    const int trackPos = s.m_trackPos;
    EndTracking(hwnd, s);
    // m_held is already None, so the WM_CAPTURECHANGED this causes does nothing.
    ReleaseCapture();
    if (held == Part::Thumb) {
        if (!Notify(hwnd, SB_THUMBPOSITION, trackPos))
            return;
        s.m_trackPos = s.m_pos; // the parent has read the track position by now
    }
    Notify(hwnd, SB_ENDSCROLL, 0);
}

// Applies the fields fMask names; returns the new position.
int SetInfo(HWND hwnd, ScrollBarState& s, const SCROLLINFO& info, bool redraw)
{
    if (info.fMask & SIF_RANGE) {
        s.m_min = info.nMin;
        // A maximum below the minimum is raised to it, leaving a range of one position.
        s.m_max = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE)
        s.m_page = info.nPage;
    // A page longer than the range is cut to it: 0..9 with page 20 becomes page 10, and LastPos is
    // then 0.
    const long long range = (long long)s.m_max - s.m_min + 1;
    if ((long long)s.m_page > range)
        s.m_page = UINT(range);
    if (info.fMask & SIF_POS)
        s.m_pos = info.nPos;
    // Done whatever fMask names, since a new range or page can strand the old position: at 90 in
    // 0..99, a page of 30 moves it to 70.
    s.m_pos = Clamp(s, s.m_pos);
    // While the thumb is dragged, the track position belongs to the cursor.
    if (s.m_held != Part::Thumb)
        s.m_trackPos = s.m_pos;
    if (redraw)
        Redraw(hwnd);
    return s.m_pos;
}

BOOL GetInfo(const ScrollBarState& s, SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE) {
        info.nMin = s.m_min;
        info.nMax = s.m_max;
    }
    if (info.fMask & SIF_PAGE)
        info.nPage = s.m_page;
    if (info.fMask & SIF_POS)
        info.nPos = s.m_pos;
    if (info.fMask & SIF_TRACKPOS)
        info.nTrackPos = s.m_trackPos;
    // TRUE when at least one known field was asked for; fields not named keep the caller's values.
    return (info.fMask & SIF_ALL) ? TRUE : FALSE;
}

LRESULT OnScrollMessage(HWND hwnd, ScrollBarState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case SBM_SETSCROLLINFO: // lParam: SCROLLINFO*; wParam: redraw. Returns the new position.
        if (!lParam)
            return s.m_pos;
        return SetInfo(hwnd, s, *reinterpret_cast<const SCROLLINFO*>(lParam), wParam != 0);
    case SBM_GETSCROLLINFO:
        return lParam ? GetInfo(s, *reinterpret_cast<SCROLLINFO*>(lParam)) : FALSE;
    case SBM_SETPOS: { // lParam: redraw. Returns the previous position.
        const int previous = s.m_pos;
        SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, int(wParam), 0};
        SetInfo(hwnd, s, info, lParam != 0);
        return previous;
    }
    case SBM_GETPOS:
        return s.m_pos;
    case SBM_SETRANGE: { // wParam..lParam; returns the previous position.
        const int previous = s.m_pos;
        // The page and position are fitted to the new range as well.
        SCROLLINFO info{sizeof info, SIF_RANGE, int(wParam), int(lParam), 0, 0, 0};
        SetInfo(hwnd, s, info, true);
        return previous;
    }
    case SBM_GETRANGE: // wParam, lParam: int* for the minimum and the maximum.
        if (wParam)
            *reinterpret_cast<int*>(wParam) = s.m_min;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = s.m_max;
        return 0;
    default:
        return 0;
    }
}

// Between creation and destruction, with the window's state (see WindowState.h).
LRESULT ScrollBarProc(HWND hwnd, ScrollBarState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hwnd, &paint);
        Paint(hwnd, s, hdc);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the paint covers everything
    case WM_LBUTTONDOWN:
        OnButtonDown(hwnd, s, lParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(hwnd, s, lParam);
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(hwnd, s);
        return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer)
            OnRepeat(hwnd, s);
        return 0;
    case WM_CAPTURECHANGED: // lost in mid-action: stop without telling the parent
        // lParam is the window gaining the capture; if that is this bar, the action goes on.
        if (s.m_held != Part::None && reinterpret_cast<HWND>(lParam) != hwnd)
            EndTracking(hwnd, s);
        return 0;
    case WM_ENABLE:
        // Active depends on the enabled state, so the thumb appears or disappears with it.
        Redraw(hwnd);
        return 0;
    case SBM_SETSCROLLINFO:
    case SBM_GETSCROLLINFO:
    case SBM_SETPOS:
    case SBM_GETPOS:
    case SBM_SETRANGE:
    case SBM_GETRANGE:
        return OnScrollMessage(hwnd, s, message, wParam, lParam);
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterScrollBarClass()
{
    user::RegisterStateWindowClass<ScrollBarState, ScrollBarProc>(WC_SCROLLBAR);
}

} // namespace platform::controls
