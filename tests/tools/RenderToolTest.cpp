/*
 * Tests the command-line renderer at two levels. The RenderOptions tests call the parser in this
 * process and compare fields and error texts. Most RenderTool tests start the built program
 * through the shell and judge it by exit status, standard error and the files it leaves in a
 * temporary folder. The last test calls CFlame directly, because the error state it inspects
 * belongs to the process that did the loading.
 */
#include "flame/Flame.h"
#include "platform/gdi/ImageLoad.h"
#include "tests/support/TestSupport.h"
#include "tools/render/Options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using pyrelux_tools::OutputKind;
using pyrelux_tools::OutputMode;
using pyrelux_tools::ParseRenderOptions;
using pyrelux_tools::RenderOptions;

namespace {

// Puts a program name in front, as argv[0] would be, so the tests list only real arguments. The
// vector is taken by value, which leaves the caller's table unchanged.
bool Parse(std::vector<const char*> args, RenderOptions& options, std::string& error)
{
    args.insert(args.begin(), "pyrelux-render");
    return ParseRenderOptions(int(args.size()), args.data(), options, error);
}

// The arguments reach the shell unquoted, so callers can add redirections to them. The result is
// the exit status, or -1 if the shell itself did not exit normally.
int RunTool(const std::string& arguments)
{
    const int status = std::system((std::string(PYRELUX_RENDER) + " " + arguments).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const std::string& path)
{
    const auto bytes = testing_support::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The tool's exit status (-1 when a signal or the time limit ended it) and what it wrote
// to standard error. A tool that waits on its input is stopped, not waited for.
struct ToolRun {
    int status;
    std::string errors;
};

// `shell` runs first, in the same shell: a limit for the tool, for instance.
ToolRun RunCapturing(const std::string& arguments, const std::string& dir, const std::string& shell = "")
{
    // The prefix and the tool share one shell, so a ulimit set in the prefix holds for the tool
    // too. Standard error goes to errors.txt in dir, which is overwritten by each run and appears
    // in any listing of that folder.
    const std::string command = shell + "timeout -s KILL 60 " + std::string(PYRELUX_RENDER) + " " + arguments +
                                " 2> " + dir + "/errors.txt";
    const int status = std::system(command.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // 137 is 128 + 9, the status that a kill by SIGKILL leaves, here from timeout after 60
    // seconds. It becomes -1 so that a hang cannot pass for an exit code of the tool.
    return {code == 137 ? -1 : code, ReadText(dir + "/errors.txt")};
}

// The frames of a stream of binary PPMs of one size, as 0x00RRGGBB words; empty when a
// header is not the one expected or the stream does not end on a frame.
std::vector<std::vector<std::uint32_t>> PpmFrames(const std::vector<std::uint8_t>& bytes, int width, int height)
{
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    std::vector<std::vector<std::uint32_t>> frames;
    // Each frame repeats its own header. At 480 x 200 that is 15 bytes of header and 288000 of
    // pixels, 288015 in all.
    const std::size_t frameBytes = header.size() + pixels * 3;
    for (std::size_t at = 0; at < bytes.size(); at += frameBytes) {
        // The length is tested first, because the header comparison and the pixel loop both read
        // ahead without looking at the end. One bad frame discards the whole result, so a caller's
        // check on the count also catches a damaged stream.
        if (bytes.size() - at < frameBytes ||
            !std::equal(header.begin(), header.end(), bytes.begin() + std::ptrdiff_t(at)))
            return {};
        const std::uint8_t* rgb = bytes.data() + at + header.size();
        std::vector<std::uint32_t>& frame = frames.emplace_back(pixels);
        for (std::size_t i = 0; i < pixels; ++i)
            frame[i] = std::uint32_t(rgb[i * 3]) << 16 | std::uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    }
    return frames;
}

const std::string kSample = std::string(PYRELUX_SAMPLES) + "/pyrelux.bmp";
const std::string kMask = std::string(PYRELUX_SAMPLES) + "/pyrelux-mask.bmp";

} // namespace

TEST(RenderOptions, DefaultsAreTheDialogsStartValues)
{
    RenderOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"picture.bmp"}, options, error)) << error;
    EXPECT_EQ(options.m_frames, 100);
    EXPECT_EQ(options.m_precision, 80);
    // Without --split the value is derived as half the precision, here 80 / 2.
    EXPECT_EQ(options.Split(), 40);
    EXPECT_EQ(options.m_hot, RGB(255, 255, 0));
    EXPECT_EQ(options.m_cold, RGB(255, 0, 0));
    EXPECT_EQ(options.m_background, CLR_INVALID);
    EXPECT_EQ(options.m_step, 4);
    EXPECT_EQ(options.m_direction, 1);
    EXPECT_EQ(options.m_strength, 30);
    EXPECT_EQ(options.m_mode, OutputMode::Overlay);
    EXPECT_EQ(options.m_transparency, 50);
    EXPECT_FALSE(options.m_seeded);

