// The layer rule, held by reading every include of the tree: a layer includes only itself
// and the layers below it; the program's own code sees the platform through its public
// headers, and the flame passes one door, DirectAccess.h, to reach a section's pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each layer is a folder; a file belongs to the layer of the longest folder holding it.
struct Layer {
    std::string_view m_name;
    std::string_view m_folder;
};
constexpr Layer kLayers[] = {
    {"app", "app/"},
    {"framework", "platform/framework/"},
    {"dialogs", "platform/dialogs/"},
    {"controls", "platform/controls/"},
    {"user", "platform/user/"},
    {"display", "platform/display/"},
    {"sdl", "platform/display/sdl/"},
    {"headless", "platform/display/headless/"},
    {"gdi", "platform/gdi/"},
    {"kernel", "platform/kernel/"},
    {"flame", "flame/"},
    {"surface", "surface/"},
    {"tools", "tools/"},
    {"bench", "bench/"},
    {"fuzz", "fuzz/"},
    {"tests", "tests/"},
};

// Which layer sits directly above which. A layer may include itself and every layer it
// reaches down these edges, and nothing else.
constexpr std::pair<std::string_view, std::string_view> kAbove[] = {
    {"app", "framework"},
    {"app", "flame"},
    {"framework", "dialogs"},
    {"dialogs", "controls"},
    {"controls", "user"},
    {"user", "gdi"},
    {"user", "display"},
    {"flame", "surface"},
    {"surface", "gdi"},
    {"gdi", "kernel"},
    {"display", "kernel"},
    // The backends fill in the display's interface, so they sit on it.
    {"sdl", "display"},
    {"headless", "display"},
    // Above the program: its tools, and what drives and measures it.
    {"tools", "app"},
    {"tools", "sdl"},
    {"tools", "headless"},
    {"bench", "tools"},
    {"fuzz", "tools"},
    {"tests", "tools"},
};

// The layers whose code reads like the program: they see the platform through the headers
// that declare its Windows names, never its insides.
constexpr std::string_view kSeesPublicHeadersOnly[] = {"app", "flame", "surface"};

// The platform's public headers. A folder ending in "/" stands for every header in it.
constexpr std::string_view kPublicHeaders[] = {
    "platform/kernel/",
    "platform/gdi/Gdi.h",
    "platform/gdi/PixelWord.h",
    "platform/gdi/SurfaceVersion.h",
    "platform/display/VirtualKeys.h",
    "platform/user/User.h",
    "platform/user/ControlMessages.h",
    "platform/user/Dialog.h",
    "platform/user/Resources.h",
    "platform/dialogs/CommonDialogs.h",
    "platform/framework/",
};

// One include of one file that the rule above would refuse, and why it may stand.
struct Allowed {
    std::string_view m_file;
    std::string_view m_include;
    std::string_view m_why;
};

// Past the rule, by design: the one door past a public header, and the start of the screen.
constexpr Allowed kByDesign[] = {
    {"flame/", "platform/gdi/DirectAccess.h", "the flame reads and writes a section's pixels in place"},
    {"app/PyreluxDlg.cpp", "platform/gdi/ImageLoad.h", "the refusal message says why LoadImage could not read a file"},
    {"platform/framework/Entry.cpp", "platform/display/sdl/SdlBackend.h",
     "the process entry point starts the real screen"},
};

// Every allowance is checked to be still in use, so that a stale one cannot hide a new
// include of the same kind. An include against the rule that must stand for a while gets a
// table of its own here, beside kByDesign.
constexpr std::span<const Allowed> kAllowances[] = {kByDesign};

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::optional<std::string_view> LayerOf(std::string_view path)
{
    std::optional<std::string_view> best;
    std::size_t bestLength = 0;
    for (const Layer& layer : kLayers)
        if (StartsWith(path, layer.m_folder) && layer.m_folder.size() > bestLength) {
            best = layer.m_name;
            bestLength = layer.m_folder.size();
        }
    return best;
}

bool Sees(std::string_view from, std::string_view to)
{
    std::vector<std::string_view> reached{from};
    for (std::size_t i = 0; i < reached.size(); ++i)
        for (const auto& [upper, lower] : kAbove)
            if (upper == reached[i] && std::find(reached.begin(), reached.end(), lower) == reached.end())
                reached.push_back(lower);
    return std::find(reached.begin(), reached.end(), to) != reached.end();
}

bool IsPublicHeader(std::string_view include)
{
    for (std::string_view header : kPublicHeaders)
        if (header.back() == '/' ? StartsWith(include, header) && include.find('/', header.size()) == std::string_view::npos
                                 : include == header)
            return true;
    return false;
}

bool Matches(const Allowed& allowed, std::string_view file, std::string_view include)
{
    const bool fileMatches = allowed.m_file.back() == '/' ? StartsWith(file, allowed.m_file) : file == allowed.m_file;
    return fileMatches && include == allowed.m_include;
}

