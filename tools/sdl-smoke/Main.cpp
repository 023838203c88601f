// pyrelux-sdl-smoke: opens one real window through the SDL display backend and animates a
// test pattern at a fixed frame rate, timed by Wait deadlines as the program's timer is.
// At the end it prints what presenting and waiting cost. Escape or the close box ends it.
//
//   pyrelux-sdl-smoke [--frames N] [--fps N] [--size WxH] [--still] [--events]
//
// --frames ends after N frames; --still draws the pattern once and only waits for events
// (for measuring idle CPU and for screenshots); --events prints every event.

#include "platform/display/sdl/SdlBackend.h"
#include "platform/display/VirtualKeys.h"
#include "platform/kernel/Kernel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace platform::display;

constexpr WindowId kWindow = 1;

// A negative m_frames means no limit, while 0 ends the run before the first frame.
struct Options {
    long m_frames = -1;
    int m_fps = 100;
    int m_width = 640;
    int m_height = 480;
    bool m_still = false;
    bool m_events = false;
};

// Reads CPU time, not wall time, so sleeping in a wait adds nothing. Only the difference of two
// readings of the same clock is used.
double CpuMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// An option that needs a value but comes last fails its hasValue test and falls through to the
// final else, so it is refused like an unknown one. The frame rate is raised to at least 1 because
// main divides by it.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--frames" && hasValue)
            options.m_frames = std::atol(argv[++i]);
        else if (arg == "--fps" && hasValue)
            options.m_fps = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &options.m_width, &options.m_height) != 2 || options.m_width < 1 ||
                options.m_height < 1)
                return false;
        } else if (arg == "--still")
            options.m_still = true;
        else if (arg == "--events")
            options.m_events = true;
        else
            return false;
    }
    return true;
}

// Eight colour bars on top, a grey ramp in the middle, and a red/green gradient below.
void DrawPattern(std::vector<std::uint32_t>& pixels, int width, int height)
{
    // The bar index x * 8 / width stays within 0 to 7 for x below width, so it can't run past this
    // table. At width 640 each bar is 80 pixels wide.
    static constexpr std::uint32_t kBars[] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00,
                                              0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
    // At height 480 the bars take rows 0 to 159, the ramp 160 to 239 and the gradient the rest.
    // The ramp's factor 0x010101 copies one grey level into red, green and blue, and the divisors
    // are kept at 1 or more for a window one pixel wide or high.
    const int barsBottom = height / 3;
    const int rampBottom = height / 2;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            std::uint32_t colour;
            if (y < barsBottom)
                colour = kBars[x * 8 / width];
            else if (y < rampBottom)
                colour = static_cast<std::uint32_t>(x * 255 / std::max(width - 1, 1)) * 0x010101u;
            else
                colour = (static_cast<std::uint32_t>(x * 255 / std::max(width - 1, 1)) << 16) |
                         (static_cast<std::uint32_t>(y * 255 / std::max(height - 1, 1)) << 8);
            row[x] = colour;
        }
    }
}

// Serves both as the test that cuts the frame wait short and as the one that stops the main loop,
// so the two agree on what ends a run.
bool EndsRun(const Event& event)
{
    return event.m_kind == EventKind::Close || (event.m_kind == EventKind::KeyDown && event.m_key == VK_ESCAPE);
}

// The pattern with a white bar in the lower part that moves with the frame number.
void DrawFrame(const std::vector<std::uint32_t>& pattern, std::vector<std::uint32_t>& pixels, int width, int height,
               long frame)
{
    // Copying the whole pattern wipes the previous bar and also gives pixels the new size after a
    // resize.
    pixels = pattern;
    // The bar moves 4 pixels a frame and wraps: at width 640 frame 160 is back at 0. At frame 159
    // it starts at 636 and is clipped to 4 pixels by barRight.
    const int barX = static_cast<int>(frame * 4 % width);
    const int barRight = std::min(barX + 8, width);
    for (int y = height / 2; y < height; ++y)
        std::fill(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width + barX,
                  pixels.begin() + static_cast<std::ptrdiff_t>(y) * width + barRight, 0xFFFFFFu);
}