    RenderOptions odd;
    ASSERT_TRUE(Parse({"p.bmp", "--precision", "31"}, odd, error));
    EXPECT_EQ(odd.Split(), 15); // half, truncated
}

TEST(RenderOptions, ParsesValuesAndRefusesBadOnesWithAReason)
{
    RenderOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"p.bmp", "--hot", "112233", "--direction", "down-right", "--mode", "blend", "--seed",
                       "4294967295", "--split", "0"},
                      options, error))
        << error;
    // The option is written as RRGGBB, so 112233 means red 0x11, green 0x22 and blue 0x33,
    // although the COLORREF holds them in the opposite order.
    EXPECT_EQ(options.m_hot, RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(options.m_direction, 8);
    EXPECT_EQ(options.m_mode, OutputMode::Blend);
    // The largest seed that fits 32 bits. The list below has the next number, 4294967296, which
    // would wrap to 0 if it were cut instead of refused.
    EXPECT_EQ(options.m_seed, 0xFFFFFFFFu);
    // An explicit 0 has to be told apart from an absent option, which would give 40.
    EXPECT_EQ(options.Split(), 0);

    // Several entries lie just outside a limit: 9 and 501 for the precision, and a split of 81
    // against the default precision of 80. Others are malformed rather than out of range, such as
    // 12x or a colour of five digits.
    const std::vector<std::vector<const char*>> bad = {
        {},
        {"p.bmp", "--frames"},
        {"p.bmp", "--frames", "-1"},
        {"p.bmp", "--frames", "12x"},
        {"p.bmp", "--precision", "9"},
        {"p.bmp", "--precision", "501"},
        {"p.bmp", "--split", "81"},
        {"p.bmp", "--hot", "GGGGGG"},
        {"p.bmp", "--hot", "12345"},
        {"p.bmp", "--direction", "north"},
        {"p.bmp", "--direction", "9"},
        {"p.bmp", "--mode", "fire"},
        {"p.bmp", "--step", "0"},
        {"p.bmp", "--seed", "4294967296"},
        {"p.bmp", "--every", "0"},
        {"p.bmp", "--wat", "1"},
        {"p.bmp", "q.bmp"},
    };
    for (const auto& args : bad) {
        // Fresh for each list, so neither a value nor a reason from an earlier refusal can carry
        // over.
        RenderOptions o;
        std::string reason;
        EXPECT_FALSE(Parse(args, o, reason)) << (args.empty() ? "" : args.back());
        EXPECT_FALSE(reason.empty());
    }
}

