// pyrelux-render: burns a picture headless through the flame model's own Load and
// DrawFrame, into a memory device context, and writes frames as PNG or PPM.

#include "flame/Flame.h"
#include "platform/gdi/ImageLoad.h"
#include "platform/gdi/PixelWord.h"
#include "tools/common/Png.h"
#include "tools/common/SafeFile.h"
#include "tools/render/Options.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

using namespace pyrelux_tools;

namespace {

// Copies the bitmap into a list with row 0 first, the order the PNG and PPM writers expect.
std::vector<std::uint32_t> Pixels(const CDib& frame)
{
    std::vector<std::uint32_t> pixels(std::size_t(frame.m_width) * std::size_t(frame.m_height));
    for (int y = 0; y < frame.m_height; ++y)
        for (int x = 0; x < frame.m_width; ++x) {
            // A COLORREF keeps red in its lowest byte while the pixel words keep it in bits 16 to
            // 23, so the value is converted, not copied.
            const COLORREF c = frame.GetPixelUnchecked(x, y);
            pixels[std::size_t(y) * std::size_t(frame.m_width) + std::size_t(x)] =
                platform::gdi::ColorToWord(c);
        }
    return pixels;
}

// Hands the status back so that a caller can report and return in one statement. Status 2 means
// bad arguments and adds the usage text; 1 is a failure while running.
int Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "pyrelux-render: %s\n", message.c_str());
    if (status == 2)
        std::fputs(kRenderUsage, stderr);
    return status;
}

// "cannot read the picture 'P': no such file"; the model's own failure has no load cause.
std::string ReadFailure(const char* what, const std::string& path)
{
    const std::string& reason = platform::LastImageLoadFailure().reason;
    return std::string("cannot read the ") + what + " '" + path + "'" + (reason.empty() ? "" : ": " + reason);
}

std::string FramePath(const std::string& folder, int frame)
{
    char name[32];
    // Padding to five digits keeps names in frame order up to 99999: frame 7 is frame-00007.png.
    // Larger numbers just grow longer and still fit the buffer.
    std::snprintf(name, sizeof name, "frame-%05d.png", frame);
    return (std::filesystem::path(folder) / name).string();
}

bool WriteFrame(OutputKind kind, const std::string& path, int width, int height, const CDib& frame,
                std::string& error)
{
    const std::vector<std::uint32_t> pixels = Pixels(frame);
    // Any kind but LastPpm becomes a PNG; the folder output relies on this by passing LastPng.
    const bool written =
        kind == OutputKind::LastPpm ? WritePpmFile(path, width, height, pixels) : WritePng(path, width, height, pixels);
    if (!written)
        error = "cannot write '" + path + "': " + LastWriteError();
    return written;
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
    if (options.m_version) {
        std::printf("pyrelux-render %s\n", PYRELUX_VERSION);
        return 0;
    }
    if (options.m_output == OutputKind::Stdout && isatty(STDOUT_FILENO))
        return Fail(1, "--out - writes binary frames: send standard output to a file or a program, not a terminal");
    // A reader that closed the pipe ends the run; the write says so with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    // The seeded clock starts at the first frame, so the generator's seed is exactly N.
    std::optional<platform::FakeClock> clock;
    if (options.m_seeded)
        clock.emplace(options.m_seed);

    auto flame = std::make_unique<CFlame>();
    if (!flame->Load(options.m_picture.c_str(), options.m_mask.c_str(), options.m_hot, options.m_cold,
                     options.m_precision, options.Split(), options.m_background))
        return Fail(1, ReadFailure("picture", options.m_picture));
    // Load can succeed without the mask, so a mask that was asked for but has no width is the sign
    // that it could not be read.
    if (!options.m_mask.empty() && flame->m_mask.m_width == 0)
        return Fail(1, ReadFailure("mask", options.m_mask));

    // Only now that every input is read is anything made.
    if (options.m_output == OutputKind::Folder) {
        std::error_code ec;
        // A folder that already exists is no error here, so a second run writes into the same one.
        std::filesystem::create_directories(options.m_out, ec);
        if (ec)
            return Fail(1, "cannot make the folder '" + options.m_out + "': " + ec.message());
    }

    const int width = flame->m_image.m_width;
    const int height = flame->m_image.m_height;
    // The bitmap is selected into the memory context, so what DrawFrame paints there can be read
    // back through Pixels.
    CDib frame(width, height, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, frame.m_hBitmap);
    const bool onlyFlame = options.m_mode == OutputMode::Flame;
    // Only blend mode passes on the weight; the other modes send -1 in its place, even if
    // --transparency was given.
    const int transparency = options.m_mode == OutputMode::Blend ? options.m_transparency : -1;

    int status = 0;
    bool readerGone = false;
    const auto start = std::chrono::steady_clock::now();
    int drawn = 0;
    // Frames count from 1, so --frames 10 --every 3 writes frames 3, 6 and 9. Frames that are not
    // written are still drawn, since each call carries the fire on.
    for (int n = 1; n <= options.m_frames && status == 0 && !readerGone; ++n) {
        if (!flame->DrawFrame(options.m_step, memory, 0, 0, onlyFlame, transparency, options.m_direction,
                              options.m_strength)) {
            status = Fail(1, "cannot draw frame " + std::to_string(n));
            break;
        }
        ++drawn;
        // Moved on after the draw, so frame n sees seed + (n - 1) * 10: with seed 5, frame 3 is
        // drawn at 25.
        if (clock)
            clock->Advance(10);
        if (n % options.m_every != 0)
            continue;
        if (options.m_output == OutputKind::Stdout && !WritePpm(stdout, width, height, Pixels(frame))) {
            // With SIGPIPE ignored, a closed pipe arrives as a failed write. It ends the loop
            // without setting an error status, and the test must come before any call that could
            // change errno.
            if (errno == EPIPE)
                readerGone = true;
            else
                status = Fail(1, std::string("cannot write to standard output: ") + std::strerror(errno));
        } else if (options.m_output == OutputKind::Folder &&
                   !WriteFrame(OutputKind::LastPng, FramePath(options.m_out, n), width, height, frame, error)) {
            status = Fail(1, error);
        }
    }
    // Taken before the single last-frame file is written, so the rate covers drawing and any
    // per-frame output, but not that file.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool lastFrame = options.m_output == OutputKind::LastPng || options.m_output == OutputKind::LastPpm;
    // The bitmap still holds the last frame drawn, so --every has no effect here. ChooseOutput has
    // already refused a run of 0 frames for these kinds.
    if (status == 0 && lastFrame && !WriteFrame(options.m_output, options.m_out, width, height, frame, error))
        status = Fail(1, error);

    // The old bitmap goes back first, because a bitmap must not be deleted while selected and
    // frame is destroyed on return.
    SelectObject(memory, old);
    DeleteDC(memory);
    if (readerGone)
        return 0; // as a pipe's reader that stops early expects: quietly
    // Goes to standard error because standard output may be carrying the frames.
    std::fprintf(stderr, "pyrelux-render: %d frames in %.3f s, %.1f frames per second\n", drawn, seconds,
                 seconds > 0 ? drawn / seconds : 0.0);
    return status;
}
