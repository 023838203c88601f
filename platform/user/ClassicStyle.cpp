/*
 * Paints the bevels, faces and marks of the controls from filled rectangles and single pixels, and
 * their labels with DrawTextA. The edge and face functions return the rectangle left inside, which
 * is where a caller puts its content. No state is kept between calls: system colours are looked up
 * on each one, so a changed colour shows at the next paint. A RECT excludes its right and bottom,
 * whereas the end points given to Line are drawn.
 */
#include "platform/user/ClassicStyle.h"

namespace platform::user::classic {

namespace {

void Line(HDC hdc, int x0, int y0, int x1, int y1, COLORREF color)
{
    // Horizontal or vertical runs, end points included.
    const RECT rect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
    // The added 1 turns inclusive end points into the exclusive right and bottom FillRect expects;
    // equal end points give one pixel.
    FillSolid(hdc, rect, color);
}

// Top and left in one colour, bottom and right in another.
void Frame(HDC hdc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    // The top and left runs stop a pixel short, which leaves the top-right and bottom-left corners
    // to the other colour. For {0, 0, 10, 10} the top run covers x 0 to 8 and the right column is
    // x = 9.
    Line(hdc, r.left, r.top, r.right - 2, r.top, topLeft);
    Line(hdc, r.left, r.top, r.left, r.bottom - 2, topLeft);
    Line(hdc, r.left, r.bottom - 1, r.right - 1, r.bottom - 1, bottomRight);
    Line(hdc, r.right - 1, r.top, r.right - 1, r.bottom - 1, bottomRight);
}

} // namespace

void FillSolid(HDC hdc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(hdc, &rect, brush);
    // The brush lives for one fill; kept, it would leak a GDI object per call.
    DeleteObject(brush);
}

RECT DrawEdge(HDC hdc, const RECT& rect, Edge edge)
{
    const COLORREF light = GetSysColor(COLOR_3DLIGHT), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    RECT r = rect;
    switch (edge) {
    case Edge::Raised:
        Frame(hdc, r, highlight, dark);
        InflateRect(&r, -1, -1);
        Frame(hdc, r, light, shadow);
        break;
    case Edge::Sunken:
        Frame(hdc, r, shadow, highlight);
        InflateRect(&r, -1, -1);
        Frame(hdc, r, dark, light);
        break;
    case Edge::RaisedThin:
        Frame(hdc, r, highlight, shadow);
        break;
    case Edge::SunkenThin:
        Frame(hdc, r, shadow, highlight);
        break;
    case Edge::Etched: {
        // Two one-pixel frames, the second shifted down and right by one. In a 10 × 10 rectangle
        // at the origin the shadow spans 0 to 8 and the highlight 1 to 9; they cross at (8, 1) and
        // (1, 8), where the later highlight wins.
        RECT outer{r.left, r.top, r.right - 1, r.bottom - 1};
        Frame(hdc, outer, shadow, shadow);
        RECT inner{r.left + 1, r.top + 1, r.right, r.bottom};
        Frame(hdc, inner, highlight, highlight);
        break;
    }
    }
    // Raised and Sunken have already shrunk r once, so a 20 × 20 rectangle at the origin comes
    // back as {2, 2, 18, 18}, against {1, 1, 19, 19} for the thin edges.
    InflateRect(&r, -1, -1);
    return r;
}

RECT DrawButtonFace(HDC hdc, const RECT& rect, bool pressed, bool isDefault, bool flat)
{
    RECT r = rect;
    // The black frame takes the outermost pixel and the rest is drawn inside it, so a default
    // button keeps its outer size.
    if (isDefault) {
        FrameRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&r, -1, -1);
    }
    RECT inner;
    if (flat) {
        FrameRect(hdc, &r, GetSysColorBrush(pressed ? COLOR_BTNSHADOW : COLOR_WINDOWFRAME));
        inner = r;
        InflateRect(&inner, -1, -1);
    } else if (pressed) {
        // A pressed button: a thin shadow frame, the face moved down and right.
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        // One pixel in, where the raised edge takes two: the returned rectangle is larger while
        // the button is pressed.
        inner = r;
        InflateRect(&inner, -1, -1);
    } else {
        inner = DrawEdge(hdc, r, Edge::Raised);
    }
    FillSolid(hdc, inner, GetSysColor(COLOR_BTNFACE));
    return inner;
}