TEST(RenderTool, SameSeedGivesTheSameFramesAndEachFailureItsExitCode)
{
    const std::string dir = testing_support::TempDir();
    // Ends in an open redirection, so each call only appends the name of its output file. The seed
    // goes in front because it is what differs between the runs.
    const std::string common = kSample + " --mask " + kMask + " --frames 12 --every 3 --mode blend --out - > ";
    ASSERT_EQ(RunTool("--seed 99 " + common + dir + "/a.ppm 2>/dev/null"), 0);
    ASSERT_EQ(RunTool("--seed 99 " + common + dir + "/b.ppm 2>/dev/null"), 0);
    ASSERT_EQ(RunTool("--seed 100 " + common + dir + "/c.ppm 2>/dev/null"), 0);
    const auto a = testing_support::ReadBytes(dir + "/a.ppm");
    const auto b = testing_support::ReadBytes(dir + "/b.ppm");
    const auto c = testing_support::ReadBytes(dir + "/c.ppm");
    // 12 frames with every third one written make four, each with a header of its own.
    const std::size_t frameBytes = std::string("P6\n480 200\n255\n").size() + 480 * 200 * 3;
    EXPECT_EQ(a.size(), 4 * frameBytes); // frames 3, 6, 9 and 12
    // The raw streams are cut into frames so that a mismatch between the two equal seeds can be
    // reported by frame. Loop index 0 is frame 3, index 1 is frame 6, and so on.
    const auto framesA = PpmFrames(a, 480, 200), framesB = PpmFrames(b, 480, 200);
    ASSERT_EQ(framesA.size(), 4u);
    ASSERT_EQ(framesB.size(), framesA.size());
    for (std::size_t i = 0; i < framesA.size(); ++i)
        testing_support::ExpectSameImage(framesB[i], framesA[i], 480, 200,
                                         "seed-99-frame-" + std::to_string(3 * (i + 1)));
    EXPECT_TRUE(a != c) << "another seed gives other frames";

    // The trailing slash asks for a folder, which the tool makes itself. Files carry the number of
    // the frame, not a running count: --every 2 gives 00002 and 00004, with no 00003.
    ASSERT_EQ(RunTool("--seed 5 " + kSample + " --frames 4 --every 2 --out " + dir + "/frames/ 2>/dev/null"), 0);
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    EXPECT_TRUE(testing_support::ReadPng(dir + "/frames/frame-00002.png", width, height, pixels));
    EXPECT_TRUE(testing_support::ReadPng(dir + "/frames/frame-00004.png", width, height, pixels));
    EXPECT_FALSE(testing_support::ReadPng(dir + "/frames/frame-00003.png", width, height, pixels));
    EXPECT_EQ(width, 480);

    // The exit codes form a contract: 0 for success, 2 for a command line that cannot be parsed, 1
    // for an input that cannot be read.
    EXPECT_EQ(RunTool("--help > /dev/null"), 0);
    EXPECT_EQ(RunTool("--frames x " + kSample + " 2>/dev/null"), 2);
    EXPECT_EQ(RunTool(dir + "/missing.bmp 2>/dev/null"), 1);
    EXPECT_EQ(RunTool(kSample + " --mask " + dir + "/missing.bmp 2>/dev/null"), 1);
}

