// The text renderer through the public calls, drawing into a bitmap the test owns.

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "tests/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using platform::gdi::Bitmap;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 60;
// Bitmap words hold red in bits 16 to 23 and blue in the low byte, the reverse of COLORREF. RGB(0,
// 0, 255) is therefore looked for as 0x000000FF and RGB(255, 0, 0) as 0x00FF0000, while white and
// black read the same in both orders.
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr const char* kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// A half-open rectangle, so widths are plain differences and a single pixel at (5, 7) is {5, 7, 6,
// 8}.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0; // exclusive
    int bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

// Boxes that do not meet give an inverted result rather than a zeroed one: columns 0 to 5 and 10
// to 20 yield left 10, right 5. Empty() has to be asked before the edges mean anything.
Box Intersect(const Box& a, const Box& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// An empty inner box counts as inside everything, so a test that must also prove something was
// drawn has to check for ink separately.
bool Inside(const Box& inner, const Box& outer)
{
    return inner.Empty() || (inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
                             inner.bottom <= outer.bottom);
}

// Lets a failed expectation print the box. The closing parenthesis marks the right and bottom
// edges as exclusive.
std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << "[" << b.left << "," << b.top << " - " << b.right << "," << b.bottom << ")";
}

// Holds one bitmap and one context drawing into it, and lets tests replace the pair midway through
// MakeTarget. A new context starts with the default font, so sizes measured before such a
// replacement still hold afterwards unless another font was selected.
class TextTest : public GdiTest {
protected:
    void SetUp() override
    {
        GdiTest::SetUp();
        MakeTarget(false, {0, 0}, {0, 0, kWidth, kHeight}, kWhite);
    }

    void TearDown() override
    {
        // The context goes before the fonts because the last one may still be selected into it,
        // and a selected font is in use. The bitmap is a member and so outlives both steps.
        platform::gdi::DestroyTargetDC(m_dc);
        for (HFONT font : m_fonts)
            EXPECT_TRUE(DeleteObject(font));
        GdiTest::TearDown();
    }

    // A fresh target and context; the context starts with text and background transparent.
    void MakeTarget(bool monochrome, POINT origin, RECT clip, std::uint32_t fill)
    {
        // The old context must go before the assignment to m_bitmap below, which frees the pixels
        // that context draws into. On the first call m_dc is still null and there is nothing to
        // release.
        if (m_dc)
            platform::gdi::DestroyTargetDC(m_dc);
        m_bitmap = Bitmap::Create(kWidth, kHeight, monochrome, false, false, false);
        ASSERT_NE(m_bitmap, nullptr);
        // The fill is written straight into the rows, so it takes a bitmap word, not a COLORREF,
        // and depends on none of the drawing calls being tested.
        for (int y = 0; y < kHeight; ++y)
            std::fill(m_bitmap->Row(y), m_bitmap->Row(y) + kWidth, fill);
        m_dc = platform::gdi::CreateTargetDC(m_bitmap.get(), nullptr, origin, clip);
        ASSERT_NE(m_dc, nullptr);
        SetBkMode(m_dc, TRANSPARENT);
    }

    // The fixture keeps ownership: each handle is remembered in m_fonts and deleted in TearDown,
    // so tests select the result and never delete it. A null face asks for no particular family.
    HFONT MakeFont(int height, int weight = FW_NORMAL, bool underline = false, const char* face = nullptr)
    {
        HFONT font = CreateFontA(height, 0, 0, 0, weight, 0, underline ? 1 : 0, 0, 0, 0, 0, 0, 0, face);
        EXPECT_NE(font, nullptr);
        m_fonts.push_back(font);
        return font;
    }

    // Takes bitmap coordinates, not logical ones, and does no range check: x must lie in 0 to
    // kWidth - 1 and y in 0 to kHeight - 1.
    std::uint32_t Pixel(int x, int y) const { return m_bitmap->Row(y)[x]; }

    // The bounding box of every pixel that is not the given word.
    Box ChangedBox(std::uint32_t background = kWhite) const
    {
        // Starts inverted, with left at the maximum and right at zero, so the first differing
        // pixel sets all four edges without a special case.
        Box box{kWidth, kHeight, 0, 0};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Pixel(x, y) != background)
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1)};
        // With no differing pixel the box is still inverted. It is turned into zeros so that
        // callers see an ordinary empty box.
        return box.Empty() ? Box{} : box;
    }

    int Count(std::uint32_t word) const
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            n += static_cast<int>(std::count(m_bitmap->Row(y), m_bitmap->Row(y) + kWidth, word));
        return n;
    }

    // Measures with whatever font m_dc holds at the moment of the call. A length of -1 means the
    // text runs to its terminating zero.
    SIZE Extent(const char* text, int length = -1) const
    {
        // The -1 values expose a call that reports success without filling in the size, since zero
        // is a legitimate width for empty text.
        SIZE size{-1, -1};
        EXPECT_TRUE(GetTextExtentPoint32A(m_dc, text, length, &size)) << text;
        return size;
    }

    TEXTMETRICA Metrics() const
    {
        TEXTMETRICA tm{};
        EXPECT_TRUE(GetTextMetricsA(m_dc, &tm));
        return tm;
    }

    // Must stay alive as long as m_dc, which draws into its rows.
    std::unique_ptr<Bitmap> m_bitmap;
    HDC m_dc = nullptr;
    // Every font made through MakeFont, kept until TearDown because a font may be selected again
    // or still be in use when the test body ends.
    std::vector<HFONT> m_fonts;
};