RECT DrawCheckedButtonFace(HDC hdc, const RECT& rect, bool isDefault, bool flat)
{
    RECT r = rect;
    if (isDefault) {
        FrameRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&r, -1, -1);
    }
    RECT inner = r;
    if (flat) {
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        InflateRect(&inner, -1, -1);
    } else {
        // Two pixels a side go to the sunken edge, one to the flat frame above.
        inner = DrawEdge(hdc, r, Edge::Sunken);
    }
    FillDither(hdc, inner, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNFACE));
    return inner;
}

void DrawFocusRect(HDC hdc, const RECT& rect)
{
    // Every other pixel inverted, so the dots show on any face.
    for (int x = rect.left; x < rect.right; x += 2) {
        // Inverting is its own undo: drawing the same rectangle again restores the pixels.
        PatBlt(hdc, x, rect.top, 1, 1, DSTINVERT);
        PatBlt(hdc, x, rect.bottom - 1, 1, 1, DSTINVERT);
    }
    // The sides start two rows down and stop before the bottom row, because a corner dot already
    // inverted by the loop above would vanish if inverted again.
    for (int y = rect.top + 2; y < rect.bottom - 1; y += 2) {
        PatBlt(hdc, rect.left, y, 1, 1, DSTINVERT);
        PatBlt(hdc, rect.right - 1, y, 1, 1, DSTINVERT);
    }
}

void DrawCheckBox(HDC hdc, int x, int y, bool checked, bool enabled, bool pressed)
{
    const RECT box{x, y, x + 13, y + 13};
    // The edge takes two pixels a side, so 9 × 9 remain, x + 2 to x + 10.
    const RECT inner = DrawEdge(hdc, box, Edge::Sunken);
    FillSolid(hdc, inner, GetSysColor(enabled && !pressed ? COLOR_WINDOW : COLOR_BTNFACE));
    if (!checked)
        return;
    const COLORREF mark = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    // A 7-pixel tick, three pixels thick, from (x+3, y+5) down to (x+5, y+7) and up to (x+9, y+3).
    for (int i = 0; i < 7; ++i) {
        const int px = x + 3 + i;
        // The strokes join without a gap: i = 2 gives y + 7 and i = 3 gives y + 6. With two more
        // rows below each start the mark reaches y + 9, still inside the field.
        const int py = i < 3 ? y + 5 + i : y + 9 - i;
        Line(hdc, px, py, px, py + 2, mark);
    }
}

void DrawRadioButton(HDC hdc, int x, int y, bool checked, bool enabled, bool pressed)
{
    // Rows of the 12 × 12 circle: where the outer ring's halves and the inside lie.
    static const char* const kRows[12] = {
        "....SSSS....", "..SSDDDDSS..", ".SDDwwwwDDH.", ".SDwwwwwwLH.", "SDwwwwwwwwLH", "SDwwwwwwwwLH",
        "SDwwwwwwwwLH", "SDwwwwwwwwLH", ".SDwwwwwwLH.", ".HLLwwwwLLH.", "..HHLLLLHH..", "....HHHH....",
    };
    const COLORREF inside = GetSysColor(enabled && !pressed ? COLOR_WINDOW : COLOR_BTNFACE);
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 12; ++col) {
            COLORREF color;
            switch (kRows[row][col]) {
            case 'S': color = GetSysColor(COLOR_BTNSHADOW); break;
            case 'D': color = GetSysColor(COLOR_3DDKSHADOW); break;
            case 'H': color = GetSysColor(COLOR_BTNHIGHLIGHT); break;
            case 'L': color = GetSysColor(COLOR_3DLIGHT); break;
            case 'w': color = inside; break;
            // Dots in the table leave the pixel alone, so the parent's background shows around the
            // circle.
            default: continue;
            }
            SetPixel(hdc, x + col, y + row, color);
        }
    // The dot is 4 × 4, columns and rows 4 to 7 of 12, hence exactly centred.
    if (checked)
        FillSolid(hdc, {x + 4, y + 4, x + 8, y + 8}, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
}

