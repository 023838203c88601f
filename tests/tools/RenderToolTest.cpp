#include "tests/support/TestSupport.h"
#include "tools/render/Options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

using pyrelux_tools::OutputMode;
using pyrelux_tools::ParseRenderOptions;
using pyrelux_tools::RenderOptions;

namespace {

bool Parse(std::vector<const char*> args, RenderOptions& options, std::string& error)
{
    args.insert(args.begin(), "pyrelux-render");
    return ParseRenderOptions(int(args.size()), args.data(), options, error);
}

int RunTool(const std::string& arguments)
{
    const int status = std::system((std::string(PYRELUX_RENDER) + " " + arguments).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The frames of a stream of binary PPMs of one size, as 0x00RRGGBB words; empty when a
// header is not the one expected or the stream does not end on a frame.
std::vector<std::vector<std::uint32_t>> PpmFrames(const std::vector<std::uint8_t>& bytes, int width, int height)
{
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    std::vector<std::vector<std::uint32_t>> frames;
    const std::size_t frameBytes = header.size() + pixels * 3;
    for (std::size_t at = 0; at < bytes.size(); at += frameBytes) {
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
    EXPECT_EQ(options.m_hot, RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(options.m_direction, 8);
    EXPECT_EQ(options.m_mode, OutputMode::Blend);
    EXPECT_EQ(options.m_seed, 0xFFFFFFFFu);
    EXPECT_EQ(options.Split(), 0);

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
        RenderOptions o;
        std::string reason;
        EXPECT_FALSE(Parse(args, o, reason)) << (args.empty() ? "" : args.back());
        EXPECT_FALSE(reason.empty());
    }
}

TEST(RenderTool, SameSeedGivesTheSameFramesAndEachFailureItsExitCode)
{
    const std::string dir = testing_support::TempDir();
    const std::string common = kSample + " --mask " + kMask + " --frames 12 --every 3 --mode blend --out - > ";
    ASSERT_EQ(RunTool("--seed 99 " + common + dir + "/a.ppm 2>/dev/null"), 0);
    ASSERT_EQ(RunTool("--seed 99 " + common + dir + "/b.ppm 2>/dev/null"), 0);
    ASSERT_EQ(RunTool("--seed 100 " + common + dir + "/c.ppm 2>/dev/null"), 0);
    const auto a = testing_support::ReadBytes(dir + "/a.ppm");
    const auto b = testing_support::ReadBytes(dir + "/b.ppm");
    const auto c = testing_support::ReadBytes(dir + "/c.ppm");
    const std::size_t frameBytes = std::string("P6\n480 200\n255\n").size() + 480 * 200 * 3;
    EXPECT_EQ(a.size(), 4 * frameBytes); // frames 3, 6, 9 and 12
    const auto framesA = PpmFrames(a, 480, 200), framesB = PpmFrames(b, 480, 200);
    ASSERT_EQ(framesA.size(), 4u);
    ASSERT_EQ(framesB.size(), framesA.size());
    for (std::size_t i = 0; i < framesA.size(); ++i)
        testing_support::ExpectSameImage(framesB[i], framesA[i], 480, 200,
                                         "seed-99-frame-" + std::to_string(3 * (i + 1)));
    EXPECT_TRUE(a != c) << "another seed gives other frames";

    ASSERT_EQ(RunTool("--seed 5 " + kSample + " --frames 4 --every 2 --out " + dir + "/frames/ 2>/dev/null"), 0);
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    EXPECT_TRUE(testing_support::ReadPng(dir + "/frames/frame-00002.png", width, height, pixels));
    EXPECT_TRUE(testing_support::ReadPng(dir + "/frames/frame-00004.png", width, height, pixels));
    EXPECT_FALSE(testing_support::ReadPng(dir + "/frames/frame-00003.png", width, height, pixels));
    EXPECT_EQ(width, 480);

    EXPECT_EQ(RunTool("--help > /dev/null"), 0);
    EXPECT_EQ(RunTool("--frames x " + kSample + " 2>/dev/null"), 2);
    EXPECT_EQ(RunTool(dir + "/missing.bmp 2>/dev/null"), 1);
    EXPECT_EQ(RunTool(kSample + " --mask " + dir + "/missing.bmp 2>/dev/null"), 1);
}
