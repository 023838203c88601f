/*
 * Checks BitBlt, StretchBlt and PatBlt by copying between small in-memory canvases and reading the
 * pixels back with GetPixel. Raster operations are compared with results computed bit by bit, and
 * clipping with a per-pixel rule in 64-bit arithmetic; the other tests use values worked out by
 * hand. Conversions between monochrome and colour depend on colours set on one of the two
 * contexts, so these must be set before the transfer. Canvases are created inside each test or
 * loop pass and start out black.
 */
#include "tests/gdi/GdiTestSupport.h"

#include <climits>
#include <vector>

using TransferTest = GdiTest;

namespace {

// The expected result of a raster operation, bit by bit from its truth table.
COLORREF ByTruthTable(DWORD rop, COLORREF p, COLORREF s, COLORREF d)
{
    // Bits 16 to 23 of the operation code are the truth table itself, one result bit for each
    // combination of pattern, source and destination.
    const unsigned table = (rop >> 16) & 0xFF;
    COLORREF result = 0;
    for (int bit = 0; bit < 24; ++bit) {
        // The pattern weighs 4, the source 2 and the destination 1. Pattern 1, source 1,
        // destination 0 selects entry 6, which is set in SRCCOPY's table 0xCC because the source
        // bit is 1.
        const unsigned index = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
        result |= COLORREF((table >> index) & 1) << bit;
    }
    return result;
}

} // namespace

TEST_F(TransferTest, RasterOperationsFollowTheirTruthTables)
{
    const COLORREF pattern = 0x00F0CC55, source = 0x00AA33C3, dest = 0x000F5A96;
    // The unnamed codes follow from their tables: 0x22 keeps the destination where the source is
    // 0, 0xB8 and 0xE2 let the source choose between destination and pattern, and 0xAA leaves the
    // destination unchanged.
    const DWORD rops[] = {SRCCOPY,   NOTSRCCOPY, SRCINVERT, SRCAND,    SRCPAINT, SRCERASE, NOTSRCERASE,
                          MERGECOPY, MERGEPAINT, PATCOPY,   PATPAINT,  PATINVERT, DSTINVERT, BLACKNESS,
                          WHITENESS, 0x00220326, 0x00B8074A, 0x00E20746, 0x00AA0029};
    for (DWORD rop : rops) {
        MemoryCanvas src(1, 1), dst(1, 1);
        SetPixel(src.Dc(), 0, 0, source);
        SetPixel(dst.Dc(), 0, 0, dest);
        HBRUSH brush = CreateSolidBrush(pattern);
        HGDIOBJ old = SelectObject(dst.Dc(), brush);
        EXPECT_TRUE(BitBlt(dst.Dc(), 0, 0, 1, 1, src.Dc(), 0, 0, rop));
        EXPECT_EQ(GetPixel(dst.Dc(), 0, 0), ByTruthTable(rop, pattern, source, dest)) << std::hex << rop;
        // The brush must be deselected before it is deleted, as the context is still using it.
        SelectObject(dst.Dc(), old);
        DeleteObject(brush);
    }
}

TEST_F(TransferTest, ColourToMonochromeMarksTheSourceBackground)
{
    MemoryCanvas colour(3, 1), mono(3, 1, true);
    SetPixel(colour.Dc(), 0, 0, 0x000000FF);
    SetPixel(colour.Dc(), 1, 0, 0x000000FE); // near but not equal
    SetPixel(colour.Dc(), 2, 0, 0x00FFFFFF);
    // The source context's background colour decides: pixels exactly equal to it become white and
    // all others black, even the pure white one.
    SetBkColor(colour.Dc(), 0x000000FF);
    BitBlt(mono.Dc(), 0, 0, 3, 1, colour.Dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mono.Dc(), 0, 0), 0x00FFFFFFu);
    EXPECT_EQ(GetPixel(mono.Dc(), 1, 0), 0x00000000u);
    EXPECT_EQ(GetPixel(mono.Dc(), 2, 0), 0x00000000u);
    // The inversion applies to the converted black and white values, so the matching pixel is now
    // the black one.
    BitBlt(mono.Dc(), 0, 0, 3, 1, colour.Dc(), 0, 0, NOTSRCCOPY);
    EXPECT_EQ(GetPixel(mono.Dc(), 0, 0), 0x00000000u);
    EXPECT_EQ(GetPixel(mono.Dc(), 1, 0), 0x00FFFFFFu);
}

