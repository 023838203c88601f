// The frame step at three picture sizes in each output mode, on a flame that has burnt
// for a while: the fast implementation beside the straight one that states the rules
// (the oracle), the "draw floor", which makes exactly the frame's random draws and
// remainders and nothing else, and the fast step's check of the burning surface.

#include "flame/BurnMap.h"
#include "flame/Draws.h"
#include "flame/Flame.h"
#include "flame/Rules.h"
#include "platform/kernel/Crt.h"
#include "tools/common/BmpWriter.h"

#include <benchmark/benchmark.h>

#include "flame/Simd.h"
#if PYRELUX_X86_SIMD
#include <immintrin.h>
#endif

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

// A dark picture with a bright ring and bar to burn, written once per size.
std::string PicturePath(int width, int height)
{
    static std::map<std::pair<int, int>, std::string> s_paths;
    auto& path = s_paths[{width, height}];
    if (!path.empty())
        return path;
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height), 0x00101828);
    const int cx = width / 2, cy = height / 2, r = std::min(width, height) / 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            const bool ring = d2 < r * r && d2 > (r - r / 6) * (r - r / 6);
            const bool bar = y > height * 3 / 4 && y < height * 3 / 4 + height / 20 && x > width / 8 && x < width * 7 / 8;
            if (ring || bar)
                pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 0x00E0C080 + std::uint32_t(x % 7);
        }
    path = (std::filesystem::temp_directory_path() /
            ("pyrelux-bench-" + std::to_string(width) + "x" + std::to_string(height) + ".bmp"))
               .string();
    pyrelux_tools::WriteBmp24(path, width, height, pixels);
    return path;
}

// A dialog-sized destination, as the paint context would be.
struct Target {
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    Target(int width, int height)
    {
        HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        m_bitmap = CreateCompatibleBitmap(screen, width + 16, height + 170);
        ReleaseDC(nullptr, screen);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Target()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
};

std::unique_ptr<CFlame> WarmFlame(int width, int height, HDC hdc)
{
    auto flame = std::make_unique<CFlame>();
    if (!flame->Load(PicturePath(width, height).c_str(), "", 0x0000FFFF, 0x000000FF, 80, 40, CLR_INVALID))
        return nullptr;
    crt::srand(1);
    s_randomSeeded = true;
    for (int i = 0; i < 200; ++i)
        flame->DrawFrame(4, hdc, 8, 160, false, -1, 1, 30);
    return flame;
}

// A flame 200 frames in and its destination, at the benchmark's size.
struct Scene {
    int m_width, m_height;
    Target m_target;
    std::unique_ptr<CFlame> m_flame;

    explicit Scene(const benchmark::State& state)
        : m_width(int(state.range(0))), m_height(int(state.range(1))), m_target(m_width, m_height),
          m_flame(WarmFlame(m_width, m_height, m_target.m_dc))
    {
    }
    // False, the benchmark skipped, when the picture could not be loaded.
    bool Ready(benchmark::State& state) const
    {
        if (!m_flame)
            state.SkipWithError("cannot load the picture");
        return m_flame != nullptr;
    }
};

enum class Kernel { Oracle, Fast };

// The move draw's divisor at the benchmark's strength of 30.
constexpr std::uint32_t kMoveDivisor = 30 + 8;

void DrawFrames(benchmark::State& state, Kernel kernel, bool onlyFlame, int transparency)
{
    Scene scene(state);
    if (!scene.Ready(state))
        return;
    CFlame& flame = *scene.m_flame;
    HDC hdc = scene.m_target.m_dc;
    for (auto _ : state) {
        const bool drawn = kernel == Kernel::Fast
                               ? flame.DrawFrame(4, hdc, 8, 160, onlyFlame, transparency, 1, 30)
                               : flame.DrawFrameStraight(4, hdc, 8, 160, onlyFlame, transparency, 1, 30);
        benchmark::DoNotOptimize(drawn);
    }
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
    std::vector<std::uint32_t> divisors;
    flame::RecordDraws(&divisors);
    scene.m_flame->DrawFrameStraight(4, scene.m_target.m_dc, 8, 160, false, -1, 1, 30);
    flame::RecordDraws(nullptr);
    return divisors;
}

void CountDraws(benchmark::State& state, const std::vector<std::uint32_t>& divisors)
{
    state.counters["draws"] = double(divisors.size());
    state.counters["moves"] = double(std::count(divisors.begin(), divisors.end(), kMoveDivisor));
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

// The draw floor: the frame's draws and nothing else, each a generator step and an exact
// remainder by the same divisor, in the same order, made one after the other: the
// generator's chain of multiplies is all it waits for.
void DrawFloor(benchmark::State& state)
{
    const std::vector<std::uint32_t> divisors = FrameDraws(state);
    if (divisors.empty())
        return;
    std::vector<flame::Divisor> prepared;
    for (std::uint32_t d : divisors)
        prepared.push_back(flame::Divisor::For(d));
    for (auto _ : state) {
        std::uint32_t generator = 12345, sum = 0;
        for (const flame::Divisor& d : prepared) {
            generator = generator * crt::kRandMultiplier + crt::kRandIncrement;
            sum += d.Of((generator >> 16) & crt::kRandMax);
        }
        benchmark::DoNotOptimize(sum);
    }
    CountDraws(state, divisors);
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
    CountDraws(state, divisors);
#else
    state.SkipWithError("no x86 vector units");
#endif
}

// What every fast frame pays to see the burning surface changed in place: its pixels
// compared with the bytes the map was made from.
void BurningCheck(benchmark::State& state)
{
    Scene scene(state);
    if (!scene.Ready(state))
        return;
    const std::size_t pixels = std::size_t(scene.m_width) * std::size_t(scene.m_height);
    const auto* words = reinterpret_cast<const std::uint32_t*>(scene.m_flame->m_burning.m_bits);
    const std::uint32_t key = platform::gdi::ColorToWord(scene.m_flame->m_keyColor);
    flame::BurningBytes bytes;
    if (!bytes.Allocate(pixels)) {
        state.SkipWithError("no memory");
        return;
    }
    bytes.Record(words, pixels, key);
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes.Same(words, pixels, key));
    state.SetItemsProcessed(state.iterations() * std::int64_t(pixels));
}

void BM_OracleFlameOnly(benchmark::State& state) { DrawFrames(state, Kernel::Oracle, true, -1); }
void BM_OracleOverlay(benchmark::State& state) { DrawFrames(state, Kernel::Oracle, false, -1); }
void BM_OracleBlend(benchmark::State& state) { DrawFrames(state, Kernel::Oracle, false, 50); }
void BM_FastFlameOnly(benchmark::State& state) { DrawFrames(state, Kernel::Fast, true, -1); }
void BM_FastOverlay(benchmark::State& state) { DrawFrames(state, Kernel::Fast, false, -1); }
void BM_FastBlend(benchmark::State& state) { DrawFrames(state, Kernel::Fast, false, 50); }
void BM_DrawFloor(benchmark::State& state) { DrawFloor(state); }
void BM_DrawFloorInLanes(benchmark::State& state) { DrawFloorInLanes(state); }
void BM_BurningCheck(benchmark::State& state) { BurningCheck(state); }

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
BENCHMARK(BM_BurningCheck)->Apply(Sizes);

BENCHMARK_MAIN();