TEST_F(TextTest, DefaultFontIsAnElevenPixelEm)
{
    const TEXTMETRICA tm = Metrics();
    // Internal leading is the part of the cell height beyond the em, so subtracting it gives the
    // em size.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GT(tm.tmDescent, 0);
    EXPECT_EQ(tm.tmExternalLeading, 0);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    // The average width is defined here as the advance of a lowercase x, so both numbers must come
    // from the same font face and size.
    EXPECT_EQ(tm.tmAveCharWidth, Extent("x").cx);
    EXPECT_GE(tm.tmMaxCharWidth, Extent("W").cx);
    EXPECT_EQ(Extent("").cx, 0);
    EXPECT_EQ(Extent("").cy, tm.tmHeight);

    // The stock GUI font and a zero height both mean this same font.
    SelectObject(m_dc, GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(Metrics().tmHeight, tm.tmHeight);
    // The zero height is checked by cell height only. The width check below then ties the default
    // to an explicit request for an 11 pixel em.
    SelectObject(m_dc, MakeFont(0));
    EXPECT_EQ(Metrics().tmHeight, tm.tmHeight);
    const LONG width = Extent("Hello World").cx;
    SelectObject(m_dc, MakeFont(-11));
    EXPECT_EQ(Extent("Hello World").cx, width);
}

// The sign selects the meaning: -20 must give tmHeight minus internal leading equal to 20, whereas
// 20 must give tmHeight itself equal to 20, which leaves a smaller em whenever there is leading.
TEST_F(TextTest, HeightIsEmSizeWhenNegativeAndCellHeightWhenPositive)
{
    struct Case {
        int height;
        bool cell; // the height names tmHeight rather than the em size
        int expected;
    };
    const Case cases[] = {{-8, false, 8}, {-20, false, 20}, {-48, false, 48}, {13, true, 13},
                          {20, true, 20}, {37, true, 37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        SelectObject(m_dc, MakeFont(c.height));
        const TEXTMETRICA tm = Metrics();
        EXPECT_EQ(c.cell ? tm.tmHeight : tm.tmHeight - tm.tmInternalLeading, c.expected);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        // The measured height is the full cell, whichever way the font was requested, and does not
        // depend on which letters are in the text.
        EXPECT_EQ(Extent("Hg").cy, tm.tmHeight);
    }
}

// Bold is recognised by the text's width, so no pixels need comparing. The pair 599 and 600 pins
// the threshold from both sides.
TEST_F(TextTest, WeightFromSixHundredIsBold)
{
    SelectObject(m_dc, MakeFont(-11, FW_NORMAL));
    const LONG normal = Extent("Hello World").cx;
    SelectObject(m_dc, MakeFont(-11, FW_BOLD));
    const LONG bold = Extent("Hello World").cx;
    // If both weights measured the same, the table below could not tell them apart, so the test
    // stops here.
    ASSERT_GT(bold, normal);

    const struct {
        int weight;
        bool bold;
    } cases[] = {{0, false}, {400, false}, {599, false}, {600, true}, {900, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight);
        SelectObject(m_dc, MakeFont(-11, c.weight));
        EXPECT_EQ(Extent("Hello World").cx, c.bold ? bold : normal);
        // The metrics report the weight that was asked for, not the one drawn: 599 is reported as
        // 599 although it measures like normal. Only 0, meaning no preference, is replaced, by
        // FW_NORMAL.
        EXPECT_EQ(Metrics().tmWeight, c.weight == 0 ? FW_NORMAL : c.weight);
    }
}

TEST_F(TextTest, InkStaysInsideTheMeasuredCellAndSpansIt)
{
    // Dialog-sized text is crisp; larger text has smoothed edges.
    const struct {
        const char* text;
        int height;
        bool smooth;
    } cases[] = {{"Hello", -11, false}, {"WWW", -11, false}, {"minimum", -11, false}, {"Size 42", -11, false},
                 {"Hello", -20, true},  {"minimum", -20, true}};
    for (const auto& c : cases) {
        const char* text = c.text;
        SCOPED_TRACE(std::string(text) + " " + std::to_string(c.height));
        MakeTarget(false, {0, 0}, {0, 0, kWidth, kHeight}, kWhite);
        // The new target brought a new context with default settings, so font and colour have to
        // be set again before measuring or drawing.
        SelectObject(m_dc, MakeFont(c.height, FW_NORMAL));
        SetTextColor(m_dc, RGB(255, 0, 0));
        const SIZE size = Extent(text);
        ASSERT_TRUE(TextOutA(m_dc, 20, 10, text, -1));
        const Box ink = ChangedBox();
        ASSERT_FALSE(ink.Empty());
        EXPECT_TRUE(Inside(ink, {20, 10, 20 + size.cx, 10 + size.cy})) << ink;
        // Glyphs may leave a little empty space at their sides. Two pixels on the left and three
        // on the right are allowed, which still catches text that is shifted or cut short.
        EXPECT_LE(ink.left, 20 + 2) << ink;
        EXPECT_GE(ink.right, 20 + size.cx - 3) << ink;
        // Red blended over white: red stays full, green and blue fall together.
        bool grey = false;
        for (int y = ink.top; y < ink.bottom; ++y)
            for (int x = ink.left; x < ink.right; ++x) {
                const std::uint32_t p = Pixel(x, y);
                // Shifting by 16 keeps the unused top byte as well, so this also demands that it
                // stays zero.
                ASSERT_EQ(p >> 16, 0xFFu) << x << "," << y;
                ASSERT_EQ((p >> 8) & 0xFF, p & 0xFF) << x << "," << y;
                // Any value other than pure white and pure red is a partly covered edge pixel.
                // Half coverage, for example, lies near 0x00FF8080.
                grey |= p != kWhite && p != 0x00FF0000;
            }
        // At least some pixels must be fully covered, otherwise the text would only ever appear
        // washed out.
        EXPECT_GT(Count(0x00FF0000), 0);
        EXPECT_EQ(grey, c.smooth) << "anti-aliased edges only on large text";
    }
}

TEST_F(TextTest, OpaqueFillsExactlyTheCellTransparentLeavesItAlone)
{
    // Measured on the context from SetUp. Both contexts made in the loop start with the same
    // default font, so the cell fits them too.
    const SIZE size = Extent("Hello World");
    const Box cell{15, 12, 15 + size.cx, 12 + size.cy};
    for (int mode : {OPAQUE, TRANSPARENT}) {
        SCOPED_TRACE(mode);
        MakeTarget(false, {0, 0}, {0, 0, kWidth, kHeight}, kWhite);
        SetBkMode(m_dc, mode);
        SetBkColor(m_dc, RGB(0, 0, 255));
        ASSERT_TRUE(TextOutA(m_dc, cell.left, cell.top, "Hello World", -1));
        // Counted over the whole bitmap, so in the transparent case it proves that no background
        // colour landed anywhere, inside the cell or outside.
        const int background = Count(0x000000FF);
        if (mode == OPAQUE) {
            EXPECT_EQ(ChangedBox().left, cell.left);
            EXPECT_EQ(ChangedBox().right, cell.right);
            EXPECT_EQ(ChangedBox().top, cell.top);
            EXPECT_EQ(ChangedBox().bottom, cell.bottom);
            // Every cell pixel is background or text over it; none is left white.
            int white = 0;
            for (int y = cell.top; y < cell.bottom; ++y)
                for (int x = cell.left; x < cell.right; ++x)
                    white += Pixel(x, y) == kWhite;
            EXPECT_EQ(white, 0);
            // Glyph strokes cover the smaller part of a cell, so over half of it must still show
            // the plain background.
            EXPECT_GT(background, size.cx * size.cy / 2);
        } else {
            EXPECT_EQ(background, 0);
            EXPECT_TRUE(Inside(ChangedBox(), cell));
        }
    }
}

// The origin moves the text but not the clip, which is given in bitmap coordinates. With origin
// (-10, -5), text at (20, 10) starts at pixel (10, 5) and is cut at column 50 and row 30.
TEST_F(TextTest, DrawingIsOffsetByTheOriginAndClipped)
{
    const struct {
        POINT origin;
        RECT clip;
        int x;
        int y;
    } cases[] = {
        {{0, 0}, {0, 0, kWidth, kHeight}, 5, 5},
        {{30, 12}, {0, 0, kWidth, kHeight}, 0, 0},
        {{0, 0}, {10, 8, 40, 20}, 0, 0},
        {{-10, -5}, {0, 0, 50, 30}, 20, 10},
        {{0, 0}, {0, 0, kWidth, kHeight}, -7, -4},
        {{0, 0}, {0, 0, kWidth, kHeight}, kWidth - 20, kHeight - 6},
        {{0, 0}, {-50, -50, kWidth + 50, kHeight + 50}, -3, 50}, // a clip reaching past the bitmap
    };
    const SIZE size = Extent("Hello World");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << c.origin.x << "," << c.origin.y << " at " << c.x << ","
                                        << c.y);
        MakeTarget(false, c.origin, c.clip, kWhite);
        // An opaque background makes the changed box equal the visible part of the cell. With
        // glyphs alone the edges would depend on the letter shapes.
        SetBkMode(m_dc, OPAQUE);
        SetBkColor(m_dc, RGB(0, 200, 0));
        ASSERT_TRUE(TextOutA(m_dc, c.x, c.y, "Hello World", -1));
        const int left = c.origin.x + c.x;
        const int top = c.origin.y + c.y;
        const Box visible = Intersect(Intersect({left, top, left + size.cx, top + size.cy},
                                                {c.clip.left, c.clip.top, c.clip.right, c.clip.bottom}),
                                      {0, 0, kWidth, kHeight});
        // Intersect does not normalise an empty result, and each case is meant to leave something
        // visible, so the edge comparisons need this first.
        ASSERT_FALSE(visible.Empty());
        const Box changed = ChangedBox();
        EXPECT_EQ(changed.left, visible.left);
        EXPECT_EQ(changed.top, visible.top);
        EXPECT_EQ(changed.right, visible.right);
        EXPECT_EQ(changed.bottom, visible.bottom);
    }
}