// Why `file` may not include `include` (both from the top of the tree), or nothing.
std::optional<std::string> Refusal(std::string_view file, std::string_view include)
{
    const auto from = LayerOf(file);
    if (!from)
        return "the file belongs to no layer";
    const auto to = LayerOf(include);
    if (!to)
        return "the included file belongs to no layer";
    for (std::span<const Allowed> table : kAllowances)
        for (const Allowed& allowed : table)
            if (Matches(allowed, file, include))
                return std::nullopt;
    if (!Sees(*from, *to))
        return std::string(*from) + " may not include " + std::string(*to) +
               ": a layer includes only itself and the layers below it";
    const bool publicOnly = std::find(std::begin(kSeesPublicHeadersOnly), std::end(kSeesPublicHeadersOnly), *from) !=
                            std::end(kSeesPublicHeadersOnly);
    if (publicOnly && StartsWith(include, "platform/") && !IsPublicHeader(include))
        return std::string(*from) + " sees the platform through its public headers only";
    return std::nullopt;
}

// The rule itself, on includes chosen to sit on each of its edges.
TEST(LayerRule, RefusesWhatReachesUpOrInside)
{
    struct Case {
        const char* m_file;
        const char* m_include;
        bool m_allowed;
    };
    const Case cases[] = {
        {"platform/kernel/Kernel.cpp", "platform/kernel/Types.h", true},
        {"platform/kernel/Kernel.cpp", "platform/gdi/Gdi.h", false},
        {"platform/gdi/Text.cpp", "platform/user/User.h", false},
        {"platform/gdi/Text.cpp", "platform/display/Display.h", false},
        {"platform/user/Input.cpp", "platform/display/VirtualKeys.h", true},
        {"platform/user/Input.cpp", "platform/display/headless/HeadlessDisplay.h", false},
        {"platform/user/Input.cpp", "platform/controls/Button.h", false},
        {"platform/controls/Edit.cpp", "platform/user/WindowState.h", true},
        {"platform/controls/Edit.cpp", "platform/dialogs/CommonDialogs.h", false},
        {"platform/dialogs/MessageBox.cpp", "platform/controls/Static.h", true},
        {"platform/framework/Wnd.cpp", "platform/gdi/GdiObjects.h", true},
        {"platform/framework/Wnd.cpp", "platform/display/sdl/SdlBackend.h", false},
        {"platform/framework/Entry.cpp", "platform/display/sdl/SdlBackend.h", true},
        {"platform/framework/Wnd.cpp", "flame/Flame.h", false},
        {"platform/display/Display.cpp", "platform/display/sdl/SdlBackend.h", false},
        {"platform/display/sdl/SdlBackend.cpp", "platform/kernel/Kernel.h", true},
        {"platform/display/sdl/SdlBackend.cpp", "platform/gdi/Gdi.h", false},
        {"platform/display/headless/HeadlessDisplay.cpp", "platform/display/sdl/SdlBackend.h", false},
        {"platform/display/headless/HeadlessDisplay.cpp", "tools/common/Png.h", false},
        {"platform/gdi/Blit.cpp", "tests/support/TestSupport.h", false},
        {"surface/Dib.h", "platform/gdi/Gdi.h", true},
        {"surface/Dib.h", "platform/gdi/GdiObjects.h", false},
        {"surface/Dib.h", "platform/gdi/DirectAccess.h", false},
        {"surface/Dib.h", "flame/Flame.h", false},
        {"flame/Compose.cpp", "platform/gdi/DirectAccess.h", true},
        {"flame/Compose.cpp", "platform/gdi/RasterOps.h", false},
        {"flame/BurnMap.h", "platform/kernel/Pages.h", true},
        {"flame/Flame.h", "surface/Dib.h", true},
        {"flame/Flame.h", "platform/user/User.h", false},
        {"flame/Flame.h", "app/PyreluxDlg.h", false},
        {"app/PyreluxDlg.h", "flame/Flame.h", true},
        {"app/PyreluxDlg.h", "platform/framework/Wnd.h", true},
        {"app/GradientStrip.cpp", "platform/dialogs/CommonDialogs.h", true},
        {"app/GradientStrip.cpp", "platform/user/Window.h", false},
        {"app/GradientStrip.cpp", "platform/display/headless/HeadlessDisplay.h", false},
        {"app/Main.cpp", "tools/common/Png.h", false},
        {"tools/icon/Main.cpp", "app/res/Resources.h", true},
        {"tools/sdl-smoke/Main.cpp", "platform/display/sdl/SdlBackend.h", true},
        {"tools/render/Main.cpp", "tests/support/TestSupport.h", false},
        {"bench/FrameBench.cpp", "tools/common/BmpWriter.h", true},
        {"fuzz/BmpReaderFuzz.cpp", "platform/gdi/BmpDecoder.h", true},
        {"fuzz/BmpReaderFuzz.cpp", "tests/support/TestSupport.h", false},
        {"tests/support/TestSupport.cpp", "tools/common/Png.h", true},
        {"tests/user/WindowingTest.cpp", "platform/user/Window.h", true},
        {"tests/user/WindowingTest.cpp", "bench/FrameBench.cpp", false},
        {"platform/Loose.h", "platform/kernel/Types.h", false},
        {"platform/kernel/Kernel.cpp", "install/pyrelux.desktop", false},
    };
    for (const Case& c : cases) {
        const auto refusal = Refusal(c.m_file, c.m_include);
        EXPECT_EQ(!refusal, c.m_allowed) << c.m_file << " includes " << c.m_include << ": "
                                         << refusal.value_or("allowed");
    }
}

