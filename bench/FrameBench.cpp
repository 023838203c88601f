// The frame step at three picture sizes in each output mode, on a flame that has
// burnt for a while, as the dialog would see it.

#include "flame/Flame.h"
#include "flame/Render.h"
#include "platform/kernel/Crt.h"
#include "tools/common/BmpWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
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

void DrawFrames(benchmark::State& state, bool onlyFlame, int transparency)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    auto flame = std::make_unique<CFlame>();
    if (!flame->Load(PicturePath(width, height).c_str(), "", 0x0000FFFF, 0x000000FF, 80, 40, CLR_INVALID)) {
        state.SkipWithError("cannot load the picture");
        return;
    }
    HDC screen = GetDC(nullptr);
    HDC target = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width + 16, height + 170);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(target, bitmap);
    crt::srand(1);
    s_randomSeeded = true;
    for (int i = 0; i < 200; ++i)
        flame->DrawFrame(4, target, 8, 160, onlyFlame, transparency, 1, 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(flame->DrawFrame(4, target, 8, 160, onlyFlame, transparency, 1, 30));
    state.SetItemsProcessed(state.iterations() * width * height);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    SelectObject(target, old);
    DeleteObject(bitmap);
    DeleteDC(target);
}

void BM_FlameOnly(benchmark::State& state) { DrawFrames(state, true, -1); }
void BM_Overlay(benchmark::State& state) { DrawFrames(state, false, -1); }
void BM_Blend(benchmark::State& state) { DrawFrames(state, false, 50); }

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({320, 240})->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_FlameOnly)->Apply(Sizes);
BENCHMARK(BM_Overlay)->Apply(Sizes);
BENCHMARK(BM_Blend)->Apply(Sizes);

BENCHMARK_MAIN();