// Off-bitmap text is still a success and still reports its height; it just leaves no pixels. In 32
// bits INT_MAX + INT_MAX would wrap to -2 and INT_MIN + INT_MIN to 0, and the text would reappear
// near the left edge.
TEST_F(TextTest, FarAwayCoordinatesDrawNothingAndWriteNothing)
{
    const struct {
        POINT origin;
        int x;
        int y;
    } cases[] = {
        {{0, 0}, INT_MIN, INT_MIN},        {{0, 0}, INT_MAX, INT_MAX},  {{0, 0}, INT_MAX - 3, 0},
        {{0, 0}, 0, INT_MAX - 3},          {{0, 0}, -100000, 10},       {{0, 0}, 10, -100000},
        {{1000, 1000}, INT_MAX, INT_MAX},  {{-1000, 0}, INT_MIN, 0},    {{INT_MAX, INT_MAX}, INT_MAX, 0},
        // Both of these wrap round to a visible place if the sum is done in 32 bits.
        {{INT_MAX, 0}, INT_MAX, 0},        {{INT_MIN, 0}, INT_MIN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << c.origin.x << "," << c.origin.y << " at " << c.x << ","
                                        << c.y);
        MakeTarget(false, c.origin, {0, 0, kWidth, kHeight}, kWhite);
        // Black on white with an opaque background: even one row or column of a misplaced cell
        // would alter the white count.
        SetBkMode(m_dc, OPAQUE);
        SetBkColor(m_dc, RGB(0, 0, 0));
        EXPECT_TRUE(TextOutA(m_dc, c.x, c.y, "Hello World", -1));
        RECT rect{c.x, c.y, c.x, c.y};
        // The far edge is chosen so that the test's own sum cannot overflow: adding 100 is done
        // only for zero or negative starts, and INT_MIN + 100 is in range.
        rect.right = c.x > 0 ? INT_MAX : c.x + 100;
        rect.bottom = c.y > 0 ? INT_MAX : c.y + 100;
        // DT_NOCLIP takes the rectangle out of the clipping, so the text must be kept off the
        // bitmap by its position alone.
        EXPECT_GT(DrawTextA(m_dc, "Hello\nWorld", -1, &rect, DT_NOCLIP), 0);
        EXPECT_EQ(Count(kWhite), kWidth * kHeight);
    }

    // The widest rectangle there is: centring must not overflow either.
    MakeTarget(false, {0, 0}, {0, 0, kWidth, kHeight}, kWhite);
    SetBkMode(m_dc, OPAQUE);
    SetBkColor(m_dc, RGB(0, 0, 0));
    RECT huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    // The result is the distance from the rectangle's top to the text's bottom. The top is INT_MIN
    // and the bottom lies just below row 0, so the true distance is 2147483648 plus about half a
    // line, more than an int holds.
    const int offset = DrawTextA(m_dc, "Hello", -1, &huge, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    EXPECT_EQ(offset, INT_MAX) << "an offset past the largest int is clamped";
    // Centred on logical (0, 0): only the cell's lower right quarter shows, at the top-left corner.
    const SIZE size = Extent("Hello");
    const Box cell = ChangedBox();
    EXPECT_EQ(cell.left, 0);
    EXPECT_EQ(cell.top, 0);
    // The middle of INT_MIN to INT_MAX is -0.5, so about half of the cell falls at negative
    // coordinates. One pixel of tolerance covers the rounding of odd sizes.
    EXPECT_NEAR(cell.right, size.cx / 2.0, 1.0);
    EXPECT_NEAR(cell.bottom, size.cy / 2.0, 1.0);
}

// Colours are reduced to black or white before they reach the bitmap: the dark text (10, 20, 30)
// becomes 0, the light (250, 240, 230) becomes white, and the dark background in the last case
// becomes black.
TEST_F(TextTest, MonochromeTargetGetsOnlyBlackAndWhite)
{
    const struct {
        std::uint32_t fill;
        COLORREF text;
        int mode;
        COLORREF background;
        std::uint32_t ink; // the word text pixels must take
    } cases[] = {
        {kWhite, RGB(10, 20, 30), TRANSPARENT, 0, 0},
        {0, RGB(250, 240, 230), TRANSPARENT, 0, kWhite},
        {kWhite, RGB(255, 255, 255), OPAQUE, RGB(20, 20, 20), kWhite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MakeTarget(true, {0, 0}, {0, 0, kWidth, kHeight}, c.fill);
        SetTextColor(m_dc, c.text);
        SetBkMode(m_dc, c.mode);
        SetBkColor(m_dc, c.background);
        ASSERT_TRUE(TextOutA(m_dc, 4, 4, "Hello World", -1));
        const int black = Count(0);
        const int white = Count(kWhite);
        // Holds only if no intermediate word was written, which also rules out smoothed edges and
        // unreduced colours.
        EXPECT_EQ(black + white, kWidth * kHeight);
        const SIZE size = Extent("Hello World");
        if (c.mode == OPAQUE) {
            // The fill in this case is white, so all black pixels come from the reduced background
            // inside the cell.
            EXPECT_GT(black, size.cx * size.cy / 2);
        }
        // The glyphs show in the ink word over a background of the other one.
        int ink = 0;
        // Limited to the cell, because in the opaque case the surrounding fill is the same white
        // word as the ink and would be counted with it.
        for (int y = 4; y < 4 + size.cy; ++y)
            for (int x = 4; x < 4 + size.cx; ++x)
                ink += Pixel(x, y) == c.ink;
        EXPECT_GT(ink, 10);
    }
}

// The rectangle is 180 by 50. Text 25 wide would be centred at 10 + 155 / 2 = 87.5, and the
// tolerance of 0.5 accepts 87 or 88, leaving the rounding direction open.
TEST_F(TextTest, DrawTextPlacesTheLineInTheRectangle)
{
    const RECT rect{10, 5, 190, 55};
    const SIZE size = Extent("Hello");
    const struct {
        UINT format;
        double left;
        double top;
    } cases[] = {
        {DT_SINGLELINE, 10, 5},
        {DT_SINGLELINE | DT_CENTER, 10 + (180 - size.cx) / 2.0, 5},
        {DT_SINGLELINE | DT_RIGHT, 190.0 - size.cx, 5},
        {DT_SINGLELINE | DT_VCENTER, 10, 5 + (50 - size.cy) / 2.0},
        {DT_SINGLELINE | DT_BOTTOM, 10, 55.0 - size.cy},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, 10 + (180 - size.cx) / 2.0, 5 + (50 - size.cy) / 2.0},
        {DT_CENTER, 10 + (180 - size.cx) / 2.0, 5},
        {DT_RIGHT | DT_NOPREFIX, 190.0 - size.cx, 5},
        {DT_VCENTER, 10, 5}, // vertical placement needs a single line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        MakeTarget(false, {0, 0}, {0, 0, kWidth, kHeight}, kWhite);
        SetBkMode(m_dc, OPAQUE);
        SetBkColor(m_dc, RGB(0, 0, 255));
        // A copy for each case, since the call takes a non-const rectangle and the expectations
        // below need the original.
        RECT r = rect;
        const int result = DrawTextA(m_dc, "Hello", -1, &r, c.format);
        const Box cell = ChangedBox();
        EXPECT_NEAR(cell.left, c.left, 0.5);
        EXPECT_NEAR(cell.top, c.top, 0.5);
        EXPECT_EQ(cell.right - cell.left, size.cx);
        EXPECT_EQ(cell.bottom - cell.top, size.cy);
        // The height drawn, or with vertical placement the offset of the text's bottom.
        EXPECT_EQ(result, cell.bottom - rect.top);
    }
}

// A carriage return, a line feed or the pair makes one break. An empty line in the middle takes up
// height, a break at the very end adds no line, and DT_SINGLELINE drops breaks without leaving any
// width for them.
TEST_F(TextTest, LinesStackByTheLineHeight)
{
    const struct {
        const char* text;
        UINT format;
        int lines;
        std::vector<const char*> shown; // the lines as drawn; the widest sets the width
    } cases[] = {
        {"one", 0, 1, {"one"}},
        {"one\ntwo", 0, 2, {"one", "two"}},
        {"one\r\ntwo\nthree", 0, 3, {"one", "two", "three"}},
        {"one\rtwo", 0, 2, {"one", "two"}},
        {"one\n\nthree", 0, 3, {"one", "", "three"}},
        {"wide line\nx\n", 0, 2, {"wide line", "x"}},
        {"one\ntwo", DT_SINGLELINE, 1, {"onetwo"}},
        {"one\ntwo", DT_CENTER, 2, {"one", "two"}},
    };
    const LONG lineHeight = Metrics().tmHeight;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LONG widestLine = 0;
        for (const char* line : c.shown)
            widestLine = std::max(widestLine, Extent(line).cx);
        // The one by one rectangle shows that measuring is not limited by the size passed in: left
        // and top are kept, right and bottom are replaced.
        RECT calc{5, 3, 6, 4};
        EXPECT_EQ(DrawTextA(m_dc, c.text, -1, &calc, c.format | DT_CALCRECT), c.lines * lineHeight);
        EXPECT_EQ(calc.left, 5);
        EXPECT_EQ(calc.top, 3);
        EXPECT_EQ(calc.right - calc.left, widestLine);
        EXPECT_EQ(calc.bottom - calc.top, c.lines * lineHeight);

        MakeTarget(false, {0, 0}, {0, 0, kWidth, kHeight}, kWhite);
        SetBkMode(m_dc, OPAQUE);
        SetBkColor(m_dc, RGB(0, 0, 255));
        RECT rect{5, 3, kWidth, kHeight};
        EXPECT_EQ(DrawTextA(m_dc, c.text, -1, &rect, c.format), c.lines * lineHeight);
        const Box drawn = ChangedBox();
        EXPECT_EQ(drawn.top, 3);
        EXPECT_EQ(drawn.bottom, 3 + c.lines * lineHeight);
        // This holds for centred lines as well, because shorter lines lie within the span of the
        // widest one.
        EXPECT_EQ(drawn.right - drawn.left, widestLine);
    }
}

