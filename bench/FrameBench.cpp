// The frame step at three picture sizes in each output mode, on a flame that has burnt
// for a while: the fast implementation beside the straight one that states the rules
// (the oracle), the "draw floor", which makes exactly the frame's random draws and
// remainders and nothing else.

#include "bench/Scene.h"
#include "flame/Draws.h"
#include "flame/FastStep.h"
#include "flame/Flame.h"
#include "flame/Rules.h"
#include "platform/kernel/Crt.h"

#include <benchmark/benchmark.h>

#include "flame/Simd.h"
#if PYRELUX_X86_SIMD
#include <immintrin.h>
#endif

#include <vector>

namespace {

using bench::Kernel;

// A flame on the ring picture 200 frames in, at the benchmark's size.
struct Scene : bench::Scene {
    explicit Scene(const benchmark::State& state)
        : bench::Scene(int(state.range(0)), int(state.range(1)), bench::Picture::Ring)
    {
    }
};

void DrawFrames(benchmark::State& state, Kernel kernel, bool onlyFlame, int transparency)
{
    Scene scene(state);
    if (!scene.Ready(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::DrawOne(scene, kernel, onlyFlame, transparency));
    state.SetItemsProcessed(state.iterations() * scene.m_width * scene.m_height);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The random draws of one warmed-up frame: their divisors, in order; none, the benchmark
// skipped, when the picture could not be loaded.
std::vector<std::uint32_t> FrameDraws(benchmark::State& state)
{
    Scene scene(state);
    if (!scene.Ready(state))
        return {};
    return bench::FrameDraws(scene);
}

void DrawFloor(benchmark::State& state)
{
    const std::vector<std::uint32_t> divisors = FrameDraws(state);
    if (!divisors.empty())
        bench::TimeDraws(state, divisors);
}

#if PYRELUX_X86_SIMD
// The same draws and remainders worked out in lanes, as the frame's batches are: 32 states
// at once, each from the one 32 before it, and each remainder by its own divisor in single
// precision, which is exact for divisors this small. The cheapest way we know to make them.
[[gnu::target("avx2,fma")]] std::uint32_t ReplayInLanes(const std::vector<float>& divisors)
{
    std::uint32_t a = 1, c = 0, state = 12345;
    alignas(32) std::uint32_t first[32];
    for (std::uint32_t& lane : first) {
        lane = state = state * crt::kRandMultiplier + crt::kRandIncrement;
        c = c * crt::kRandMultiplier + crt::kRandIncrement;
        a *= crt::kRandMultiplier;
    }
    __m256i lanes[4];
    for (int k = 0; k < 4; ++k)
        lanes[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(first + 8 * k));
    const __m256i step = _mm256_set1_epi32(int(a)), add = _mm256_set1_epi32(int(c));
    const __m256i bits = _mm256_set1_epi32(crt::kRandMax);
    __m256i sum = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 32 <= divisors.size(); i += 32)
        for (int k = 0; k < 4; ++k) {
            const __m256i number = _mm256_and_si256(_mm256_srli_epi32(lanes[k], 16), bits);
            const __m256 by = _mm256_loadu_ps(&divisors[i + 8 * std::size_t(k)]);
            const __m256 value = _mm256_cvtepi32_ps(number);
            const __m256 quotient = _mm256_round_ps(_mm256_div_ps(value, by), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
            sum = _mm256_add_epi32(sum, _mm256_cvttps_epi32(_mm256_fnmadd_ps(quotient, by, value)));
            lanes[k] = _mm256_add_epi32(_mm256_mullo_epi32(lanes[k], step), add);
        }
    alignas(32) std::uint32_t sums[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums), sum);
    std::uint32_t total = 0;
    for (std::uint32_t part : sums)
        total += part;
    for (; i < divisors.size(); ++i) {
        state = state * crt::kRandMultiplier + crt::kRandIncrement;
        total += ((state >> 16) & crt::kRandMax) % std::uint32_t(divisors[i]);
    }
    return total;
}

#endif

// As many draws as the frame takes, made as the fast step has them made: in batches with
// their roles (flame/Draws.h), on this thread, for the scene's step, strength and direction.
// Beside the draw floor, what the fast step's own draws cost.
void DrawBatches(benchmark::State& state)
{
    const std::vector<std::uint32_t> divisors = FrameDraws(state);
    if (divisors.empty())
        return;
    const flame::DrawPlan plan = flame::PlanFor(bench::kStep, bench::kDirection, bench::kStrength);
    flame::DrawBatch batch;
    if (!batch.Allocate()) {
        state.SkipWithError("no memory for the batches");
        return;
    }
    const auto count = std::ptrdiff_t(divisors.size());
    for (auto _ : state) {
        batch.Start(12345, true, plan);
        for (std::ptrdiff_t taken = 0; taken < count; taken += flame::kMostDrawsAhead) {
            batch.Reserve(flame::kMostDrawsAhead);
            batch.Take(flame::kMostDrawsAhead);
        }
        benchmark::DoNotOptimize(batch.State());
    }
    bench::CountDraws(state, divisors);
}

void DrawFloorInLanes(benchmark::State& state)
{
#if PYRELUX_X86_SIMD
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
        state.SkipWithError("no AVX2");
        return;
    }
    const std::vector<std::uint32_t> divisors = FrameDraws(state);
    if (divisors.empty())
        return;
    std::vector<float> by(divisors.begin(), divisors.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplayInLanes(by));
    bench::CountDraws(state, divisors);
#else
    state.SkipWithError("no x86 vector units");
#endif
}

void BM_OracleFlameOnly(benchmark::State& state) { DrawFrames(state, Kernel::Oracle, true, -1); }
void BM_OracleOverlay(benchmark::State& state) { DrawFrames(state, Kernel::Oracle, false, -1); }
void BM_OracleBlend(benchmark::State& state) { DrawFrames(state, Kernel::Oracle, false, 50); }
void BM_FastFlameOnly(benchmark::State& state) { DrawFrames(state, Kernel::Fast, true, -1); }
void BM_FastOverlay(benchmark::State& state) { DrawFrames(state, Kernel::Fast, false, -1); }
void BM_FastBlend(benchmark::State& state) { DrawFrames(state, Kernel::Fast, false, 50); }
void BM_DrawFloor(benchmark::State& state) { DrawFloor(state); }
void BM_DrawFloorInLanes(benchmark::State& state) { DrawFloorInLanes(state); }
void BM_DrawBatches(benchmark::State& state) { DrawBatches(state); }

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({320, 240})->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_OracleFlameOnly)->Apply(Sizes);
BENCHMARK(BM_OracleOverlay)->Apply(Sizes);
BENCHMARK(BM_OracleBlend)->Apply(Sizes);
BENCHMARK(BM_FastFlameOnly)->Apply(Sizes);
BENCHMARK(BM_FastOverlay)->Apply(Sizes);
BENCHMARK(BM_FastBlend)->Apply(Sizes);
BENCHMARK(BM_DrawFloor)->Apply(Sizes);
BENCHMARK(BM_DrawFloorInLanes)->Apply(Sizes);
BENCHMARK(BM_DrawBatches)->Apply(Sizes);
