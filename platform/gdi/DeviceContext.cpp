/*
 * Makes, looks up and destroys device contexts, and keeps the drawing state and selected objects
 * each one holds. Every call starts by turning a handle into a DeviceContext and fails with a
 * fixed value when that gives nothing. Selecting marks a bitmap with its context and counts
 * brushes, pens and fonts; DeleteObject reads those marks, so an object in use can't be removed.
 * Window contexts come from a provider installed through SetWindowDcProvider, which must happen
 * before GetDC can serve a window. Pixel calls shift by the context's origin, then clip.
 */
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Stock.h"

#include <algorithm>
#include <utility>

namespace platform::gdi {

namespace {

WindowDcProvider& Provider()
{
    // A function-local static is built on first use, so a provider may be installed even while
    // other statics are still being constructed.
    static WindowDcProvider s_provider;
    return s_provider;
}

std::unique_ptr<DeviceContext> NewDc(DcKind kind)
{
    auto dc = std::make_unique<DeviceContext>();
    dc->m_kind = kind;
    dc->m_brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    dc->m_pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    dc->m_font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    return dc;
}

// Lets go of everything a context holds, without deleting any of it.
void ReleaseSelections(DeviceContext& dc)
{
    // Stock bitmaps carry no owner mark, since several contexts may hold one at once.
    if (Bitmap* bitmap = LookupBitmap(dc.m_bitmap); bitmap && !bitmap->m_stock)
        bitmap->m_selectedInto = nullptr;
    for (HGDIOBJ held : {static_cast<HGDIOBJ>(dc.m_brush), static_cast<HGDIOBJ>(dc.m_pen),
                         static_cast<HGDIOBJ>(dc.m_font)}) {
        if (KindOf(held) == ObjectKind::Brush || KindOf(held) == ObjectKind::Pen || KindOf(held) == ObjectKind::Font)
            --Lookup(held, KindOf(held))->m_selectCount;
    }
}

// Exchanges a counted object and returns the former one, which the caller can select back later.
// The new object must be live, as SelectObject ensures by its kind; the old handle may be empty.
// Reselecting the same object takes one off and adds one, leaving its count unchanged.
template <class Handle>
HGDIOBJ Swap(Handle& slot, HGDIOBJ object)
{
    HGDIOBJ previous = slot;
    if (Object* old = Lookup(previous, KindOf(previous)))
        --old->m_selectCount;
    ++Lookup(object, KindOf(object))->m_selectCount;
    slot = static_cast<Handle>(object);
    return previous;
}

HGDIOBJ SelectBitmap(HDC hdc, DeviceContext& dc, HGDIOBJ object, Bitmap& bitmap)
{
    // Only memory contexts change surface; a window context keeps the target it was created with.
    if (dc.m_kind != DcKind::Memory)
        return nullptr;
    if (!bitmap.m_stock && bitmap.m_selectedInto && bitmap.m_selectedInto != hdc)
        return nullptr; // a bitmap lives in one context at a time
    HGDIOBJ previous = dc.m_bitmap;
    // Unmark the old bitmap before marking the new one: when both are the same, the reverse order
    // would leave a selected bitmap looking free to delete.
    if (Bitmap* old = LookupBitmap(previous); old && !old->m_stock)
        old->m_selectedInto = nullptr;
    if (!bitmap.m_stock)
        bitmap.m_selectedInto = hdc;
    dc.m_bitmap = static_cast<HBITMAP>(object);
    dc.SetTarget(&bitmap);
    return previous;
}

// The device pixel of a logical position, when drawing may touch it.
bool DevicePixel(const DeviceContext& dc, int x, int y, POINT& device)
{
    // Summed in 64 bits, because x = 2147483647 with an origin of 1 would overflow an int and
    // could wrap past the clip test.
    const std::int64_t dx = std::int64_t(x) + dc.m_origin.x;
    const std::int64_t dy = std::int64_t(y) + dc.m_origin.y;
    const RECT clip = dc.DeviceClip();
    if (dx < clip.left || dx >= clip.right || dy < clip.top || dy >= clip.bottom)
        return false;
    device = {LONG(dx), LONG(dy)};
    return true;
}

} // namespace

// The half-open device rectangle drawing may touch, never beyond the target. With a 100 by 50
// target and a clip of (80, -5, 120, 20) it gives (80, 0, 100, 20); no overlap gives an empty
// rectangle, which rejects every pixel.
RECT DeviceContext::DeviceClip() const
{
    if (!m_target)
        return {0, 0, 0, 0};
    RECT bounds{0, 0, m_target->m_width, m_target->m_height};
    if (m_clipToTarget)
        return bounds;
    RECT clip{};
    if (!IntersectRect(&clip, &bounds, &m_clip))
        return {0, 0, 0, 0};
    return clip;
}

void SetWindowDcProvider(WindowDcProvider provider) { Provider() = std::move(provider); }

// The target is borrowed: it isn't marked as selected, so whoever supplies it must keep it alive
// until DestroyTargetDC.
HDC CreateTargetDC(Bitmap* target, HWND window, POINT origin, RECT clip)
{
    auto dc = NewDc(DcKind::Window);
    dc->SetTarget(target);
    dc->m_window = window;
    dc->m_origin = origin;
    dc->m_clip = clip;
    dc->m_clipToTarget = false;
    return static_cast<HDC>(AddObject(ObjectKind::Dc, std::move(dc)));
}

void DestroyTargetDC(HDC hdc)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc || dc->m_kind != DcKind::Window)
        return;
    ReleaseSelections(*dc);
    RemoveObject(hdc);
}

} // namespace platform::gdi

using namespace platform::gdi;