// The rectangle width comes from measuring a sample, so the cases do not depend on the font. As
// wide as "aaa aa", it holds only one word per line and gives three lines.
TEST_F(TextTest, WordBreakWrapsAtSpacesToTheWidth)
{
    const struct {
        const char* fitting; // the rectangle is as wide as this
        int lines;
        const char* widest;
    } cases[] = {
        {"aaa aaa aaa", 1, "aaa aaa aaa"},
        {"aaa aaa aa", 2, "aaa aaa"},
        {"aaa aaa", 2, "aaa aaa"},
        {"aaa aa", 3, "aaa"},
        {"a", 3, "aaa"}, // words are never split
    };
    const LONG lineHeight = Metrics().tmHeight;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fitting);
        const RECT rect{0, 0, Extent(c.fitting).cx, kHeight};
        RECT calc = rect;
        EXPECT_EQ(DrawTextA(m_dc, "aaa aaa aaa", -1, &calc, DT_WORDBREAK | DT_CALCRECT), c.lines * lineHeight);
        // The right edge is the widest line without the space at which it was broken. When one
        // word is wider than the rectangle, as in the "a" case, the edge moves outwards to fit
        // that word.
        EXPECT_EQ(calc.right, Extent(c.widest).cx);
        RECT draw = rect;
        EXPECT_EQ(DrawTextA(m_dc, "aaa aaa aaa", -1, &draw, DT_WORDBREAK), c.lines * lineHeight);
    }
    // Without the flag nothing wraps.
    RECT narrow{0, 0, 10, kHeight};
    EXPECT_EQ(DrawTextA(m_dc, "aaa aaa aaa", -1, &narrow, DT_CALCRECT), lineHeight);
}

