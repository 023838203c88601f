/*
 * Copies, stretches and fills rectangles and draws lines and frames on the bitmaps selected into
 * device contexts. The calls look up their handles, add the context's origin to logical
 * coordinates, clip to its device clip and combine pattern, source and destination words through a
 * raster operation code. Fills, frames and lines end in PatternFill, while BitBlt and StretchBlt
 * walk source and destination rows themselves. StretchBlt hands unscaled copies to BitBlt and
 * operations without a source to PatBlt. Coordinates are widened to 64 bits before they are added,
 * so extreme arguments do not wrap.
 */
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/RasterOps.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform::gdi {

namespace {

// How source words become destination words when the two bitmaps differ in kind:
// monochrome to colour takes the destination's text (0) and background (1) colours;
// colour to monochrome gives 1 exactly where the source equals the source's background.
struct SourceConversion {
    enum class Kind { None, MonoToColor, ColorToMono } m_kind = Kind::None;
    std::uint32_t m_zero = 0;
    std::uint32_t m_one = 0;
    std::uint32_t m_key = 0;

    std::uint32_t operator()(std::uint32_t word) const
    {
        // The top byte is masked off before the tests, so only the colour bits decide. In the
        // monochrome case any non-zero colour counts as 1.
        switch (m_kind) {
        case Kind::MonoToColor:
            return (word & 0x00FFFFFF) ? m_one : m_zero;
        case Kind::ColorToMono:
            return (word & 0x00FFFFFF) == m_key ? kWhiteWord : 0;
        default:
            return word;
        }
    }
};

// Both contexts must have a bitmap, which the callers check first. Two bitmaps of the same kind
// leave the conversion at None, and words then pass through unchanged.
SourceConversion ConversionFor(const DeviceContext& src, const DeviceContext& dst)
{
    SourceConversion conversion;
    if (src.Target()->m_monochrome && !dst.Target()->m_monochrome) {
        conversion.m_kind = SourceConversion::Kind::MonoToColor;
        conversion.m_zero = ColorToWord(dst.m_textColor & 0x00FFFFFF);
        conversion.m_one = ColorToWord(dst.m_bkColor & 0x00FFFFFF);
    } else if (!src.Target()->m_monochrome && dst.Target()->m_monochrome) {
        conversion.m_kind = SourceConversion::Kind::ColorToMono;
        conversion.m_key = ColorToWord(src.m_bkColor & 0x00FFFFFF);
    }
    return conversion;
}

// The brush colour as a destination word; false when the brush paints nothing.
bool BrushWord(const DeviceContext& dc, HBRUSH handle, std::uint32_t& word)
{
    // The word is left untouched on failure. An unknown handle and a null brush give the same
    // answer here, so callers that must tell them apart look the brush up again.
    const Brush* brush = LookupBrush(handle);
    if (!brush || brush->m_null)
        return false;
    word = dc.Target()->m_monochrome ? ColorToMonoWord(brush->m_color) : ColorToWord(brush->m_color);
    return true;
}

// Half-open edges: right and bottom lie just outside. Intersecting rectangles that do not meet
// leaves right below left or bottom below top, which Empty() also catches.
struct DeviceRect {
    std::int64_t left, top, right, bottom;
    bool Empty() const { return right <= left || bottom <= top; }
    void Intersect(const RECT& r)
    {
        left = std::max<std::int64_t>(left, r.left);
        top = std::max<std::int64_t>(top, r.top);
        right = std::min<std::int64_t>(right, r.right);
        bottom = std::min<std::int64_t>(bottom, r.bottom);
    }
};

DeviceRect ToDevice(const DeviceContext& dc, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h)
{
    const std::int64_t left = x + dc.m_origin.x;
    const std::int64_t top = y + dc.m_origin.y;
    DeviceRect r{left, top, left + w, top + h};
    // With an origin of 5, a logical x of 10 and a width of 20 give 15 to 35, and a clip ending at
    // 30 cuts that to 15 to 30. The clip's edges are 32-bit, so the edges of a non-empty result
    // fit in an int.
    r.Intersect(dc.DeviceClip());
    return r;
}

} // namespace

// Fills a logical rectangle through a raster operation with a given pattern word.
void PatternFill(DeviceContext& dc, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
                 std::uint8_t code, std::uint32_t pattern)
{
    // A width or height of 0 or less comes out empty and draws nothing, so callers that accept
    // negative extents must turn them round first. The code must not use a source, since RopRow
    // gets a null one.
    const DeviceRect r = ToDevice(dc, x, y, w, h);
    if (r.Empty())
        return;
    Bitmap& target = dc.DrawingTarget();
    for (std::int64_t row = r.top; row < r.bottom; ++row)
        RopRow(code, target.Row(int(row)) + r.left, nullptr, pattern, int(r.right - r.left));
}

} // namespace platform::gdi

