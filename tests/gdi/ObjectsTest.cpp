/*
 * Checks the handle-based object layer: memory contexts, bitmaps, brushes and DIB sections, along
 * with the plain rectangle helpers. The context tests follow one order: make an object, select it,
 * keep the handle SelectObject gives back, and reselect that before deleting, because a selected
 * object refuses deletion. Refusals show up as null, FALSE, 0 or CLR_INVALID, and the tests read
 * those results directly. The rectangle test touches no handles and so runs without the fixture.
 */
#include "tests/gdi/GdiTestSupport.h"

#include <cstring>

using ObjectsTest = GdiTest;

TEST_F(ObjectsTest, FreshMemoryContextHoldsAOneByOneMonochromeBitmap)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetTextColor(dc), 0x000000u);
    EXPECT_EQ(GetBkColor(dc), 0xFFFFFFu);
    EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);

    // It holds a 1 × 1 monochrome bitmap, so bitmaps made compatible with it are monochrome.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 3, 2);
    BITMAP record{};
    ASSERT_EQ(GetObject(bitmap, sizeof record, &record), int(sizeof record));
    EXPECT_EQ(record.bmBitsPixel, 1);
    EXPECT_EQ(record.bmWidth, 3);
    EXPECT_EQ(record.bmHeight, 2);
    DeleteObject(bitmap);

    // SelectObject returns the object it displaces, so selecting a placeholder brings out the
    // context's initial bitmap, whose size and depth can then be read.
    HGDIOBJ placeholder = CreateCompatibleBitmap(dc, 0, 0);
    HGDIOBJ initial = SelectObject(dc, placeholder);
    ASSERT_NE(initial, nullptr);
    ASSERT_EQ(GetObject(initial, sizeof record, &record), int(sizeof record));
    EXPECT_EQ(record.bmWidth, 1);
    EXPECT_EQ(record.bmHeight, 1);
    EXPECT_EQ(record.bmBitsPixel, 1);
    SelectObject(dc, initial);
    EXPECT_TRUE(DeleteObject(placeholder));
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(ObjectsTest, ScreenBitmapsAreTrueColour)
{
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 5, 4);
    ReleaseDC(nullptr, screen);
    BITMAP record{};
    ASSERT_EQ(GetObject(bitmap, sizeof record, &record), int(sizeof record));
    EXPECT_EQ(record.bmBitsPixel, 32);
    // Five pixels of 4 bytes make a 20-byte row. The bits pointer stays null because this kind of
    // bitmap, unlike a DIB section, hands out no memory.
    EXPECT_EQ(record.bmWidthBytes, 20);
    EXPECT_EQ(record.bmBits, nullptr);
    // A buffer one byte short yields 0 rather than a partly filled record.
    EXPECT_EQ(GetObject(bitmap, sizeof record - 1, &record), 0);
    DeleteObject(bitmap);
}

TEST_F(ObjectsTest, BitmapSelectedIntoOneContextAtATime)
{
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(first, bitmap);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap)); // still selected: not deleted
    EXPECT_EQ(SelectObject(first, old), bitmap);
    EXPECT_NE(SelectObject(second, bitmap), nullptr);
    DeleteDC(second); // deleting the context lets go of the bitmap without deleting it
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(first);
}

TEST_F(ObjectsTest, StaleAndWrongHandlesFailCleanly)
{
    HBRUSH brush = CreateSolidBrush(0x123456);
    ASSERT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(dc, brush), nullptr);
    HBRUSH reused = CreateSolidBrush(0x654321); // may take the freed slot
    // Even with a live brush in that slot the old handle must fail, so a handle has to tell apart
    // successive owners of one slot.
    EXPECT_EQ(SelectObject(dc, brush), nullptr);
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(dc))); // a context is not an object
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(reused), reused), nullptr);
    EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(reused), 0, 0), CLR_INVALID);
    EXPECT_FALSE(BitBlt(nullptr, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(DeleteDC(nullptr));
    EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(reused)), nullptr);
    DeleteObject(reused);
    DeleteDC(dc);
}