TEST_F(TextTest, CalcRectMeasuresWithoutDrawing)
{
    SetBkMode(m_dc, OPAQUE);
    SetBkColor(m_dc, RGB(0, 0, 0));
    RECT rect{10, 10, 20, 20};
    EXPECT_EQ(DrawTextA(m_dc, "Hello\nWorld", -1, &rect, DT_CALCRECT), 2 * Metrics().tmHeight);
    EXPECT_EQ(rect.right, 10 + std::max(Extent("Hello").cx, Extent("World").cx));
    EXPECT_EQ(Count(kWhite), kWidth * kHeight);

    // No text, no lines.
    RECT empty{10, 10, 20, 20};
    EXPECT_EQ(DrawTextA(m_dc, "", -1, &empty, DT_CALCRECT), 0);
    // With nothing to measure the rectangle collapses onto its top-left corner instead of keeping
    // its old size.
    EXPECT_EQ(empty.right, 10);
    EXPECT_EQ(empty.bottom, 10);
    RECT box{0, 0, kWidth, kHeight};
    // Empty text returns 0 even with vertical centring, where an offset to the middle of the 60
    // pixel rectangle would be 30.
    EXPECT_EQ(DrawTextA(m_dc, "", -1, &box, DT_SINGLELINE | DT_VCENTER), 0);
}

