// pyrelux-render: burns a picture headless through the flame model's own Load and
// DrawFrame, into a memory device context, and writes frames as PNG or PPM.

#include "flame/Flame.h"
#include "tools/common/Png.h"
#include "tools/render/Options.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

using namespace pyrelux_tools;

namespace {

enum class Sink { LastFrame, EveryToFolder, EveryToStdout, Nothing };

Sink SinkOf(const std::string& out)
{
    if (out.empty())
        return Sink::Nothing;
    if (out == "-")
        return Sink::EveryToStdout;
    if (out.back() == '/' || std::filesystem::is_directory(out))
        return Sink::EveryToFolder;
    return Sink::LastFrame;
}

std::vector<std::uint32_t> Pixels(const CDib& frame)
{
    std::vector<std::uint32_t> pixels(std::size_t(frame.m_width) * std::size_t(frame.m_height));
    for (int y = 0; y < frame.m_height; ++y)
        for (int x = 0; x < frame.m_width; ++x) {
            const COLORREF c = frame.GetPixelUnchecked(x, y);
            pixels[std::size_t(y) * std::size_t(frame.m_width) + std::size_t(x)] =
                (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        }
    return pixels;
}

int Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "pyrelux-render: %s\n", message.c_str());
    if (status == 2)
        std::fprintf(stderr, "Try 'pyrelux-render --help'.\n");
    return status;
}

std::string FramePath(const std::string& folder, int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frame);
    return (std::filesystem::path(folder) / name).string();
}

} // namespace

int main(int argc, char** argv)
{
    RenderOptions options;
    std::string error;
    if (!ParseRenderOptions(argc, argv, options, error))
        return Fail(2, error);
    if (options.m_help) {
        std::fputs(kRenderUsage, stdout);
        return 0;
    }
    const Sink sink = SinkOf(options.m_out);
    if (sink == Sink::EveryToFolder) {
        std::error_code ec;
        std::filesystem::create_directories(options.m_out, ec);
        if (ec)
            return Fail(1, "cannot make the folder '" + options.m_out + "': " + ec.message());
    }

    // The seeded clock starts at the first frame, so the generator's seed is exactly N.
    std::optional<platform::FakeClock> clock;
    if (options.m_seeded)
        clock.emplace(options.m_seed);

    auto flame = std::make_unique<CFlame>();
    if (!flame->Load(options.m_picture.c_str(), options.m_mask.c_str(), options.m_hot, options.m_cold,
                     options.m_precision, options.Split(), options.m_background))
        return Fail(1, "cannot read the picture '" + options.m_picture + "' as a BMP file");
    if (!options.m_mask.empty() && flame->m_mask.m_width == 0)
        return Fail(1, "cannot read the mask '" + options.m_mask + "' as a BMP file");

    const int width = flame->m_image.m_width;
    const int height = flame->m_image.m_height;
    CDib frame(width, height, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, frame.m_hBitmap);
    const bool onlyFlame = options.m_mode == OutputMode::Flame;
    const int transparency = options.m_mode == OutputMode::Blend ? options.m_transparency : -1;

    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    int drawn = 0;
    for (int n = 1; n <= options.m_frames && status == 0; ++n) {
        flame->DrawFrame(options.m_step, memory, 0, 0, onlyFlame, transparency, options.m_direction,
                         options.m_strength);
        ++drawn;
        if (clock)
            clock->Advance(10);
        if (n % options.m_every != 0)
            continue;
        if (sink == Sink::EveryToStdout && !WritePpm(stdout, width, height, Pixels(frame)))
            status = Fail(1, "cannot write to standard output");
        else if (sink == Sink::EveryToFolder && !WritePng(FramePath(options.m_out, n), width, height, Pixels(frame)))
            status = Fail(1, "cannot write " + FramePath(options.m_out, n));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status == 0 && sink == Sink::LastFrame && !WritePng(options.m_out, width, height, Pixels(frame)))
        status = Fail(1, "cannot write " + options.m_out);

    SelectObject(memory, old);
    DeleteDC(memory);
    std::fprintf(stderr, "pyrelux-render: %d frames in %.3f s, %.1f frames per second\n", drawn, seconds,
                 seconds > 0 ? drawn / seconds : 0.0);
    return status;
}
