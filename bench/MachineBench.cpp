// What the machine keeps of a thread's data while the thread waits for the next tick: a
// buffer read as a chain of dependent loads in random order, so that each load waits for
// the one before and its time is the latency of wherever the line then lies (the core's
// caches, the shared cache, memory). After no pause the buffer is where the last read
// left it; after a pause it is where the machine left it. Waiting by spinning instead of
// sleeping shows whether it is the thread's own sleep that loses it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kWordsPerLine = 64 / sizeof(std::size_t);

// A chain through one word of every cache line of `bytes`, in an order no prefetcher follows.
std::vector<std::size_t> Chain(std::size_t bytes)
{
    const std::size_t lines = bytes / 64;
    std::vector<std::size_t> order(lines);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::shuffle(order.begin(), order.end(), std::mt19937(1));
    std::vector<std::size_t> next(lines * kWordsPerLine);
    for (std::size_t i = 0; i < lines; ++i)
        next[order[i] * kWordsPerLine] = order[(i + 1) % lines] * kWordsPerLine;
    return next;
}

// Arguments: the buffer in KiB, the pause before each read in microseconds, and 1 to spin
// through the pause instead of sleeping.
void CachesAfterAPause(benchmark::State& state)
{
    const std::vector<std::size_t> next = Chain(std::size_t(state.range(0)) * 1024);
    const auto pause = std::chrono::microseconds(state.range(1));
    const bool spin = state.range(2) != 0;
    const std::size_t loads = next.size() / kWordsPerLine;
    std::size_t at = 0;
    for (std::size_t i = 0; i < loads; ++i) // the first read brings the buffer in
        at = next[at];
    for (auto _ : state) {
        const Clock::time_point until = Clock::now() + pause;
        if (spin)
            while (Clock::now() < until) {
            }
        else
            std::this_thread::sleep_until(until);
        const Clock::time_point start = Clock::now();
        for (std::size_t i = 0; i < loads; ++i)
            at = next[at];
        benchmark::DoNotOptimize(at);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["per_load"] =
        benchmark::Counter(double(state.iterations() * loads), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const bool s_registered = [] {
    auto* bench = benchmark::RegisterBenchmark("BM_CachesAfterAPause", CachesAfterAPause);
    bench->ArgNames({"kib", "pause_us", "spin"})->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
    for (std::int64_t kib : {256, 2048})
        for (std::int64_t pause : {0, 2000, 10000})
            for (std::int64_t spin : {0, 1})
                if (pause != 0 || spin == 0)
                    bench->Args({kib, pause, spin});
    return true;
}();

} // namespace
