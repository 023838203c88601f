/*
 * Turns the command line into a RenderOptions, or into a message that says why it cannot be used.
 * getopt_long splits the arguments, and each value is checked and stored as it is met. Rules that
 * join two options, such as split against precision or the output against the frame count, wait
 * until the scan is over, because options may come in any order. On failure the options may be
 * partly filled and must not be used. The scan position lives in getopt's process-wide variables,
 * so two calls must not overlap.
 */
#include "tools/render/Options.h"

#include <getopt.h>

#include <cctype>
#include <charconv>
#include <filesystem>
#include <string_view>
#include <vector>

namespace pyrelux_tools {

// The ranges given here repeat those in kIntOptions and TakeValue, and the direction names repeat
// those in ParseDirection, so a change to one needs the other.
const char* const kRenderUsage =
    "usage: pyrelux-render PICTURE [--mask FILE] [--frames N] [--seed N]\n"
    "                      [--precision N] [--split N] [--hot RRGGBB] [--cold RRGGBB] [--background RRGGBB]\n"
    "                      [--step N] [--direction NAME] [--strength N]\n"
    "                      [--mode flame|overlay|blend] [--transparency N]\n"
    "                      [--out PATH] [--every K]\n"
    "\n"
    "Burns PICTURE (a BMP, PNG, JPEG, WebP or GIF file) headless and writes frames.\n"
    "  --mask FILE         a picture as mask: its top-left colour marks what does not burn\n"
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
    "  --out PATH          FILE.png or FILE.ppm: the last frame; DIR/: every K-th frame\n"
    "                      as DIR/frame-00001.png, ...; -: every K-th frame as binary PPM\n"
    "                      on standard output (not a terminal)\n"
    "  --every K           which frames --out DIR/ and --out - write (default 1)\n"
    "  --help              this text\n"
    "  --version           the version\n"
    "\n"
    "Options take their value as --frames 300 or --frames=300, in any order around PICTURE;\n"
    "-- ends the options.\n";

namespace {

// Takes the text only as a whole: from_chars fails on empty text, a leading space or plus sign,
// and overflow, and the end test turns down "12x". Both limits are allowed values. The output may
// be changed even when the result is false, as with a number out of range.
bool ParseInt(std::string_view text, long long low, long long high, long long& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= low && value <= high;
}

bool ParseColor(std::string_view text, COLORREF& color)
{
    // The '#' is dropped only from a text of seven characters, so "#FFF" keeps it and fails below.
    if (text.size() == 7 && text[0] == '#')
        text.remove_prefix(1);
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
    // The length test demands all six digits, since from_chars alone would take "FF" as a number.
    // An "0x" prefix fails too, because parsing stops at the x.
    if (text.size() != 6 || ec != std::errc() || ptr != end)
        return false;
    // FF8000 is read as 0xFF8000 and split into 255, 128 and 0; RGB then puts red in the lowest
    // byte, giving 0x000080FF.
    color = RGB(BYTE(value >> 16), BYTE(value >> 8), BYTE(value));
    return true;
}

bool ParseDirection(std::string_view text, int& direction)
{
    // The position in this list is the direction's number, so the order must stay: "up" is 1 and
    // "down-right" is 8.
    static const char* const kNames[9] = {"up-left",   "up",   "up-right",  "left", "center",
                                          "right",     "down-left", "down", "down-right"};
    for (int i = 0; i < 9; ++i)
        if (text == kNames[i]) {
            direction = i;
            return true;
        }
    // No name matched, so the text may be the number itself: "7" means the same as "down".
    long long value = 0;
    if (!ParseInt(text, 0, 8, value))
        return false;
    direction = int(value);
    return true;
}

// Values of the long options: past any character, so that none is taken for a short option.
enum OptionId {
    kMask = 256,
    kFrames,
    kSeed,
    kPrecision,
    kSplit,
    kHot,
    kCold,
    kBackground,
    kStep,
    kDirection,
    kStrength,
    kMode,
    kTransparency,
    kOut,
    kEvery,
    kHelp,
    kVersion,
};

// The null flag pointers make getopt_long return the last member as its result. The zeroed entry
// ends the table for getopt_long, and the loops here skip it by testing the name.
const option kLongOptions[] = {
    {"mask", required_argument, nullptr, kMask},
    {"frames", required_argument, nullptr, kFrames},
    {"seed", required_argument, nullptr, kSeed},
    {"precision", required_argument, nullptr, kPrecision},
    {"split", required_argument, nullptr, kSplit},
    {"hot", required_argument, nullptr, kHot},
    {"cold", required_argument, nullptr, kCold},
    {"background", required_argument, nullptr, kBackground},
    {"step", required_argument, nullptr, kStep},
    {"direction", required_argument, nullptr, kDirection},
    {"strength", required_argument, nullptr, kStrength},
    {"mode", required_argument, nullptr, kMode},
    {"transparency", required_argument, nullptr, kTransparency},
    {"out", required_argument, nullptr, kOut},
    {"every", required_argument, nullptr, kEvery},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// An id missing from the table is taken to be a short option's character, so 'h' gives "-h".
std::string LongName(int id)
{
    for (const option& o : kLongOptions)
        if (o.name && o.val == id)
            return std::string("--") + o.name;
    return std::string("-") + char(id);
}

// Ties an option to an int member of RenderOptions, so that one loop in TakeValue can check and
// store them all.
struct IntOption {
    int m_id;
    int RenderOptions::*m_field;
    // Both inclusive. They must fit an int, because TakeValue narrows the number after checking it
    // against them.
    long long m_low, m_high;
};

// The split's limit is only the largest possible precision; ParseRenderOptions compares it with
// the precision actually chosen. --every starts at 1 because the render loop divides by it.
const IntOption kIntOptions[] = {
    {kFrames, &RenderOptions::m_frames, 0, 100000000},
    {kPrecision, &RenderOptions::m_precision, 10, 500},
    {kSplit, &RenderOptions::m_split, 0, 500},
    {kStep, &RenderOptions::m_step, 1, 10},
    {kStrength, &RenderOptions::m_strength, 0, 100},
    {kTransparency, &RenderOptions::m_transparency, 0, 100},
    {kEvery, &RenderOptions::m_every, 1, 100000000},
};

// The reason getopt_long stopped at `argument`.
std::string GetoptError(int result, const char* argument)
{
    // The leading colon in the option string makes getopt_long report a missing value as ':' and
    // not as '?'; optopt then holds the option's id.
    if (result == ':')
        return "option '" + LongName(optopt) + "' needs a value";
    // These two are the options without a value, so landing here means something like --help=x.
    // They must be tested before the next case, as their ids do not fit a char.
    if (optopt == kHelp || optopt == kVersion)
        return "option '" + LongName(optopt) + "' takes no value";
    // An unknown short option leaves its character in optopt, while an unknown or ambiguous long
    // one leaves 0 and is told apart below by its text.
    if (optopt != 0)
        return std::string("unknown option '-") + char(optopt) + "'";
    std::string name = argument ? argument : "";
    // Cuts off an attached value, so "--s=3" is looked up as "--s".
    name = name.substr(0, name.find('='));
    // getopt_long takes any unambiguous prefix of a long name.
    std::string matches;
    // The length test keeps substr within the name and stops a bare "--" from matching everything.
    // For "--s" the list becomes --seed, --split, --step, --strength.
    for (const option& o : kLongOptions)
        if (o.name && name.size() > 2 && std::string_view(o.name).starts_with(std::string_view(name).substr(2)))
            matches += (matches.empty() ? "" : ", ") + std::string("--") + o.name;
    if (!matches.empty())
        return "ambiguous option '" + name + "': " + matches;
    return "unknown option '" + name + "'";
}

// Only the text is lowered, so the ending must be given in lower case: "OUT.PNG" ends with ".png".
bool LowerEndsWith(std::string_view text, std::string_view ending)
{
    if (text.size() < ending.size())
        return false;
    // tolower is undefined for negative values, which a plain char can hold for bytes outside
    // ASCII, hence the cast.
    for (std::size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - ending.size() + i])) != ending[i])
            return false;
    return true;
}

