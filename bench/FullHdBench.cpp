// The frame step on large pictures: 1920 × 1080 and 3840 × 2160, on the ring picture and on
// one where every pixel burns, as on a photo; and frames paced as the frame timer paces
// them, 10 ms apart, beside the same frames drawn back to back and frames after every cache
// was emptied, so that what caches gone cold between ticks cost shows, and how much of it
// is the caches alone.

#include "bench/Scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using bench::Kernel;
using bench::Picture;
using Clock = std::chrono::steady_clock;

// Larger than the last-level cache: a line of it read and written for every line it holds
// leaves a frame nothing of the last one in this core's caches nor in the shared one, as a
// busy machine may between two ticks. (A helper's own core keeps what it holds.)
constexpr std::size_t kEvictBytes = std::size_t(64) << 20;
constexpr std::size_t kLine = 64;

// The frame timer's period.
constexpr auto kTick = std::chrono::milliseconds(10);
// Paced runs draw this many frames a repetition: a second of ticks at the timer's rate.
constexpr benchmark::IterationCount kPacedFrames = 100;

// The case's scene, kept from case to case and repetition to repetition.
bench::Scene& SharedScene(const benchmark::State& state)
{
    return bench::SharedScene(int(state.range(0)), int(state.range(1)),
                              state.range(2) ? Picture::Photo : Picture::Ring);
}

struct Mode {
    const char* m_name;
    bool m_onlyFlame;
    int m_transparency;
};
constexpr Mode kModes[] = {{"FlameOnly", true, -1}, {"Overlay", false, -1}, {"Blend", false, 50}};

// Each frame timed alone; the next one starts a pace after the last one started, or at
// once when the frame took longer than that, as a timer whose tick is already due. Cold
// frames come after every cache has been emptied.
void Frames(benchmark::State& state, Kernel kernel, Mode mode, Clock::duration pace, bool cold = false)
{
    bench::Scene& scene = SharedScene(state);
    if (!scene.Ready(state))
        return;
    std::vector<unsigned char> evict(cold ? kEvictBytes : 0);
    for (auto _ : state) {
        if (cold) {
            // Every line read and written: a large memset may go past the caches.
            for (std::size_t at = 0; at < evict.size(); at += kLine)
                ++evict[at];
            benchmark::DoNotOptimize(evict.data());
            benchmark::ClobberMemory();
        }
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(bench::DrawOne(scene, kernel, mode.m_onlyFlame, mode.m_transparency));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        std::this_thread::sleep_until(start + pace);
    }
    state.SetItemsProcessed(state.iterations() * scene.m_width * scene.m_height);
}

void DrawFloor(benchmark::State& state)
{
    bench::Scene& scene = SharedScene(state);
    if (scene.Ready(state))
        bench::TimeDraws(state, bench::FrameDraws(scene));
}

struct Case {
    int m_width, m_height;
    Picture m_picture;
    bool m_paced; // paced beside back-to-back, fast step
    bool m_steps; // the straight step, the fast one and the draw floor
};

// Grouped by scene, so that each is built once.
constexpr Case kCases[] = {
    {640, 480, Picture::Ring, true, false},   {1920, 1080, Picture::Ring, true, false},
    {1920, 1080, Picture::Photo, true, true}, {3840, 2160, Picture::Ring, false, true},
    {3840, 2160, Picture::Photo, false, true},
};

benchmark::internal::Benchmark* Add(const std::string& name, const Case& c, auto function)
{
    return benchmark::RegisterBenchmark(name.c_str(), function)
        ->Args({c.m_width, c.m_height, c.m_picture == Picture::Photo})
        ->ArgNames({"width", "height", "photo"})
        ->Unit(benchmark::kMillisecond);
}

bool Register()
{
    for (const Case& c : kCases) {
        for (const Mode& mode : kModes) {
            const std::string name = mode.m_name;
            if (c.m_paced)
                for (const auto& [prefix, pace, cold] :
                     {std::tuple{"BM_BackToBack", Clock::duration::zero(), false},
                      std::tuple{"BM_Paced", Clock::duration(kTick), false},
                      std::tuple{"BM_Cold", Clock::duration::zero(), true}})
                    Add(prefix + name, c,
                        [mode, pace, cold](benchmark::State& state) {
                            Frames(state, Kernel::Fast, mode, pace, cold);
                        })
                        ->Iterations(kPacedFrames)
                        ->UseManualTime();
            if (!c.m_steps)
                continue;
            for (const auto& [prefix, kernel] :
                 {std::pair{"BM_LargeOracle", Kernel::Oracle}, std::pair{"BM_LargeFast", Kernel::Fast}})
                Add(prefix + name, c, [mode, kernel](benchmark::State& state) {
                    Frames(state, kernel, mode, Clock::duration::zero());
                });
        }
        if (c.m_steps)
            Add("BM_LargeDrawFloor", c, DrawFloor);
    }
    return true;
}

const bool s_registered = Register();

} // namespace