void DrawArrow(HDC hdc, const RECT& rect, Arrow arrow, bool enabled)
{
    const int cx = (rect.left + rect.right) / 2;
    const int cy = (rect.top + rect.bottom) / 2;
    // A third of the shorter side, held to 1 to 4: 16 pixels give 4, 9 give 3, and 2 give 1 rather
    // than nothing.
    const int size = std::max(1, std::min(4, std::min(rect.right - rect.left, rect.bottom - rect.top) / 3));
    auto draw = [&](int dx, int dy, COLORREF color) {
        for (int i = 0; i < size; ++i) {
            switch (arrow) {
            // Each step draws a run of 2i + 1 pixels, starting at the tip. For size 4 pointing up
            // these are 1, 3, 5 and 7 pixels wide on rows cy - 2 to cy + 1.
            case Arrow::Up: Line(hdc, cx - i + dx, cy - size / 2 + i + dy, cx + i + dx, cy - size / 2 + i + dy, color); break;
            case Arrow::Down: Line(hdc, cx - i + dx, cy + size / 2 - i + dy, cx + i + dx, cy + size / 2 - i + dy, color); break;
            case Arrow::Left: Line(hdc, cx - size / 2 + i + dx, cy - i + dy, cx - size / 2 + i + dx, cy + i + dy, color); break;
            case Arrow::Right: Line(hdc, cx + size / 2 - i + dx, cy - i + dy, cx + size / 2 - i + dx, cy + i + dy, color); break;
            }
        }
    };
    if (enabled) {
        draw(0, 0, GetSysColor(COLOR_BTNTEXT));
    } else {
        // The highlight copy goes first, so the grey arrow covers it except along its lower right.
        draw(1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        draw(0, 0, GetSysColor(COLOR_GRAYTEXT));
    }
}

void DrawLabel(HDC hdc, const char* text, RECT rect, UINT format, bool enabled)
{
    // With an opaque background the grey text would wipe out the highlight copy beneath it. The
    // mode and text colour belong to the caller's context and are put back.
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    if (enabled) {
        const COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        DrawTextA(hdc, text, -1, &rect, format);
        SetTextColor(hdc, old);
    } else {
        // Embossed: a white copy one pixel down-right under the grey text.
        RECT shifted = rect;
        OffsetRect(&shifted, 1, 1);
        const COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextA(hdc, text, -1, &shifted, format);
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextA(hdc, text, -1, &rect, format);
        SetTextColor(hdc, old);
    }
    SetBkMode(hdc, oldMode);
}

void FillDither(HDC hdc, const RECT& rect, COLORREF even, COLORREF odd)
{
    // Everything gets the odd colour at once, and then half the pixels are overwritten.
    FillSolid(hdc, rect, odd);
    // Each row starts at the first x where x + y is even: with left 3 and y 4 the sum is odd, so
    // it starts at x = 4. The pattern depends on coordinates, not on the rectangle, so adjoining
    // fills in one context line up.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left + ((rect.left + y) & 1); x < rect.right; x += 2)
            SetPixel(hdc, x, y, even);
}

void DrawSliderThumb(HDC hdc, const RECT& rect, ThumbPoint point, bool enabled)
{
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), light = GetSysColor(COLOR_3DLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // The number of rows that taper; zero makes every inset zero and the thumb a plain rectangle.
    const int half = point == ThumbPoint::None ? 0 : (width - 1) / 2;
    for (int row = 0; row < height; ++row) {
        // Rows near the tip are narrower by one pixel a side per row: 45-degree edges.
        const int fromTip = point == ThumbPoint::Down ? height - 1 - row : row;
        // Width 11 gives half = 5: the tip row is inset by 5, a single pixel, and from the sixth
        // row on the inset is 0. An even width ends in a two-pixel tip.
        const int inset = std::max(0, half - fromTip);
        const int y = rect.top + row, x0 = rect.left + inset, x1 = rect.right - 1 - inset;
        for (int x = x0; x <= x1; ++x)
            SetPixel(hdc, x, y, !enabled && (x + y) % 2 ? highlight : face);
        // The inner lines need a row of at least five pixels, or they would touch or overwrite
        // each other.
        if (x1 - x0 >= 4) {
            SetPixel(hdc, x0 + 1, y, light);
            SetPixel(hdc, x1 - 1, y, shadow);
        }
        SetPixel(hdc, x1, y, dark);
        SetPixel(hdc, x0, y, highlight); // last, so a one-pixel tip is light
    }
    // The flat ends.
    if (point != ThumbPoint::Down) {
        // These runs replace what the row loop left at the ends, so they must come after it.
        Line(hdc, rect.left, rect.bottom - 1, rect.right - 1, rect.bottom - 1, dark);
        Line(hdc, rect.left + 1, rect.bottom - 2, rect.right - 2, rect.bottom - 2, shadow);
    }
    if (point != ThumbPoint::Up) {
        // Stopping at right - 2 keeps the top-right corner dark, the same corner rule as in Frame.
        Line(hdc, rect.left, rect.top, rect.right - 2, rect.top, highlight);
        Line(hdc, rect.left + 1, rect.top + 1, rect.right - 3, rect.top + 1, light);
    }
}

} // namespace platform::user::classic