const char* KindName(EventKind kind)
{
    switch (kind) {
    case EventKind::MouseMove: return "MouseMove";
    case EventKind::MouseDown: return "MouseDown";
    case EventKind::MouseUp: return "MouseUp";
    case EventKind::MouseWheel: return "MouseWheel";
    case EventKind::KeyDown: return "KeyDown";
    case EventKind::KeyUp: return "KeyUp";
    case EventKind::Text: return "Text";
    case EventKind::Close: return "Close";
    case EventKind::Resized: return "Resized";
    case EventKind::Moved: return "Moved";
    case EventKind::FocusGained: return "FocusGained";
    case EventKind::FocusLost: return "FocusLost";
    case EventKind::Exposed: return "Exposed";
    case EventKind::DropFiles: return "DropFiles";
    case EventKind::Minimized: return "Minimized";
    case EventKind::Restored: return "Restored";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--frames N] [--fps N] [--size WxH] [--still] [--events]\n", argv[0]);
        return 2;
    }
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Create(error);
    if (!backend) {
        std::fprintf(stderr, "pyrelux-sdl-smoke: %s\n", error.c_str());
        return 1;
    }
    WindowShape shape;
    shape.m_title = "Pyrelux SDL smoke";
    shape.m_width = options.m_width;
    shape.m_height = options.m_height;
    shape.m_resizable = true;
    if (!backend->CreateWindow(kWindow, shape)) {
        std::fprintf(stderr, "pyrelux-sdl-smoke: cannot create the window\n");
        return 1;
    }
    backend->ShowWindow(kWindow, true);

    int width = options.m_width;
    int height = options.m_height;
    std::vector<std::uint32_t> pattern(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::vector<std::uint32_t> pixels;
    DrawPattern(pattern, width, height);
    // Whole milliseconds: 60 frames a second gives 16 ms, so about 62 in fact. Rates above 1000
    // would give 0 and are raised to 1 ms.
    const DWORD period = static_cast<DWORD>(std::max(1, 1000 / options.m_fps));
    DWORD deadline = GetTickCount();
    long frame = 0;
    double presentCpu = 0;
    double lateSum = 0;
    long lateMax = 0;
    long wakeups = 0;
    // Makes the first pass draw in still mode; after that only a resize or an exposure sets it
    // again.
    bool dirty = true;
    bool running = true;
    // Taken after the window and pattern are set up, so their cost stays out of the totals.
    const double startCpu = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const DWORD startTick = GetTickCount();
    std::vector<Event> events;
    while (running && (options.m_frames < 0 || frame < options.m_frames)) {
        if (dirty || !options.m_still) {
            DrawFrame(pattern, pixels, width, height, frame);
            // The thread clock leaves out work done by other threads, and the pattern copy above
            // is not counted as presenting.
            const double before = CpuMs(CLOCK_THREAD_CPUTIME_ID);
            backend->Present(kWindow, pixels.data(), width, width, height, RECT{0, 0, width, height});
            presentCpu += CpuMs(CLOCK_THREAD_CPUTIME_ID) - before;
            ++frame;
            dirty = false;
            char title[64];
            std::snprintf(title, sizeof title, "Pyrelux SDL smoke - frame %ld", frame);
            if (frame % 25 == 0)
                backend->SetTitle(kWindow, title);
        }
        // Counted from the previous deadline, not from the present time, so small delays don't add
        // up: waking at 1013 for a deadline of 1010 still leaves the next one at 1020 with a 10 ms
        // period.
        deadline += period;
        events.clear();
        if (options.m_still)
            backend->Wait(std::nullopt, events);
        else {
            // Wait until the frame's deadline, whatever events come in between.
            while (static_cast<std::int32_t>(deadline - GetTickCount()) > 0 &&
                   std::none_of(events.begin(), events.end(), EndsRun))
                backend->Wait(deadline, events);
            // The signed difference stays right when the tick count wraps: a deadline of
            // 0xFFFFFFFA and a present tick of 4 give 10. It is negative when a closing event
            // ended the wait early.
            const long late = static_cast<std::int32_t>(GetTickCount() - deadline);
            lateSum += static_cast<double>(late);
            lateMax = std::max(lateMax, late);
            ++wakeups;
            // Smaller delays are caught up: 30 ms late at a 10 ms period, the next deadlines have
            // already passed and those frames follow without waiting.
            if (late > 50)
                deadline = GetTickCount(); // fell far behind (stopped in a debugger): no catch-up burst
        }
        for (const Event& event : events) {
            if (options.m_events)
                std::printf("%-11s window=%llu x=%d y=%d key=0x%02X clicks=%d wheel=%d repeat=%d text=\"%s\"\n",
                            KindName(event.m_kind), static_cast<unsigned long long>(event.m_window), event.m_x,
                            event.m_y, event.m_key, event.m_clicks, event.m_wheel, event.m_repeat ? 1 : 0,
                            event.m_text.c_str());
            // The loop condition is tested only after this list is finished, so events behind the
            // closing one are still printed and handled.
            if (EndsRun(event))
                running = false;
            // A report of the unchanged size is skipped. Otherwise the pattern must be resized
            // before DrawPattern, which writes through a raw pointer, and sides of at least 1 keep
            // its divisions valid.
            if (event.m_kind == EventKind::Resized && (event.m_x != width || event.m_y != height)) {
                width = std::max(event.m_x, 1);
                height = std::max(event.m_y, 1);
                pattern.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
                DrawPattern(pattern, width, height);
                dirty = true;
            }
            if (event.m_kind == EventKind::Exposed)
                dirty = true;
        }
        // Lets printed events show up at once when the output goes to a pipe or file.
        std::fflush(stdout);
    }
    const double cpu = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - startCpu;
    const double wall = static_cast<double>(GetTickCount() - startTick);
    // The share is relative to one processor, so several busy threads can push it above 100%. No
    // frames or no elapsed time prints 0 instead of dividing by zero.
    std::printf("frames %ld at %dx%d (shown at %dx): Present %.3f ms CPU per frame; process %.1f ms CPU in %.0f ms "
                "(%.1f%%)\n",
                frame, width, height, backend->Scale(), frame ? presentCpu / static_cast<double>(frame) : 0.0, cpu,
                wall, wall > 0 ? 100.0 * cpu / wall : 0.0);
    // Still mode never counts wake-ups, so it prints no timer line.
    if (wakeups)
        std::printf("timer: %ld wake-ups every %u ms, late by %.2f ms on average, %ld ms at most\n", wakeups,
                    static_cast<unsigned>(period), lateSum / static_cast<double>(wakeups), lateMax);
    return 0;
}
