// What the frame benchmarks share: the pictures, a dialog-sized destination, a flame that
// has burnt for a while, one frame by either step, and the frame's draws made alone.

#pragma once

#include "flame/Flame.h"
#include "tools/samples/BenchPictures.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench {

using Picture = pyrelux_tools::BenchPicture;

// The picture as a file, written once per size and kind.
std::string PicturePath(int width, int height, Picture picture);

// A dialog-sized destination, as the paint context would be.
struct Target {
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    Target(int width, int height);
    ~Target();
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
};

// A flame 200 frames in and its destination.
struct Scene {
    int m_width, m_height;
    Target m_target;
    std::unique_ptr<CFlame> m_flame;

    Scene(int width, int height, Picture picture);
    // False, the benchmark skipped, when the picture could not be loaded.
    bool Ready(benchmark::State& state) const;
};

// One warmed-up scene kept from call to call while the size and picture stay the same, so
// that a large one is built once for all its cases; only the last is kept, for memory.
Scene& SharedScene(int width, int height, Picture picture);

// Frees the shared scene. The benchmarks' main calls it before returning: once static
// destruction begins, the drawing layer's object table may already be gone.
void ReleaseSharedScene();

enum class Kernel { Oracle, Fast };

// The benchmarks' settings: cooling step, direction (up) and its strength.
constexpr int kStep = 4, kDirection = 1, kStrength = 30;

// One frame at the benchmarks' settings; true when it was drawn.
bool DrawOne(Scene& scene, Kernel kernel, bool onlyFlame, int transparency);

// The random draws of the scene's next frame: their divisors, in order.
std::vector<std::uint32_t> FrameDraws(Scene& scene);

// The draw floor: the given draws and nothing else, each a generator step and an exact
// remainder by the same divisor, in the same order, made one after the other: the
// generator's chain of multiplies is all it waits for.
void TimeDraws(benchmark::State& state, const std::vector<std::uint32_t>& divisors);

// The draw counters and pixels of a benchmark over the given draws.
void CountDraws(benchmark::State& state, const std::vector<std::uint32_t>& divisors);

} // namespace bench
