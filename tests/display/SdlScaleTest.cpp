// The desktop scale of the SDL backend: which setting wins, and a window shown at twice its
// pixels with every position divided back (under Xvfb; skips without a display).

#include "platform/display/sdl/SdlBackend.h"
#include "platform/display/sdl/X11Desktop.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace platform::display;

// Each row sets the forced value, the GDK value and the DPI against the scale expected. DPI counts
// in whole multiples of 96, rounded down: 144 gives 1 and 288 gives 3. A DPI far too high is held
// at kMaxScale, whereas a forced "99" is dropped and the next source decides, as it does for "0",
// "1.5" and "2x".
TEST(DesktopScaleTest, TheForcedScaleThenGdkThenXftDpi)
{
    const struct {
        const char* forced;
        const char* gdk;
        int dpi;
        int scale;
    } cases[] = {
        {nullptr, nullptr, 0, 1},     {nullptr, nullptr, 96, 1},  {nullptr, nullptr, 144, 1},
        {nullptr, nullptr, 192, 2},   {nullptr, nullptr, 288, 3}, {nullptr, nullptr, 9600, kMaxScale},
        {nullptr, "2", 96, 2},        {"3", "2", 192, 3},         {"1", nullptr, 192, 1},
        {"0", nullptr, 192, 2},       {"1.5", "2", 0, 2},         {"two", nullptr, 0, 1},
        {"", "", 192, 2},             {"99", nullptr, 0, 1},      {"2x", "3", 0, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleFrom(c.forced, c.gdk, c.dpi), c.scale)
            << (c.forced ? c.forced : "unset") << " / " << (c.gdk ? c.gdk : "unset") << " / " << c.dpi;
}

class SdlScaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable is set only around Create, so the backend has to keep the scale it found.
        // Unsetting comes before the skip, or a run without a display would leave the value to
        // later tests.
        setenv("PYRELUX_SCALE", "2", 1);
        std::string error;
        m_backend = SdlBackend::Create(error);
        unsetenv("PYRELUX_SCALE");
        if (!m_backend)
            GTEST_SKIP() << "no display: " << error;
    }
    std::unique_ptr<SdlBackend> m_backend;
};

TEST_F(SdlScaleTest, WindowShowsEachPixelAsABlockAndPositionsComeBackDivided)
{
    ASSERT_EQ(m_backend->Scale(), 2);
    WindowShape shape;
    shape.m_width = 8;
    shape.m_height = 6;
    shape.m_x = 40;
    shape.m_y = 30;
    shape.m_centered = false;
    ASSERT_TRUE(m_backend->CreateWindow(1, shape));
    SDL_Window* window = m_backend->NativeWindow(1);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 12);
    // Compared with the position SDL reports rather than with the 40 and 30 asked for, so the
    // check holds wherever the window ended up.
    const POINT origin = m_backend->ClientOrigin(1);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(origin.x, x / 2);
    EXPECT_EQ(origin.y, y / 2);

    std::vector<std::uint32_t> pixels(8 * 6);
    // The largest factor is 48, giving 0x00306090: no byte carries into the next, and all 48
    // pixels differ, so a misplaced block shows.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0x00010203u * std::uint32_t(i + 1);
    m_backend->ShowWindow(1, true);
    PixelLoan loan;
    EXPECT_FALSE(m_backend->LendPixels(1, 8, 6, loan)) << "grown pixels need a copy of their own";
    m_backend->Present(1, pixels.data(), 8, 8, 6, RECT{0, 0, 8, 6});
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 16; ++column) {
            // Rows are stepped by pitch, in bytes, because a surface may pad its rows beyond 16 ×
            // 4.
            const auto word = *reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                       row * surface->pitch + column * 4);
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(word, surface->format, &r, &g, &b);
            // Integer division maps each 2 × 2 block to one source pixel: row 5, column 9 reads
            // index 2 × 8 + 4 = 20.
            const std::uint32_t want = pixels[std::size_t(row / 2 * 8 + column / 2)];
            ASSERT_EQ((std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b, want) << column << "," << row;
        }

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(window);
    // Odd coordinates show the rounding: 7 and 9 halve to 3 and 4.
    motion.motion.x = 7;
    motion.motion.y = 9;
    SDL_PushEvent(&motion);
    std::vector<Event> events;
    m_backend->Poll(events);
    // Poll may also hand back events from creating and showing the window, so the move is searched
    // for, not expected first.
    const auto moved = std::find_if(events.begin(), events.end(),
                                    [](const Event& e) { return e.m_kind == EventKind::MouseMove; });
    ASSERT_NE(moved, events.end());
    EXPECT_EQ(moved->m_x, 3);
    EXPECT_EQ(moved->m_y, 4);
}

} // namespace