// Picks the kind of output from the path alone, and the order of the tests matters: an existing
// folder named "run.png" counts as a folder because that is asked before the ending. An empty path
// means that frames are drawn but not written.
bool ChooseOutput(RenderOptions& options, std::string& error)
{
    const std::string& out = options.m_out;
    // Passed so that is_directory does not throw; a path that cannot be examined counts as no
    // folder and goes on to the endings.
    std::error_code ec;
    if (out.empty())
        options.m_output = OutputKind::Nothing;
    else if (out == "-")
        options.m_output = OutputKind::Stdout;
    else if (out.back() == '/' || std::filesystem::is_directory(out, ec))
        options.m_output = OutputKind::Folder;
    else if (LowerEndsWith(out, ".png"))
        options.m_output = OutputKind::LastPng;
    else if (LowerEndsWith(out, ".ppm"))
        options.m_output = OutputKind::LastPpm;
    else {
        error = "--out '" + out + "': the name says what to write: FILE.png, FILE.ppm, DIR/ or - (standard output)";
        return false;
    }
    // These kinds need at least one drawn frame. The others accept --frames 0 and simply write
    // none.
    const bool lastFrame = options.m_output == OutputKind::LastPng || options.m_output == OutputKind::LastPpm;
    if (lastFrame && options.m_frames == 0) {
        error = "--frames 0 leaves no frame to write to '" + out + "'";
        return false;
    }
    return true;
}