// Black mask pixels take the target's text colour and white ones its background colour.
TEST_F(TransferTest, MonochromeToColourTakesTheTargetColours)
{
    MemoryCanvas mono(2, 1, true), colour(2, 1);
    SetPixel(mono.Dc(), 0, 0, 0x000000);
    SetPixel(mono.Dc(), 1, 0, 0xFFFFFF);
    SetTextColor(colour.Dc(), 0x00123456);
    SetBkColor(colour.Dc(), 0x00654321);
    SetTextColor(mono.Dc(), 0x00ABCDEF); // the source context's colours play no part
    BitBlt(colour.Dc(), 0, 0, 2, 1, mono.Dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(colour.Dc(), 0, 0), 0x00123456u);
    EXPECT_EQ(GetPixel(colour.Dc(), 1, 0), 0x00654321u);
}

TEST_F(TransferTest, PatternFillIsExactAndHonoursNegativeExtents)
{
    MemoryCanvas canvas(4, 4);
    HBRUSH brush = CreateSolidBrush(0x00336699);
    HGDIOBJ old = SelectObject(canvas.Dc(), brush);
    // A negative extent runs back from the start, which is itself excluded: 3 with -2 covers 1 and
    // 2.
    EXPECT_TRUE(PatBlt(canvas.Dc(), 3, 3, -2, -2, PATCOPY)); // covers (1,1)..(2,2)
    SelectObject(canvas.Dc(), old);
    DeleteObject(brush);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_EQ(GetPixel(canvas.Dc(), x, y), inside ? 0x00336699u : 0u) << x << "," << y;
        }
}

TEST_F(TransferTest, EveryTransferClipsToBothBitmaps)
{
    struct Case {
        int x, y, w, h, sx, sy;
    };
    const Case cases[] = {
        {-2, -2, 10, 10, 0, 0},        {2, 2, 100, 100, 0, 0},   {0, 0, 4, 4, -3, -3},
        {0, 0, 4, 4, 2, 2},            {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0},
        {0, 0, INT_MAX, INT_MAX, INT_MIN, INT_MIN}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {-5, 1, 7, 1, 3, 0},
    };
    for (const Case& c : cases) {
        MemoryCanvas src(4, 4), dst(4, 4);
        src.Fill(0x00FFFFFF, 4, 4);
        EXPECT_TRUE(BitBlt(dst.Dc(), c.x, c.y, c.w, c.h, src.Dc(), c.sx, c.sy, SRCCOPY));
        // A destination pixel turns white exactly when it and its source lie inside.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // Widened before any arithmetic, as the INT_MIN and INT_MAX cases would overflow
                // an int. For x = -2 and sx = 0, destination column 0 reads source column 2, so
                // only columns 0 and 1 are covered.
                const long long sx = (long long)x - c.x + c.sx, sy = (long long)y - c.y + c.sy;
                const bool covered = x >= (long long)c.x && x < (long long)c.x + c.w && y >= (long long)c.y &&
                                     y < (long long)c.y + c.h && sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
                EXPECT_EQ(GetPixel(dst.Dc(), x, y), covered ? 0x00FFFFFFu : 0u)
                    << "case " << c.x << "," << c.y << " pixel " << x << "," << y;
            }
        EXPECT_TRUE(StretchBlt(dst.Dc(), c.x, c.y, c.w, c.h, src.Dc(), c.sx, c.sy, 3, 2, SRCCOPY));
        EXPECT_TRUE(PatBlt(dst.Dc(), c.x, c.y, c.w, c.h, BLACKNESS));
    }
}

TEST_F(TransferTest, OverlappingCopyWithinOneBitmapReadsTheSourceFirst)
{
    MemoryCanvas canvas(5, 1);
    for (int x = 0; x < 5; ++x)
        SetPixel(canvas.Dc(), x, 0, COLORREF(x + 1));
    // Copying pixel by pixel from the left without a buffer would read values already overwritten
    // and give 1, 1, 1, 1, 1.
    BitBlt(canvas.Dc(), 1, 0, 4, 1, canvas.Dc(), 0, 0, SRCCOPY);
    const COLORREF expected[] = {1, 1, 2, 3, 4};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(GetPixel(canvas.Dc(), x, 0), expected[x]);
}