TEST(RenderOptions, TakesOptionsAsGnuToolsDo)
{
    // An existing folder counts as one even without a trailing slash. The table below keeps a
    // pointer into this string, which therefore has to outlive it.
    const std::string folder = testing_support::TempDir();
    const std::function<bool(const RenderOptions&)> frames10 = [](const RenderOptions& o) { return o.m_frames == 10; };
    const struct {
        std::vector<const char*> args;
        std::function<bool(const RenderOptions&)> check;
    } accepted[] = {
        {{"--frames=10", "p.bmp"}, frames10},
        {{"p.bmp", "--frames", "10"}, frames10},
        {{"--fr", "10", "p.bmp"}, frames10}, // an unambiguous prefix
        {{"--", "-x.bmp"}, [](const RenderOptions& o) { return o.m_picture == "-x.bmp"; }},
        {{"p.bmp", "--version"}, [](const RenderOptions& o) { return o.m_version; }},
        {{"-h"}, [](const RenderOptions& o) { return o.m_help; }},
        {{"p.bmp", "--out=-"}, [](const RenderOptions& o) { return o.m_output == OutputKind::Stdout; }},
        {{"p.bmp", "--out", "a.PNG"}, [](const RenderOptions& o) { return o.m_output == OutputKind::LastPng; }},
        {{"p.bmp", "--out", "a.ppm"}, [](const RenderOptions& o) { return o.m_output == OutputKind::LastPpm; }},
        {{"p.bmp", "--out", "frames/", "--frames", "0"},
         [](const RenderOptions& o) { return o.m_output == OutputKind::Folder; }},
        {{"p.bmp", "--out", folder.c_str()}, [](const RenderOptions& o) { return o.m_output == OutputKind::Folder; }},
        {{"p.bmp"}, [](const RenderOptions& o) { return o.m_output == OutputKind::Nothing; }},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        RenderOptions options;
        std::string error;
        ASSERT_TRUE(Parse(c.args, options, error)) << error;
        EXPECT_TRUE(c.check(options));
    }

    // The texts are compared whole, so rewording a message means changing it here too. An
    // ambiguous prefix has to list its candidates in this order. After a bare -- nothing is an
    // option any more, so --frames becomes a second picture. In the last case 3 is used up as the
    // value of --frames and no picture remains.
    const struct {
        std::vector<const char*> args;
        std::string reason;
    } refused[] = {
        {{"p.bmp", "--frames"}, "option '--frames' needs a value"},
        {{"p.bmp", "--wat"}, "unknown option '--wat'"},
        {{"p.bmp", "--wat=1"}, "unknown option '--wat'"},
        {{"-x", "p.bmp"}, "unknown option '-x'"},
        {{"p.bmp", "--s", "1"}, "ambiguous option '--s': --seed, --split, --step, --strength"},
        {{"p.bmp", "--help=1"}, "option '--help' takes no value"},
        {{"p.bmp", "--frames=12x"}, "--frames: '12x' is not a whole number from 0 to 100000000"},
        {{"p.bmp", "--out", "out.jpg"},
         "--out 'out.jpg': the name says what to write: FILE.png, FILE.ppm, DIR/ or - (standard output)"},
        {{"p.bmp", "--out", "out"},
         "--out 'out': the name says what to write: FILE.png, FILE.ppm, DIR/ or - (standard output)"},
        {{"p.bmp", "--frames", "0", "--out", "a.png"}, "--frames 0 leaves no frame to write to 'a.png'"},
        {{"--", "p.bmp", "--frames"}, "more than one picture given: '--frames'"},
        {{"--frames", "3"}, "no picture given"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        RenderOptions options;
        std::string error;
        EXPECT_FALSE(Parse(c.args, options, error));
        EXPECT_EQ(error, c.reason);
    }
}

TEST(RenderTool, RefusalsSayWhyAndLeaveNothingBehind)
{
    const std::string dir = testing_support::TempDir();
    const std::string text = "Pictures: a list\n";
    testing_support::WriteBytes(dir + "/text.bmp", std::vector<std::uint8_t>(text.begin(), text.end()));
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The
    // tool has to look at the file type first; otherwise the time limit ends it and the status is
    // -1.
    ASSERT_EQ(mkfifo((dir + "/fifo.bmp").c_str(), 0600), 0);
    const std::string prefix = "pyrelux-render: cannot read the ";
    const struct {
        std::string arguments;
        std::string error;
    } cases[] = {
        {dir + "/missing.bmp", prefix + "picture '" + dir + "/missing.bmp': no such file"},
        {dir, prefix + "picture '" + dir + "': not a regular file"},
        {dir + "/fifo.bmp", prefix + "picture '" + dir + "/fifo.bmp': not a regular file"},
        {dir + "/text.bmp", prefix + "picture '" + dir + "/text.bmp': not a picture file"},
        {kSample + " --mask " + dir + "/fifo.bmp", prefix + "mask '" + dir + "/fifo.bmp': not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The folder for the frames is named but does not exist yet, so its absence afterwards
        // shows that the run stopped before preparing any output.
        const ToolRun run = RunCapturing(c.arguments + " --out " + dir + "/made/", dir);
        EXPECT_EQ(run.status, 1);
        // All of standard error is compared, so a second message or a stray warning fails the test
        // as well.
        EXPECT_EQ(run.errors, c.error + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir + "/made")); // the folder waits for the inputs
    }
}

TEST(RenderTool, AFailedWriteKeepsTheTargetAndALinkStays)
{
    const std::string dir = testing_support::TempDir();
    // Longer than the limit under either block size, 8 x 512 = 4096 or 8 x 1024 = 8192 bytes, and
    // not a PNG. A target cut short or partly overwritten therefore cannot compare equal.
    const std::vector<std::uint8_t> old(13000, 'x');
    testing_support::WriteBytes(dir + "/last.png", old);
    // The shell's limit is in blocks of 512 or 1024 bytes; either is far below one frame.
    const ToolRun limited = RunCapturing("--seed 1 --frames 2 " + kSample + " --out " + dir + "/last.png", dir,
                                         "ulimit -f 8; ");
    // Passing the file size limit raises SIGXFSZ, which by default ends the process. Status 1 with
    // the system's error text shows that the tool met an ordinary write error instead and reported
    // it.
    EXPECT_EQ(limited.status, 1);
    EXPECT_NE(limited.errors.find("pyrelux-render: cannot write '" + dir + "/last.png': File too large"),
              std::string::npos)
        << limited.errors;
    EXPECT_EQ(testing_support::ReadBytes(dir + "/last.png"), old);

    // The link target is relative, so it is resolved from the folder that holds the link.
    ASSERT_EQ(symlink("last.png", (dir + "/link.png").c_str()), 0);
    ASSERT_EQ(RunTool("--seed 1 --frames 2 " + kSample + " --out " + dir + "/link.png 2>/dev/null"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.png"));
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    // last.png held only the letter x until now, so a readable picture here proves that the write
    // went through the link to its target.
    EXPECT_TRUE(testing_support::ReadPng(dir + "/last.png", width, height, pixels));
    EXPECT_EQ(width, 480);

    // Here the link leads to a device. The tool has to refuse it by its type, and must not put a
    // regular file in the link's place.
    ASSERT_EQ(symlink("/dev/full", (dir + "/full.png").c_str()), 0);
    const ToolRun device = RunCapturing("--frames 1 " + kSample + " --out " + dir + "/full.png", dir);
    EXPECT_EQ(device.status, 1);
    EXPECT_NE(device.errors.find("cannot write '" + dir + "/full.png': not a regular file"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/full.png"));

    // The exact list shows that neither the failed nor the successful writes left a temporary file
    // behind. errors.txt comes from RunCapturing. Directory order is unspecified, hence the sort.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"errors.txt", "full.png", "last.png", "link.png"}));
}

TEST(RenderTool, StandardOutputNeitherTerminalNorSignalOnAClosedPipe)
{
    const std::string dir = testing_support::TempDir();
    // The reader stops after 100 bytes; the tool's next frame meets the closed pipe.
    const std::string pipeline = "( " + std::string(PYRELUX_RENDER) + " " + kSample +
                                 " --frames 1000 --out - 2> " + dir + "/errors.txt; echo $? > " + dir +
                                 "/status.txt ) | head -c 100 > /dev/null";
    // A pipeline returns the status of its last command, here head, so this says nothing about the
    // tool. The subshell saves the tool's own status in status.txt.
    ASSERT_EQ(std::system(pipeline.c_str()), 0);
    // A reader that leaves early counts as a normal end: status 0 and no message. A tool ended by
    // SIGPIPE would have left 128 + 13 = 141 here.
    EXPECT_EQ(ReadText(dir + "/status.txt"), "0\n");
    EXPECT_EQ(ReadText(dir + "/errors.txt"), "");

    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    // A skip returns from the test at once, so the checks below run only where a pseudo-terminal
    // can be opened.
    if (terminal < 0)
        GTEST_SKIP() << "no pseudo-terminal to stand for a terminal here";
    // The other end can be opened only after grantpt and unlockpt. The shell opens it by name as
    // the tool's standard output, and this end stays open until the run is over.
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const ToolRun run = RunCapturing(kSample + " --frames 1 --out - > " + ptsname(terminal), dir);
    close(terminal);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "pyrelux-render: --out - writes binary frames: send standard output to a file or a "
                          "program, not a terminal\n");

    const ToolRun version = RunCapturing("--version > " + dir + "/version.txt", dir);
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // version number open.
    EXPECT_EQ(ReadText(dir + "/version.txt").rfind("pyrelux-render ", 0), 0u);

    ASSERT_EQ(RunTool("--seed 3 --frames 1 " + kSample + " --out " + dir + "/last.ppm 2>/dev/null"), 0);
    // One header and one frame exactly: a file name ending in .ppm receives a single picture, not
    // a stream.
    EXPECT_EQ(testing_support::ReadBytes(dir + "/last.ppm").size(),
              std::string("P6\n480 200\n255\n").size() + 480 * 200 * 3);
}

// The tool reads the cause after the flame model's Load: the model must not hide it.
TEST(RenderTool, TheLoadsCauseOutlivesTheFlameModelsLoad)
{
    const std::string dir = testing_support::TempDir();
    // No time limit guards this test, since the load runs in the test process: a load that opened
    // the FIFO and waited would hang here.
    ASSERT_EQ(mkfifo((dir + "/fifo.bmp").c_str(), 0600), 0);
    CFlame flame;
    // Cleared first, so the code found below must come from this Load and not from an earlier
    // call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(flame.Load((dir + "/missing.bmp").c_str(), "", RGB(255, 255, 0), RGB(255, 0, 0), 80, 40, CLR_INVALID), 0);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(platform::LastImageLoadFailure().cause, platform::ImageLoadCause::kNoSuchFile);

    // A mask that cannot be read leaves the picture burning whole, and its cause behind.
    EXPECT_EQ(flame.Load(kSample.c_str(), (dir + "/fifo.bmp").c_str(), RGB(255, 255, 0), RGB(255, 0, 0), 80, 40,
                         CLR_INVALID),
              1);
    // A width of 0 means an empty mask. Load still returned 1, so a caller learns of the unread
    // mask only from the recorded cause.
    EXPECT_EQ(flame.m_mask.m_width, 0);
    EXPECT_EQ(platform::LastImageLoadFailure().cause, platform::ImageLoadCause::kNotRegularFile);
}