// One option's value into its field; false with the reason.
bool TakeValue(int id, std::string_view value, RenderOptions& options, std::string& error)
{
    const std::string name = LongName(id);
    // Returns false so that a case can fill in the message and fail in one expression.
    const auto bad = [&](const char* expected) {
        error = name + ": '" + std::string(value) + "' is not " + expected;
        return false;
    };
    // Plain integer options are settled by the table; only ids it does not list reach the switch.
    for (const IntOption& option : kIntOptions) {
        if (id != option.m_id)
            continue;
        long long number = 0;
        if (!ParseInt(value, option.m_low, option.m_high, number)) {
            error = name + ": '" + std::string(value) + "' is not a whole number from " + std::to_string(option.m_low) +
                    " to " + std::to_string(option.m_high);
            return false;
        }
        options.*option.m_field = int(number);
        return true;
    }
    switch (id) {
    case kMask:
        options.m_mask = value;
        return true;
    case kOut:
        options.m_out = value;
        return true;
    // Kept out of the table because seeds up to 4294967295 do not fit an int. The separate flag
    // makes --seed 0 differ from no seed at all.
    case kSeed: {
        long long number = 0;
        if (!ParseInt(value, 0, 0xFFFFFFFFll, number))
            return bad("a whole number from 0 to 4294967295");
        options.m_seeded = true;
        options.m_seed = DWORD(number);
        return true;
    }
    case kHot:
    case kCold:
    case kBackground: {
        COLORREF color = 0;
        if (!ParseColor(value, color))
            return bad("a colour RRGGBB");
        (id == kHot ? options.m_hot : id == kCold ? options.m_cold : options.m_background) = color;
        return true;
    }
    case kDirection:
        // The direction is written only when the text is valid, and bad() runs only when it is
        // not.
        return ParseDirection(value, options.m_direction) ||
               bad("a direction (up-left, up, up-right, left, center, right, down-left, down, down-right, 0..8)");
    case kMode:
        if (value == "flame")
            options.m_mode = OutputMode::Flame;
        else if (value == "overlay")
            options.m_mode = OutputMode::Overlay;
        else if (value == "blend")
            options.m_mode = OutputMode::Blend;
        else
            return bad("flame, overlay or blend");
        return true;
    // Reached by an id with neither a table row nor a case, such as a new long option that was not
    // added here.
    default:
        error = "unknown option " + name;
        return false;
    }
}

} // namespace

bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error)
{
    // getopt_long reorders the pointers, never the strings they point to.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(const_cast<char*>(argv[i]));
    // getopt_long expects the null pointer that ends main's own argv.
    args.push_back(nullptr);
    optind = 0; // a fresh scan, also for a second call in the same process
    opterr = 0; // the reasons are ours to give
    for (;;) {
        // The colon asks for missing values to be told apart from unknown options, and h is the
        // only short option.
        const int id = getopt_long(argc, args.data(), ":h", kLongOptions, nullptr);
        if (id == -1)
            break;
        if (id == '?' || id == ':') {
            // For a long option, optind has already moved past the one that failed, so the
            // argument before it is the one to quote. The range test keeps the index inside args.
            error = GetoptError(id, optind > 0 && optind <= argc ? args[std::size_t(optind - 1)] : nullptr);
            return false;
        }
        // Ends the scan at once, so --help works without a picture and nothing after it is
        // checked; a bad option before it has already failed.
        if (id == 'h' || id == kHelp) {
            options.m_help = true;
            return true;
        }
        if (id == kVersion) {
            options.m_version = true;
            return true;
        }
        // A repeated option overwrites the earlier value: --frames 5 --frames 9 leaves 9.
        if (!TakeValue(id, optarg ? optarg : "", options, error))
            return false;
    }
    // After the scan, what is not an option starts at optind; exactly one such argument, the
    // picture, is accepted.
    if (optind >= argc) {
        error = "no picture given";
        return false;
    }
    if (optind + 1 < argc) {
        error = "more than one picture given: '" + std::string(args[std::size_t(optind + 1)]) + "'";
        return false;
    }
    options.m_picture = args[std::size_t(optind)];
    // Checked only now because either option may come first: --split 200 passes with --precision
    // 300 and fails with --precision 100.
    if (options.m_split > options.m_precision) {
        error = "--split " + std::to_string(options.m_split) + " is more than --precision " +
                std::to_string(options.m_precision);
        return false;
    }
    return ChooseOutput(options, error);
}

} // namespace pyrelux_tools