TEST_F(TransferTest, StretchEnlargesAndShrinksByTheStretchMode)
{
    // One row 1, 2, 3 enlarged to six pixels repeats each.
    MemoryCanvas row(3, 1), wide(6, 2);
    for (int x = 0; x < 3; ++x)
        SetPixel(row.Dc(), x, 0, COLORREF(0x10 << (8 * x)));
    StretchBlt(wide.Dc(), 0, 0, 6, 2, row.Dc(), 0, 0, 3, 1, SRCCOPY);
    const COLORREF enlarged[] = {0x10, 0x10, 0x1000, 0x1000, 0x100000, 0x100000};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(GetPixel(wide.Dc(), x, y), enlarged[x]) << x << "," << y;

    // Four pixels into two: the default mode ANDs the pairs, colour-on-colour keeps one.
    MemoryCanvas four(4, 1), two(2, 1);
    const COLORREF values[] = {0x00F0F0F0, 0x00FF00FF, 0x0000FFFF, 0x00FFFFFF};
    for (int x = 0; x < 4; ++x)
        SetPixel(four.Dc(), x, 0, values[x]);
    StretchBlt(two.Dc(), 0, 0, 2, 1, four.Dc(), 0, 0, 4, 1, SRCCOPY);
    // 0xF0F0F0 AND 0xFF00FF gives 0xF000F0, and the second pair gives 0x00FFFF.
    EXPECT_EQ(GetPixel(two.Dc(), 0, 0), 0x00F000F0u);
    EXPECT_EQ(GetPixel(two.Dc(), 1, 0), 0x0000FFFFu);
    // The return value is the previous mode, which confirms what the default was. From here on the
    // first pixel of each pair is kept.
    EXPECT_EQ(SetStretchBltMode(two.Dc(), COLORONCOLOR), BLACKONWHITE);
    StretchBlt(two.Dc(), 0, 0, 2, 1, four.Dc(), 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(GetPixel(two.Dc(), 0, 0), 0x00F0F0F0u);
    EXPECT_EQ(GetPixel(two.Dc(), 1, 0), 0x0000FFFFu);

    // Opposite signs mirror.
    StretchBlt(two.Dc(), 2, 0, -2, 1, four.Dc(), 0, 0, 2, 1, SRCCOPY); // covers x 0..1
    EXPECT_EQ(GetPixel(two.Dc(), 0, 0), 0x00FF00FFu);
    EXPECT_EQ(GetPixel(two.Dc(), 1, 0), 0x00F0F0F0u);
}

TEST_F(TransferTest, ThreeTransfersThroughAMaskShowTheSourceWhereTheMaskIsWhite)
{
    // (D xor S) and not M, xor S: S where the mask is white, D where it is black.
    MemoryCanvas dst(2, 1), src(2, 1), mask(2, 1, true);
    SetPixel(dst.Dc(), 0, 0, 0x00111111);
    SetPixel(dst.Dc(), 1, 0, 0x00222222);
    SetPixel(src.Dc(), 0, 0, 0x00ABCDEF);
    SetPixel(src.Dc(), 1, 0, 0x00000000);
    SetPixel(mask.Dc(), 0, 0, 0x00FFFFFF);
    SetPixel(mask.Dc(), 1, 0, 0x00000000);
    // These make the monochrome mask arrive as 0xFFFFFF for white and 0 for black, the values the
    // AND step needs.
    SetBkColor(dst.Dc(), 0x00FFFFFF);
    SetTextColor(dst.Dc(), 0);
    // Traced for pixel 0: 0x111111 xor 0xABCDEF is 0xBADCFE, the white mask clears it to 0, and
    // the last xor leaves 0xABCDEF. Pixel 1 keeps 0x222222, since its source and mask are both 0.
    StretchBlt(dst.Dc(), 0, 0, 2, 1, src.Dc(), 0, 0, 2, 1, SRCINVERT);
    StretchBlt(dst.Dc(), 0, 0, 2, 1, mask.Dc(), 0, 0, 2, 1, 0x00220326);
    StretchBlt(dst.Dc(), 0, 0, 2, 1, src.Dc(), 0, 0, 2, 1, SRCINVERT);
    EXPECT_EQ(GetPixel(dst.Dc(), 0, 0), 0x00ABCDEFu);
    EXPECT_EQ(GetPixel(dst.Dc(), 1, 0), 0x00222222u);
}

// The screen context can be neither source nor target here. A null source is accepted for
// BLACKNESS because its result does not depend on one.
TEST_F(TransferTest, TransfersWithoutADrawingSurfaceFail)
{
    MemoryCanvas canvas(2, 2);
    HDC screen = GetDC(nullptr);
    EXPECT_FALSE(BitBlt(canvas.Dc(), 0, 0, 2, 2, screen, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(screen, 0, 0, 2, 2, canvas.Dc(), 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(canvas.Dc(), 0, 0, 2, 2, nullptr, 0, 0, BLACKNESS)); // needs no source
    ReleaseDC(nullptr, screen);
}