struct Include {
    std::string m_file; // from the top of the tree
    int m_line;
    std::string m_written; // as written, with its quotes or brackets
    std::string m_path; // the included file, from the top of the tree
};

// The folders read, each holding code.
constexpr std::string_view kFolders[] = {"app", "flame", "surface", "platform", "tools", "bench", "fuzz", "tests"};

bool IsSource(const fs::path& path)
{
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".hpp" || extension == ".cpp" || extension == ".cc" ||
           extension == ".inl";
}

// The target of an `#include` line, quoted or bracketed; false for any other line.
bool ParseInclude(std::string_view line, std::string& written, bool& quoted)
{
    const auto skipSpace = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
    };
    skipSpace();
    if (line.empty() || line.front() != '#')
        return false;
    line.remove_prefix(1);
    skipSpace();
    constexpr std::string_view kInclude = "include";
    if (line.substr(0, kInclude.size()) != kInclude)
        return false;
    line.remove_prefix(kInclude.size());
    skipSpace();
    if (line.empty() || (line.front() != '"' && line.front() != '<'))
        return false;
    quoted = line.front() == '"';
    line.remove_prefix(1);
    const std::size_t end = line.find_first_of("\">");
    if (end == 0 || end == std::string_view::npos)
        return false;
    written = std::string(line.substr(0, end));
    return true;
}

// Includes are resolved as the compiler does: quoted ones beside the file first, then from
// the top of the tree, which is on the include path; bracketed ones count when they name a
// folder of the tree.
std::vector<Include> ReadIncludes(const fs::path& root, const fs::path& file, std::vector<std::string>& unresolved)
{
    const std::string name = file.lexically_relative(root).generic_string();
    std::vector<Include> includes;
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::string written;
        bool quoted = false;
        if (!ParseInclude(text, written, quoted))
            continue;
        const std::string delimited = quoted ? "\"" + written + "\"" : "<" + written + ">";
        const std::string top = written.substr(0, written.find('/'));
        if (!quoted && std::find(std::begin(kFolders), std::end(kFolders), top) == std::end(kFolders))
            continue;
        std::vector<fs::path> bases{root};
        if (quoted)
            bases.insert(bases.begin(), file.parent_path());
        std::optional<fs::path> found;
        for (const fs::path& base : bases)
            if (fs::is_regular_file(base / written)) {
                found = (base / written).lexically_normal();
                break;
            }
        if (!found) {
            unresolved.push_back(name + ":" + std::to_string(line) + ": #include " + delimited +
                                 ": no such file in the tree");
            continue;
        }
        includes.push_back({name, line, delimited, found->lexically_relative(root).generic_string()});
    }
    return includes;
}

// Every include of the tree keeps the rule, and every allowance in the tables is still used.
TEST(LayerRule, HoldsForEveryIncludeOfTheTree)
{
    const fs::path root = fs::path(PYRELUX_SOURCE_DIR).lexically_normal();
    ASSERT_TRUE(fs::is_regular_file(root / "platform/gdi/Gdi.h")) << root << " is not the source tree";

    std::vector<std::string> failures;
    std::set<std::pair<std::string, std::string>> seen;
    for (std::string_view folder : kFolders) {
        bool anySource = false;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || !IsSource(entry.path()))
                continue;
            anySource = true;
            for (const Include& include : ReadIncludes(root, entry.path(), failures)) {
                seen.insert({include.m_file, include.m_path});
                if (const auto refusal = Refusal(include.m_file, include.m_path))
                    failures.push_back(include.m_file + ":" + std::to_string(include.m_line) + ": #include " +
                                       include.m_written + ": " + *refusal);
            }
        }
        EXPECT_TRUE(anySource) << "no source file read in " << folder << "/";
    }
    for (std::span<const Allowed> table : kAllowances)
        for (const Allowed& allowed : table) {
            const bool used = std::any_of(seen.begin(), seen.end(), [&](const auto& pair) {
                return Matches(allowed, pair.first, pair.second);
            });
            if (!used)
                failures.push_back(std::string(allowed.m_file) + " no longer includes " +
                                   std::string(allowed.m_include) + " (" + std::string(allowed.m_why) +
                                   "): remove it from the table");
        }

    std::ostringstream report;
    for (const std::string& failure : failures)
        report << "\n  " << failure;
    EXPECT_TRUE(failures.empty()) << "includes against the layer rule:" << report.str();
}

} // namespace
