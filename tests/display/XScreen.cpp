/*
 * Runs X command-line tools through the shell and turns their output into answers and pixels for
 * tests. A screen check captures a rectangle as raw RGB bytes, packs them into words and passes
 * them to the image comparison. Failures travel as empty results, which the check reports at the
 * caller's line.
 */
#include "tests/display/XScreen.h"

#include "tests/support/TestSupport.h"

#include <cstdio>
#include <cstdlib>

namespace xscreen {

// The exit status is dropped, and a failed popen also yields an empty string. In a pipeline the
// appended redirection silences only the last command.
std::string Shell(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        std::size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, count);
        pclose(pipe);
    }
    return output;
}

bool HaveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null").c_str()) == 0;
}

bool WindowManagerRuns()
{
    return Shell("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
}

std::vector<std::uint32_t> ReadScreen(int x, int y, int width, int height)
{
    const std::string raw = Shell("import -window root -crop " + std::to_string(width) + "x" + std::to_string(height) +
                                "+" + std::to_string(x) + "+" + std::to_string(y) + " +repage -depth 8 rgb:-");
    // Anything but three bytes per pixel, such as 57600 for 160 × 120, counts as a failed capture.
    if (raw.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
        return {};
    std::vector<std::uint32_t> pixels(raw.size() / 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const auto byte = [&](std::size_t k) {
            // Without the unsigned char step, a byte like 0xC8 could sign-extend and flood the
            // higher channels.
            return static_cast<std::uint32_t>(static_cast<unsigned char>(raw[i * 3 + k]));
        };
        pixels[i] = (byte(0) << 16) | (byte(1) << 8) | byte(2);
    }
    return pixels;
}

bool ExpectScreen(int x, int y, int width, int height, const std::vector<std::uint32_t>& expected,
                  const std::string& name, std::source_location where)
{
    const std::vector<std::uint32_t> screen = ReadScreen(x, y, width, height);
    if (screen.size() != expected.size()) {
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "import could not read the screen";
        return false;
    }
    return testing_support::ExpectSameImage(screen, expected, width, height, name, where);
}

std::uint32_t PatternPixel(int x, int y, bool inverted)
{
    const auto channel = [](int value) { return static_cast<std::uint32_t>(value) & 0xFF; };
    const std::uint32_t pixel = (channel(x * 3 + 10) << 16) | (channel(y * 5 + 20) << 8) | channel(x + y);
    // The mask keeps the top byte zero, as in ReadScreen's pixels.
    return inverted ? (~pixel & 0xFFFFFF) : pixel;
}

} // namespace xscreen
