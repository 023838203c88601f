// What the real window costs in CPU, for all the process's threads (a GL path without a
// GPU burns its CPU in helper threads): a full present, copied or from a lent framebuffer,
// and the waits of the message loop, which must sleep rather than poll. Needs a display (run it under Xvfb);
// without one every benchmark says why and measures nothing.

#include "platform/display/sdl/SdlBackend.h"
#include "platform/kernel/Kernel.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform::display;

double ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One backend for the whole run: SDL allows one at a time.
SdlBackend* Backend(benchmark::State& state)
{
    static std::string s_error;
    static std::unique_ptr<SdlBackend> s_backend = SdlBackend::Create(s_error);
    if (!s_backend)
        state.SkipWithError(("no display for SDL: " + s_error).c_str());
    return s_backend.get();
}

WindowId NewWindow(SdlBackend& backend, int width, int height)
{
    static WindowId s_next = 100;
    WindowShape shape;
    shape.m_title = "Pyrelux bench";
    shape.m_x = 0;
    shape.m_y = 300;
    shape.m_width = width;
    shape.m_height = height;
    shape.m_centered = false;
    const WindowId id = s_next++;
    backend.CreateWindow(id, shape);
    return id;
}

// Reports the process CPU per iteration beside the benchmark's own times.
class CpuCounter {
public:
    explicit CpuCounter(benchmark::State& state) : m_state(state), m_start(ProcessCpuMs()) {}
    ~CpuCounter()
    {
        m_state.counters["process_cpu_ms"] =
            benchmark::Counter((ProcessCpuMs() - m_start) / double(m_state.iterations()));
    }

private:
    benchmark::State& m_state;
    double m_start;
};

// A whole frame of range(0) × range(1) copied from the window layer's own pixels into the
// window's framebuffer.
void BM_PresentFullFrame(benchmark::State& state)
{
    SdlBackend* backend = Backend(state);
    if (!backend)
        return;
    const int width = int(state.range(0)), height = int(state.range(1));
    const WindowId id = NewWindow(*backend, width, height);
    backend->ShowWindow(id, true);
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    backend->Present(id, pixels.data(), width, width, height, RECT{0, 0, width, height}); // first: allocates
    std::size_t frame = 0;
    {
        const CpuCounter cpu(state);
        for (auto _ : state) {
            pixels[frame++ % pixels.size()] = 0xFFFFFF;
            backend->Present(id, pixels.data(), width, width, height, RECT{0, 0, width, height});
        }
    }
    backend->DestroyWindow(id);
}
BENCHMARK(BM_PresentFullFrame)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame drawn straight into the lent framebuffer, as the window layer does where
// the backend lends it: presenting only says what changed. Each frame asks for the loan
// again, as every present of the layer does.
void BM_PresentLentFrame(benchmark::State& state)
{
    SdlBackend* backend = Backend(state);
    if (!backend)
        return;
    const int width = int(state.range(0)), height = int(state.range(1));
    const WindowId id = NewWindow(*backend, width, height);
    backend->ShowWindow(id, true);
    PixelLoan loan;
    if (!backend->LendPixels(id, width, height, loan)) {
        state.SkipWithError("the backend lends no framebuffer here (scaled, or another pixel format)");
        backend->DestroyWindow(id);
        return;
    }
    std::size_t frame = 0;
    {
        const CpuCounter cpu(state);
        for (auto _ : state) {
            const std::size_t at = frame++ % (std::size_t(width) * std::size_t(height));
            loan.m_row0[std::ptrdiff_t(at / std::size_t(width)) * loan.m_stride + std::ptrdiff_t(at % std::size_t(width))] =
                0xFFFFFF;
            if (!backend->LendPixels(id, width, height, loan)) {
                state.SkipWithError("the loan ended");
                break;
            }
            backend->Present(id, loan.m_row0, loan.m_stride, width, height, RECT{0, 0, width, height});
        }
    }
    backend->DestroyWindow(id);
}
BENCHMARK(BM_PresentLentFrame)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

// A wait with nothing to wake it, up to a deadline `range(0)` ms ahead.
void BM_WaitUntilTheDeadline(benchmark::State& state)
{
    SdlBackend* backend = Backend(state);
    if (!backend)
        return;
    std::vector<Event> events;
    backend->Poll(events);
    const CpuCounter cpu(state);
    for (auto _ : state) {
        const DWORD deadline = GetTickCount() + DWORD(state.range(0));
        while (static_cast<std::int32_t>(deadline - GetTickCount()) > 0)
            backend->Wait(deadline, events);
        events.clear();
    }
}
BENCHMARK(BM_WaitUntilTheDeadline)->Arg(10)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

// A wait without deadline, woken by an event pushed from another thread after 150 ms.
void BM_WaitForAnEventFromAnotherThread(benchmark::State& state)
{
    SdlBackend* backend = Backend(state);
    if (!backend)
        return;
    const WindowId id = NewWindow(*backend, 64, 48);
    const std::uint32_t sdl = SDL_GetWindowID(backend->NativeWindow(id));
    std::vector<Event> events;
    backend->Poll(events);
    {
        const CpuCounter cpu(state);
        for (auto _ : state) {
            std::thread pusher([sdl] {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                SDL_Event event{};
                event.type = SDL_KEYDOWN;
                event.key.windowID = sdl;
                event.key.state = SDL_PRESSED;
                event.key.keysym.sym = SDLK_q;
                event.key.keysym.scancode = SDL_SCANCODE_Q;
                SDL_PushEvent(&event);
            });
            events.clear();
            while (events.empty())
                backend->Wait(std::nullopt, events);
            pusher.join();
        }
    }
    backend->DestroyWindow(id);
}
BENCHMARK(BM_WaitForAnEventFromAnotherThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
