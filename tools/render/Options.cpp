#include "tools/render/Options.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace pyrelux_tools {

const char* const kRenderUsage =
    "usage: pyrelux-render PICTURE [--mask FILE] [--frames N] [--seed N]\n"
    "                      [--precision N] [--split N] [--hot RRGGBB] [--cold RRGGBB] [--background RRGGBB]\n"
    "                      [--step N] [--direction NAME] [--strength N]\n"
    "                      [--mode flame|overlay|blend] [--transparency N]\n"
    "                      [--out PATH] [--every K]\n"
    "\n"
    "Burns PICTURE (a BMP file) headless and writes frames.\n"
    "  --mask FILE         BMP mask: its top-left colour marks what does not burn\n"
    "  --frames N          frames to draw (default 100)\n"
    "  --seed N            a clock that reads N at the first frame and advances 10 ms per\n"
    "                      frame: the same seed gives the same frames (default: the real clock)\n"
    "  --precision N       gradient entries, 10..500 (default 80)\n"
    "  --split N           entries from hot to cold, 0..precision (default precision / 2)\n"
    "  --hot, --cold       colours as hexadecimal red-green-blue (default FFFF00, FF0000)\n"
    "  --background        key colour (default the picture's top-left pixel)\n"
    "  --step N            cooling step, 1..10 (default 4)\n"
    "  --direction NAME    up-left, up, up-right, left, center, right, down-left, down,\n"
    "                      down-right, or 0..8 (default up)\n"
    "  --strength N        direction strength, 0..100 (default 30)\n"
    "  --mode MODE         flame, overlay or blend (default overlay)\n"
    "  --transparency N    flame weight of the blend, 0..100 (default 50)\n"
    "  --out PATH          FILE.png: the last frame; DIR/: every K-th frame as\n"
    "                      DIR/frame-00001.png, ...; -: every K-th frame as binary PPM\n"
    "                      on standard output\n"
    "  --every K           which frames --out DIR/ and --out - write (default 1)\n"
    "  --help              this text\n";

namespace {

bool ParseInt(std::string_view text, long long low, long long high, long long& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= low && value <= high;
}

bool ParseColor(std::string_view text, COLORREF& color)
{
    if (text.size() == 7 && text[0] == '#')
        text.remove_prefix(1);
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
    if (text.size() != 6 || ec != std::errc() || ptr != end)
        return false;
    color = RGB(BYTE(value >> 16), BYTE(value >> 8), BYTE(value));
    return true;
}

bool ParseDirection(std::string_view text, int& direction)
{
    static const char* const kNames[9] = {"up-left",   "up",   "up-right",  "left", "center",
                                          "right",     "down-left", "down", "down-right"};
    for (int i = 0; i < 9; ++i)
        if (text == kNames[i]) {
            direction = i;
            return true;
        }
    long long value = 0;
    if (!ParseInt(text, 0, 8, value))
        return false;
    direction = int(value);
    return true;
}

struct IntOption {
    const char* m_name;
    int RenderOptions::*m_field;
    long long m_low, m_high;
};

const IntOption kIntOptions[] = {
    {"--frames", &RenderOptions::m_frames, 0, 100000000},
    {"--precision", &RenderOptions::m_precision, 10, 500},
    {"--split", &RenderOptions::m_split, 0, 500},
    {"--step", &RenderOptions::m_step, 1, 10},
    {"--strength", &RenderOptions::m_strength, 0, 100},
    {"--transparency", &RenderOptions::m_transparency, 0, 100},
    {"--every", &RenderOptions::m_every, 1, 100000000},
};

} // namespace

bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.m_help = true;
            return true;
        }
        if (arg.size() < 2 || arg.substr(0, 2) != "--") {
            if (!options.m_picture.empty()) {
                error = "more than one picture given: '" + std::string(arg) + "'";
                return false;
            }
            options.m_picture = arg;
            continue;
        }
        if (i + 1 >= argc) {
            error = std::string(arg) + " needs a value";
            return false;
        }
        const std::string_view value = argv[++i];
        const auto bad = [&](const char* expected) {
            error = std::string(arg) + ": '" + std::string(value) + "' is not " + expected;
            return false;
        };
        bool handled = false;
        for (const IntOption& option : kIntOptions) {
            if (arg != option.m_name)
                continue;
            long long number = 0;
            if (!ParseInt(value, option.m_low, option.m_high, number)) {
                error = std::string(arg) + ": '" + std::string(value) + "' is not a whole number from " +
                        std::to_string(option.m_low) + " to " + std::to_string(option.m_high);
                return false;
            }
            options.*option.m_field = int(number);
            handled = true;
        }
        if (handled)
            continue;
        if (arg == "--mask") {
            options.m_mask = value;
        } else if (arg == "--out") {
            options.m_out = value;
        } else if (arg == "--seed") {
            long long number = 0;
            if (!ParseInt(value, 0, 0xFFFFFFFFll, number))
                return bad("a whole number from 0 to 4294967295");
            options.m_seeded = true;
            options.m_seed = DWORD(number);
        } else if (arg == "--hot" || arg == "--cold" || arg == "--background") {
            COLORREF color = 0;
            if (!ParseColor(value, color))
                return bad("a colour RRGGBB");
            (arg == "--hot" ? options.m_hot : arg == "--cold" ? options.m_cold : options.m_background) = color;
        } else if (arg == "--direction") {
            if (!ParseDirection(value, options.m_direction))
                return bad("a direction (up-left, up, up-right, left, center, right, down-left, down, down-right, 0..8)");
        } else if (arg == "--mode") {
            if (value == "flame")
                options.m_mode = OutputMode::Flame;
            else if (value == "overlay")
                options.m_mode = OutputMode::Overlay;
            else if (value == "blend")
                options.m_mode = OutputMode::Blend;
            else
                return bad("flame, overlay or blend");
        } else {
            error = "unknown option " + std::string(arg);
            return false;
        }
    }
    if (options.m_picture.empty()) {
        error = "no picture given";
        return false;
    }
    if (options.m_split > options.m_precision) {
        error = "--split " + std::to_string(options.m_split) + " is more than --precision " +
                std::to_string(options.m_precision);
        return false;
    }
    return true;
}

} // namespace pyrelux_tools