using namespace platform::gdi;

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    DeviceContext* dst = LookupDc(hdc);
    if (!dst || !dst->Target())
        return FALSE;
    const std::uint8_t code = RopCode(rop);
    DeviceContext* src = nullptr;
    // The source context is looked up only when the operation reads it, so hdcSrc may be null for
    // a pure pattern or destination operation.
    if (RopUsesSource(code)) {
        src = LookupDc(hdcSrc);
        if (!src || !src->Target())
            return FALSE;
    }
    std::uint32_t pattern = 0;
    // A brush that paints nothing makes the call succeed without touching the destination.
    if (RopUsesPattern(code) && !BrushWord(*dst, dst->m_brush, pattern))
        return TRUE;
    if (cx <= 0 || cy <= 0)
        return TRUE;
    DeviceRect r = ToDevice(*dst, x, y, cx, cy);
    std::int64_t offsetX = 0, offsetY = 0; // source device position minus destination device position
    if (src) {
        offsetX = std::int64_t(x1) + src->m_origin.x - (std::int64_t(x) + dst->m_origin.x);
        offsetY = std::int64_t(y1) + src->m_origin.y - (std::int64_t(y) + dst->m_origin.y);
        // Cuts the destination to the pixels that have a source pixel. With zero origins, a source
        // 100 wide, x = 50 and x1 = 80, offsetX is 30 and the allowed range is -30 to 70. A copy
        // 40 wide then shrinks from 50..90 to 50..70 and reads source columns 80 to 99. The clamps
        // keep the narrowing to LONG from wrapping.
        r.Intersect(RECT{LONG(std::clamp<std::int64_t>(-offsetX, INT32_MIN, INT32_MAX)),
                         LONG(std::clamp<std::int64_t>(-offsetY, INT32_MIN, INT32_MAX)),
                         LONG(std::clamp<std::int64_t>(src->Target()->m_width - offsetX, INT32_MIN, INT32_MAX)),
                         LONG(std::clamp<std::int64_t>(src->Target()->m_height - offsetY, INT32_MIN, INT32_MAX))});
    }
    if (r.Empty())
        return TRUE;
    const int width = int(r.right - r.left);
    Bitmap& target = dst->DrawingTarget();
    if (!src) {
        for (std::int64_t row = r.top; row < r.bottom; ++row)
            RopRow(code, target.Row(int(row)) + r.left, nullptr, pattern, width);
        return TRUE;
    }
    const SourceConversion convert = ConversionFor(*src, *dst);
    // Compares the bitmaps, not the contexts, because the overlap lies in the pixels.
    const bool sameBitmap = src->Target() == dst->Target();
    const bool direct = convert.m_kind == SourceConversion::Kind::None && !sameBitmap;
    // A copy within one bitmap reads everything first, so overlapping areas come out whole.
    std::vector<std::uint32_t> staged;
    if (sameBitmap) {
        // Holds only the clipped area, packed without gaps, so a row is found at (row - r.top) *
        // width.
        staged.resize(std::size_t(width) * std::size_t(r.bottom - r.top));
        for (std::int64_t row = r.top; row < r.bottom; ++row)
            std::copy_n(src->Target()->Row(int(row + offsetY)) + r.left + offsetX, width,
                        staged.begin() + (row - r.top) * width);
    }
    std::vector<std::uint32_t> line(direct ? 0 : std::size_t(width));
    for (std::int64_t row = r.top; row < r.bottom; ++row) {
        const std::uint32_t* source = sameBitmap ? staged.data() + (row - r.top) * width
                                                 : src->Target()->Row(int(row + offsetY)) + r.left + offsetX;
        // Converted words go into a scratch line because the source bitmap itself must not change.
        // Without conversion or staging, RopRow reads the source row in place.
        if (!direct) {
            for (int i = 0; i < width; ++i)
                line[std::size_t(i)] = convert(source[i]);
            source = line.data();
        }
        RopRow(code, target.Row(int(row)) + r.left, source, pattern, width);
    }
    return TRUE;
}

