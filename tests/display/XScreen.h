#pragma once
// Reading a real X server back for the real-window tests: the X tools (xwininfo, xprop,
// xdotool, import) run as child processes; a test whose tool is missing skips.

#include <gtest/gtest.h>

#include <cstdint>
#include <source_location>
#include <string>
#include <vector>

namespace xscreen {

// What the command printed on its standard output.
std::string Shell(const std::string& command);
bool HaveTool(const char* name);
// True when a window manager runs on the display.
bool WindowManagerRuns();

// The screen's pixels in a rectangle, as 0x00RRGGBB, top row first; empty on failure.
std::vector<std::uint32_t> ReadScreen(int x, int y, int width, int height);

// Compares what the screen shows at (x, y) with a picture, exactly; on a mismatch names the
// first wrong pixel and writes both pictures beside the test output.
bool ExpectScreen(int x, int y, int width, int height, const std::vector<std::uint32_t>& expected,
                  const std::string& name, std::source_location where = std::source_location::current());

// A picture whose every pixel differs from its neighbours, so a shifted copy shows.
std::uint32_t PatternPixel(int x, int y, bool inverted);

} // namespace xscreen

#define REQUIRE_TOOL(name)                                                                 \
    do {                                                                                   \
        if (!xscreen::HaveTool(name))                                                      \
            GTEST_SKIP() << name << " is not installed (x11-utils, xdotool, imagemagick)"; \
    } while (0)

// Exact placement, focus by showing, and typing with xdotool hold on a bare X server (Xvfb);
// on a desktop a window manager moves windows and xdotool would type into other programs.
#define REQUIRE_BARE_X_SERVER()                                                                            \
    do {                                                                                                   \
        REQUIRE_TOOL("xprop");                                                                             \
        if (xscreen::WindowManagerRuns())                                                                  \
            GTEST_SKIP() << "a window manager is running; this test needs a bare X server such as Xvfb"; \
    } while (0)