HDC GetDC(HWND hWnd)
{
    // The flag tells the provider which call is asking: false here, true from GetWindowDC.
    if (hWnd)
        return Provider().get ? Provider().get(hWnd, false) : nullptr;
    return static_cast<HDC>(AddObject(ObjectKind::Dc, NewDc(DcKind::Screen)));
}

HDC GetWindowDC(HWND hWnd)
{
    if (!hWnd)
        return GetDC(nullptr);
    return Provider().get ? Provider().get(hWnd, true) : nullptr;
}

// Undoes GetDC and GetWindowDC. A screen context was made for that one call and is destroyed here,
// whatever hWnd says; a window context goes back to the provider, which decides the result. Memory
// contexts give 0, as they belong to DeleteDC.
int ReleaseDC(HWND hWnd, HDC hdc)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc)
        return 0;
    if (dc->m_kind == DcKind::Screen) {
        ReleaseSelections(*dc);
        RemoveObject(hdc);
        return 1;
    }
    if (dc->m_kind == DcKind::Window && Provider().release)
        return Provider().release(hWnd, hdc);
    return 0;
}

HDC CreateCompatibleDC(HDC hdc)
{
    // The given context is only checked for being live; null is accepted too.
    if (hdc && !LookupDc(hdc))
        return nullptr;
    auto dc = NewDc(DcKind::Memory);
    dc->m_bitmap = DefaultBitmap();
    dc->SetTarget(LookupBitmap(dc->m_bitmap));
    // These counts balance the decrements ReleaseSelections makes in DeleteDC.
    ++Lookup(dc->m_brush, ObjectKind::Brush)->m_selectCount;
    ++Lookup(dc->m_pen, ObjectKind::Pen)->m_selectCount;
    ++Lookup(dc->m_font, ObjectKind::Font)->m_selectCount;
    return static_cast<HDC>(AddObject(ObjectKind::Dc, std::move(dc)));
}

BOOL DeleteDC(HDC hdc)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc || dc->m_kind != DcKind::Memory)
        return FALSE;
    ReleaseSelections(*dc);
    RemoveObject(hdc);
    return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto brush = std::make_unique<Brush>();
    brush->m_color = color & 0x00FFFFFF;
    return static_cast<HBRUSH>(AddObject(ObjectKind::Brush, std::move(brush)));
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    if (style != PS_SOLID && style != PS_DOT && style != PS_NULL)
        return nullptr;
    auto pen = std::make_unique<Pen>();
    pen->m_style = style;
    // Widths of zero or less become one pixel.
    pen->m_width = std::max(1, width);
    pen->m_color = color & 0x00FFFFFF;
    return static_cast<HPEN>(AddObject(ObjectKind::Pen, std::move(pen)));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc)
        return nullptr;
    switch (KindOf(object)) {
    case ObjectKind::Bitmap:
        return SelectBitmap(hdc, *dc, object, *LookupBitmap(object));
    case ObjectKind::Brush:
        return Swap(dc->m_brush, object);
    case ObjectKind::Pen:
        return Swap(dc->m_pen, object);
    case ObjectKind::Font:
        return Swap(dc->m_font, object);
    default:
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object)
{
    const ObjectKind kind = KindOf(object);
    if (kind == ObjectKind::Free || kind == ObjectKind::Dc)
        return FALSE;
    Object* found = Lookup(object, kind);
    // Deleting a stock object reports success but leaves it in place, even while it is selected.
    if (found->m_stock)
        return TRUE;
    if (found->m_selectedInto || found->m_selectCount > 0)
        return FALSE; // still selected: the holder must select it out first
    RemoveObject(object);
    return TRUE;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc)
        return CLR_INVALID;
    return std::exchange(dc->m_bkColor, color);
}

COLORREF GetBkColor(HDC hdc)
{
    DeviceContext* dc = LookupDc(hdc);
    return dc ? dc->m_bkColor : CLR_INVALID;
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc)
        return CLR_INVALID;
    return std::exchange(dc->m_textColor, color);
}

COLORREF GetTextColor(HDC hdc)
{
    DeviceContext* dc = LookupDc(hdc);
    return dc ? dc->m_textColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode)
{
    DeviceContext* dc = LookupDc(hdc);
    // Zero can signal failure because neither valid mode is 0.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return std::exchange(dc->m_bkMode, mode);
}

int GetBkMode(HDC hdc)
{
    DeviceContext* dc = LookupDc(hdc);
    return dc ? dc->m_bkMode : 0;
}

int SetStretchBltMode(HDC hdc, int mode)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return std::exchange(dc->m_stretchMode, mode);
}

int GetStretchBltMode(HDC hdc)
{
    DeviceContext* dc = LookupDc(hdc);
    return dc ? dc->m_stretchMode : 0;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc || !dc->Target())
        return CLR_INVALID;
    POINT device{};
    if (!DevicePixel(*dc, x, y, device))
        return CLR_INVALID;
    return WordToColor(dc->Target()->Row(device.y)[device.x] & 0x00FFFFFF);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc || !dc->Target())
        return CLR_INVALID;
    POINT device{};
    if (!DevicePixel(*dc, x, y, device))
        return CLR_INVALID;
    // DrawingTarget counts as a write to the surface, so it is asked for only once the pixel is
    // known to lie inside the clip.
    Bitmap& target = dc->DrawingTarget();
    const std::uint32_t word = target.m_monochrome ? ColorToMonoWord(color) : ColorToWord(color & 0x00FFFFFF);
    target.Row(device.y)[device.x] = word;
    // Returns the colour actually stored, which on a monochrome target can differ from the one
    // asked for.
    return WordToColor(word);
}