namespace {

// The run of source pixels [start, end) that falls on destination pixel i of an axis,
// cut to the source bitmap's extent [0, limit) once the origin is added.
struct Span {
    std::int64_t m_start;
    std::int64_t m_end;
};

Span MapPixel(std::int64_t i, std::int64_t destLength, std::int64_t srcLength, bool mirror, std::int64_t origin,
              std::int64_t limit)
{
    if (mirror)
        i = destLength - 1 - i;
    // Shrinking 10 pixels to 4 gives the runs [0,2), [2,5), [5,7) and [7,10), with no gap or
    // overlap. When enlarging, the rounded ends can coincide, and start + 1 keeps one pixel in the
    // run.
    const std::int64_t start = i * srcLength / destLength;
    const std::int64_t end = std::max(start + 1, (i + 1) * srcLength / destLength);
    // A run wholly outside the bitmap has both ends clamped to the same value, and the caller
    // skips that empty span. With origin -5, the run [0,2) becomes [0,0).
    return {std::clamp<std::int64_t>(origin + start, 0, limit), std::clamp<std::int64_t>(origin + end, 0, limit)};
}

} // namespace

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop)
{
    // Equal positive extents need no scaling. Negative ones stay here even when equal, since
    // BitBlt draws nothing for them.
    if (wDest == wSrc && hDest == hSrc && wDest > 0 && hDest > 0)
        return BitBlt(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, rop);
    DeviceContext* dst = LookupDc(hdcDest);
    if (!dst || !dst->Target())
        return FALSE;
    const std::uint8_t code = RopCode(rop);
    if (!RopUsesSource(code))
        return PatBlt(hdcDest, xDest, yDest, wDest, hDest, rop);
    DeviceContext* src = LookupDc(hdcSrc);
    if (!src || !src->Target())
        return FALSE;
    std::uint32_t pattern = 0;
    if (RopUsesPattern(code) && !BrushWord(*dst, dst->m_brush, pattern))
        return TRUE;
    if (wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0)
        return TRUE;
    // Opposite signs of the two widths (or heights) mirror the picture.
    const bool mirrorX = (wDest < 0) != (wSrc < 0);
    const bool mirrorY = (hDest < 0) != (hSrc < 0);
    const std::int64_t dw = std::abs(std::int64_t(wDest)), dh = std::abs(std::int64_t(hDest));
    const std::int64_t sw = std::abs(std::int64_t(wSrc)), sh = std::abs(std::int64_t(hSrc));
    // A negative extent reaches back from the given corner: xDest = 100 with wDest = -20 covers 80
    // to 99. The signs have already been used for mirroring, so only the lower corner and the
    // absolute size are needed from here on.
    const std::int64_t dLeft = std::min<std::int64_t>(xDest, std::int64_t(xDest) + wDest);
    const std::int64_t dTop = std::min<std::int64_t>(yDest, std::int64_t(yDest) + hDest);
    const std::int64_t sLeft = std::min<std::int64_t>(xSrc, std::int64_t(xSrc) + wSrc) + src->m_origin.x;
    const std::int64_t sTop = std::min<std::int64_t>(ySrc, std::int64_t(ySrc) + hSrc) + src->m_origin.y;
    const DeviceRect r = ToDevice(*dst, dLeft, dTop, dw, dh);
    if (r.Empty())
        return TRUE;
    // The unclipped corner, so clipping does not shift the picture. If the destination starts at
    // -10 and is cut at 0, column 0 still maps as pixel 10.
    const std::int64_t baseX = dLeft + dst->m_origin.x, baseY = dTop + dst->m_origin.y;
    const SourceConversion convert = ConversionFor(*src, *dst);
    const Bitmap& source = *src->Target();
    const int mode = dst->m_stretchMode;
    // Source pixels that several destination pixels share or drop: the default mode keeps
    // black by AND-ing the dropped ones in, the opposite mode keeps white by OR.
    auto combine = [mode](std::uint32_t a, std::uint32_t b) {
        // Any other mode keeps the first pixel of the run and drops the rest.
        return mode == BLACKONWHITE ? (a & b) : mode == WHITEONBLACK ? (a | b) : a;
    };
    // When source and destination are one bitmap, read from a copy of it as it was.
    std::vector<std::uint32_t> staged;
    const bool sameBitmap = src->Target() == dst->Target();
    if (sameBitmap) {
        // The whole bitmap is copied, since the runs are worked out only inside the loop. Reading
        // through Row() stores the copy top-down whichever way the bitmap lies in memory.
        staged.resize(std::size_t(source.m_width) * std::size_t(source.m_height));
        for (int y = 0; y < source.m_height; ++y)
            std::copy_n(source.Row(y), source.m_width, staged.begin() + std::ptrdiff_t(y) * source.m_width);
    }
    auto sourceRow = [&](std::int64_t y) -> const std::uint32_t* {
        return sameBitmap ? staged.data() + y * source.m_width : source.Row(int(y));
    };
    Bitmap& target = dst->DrawingTarget();
    for (std::int64_t row = r.top; row < r.bottom; ++row) {
        const Span ySpan = MapPixel(row - baseY, dh, sh, mirrorY, sTop, source.m_height);
        if (ySpan.m_start >= ySpan.m_end)
            continue;
        std::uint32_t* out = target.Row(int(row));
        for (std::int64_t col = r.left; col < r.right; ++col) {
            const Span xSpan = MapPixel(col - baseX, dw, sw, mirrorX, sLeft, source.m_width);
            if (xSpan.m_start >= xSpan.m_end)
                continue;
            // Starts from the first pixel, which the loops then meet again. That changes nothing,
            // because AND or OR of a value with itself is the same value.
            std::uint32_t value = sourceRow(ySpan.m_start)[xSpan.m_start];
            for (std::int64_t sy = ySpan.m_start; sy < ySpan.m_end; ++sy) {
                const std::uint32_t* in = sourceRow(sy);
                for (std::int64_t sx = xSpan.m_start; sx < xSpan.m_end; ++sx)
                    value = combine(value, in[sx]);
            }
            // Pixels are combined as raw source words and converted afterwards. For a monochrome
            // source, black and white are therefore merged before the text and background colours
            // replace them.
            out[col] = Rop3(code, pattern, convert(value), out[col]);
        }
    }
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc || !dc->Target())
        return FALSE;
    const std::uint8_t code = RopCode(rop);
    if (RopUsesSource(code))
        return FALSE;
    std::uint32_t pattern = 0;
    if (RopUsesPattern(code) && !BrushWord(*dc, dc->m_brush, pattern))
        return TRUE;
    // Negative extents count from the other corner.
    const std::int64_t left = std::min<std::int64_t>(x, std::int64_t(x) + w);
    // With y = 50 and h = -20 the fill covers rows 30 to 49.
    const std::int64_t top = std::min<std::int64_t>(y, std::int64_t(y) + h);
    PatternFill(*dc, left, top, std::abs(std::int64_t(w)), std::abs(std::int64_t(h)), code, pattern);
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc || !dc->Target() || !rect)
        return 0;
    std::uint32_t word = 0;
    // A null brush is a valid object that paints nothing and returns 1; a handle that is no brush
    // returns 0.
    if (!BrushWord(*dc, brush, word))
        return LookupBrush(brush) ? 1 : 0;
    // Code 0xF0 is that of PATCOPY: the result is the pattern word, whatever the destination held.
    // An inverted rectangle is not turned round and draws nothing.
    PatternFill(*dc, rect->left, rect->top, std::int64_t(rect->right) - rect->left,
                std::int64_t(rect->bottom) - rect->top, 0xF0, word);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc || !dc->Target() || !rect)
        return 0;
    std::uint32_t word = 0;
    if (!BrushWord(*dc, brush, word))
        return LookupBrush(brush) ? 1 : 0;
    const std::int64_t w = std::int64_t(rect->right) - rect->left, h = std::int64_t(rect->bottom) - rect->top;
    if (w <= 0 || h <= 0)
        return 1;
    // The edges lie inside the rectangle: for 0,0 to 10,5 they are rows 0 and 4 and columns 0 and
    // 9. Corners are painted twice, which does no harm as the operation ignores the old pixel.
    PatternFill(*dc, rect->left, rect->top, w, 1, 0xF0, word);
    PatternFill(*dc, rect->left, std::int64_t(rect->bottom) - 1, w, 1, 0xF0, word);
    PatternFill(*dc, rect->left, rect->top, 1, h, 0xF0, word);
    PatternFill(*dc, std::int64_t(rect->right) - 1, rect->top, 1, h, 0xF0, word);
    return 1;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->m_penPos;
    dc->m_penPos = {x, y};
    return TRUE;
}