TEST_F(TextTest, ManyDifferentCharactersMeasureConsistently)
{
    // More distinct characters than a face keeps glyphs for at once.
    std::string text;
    for (char32_t cp = 0x4E00; cp < 0x4E00 + 6000; ++cp) {
        // Encodes three-byte UTF-8 by hand, which fits the whole range used here. U+4E00 becomes
        // E4 B8 80.
        text += static_cast<char>(0xE0 | (cp >> 12));
        text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
    }
    // The text is 6000 characters of three bytes, so the middle at byte 9000 falls between two
    // characters and no sequence is torn apart.
    const std::string firstHalf = text.substr(0, text.size() / 2);
    const std::string secondHalf = text.substr(text.size() / 2);
    const LONG whole = Extent(text.c_str()).cx;
    EXPECT_GT(whole, 6000);
    // Measuring the halves and then the whole again asks for characters that may have been dropped
    // meanwhile. A glyph loaded a second time must have the same advance as before.
    EXPECT_EQ(Extent(firstHalf.c_str()).cx + Extent(secondHalf.c_str()).cx, whole);
    EXPECT_EQ(Extent(text.c_str()).cx, whole);
}

TEST_F(TextTest, DrawTextClipsToTheRectangleUnlessNoClip)
{
    const char* text = "Hello World Hello World";
    const SIZE size = Extent(text);
    const RECT rect{20, 10, 60, 30};
    const struct {
        UINT format;
        Box expected;
    } cases[] = {
        {DT_SINGLELINE, {20, 10, 60, 10 + std::min<int>(size.cy, 20)}},
        {DT_SINGLELINE | DT_NOCLIP, {20, 10, std::min<int>(kWidth, 20 + size.cx), 10 + size.cy}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        MakeTarget(false, {0, 0}, {0, 0, kWidth, kHeight}, kWhite);
        SetBkMode(m_dc, OPAQUE);
        SetBkColor(m_dc, RGB(0, 0, 255));
        RECT r = rect;
        // The full line height is returned in both cases, even if the rectangle cuts the drawn
        // text off.
        EXPECT_EQ(DrawTextA(m_dc, text, -1, &r, c.format), size.cy);
        const Box drawn = ChangedBox();
        EXPECT_EQ(drawn.left, c.expected.left);
        EXPECT_EQ(drawn.top, c.expected.top);
        EXPECT_EQ(drawn.right, c.expected.right);
        EXPECT_EQ(drawn.bottom, c.expected.bottom);
    }
}

TEST_F(TextTest, EndEllipsisShortensTooWideLines)
{
    // One pixel less than the text needs, the narrowest miss that must still trigger shortening.
    RECT rect{0, 0, Extent("Hello World").cx - 1, kHeight};
    SetBkMode(m_dc, OPAQUE);
    SetBkColor(m_dc, RGB(0, 0, 255));
    // DT_NOCLIP matters here: with clipping on, the right edge would be respected even if the text
    // had not been shortened.
    DrawTextA(m_dc, "Hello World", -1, &rect, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    const Box drawn = ChangedBox();
    EXPECT_LE(drawn.right, rect.right);
    // Guards against cutting too much: the result may fall short of the edge by at most one wide
    // letter and the dots.
    EXPECT_GE(drawn.right, rect.right - Extent("W...").cx);
}

TEST_F(TextTest, Utf8IsDecodedAndBadBytesBecomeReplacementCharacters)
{
    const std::string r = kReplacement;
    // Widths stand in for the decoded characters, as the calls do not reveal them. The literal
    // "a\xFF" "b" is split because b is a hex digit and would otherwise be read as part of the
    // escape.
    const struct {
        std::string text;
        std::string sameWidthAs;
    } cases[] = {
        {"\xC3\xA9", "e"}, // é is one glyph as wide as e
        {"caf\xC3\xA9", "cafe"},
        {"\xFF", r},
        {"\xE2\x82", r},                      // a truncated sequence is one error
        {"\xF0\x9F\x98", r},
        {"\xC0\xAF", r + r},                  // an overlong form: two stray bytes
        {"\xED\xA0\x80", r + r + r},          // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
        {"a\xFF" "b", "a" + r + "b"},
        {"\xC3", r},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Extent(c.text.c_str()).cx, Extent(c.sameWidthAs.c_str()).cx);
        // Passes the explicit byte count, so malformed endings are also tried with a length and
        // not only with a terminating zero.
        EXPECT_TRUE(TextOutA(m_dc, 0, 0, c.text.c_str(), static_cast<int>(c.text.size())));
    }
    // Two bytes, one glyph: not two replacement characters, nor the two Latin-1 letters.
    EXPECT_NE(Extent("\xC3\xA9").cx, Extent((r + r).c_str()).cx);
    // The longer string is valid UTF-8 for U+00C3 and U+00A9, the two letters that would appear if
    // each byte of the é were taken as a character of its own.
    EXPECT_NE(Extent("\xC3\xA9").cx, Extent("\xC3\x83\xC2\xA9").cx);

    MakeTarget(false, {0, 0}, {0, 0, kWidth, kHeight}, kWhite);
    ASSERT_TRUE(TextOutA(m_dc, 10, 10, "\xC3\xA9", -1));
    const Box ink = ChangedBox();
    EXPECT_TRUE(Inside(ink, {10, 10, 10 + Extent("e").cx, 10 + Extent("e").cy})) << ink;
}

TEST_F(TextTest, MemoryContextDrawsTheSameAsMeasured)
{
    MemoryCanvas canvas(120, 30);
    canvas.Fill(RGB(255, 255, 255), 120, 30);
    SetTextColor(canvas.Dc(), RGB(0, 0, 0));
    // Neither black text, yellow background nor any blend of them is white, so a pixel is white
    // exactly when it lies outside the cell.
    SetBkColor(canvas.Dc(), RGB(255, 255, 0));
    SetBkMode(canvas.Dc(), OPAQUE);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.Dc(), "Hello", -1, &size));
    ASSERT_TRUE(TextOutA(canvas.Dc(), 7, 5, "Hello", -1));
    int black = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool inCell = x >= 7 && x < 7 + size.cx && y >= 5 && y < 5 + size.cy;
            const COLORREF c = GetPixel(canvas.Dc(), x, y);
            ASSERT_EQ(c == RGB(255, 255, 255), !inCell) << x << "," << y;
            black += c == RGB(0, 0, 0);
        }
    EXPECT_GT(black, 10);
}