TEST_F(ObjectsTest, SelectedBrushIsNotDeletedAndStockNeverIs)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(0x00FF00);
    HGDIOBJ old = SelectObject(dc, brush);
    EXPECT_EQ(old, GetStockObject(WHITE_BRUSH));
    EXPECT_FALSE(DeleteObject(brush));
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(brush));
    // Deleting a stock object reports success but changes nothing: the same brush can still be
    // selected on the next line.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_NE(SelectObject(dc, GetStockObject(BLACK_BRUSH)), nullptr);
    DeleteDC(dc);
}

TEST_F(ObjectsTest, LiveCountTracksObjectsAndContexts)
{
    const int before = platform::gdi::LiveObjectCount();
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, 2);
    HBRUSH brush = CreateSolidBrush(0);
    // The four are the two contexts, the bitmap and the brush. The memory context's built-in
    // bitmap adds nothing to the count.
    EXPECT_EQ(platform::gdi::LiveObjectCount(), before + 4);
    DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(platform::gdi::LiveObjectCount(), before);
}

TEST_F(ObjectsTest, DibSectionHandsOutBottomUpMemory)
{
    BITMAPINFO info{};
    // A positive height of 2 stores the bottom row first. Rows are 3 × 4 = 12 bytes, so the top
    // row begins at byte 12.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    SetPixel(dc, 0, 0, RGB(0x99, 0x66, 0x33)); // top-left: first word of the last stored row
    SetPixel(dc, 2, 1, RGB(1, 2, 3));          // bottom-right: third word
    const auto* bytes = static_cast<const std::uint8_t*>(bits);
    // Each word lies in memory as blue, green, red, zero, the reverse of RGB's argument order. The
    // pixel at (2, 1) is in the first stored row at 2 × 4 = 8, with blue 3 there and red 1 at byte
    // 10.
    EXPECT_EQ(bytes[12], 0x33);
    EXPECT_EQ(bytes[13], 0x66);
    EXPECT_EQ(bytes[14], 0x99);
    EXPECT_EQ(bytes[15], 0x00);
    EXPECT_EQ(bytes[8], 3);
    EXPECT_EQ(bytes[10], 1);
    BITMAP record{};
    GetObject(section, sizeof record, &record);
    EXPECT_EQ(record.bmBits, bits);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);

    info.bmiHeader.biBitCount = 24; // only 32-bit sections are made
    // The pointer still holds the first section's address before this call, so null afterwards
    // means that a refusal clears it.
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

TEST_F(ObjectsTest, PixelAccessOutsideTheBitmapFails)
{
    MemoryCanvas canvas(3, 3);
    EXPECT_EQ(SetPixel(canvas.Dc(), 1, 1, 0x00ABCDEF), 0x00ABCDEFu);
    EXPECT_EQ(GetPixel(canvas.Dc(), 1, 1), 0x00ABCDEFu);
    EXPECT_EQ(SetPixel(canvas.Dc(), 1, 1, 0xFF112233), 0x00112233u); // the top byte is no colour
    // Valid coordinates run from 0 to 2, so -1 and 3 are the nearest misses. The extreme values
    // would overflow an offset worked out before the range check.
    const POINT outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 3}, {INT32_MIN, INT32_MAX}, {INT32_MAX, 0}};
    for (const POINT& p : outside) {
        EXPECT_EQ(GetPixel(canvas.Dc(), p.x, p.y), CLR_INVALID) << p.x << "," << p.y;
        EXPECT_EQ(SetPixel(canvas.Dc(), p.x, p.y, 0), CLR_INVALID) << p.x << "," << p.y;
    }
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 0, 0), CLR_INVALID);
    ReleaseDC(nullptr, screen);
}

TEST(Rectangles, IntersectionAndPointTestsExcludeTheRightAndBottomEdges)
{
    const RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, far{30, 30, 40, 40};
    RECT r{1, 1, 1, 1};
    EXPECT_TRUE(IntersectRect(&r, &a, &b));
    EXPECT_TRUE((r.left == 5 && r.top == 5 && r.right == 10 && r.bottom == 10));
    // Disjoint rectangles must zero the result, which still holds 5, 5, 10, 10 from the call
    // above.
    EXPECT_FALSE(IntersectRect(&r, &a, &far));
    EXPECT_TRUE((r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0));
    EXPECT_TRUE(PtInRect(&a, {0, 0}));
    EXPECT_TRUE(PtInRect(&a, {9, 9}));
    EXPECT_FALSE(PtInRect(&a, {10, 5}));
    EXPECT_FALSE(PtInRect(&a, {5, -1}));
}