// Draws from the pen position to (x, y), the end point itself left out, as lines join.
BOOL LineTo(HDC hdc, int x, int y)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    const Pen* pen = LookupPen(dc->m_pen);
    const POINT from = dc->m_penPos;
    // The pen moves before the checks below, so a context without a bitmap or with a null pen
    // still advances for the next line.
    dc->m_penPos = {x, y};
    if (!dc->Target() || !pen || pen->m_style == PS_NULL)
        return TRUE;
    const std::uint32_t word = dc->Target()->m_monochrome ? ColorToMonoWord(pen->m_color) : ColorToWord(pen->m_color);
    std::int64_t cx = from.x, cy = from.y;
    // Integer line stepping with dy held negative. From (0,0) to (4,2), dx is 4, dy is -2 and the
    // error starts at 2; the pixels drawn are (0,0), (1,1), (2,1) and (3,2).
    const std::int64_t dx = std::abs(std::int64_t(x) - cx), dy = -std::abs(std::int64_t(y) - cy);
    const int stepX = cx < x ? 1 : -1, stepY = cy < y ? 1 : -1;
    std::int64_t error = dx + dy;
    for (std::int64_t n = 0; !(cx == x && cy == y); ++n) {
        // A dotted pen paints every other pixel, beginning with the first, and the pattern starts
        // afresh with each call.
        if (pen->m_style != PS_DOT || n % 2 == 0)
            PatternFill(*dc, cx, cy, 1, 1, 0xF0, word);
        // Both tests use the error from before either step, which lets one round move along both
        // axes.
        const std::int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            cx += stepX;
        }
        if (twice <= dx) {
            error += dx;
            cy += stepY;
        }
    }
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc)
        return FALSE;
    if (!dc->Target() || right <= left || bottom <= top)
        return TRUE;
    std::uint32_t word = 0;
    // The interior is filled first and the border drawn over its outer pixels. A null brush leaves
    // the interior as it was but does not stop the border.
    if (BrushWord(*dc, dc->m_brush, word))
        PatternFill(*dc, left, top, std::int64_t(right) - left, std::int64_t(bottom) - top, 0xF0, word);
    const Pen* pen = LookupPen(dc->m_pen);
    if (pen && pen->m_style != PS_NULL) {
        const std::uint32_t penWord =
            dc->Target()->m_monochrome ? ColorToMonoWord(pen->m_color) : ColorToWord(pen->m_color);
        const std::int64_t w = std::int64_t(right) - left, h = std::int64_t(bottom) - top;
        PatternFill(*dc, left, top, w, 1, 0xF0, penWord);
        PatternFill(*dc, left, std::int64_t(bottom) - 1, w, 1, 0xF0, penWord);
        PatternFill(*dc, left, top, 1, h, 0xF0, penWord);
        PatternFill(*dc, std::int64_t(right) - 1, top, 1, h, 0xF0, penWord);
    }
    return TRUE;
}
