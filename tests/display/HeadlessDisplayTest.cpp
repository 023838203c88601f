/*
 * Checks the headless display from both ends: pixels handed straight to Present, and a real window
 * painted through the window procedure. Both tests read the result back with WindowPixels, which
 * yields packed rows without the top byte. The first test works on a bare display id and follows
 * it through create, present, resize and destroy. The second goes through class registration,
 * WM_PAINT and a saved PNG, and compares that file with the display's own pixels.
 */
#include "tests/support/HeadlessTest.h"

#include "tests/support/TestSupport.h"

#include <cstdint>
#include <vector>

namespace {

using platform::display::WindowId;

WindowId IdOf(HWND hwnd) { return WindowId(reinterpret_cast<std::uintptr_t>(hwnd)); }

class HeadlessDisplayPixels : public HeadlessTest {};

// What a window hands out is what was presented: colour only, its own size, and only the
// changed rectangle taken from a source with a stride of its own.
TEST_F(HeadlessDisplayPixels, GivesThePresentedColoursAtTheWindowsSize)
{
    constexpr WindowId kId = ~WindowId(0) - 7; // no window handle of the window layer
    platform::display::WindowShape shape;
    shape.m_width = 4;
    shape.m_height = 3;
    shape.m_centered = false;
    ASSERT_TRUE(Display().CreateWindow(kId, shape));

    constexpr std::ptrdiff_t kStride = 6;
    std::vector<std::uint32_t> source(kStride * 3);
    // The largest index, 17, gives 0x112233, so the product never reaches the top byte, which
    // stays 0xFF.
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = 0xFF000000u | std::uint32_t(i * 0x010203);
    Display().Present(kId, source.data(), kStride, 4, 3, RECT{1, 1, 3, 3});

    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(Display().WindowPixels(kId, pixels, width, height));
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    // Twelve zeros stand for a window not yet drawn; only x 1..2 and y 1..2 are filled. Pixel
    // (1,1) comes from source[7], 0xFF070E15, and lands at expected[5] as 0x070E15.
    std::vector<std::uint32_t> expected(12, 0);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            expected[std::size_t(y * 4 + x)] = source[std::size_t(y * kStride + x)] & 0x00FFFFFF;
    EXPECT_EQ(pixels, expected);

    // A larger window keeps its top-left pixels and reports its new size.
    Display().SetBounds(kId, 0, 0, 5, 4);
    ASSERT_TRUE(Display().WindowPixels(kId, pixels, width, height));
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 4);
    ASSERT_EQ(pixels.size(), 20u);
    // The same pixel (2,1) moves from index 6 to index 7 because the rows are now five wide.
    EXPECT_EQ(pixels[1 * 5 + 2], expected[1 * 4 + 2]);
    EXPECT_EQ(pixels[3 * 5 + 4], 0u);

    Display().DestroyWindow(kId);
    EXPECT_FALSE(Display().WindowPixels(kId, pixels, width, height));
}

LRESULT CALLBACK_HalfBlack(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT left{0, 0, 30, 20};
        // Only the left 30 of 60 columns are filled; the rest keeps the background that BeginPaint
        // has erased.
        FillRect(dc, &left, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The screenshot of a top-level window is the screen's picture of it, pixel for pixel.
TEST_F(HeadlessDisplayPixels, ScreenshotHoldsWhatTheScreenShows)
{
    // A static runs the registration once per process; registering the same class name again would
    // fail.
    static const bool s_registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = CALLBACK_HalfBlack;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_BTNFACE + 1));
        wc.lpszClassName = "HalfBlack";
        return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(s_registered);
    HWND hwnd = CreateWindowExA(0, "HalfBlack", "Shot", WS_POPUP | WS_VISIBLE, 0, 0, 60, 20, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    Settle();

    std::vector<std::uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(Display().WindowPixels(IdOf(hwnd), shown, width, height));
    const std::string path = SaveScreenshot(hwnd, "half-black");
    std::vector<std::uint32_t> saved;
    int savedWidth = 0, savedHeight = 0;
    ASSERT_TRUE(testing_support::ReadPng(path, savedWidth, savedHeight, saved)) << path;
    EXPECT_EQ(savedWidth, 60);
    EXPECT_EQ(savedHeight, 20);
    EXPECT_EQ(saved, shown);
    ASSERT_EQ(saved.size(), 60u * 20u);
    EXPECT_EQ(saved[0], 0x000000u) << "the painted half";
    EXPECT_EQ(saved[19 * 60 + 59], 0xC0C0C0u) << "the class background";
    DestroyWindow(hwnd);
}

} // namespace