// Of the negative lengths only -1 is accepted; -2, -5 and -7 make the calls fail.
TEST_F(TextTest, LengthsCountBytes)
{
    EXPECT_EQ(Extent("Hello", 3).cx, Extent("Hel").cx);
    EXPECT_EQ(Extent("Hello", 0).cx, 0);
    SIZE size{};
    EXPECT_FALSE(GetTextExtentPoint32A(m_dc, "Hello", -2, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(m_dc, nullptr, 5, &size));
    EXPECT_FALSE(TextOutA(m_dc, 0, 0, "Hello", -5));
    RECT rect{0, 0, kWidth, kHeight};
    EXPECT_EQ(DrawTextA(m_dc, "Hello", -7, &rect, 0), 0);

    ASSERT_TRUE(TextOutA(m_dc, 0, 0, "Hello", 3));
    // The box spans the full height on purpose: only the width matters here, to show that the
    // fourth letter was not drawn.
    EXPECT_TRUE(Inside(ChangedBox(), {0, 0, Extent("Hel").cx, kHeight}));
}

TEST_F(TextTest, BadArgumentsFailCleanly)
{
    SIZE size{};
    TEXTMETRICA tm{};
    RECT rect{0, 0, 10, 10};
    EXPECT_FALSE(TextOutA(nullptr, 0, 0, "x", -1));
    EXPECT_FALSE(GetTextExtentPoint32A(nullptr, "x", -1, &size));
    EXPECT_FALSE(GetTextMetricsA(nullptr, &tm));
    EXPECT_EQ(DrawTextA(nullptr, "x", -1, &rect, 0), 0);
    // DrawTextA has no separate failure value: it returns 0, the same as for empty text.
    EXPECT_EQ(DrawTextA(m_dc, "x", -1, nullptr, 0), 0);
    EXPECT_FALSE(GetTextExtentPoint32A(m_dc, "x", -1, nullptr));
    EXPECT_FALSE(GetTextMetricsA(m_dc, nullptr));
}

TEST_F(TextTest, UnderlineRunsTheWholeWidth)
{
    for (bool underline : {false, true}) {
        SCOPED_TRACE(underline);
        MakeTarget(false, {0, 0}, {0, 0, kWidth, kHeight}, kWhite);
        SelectObject(m_dc, MakeFont(-11, FW_NORMAL, underline));
        EXPECT_EQ(Metrics().tmUnderlined, underline ? 1 : 0);
        const SIZE size = Extent("Hello");
        ASSERT_TRUE(TextOutA(m_dc, 10, 10, "Hello", -1));
        EXPECT_TRUE(Inside(ChangedBox(), {10, 10, 10 + size.cx, 10 + size.cy}));
        bool fullRow = false;
        for (int y = 10; y < 10 + size.cy && !fullRow; ++y) {
            int inked = 0;
            for (int x = 10; x < 10 + size.cx; ++x)
                inked += Pixel(x, y) != kWhite;
            // An underline has to cover the cell from its first to its last column, including the
            // gaps between letters. The run without underline shows that glyphs alone never fill a
            // row.
            fullRow = inked == size.cx;
        }
        EXPECT_EQ(fullRow, underline);
    }
}

// Equal widths for narrow and wide letters show that the monospaced family was really found, so it
// has to be installed where the test runs. An unknown family falls back to a proportional face
// instead of failing.
TEST_F(TextTest, FaceNameIsAskedForFirst)
{
    SelectObject(m_dc, MakeFont(-20, FW_NORMAL, false, "DejaVu Sans Mono"));
    const TEXTMETRICA mono = Metrics();
    EXPECT_EQ(Extent("iiii").cx, Extent("WWWW").cx);
    SelectObject(m_dc, MakeFont(-20, FW_NORMAL, false, "No Such Font Family"));
    EXPECT_NE(Extent("iiii").cx, Extent("WWWW").cx);
    EXPECT_NE(Metrics().tmPitchAndFamily, mono.tmPitchAndFamily);
}

// Points fontconfig at an empty configuration for as long as it lives.
class NoFonts {
public:
    explicit NoFonts(const std::string& path)
    {
        // The stream is a temporary that is closed at the end of this statement, so the file is
        // complete before fontconfig can be pointed at it.
        std::ofstream(path) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
        // The value is copied because the pointer from getenv may not survive the setenv call
        // below.
        if (const char* old = std::getenv("FONTCONFIG_FILE"))
            m_old = old;
        m_had = std::getenv("FONTCONFIG_FILE") != nullptr;
        setenv("FONTCONFIG_FILE", path.c_str(), 1);
        // Comes after the variable is set: fonts found earlier would otherwise still be served
        // from the cache.
        platform::gdi::ResetFontCache();
    }
    ~NoFonts()
    {
        if (m_had)
            setenv("FONTCONFIG_FILE", m_old.c_str(), 1);
        else
            unsetenv("FONTCONFIG_FILE");
        // The cache is dropped again once the variable is restored, so that later lookups use the
        // normal configuration and not the empty result.
        platform::gdi::ResetFontCache();
    }

private:
    std::string m_old;
    // Tells a variable that was set to an empty string from one that was not set at all, so the
    // destructor restores the right state.
    bool m_had = false;
};

TEST_F(TextTest, WithoutAnyFontTextCallsFail)
{
    {
        // The inner scope ends the object's life before the last two checks, which need the fonts
        // back.
        NoFonts none(testing::TempDir() + "pyrelux-no-fonts.conf");
        SIZE size{};
        TEXTMETRICA tm{};
        RECT rect{0, 0, kWidth, kHeight};
        EXPECT_FALSE(TextOutA(m_dc, 0, 0, "Hello", -1));
        EXPECT_FALSE(GetTextExtentPoint32A(m_dc, "Hello", -1, &size));
        EXPECT_FALSE(GetTextMetricsA(m_dc, &tm));
        EXPECT_EQ(DrawTextA(m_dc, "Hello", -1, &rect, 0), 0);
        EXPECT_EQ(DrawTextA(m_dc, "Hello", -1, &rect, DT_CALCRECT), 0);
    }
    // The same context must work again once fonts are available, so a failed lookup may not leave
    // a lasting mark on it.
    EXPECT_TRUE(TextOutA(m_dc, 0, 0, "Hello", -1));
    EXPECT_LT(Count(kWhite), kWidth * kHeight);
}

} // namespace
