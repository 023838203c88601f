// The BMP decoder on run-length pictures: an ordinary one, and one whose runs all fall
// past its single pixel's row, which must cost no more per byte than the ordinary one.

#include "platform/gdi/BmpDecoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
}

// An RLE8 file: file header, 40-byte info header, a 256-grey palette, then the stream.
Bytes Rle8File(int width, int height, const Bytes& stream)
{
    constexpr std::uint32_t kPixelOffset = 14 + 40 + 256 * 4;
    Bytes file = {'B', 'M'};
    Put32(file, kPixelOffset + std::uint32_t(stream.size()));
    Put32(file, 0);
    Put32(file, kPixelOffset);
    for (std::uint32_t field : {40u, std::uint32_t(width), std::uint32_t(height), 1u | (8u << 16), 1u, 0u, 0u, 0u,
                                0u, 0u})
        Put32(file, field);
    for (std::uint32_t grey = 0; grey < 256; ++grey)
        Put32(file, grey * 0x010101u);
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

// 1024 x 768 of runs 1 to 64 long, each row ended by an end-of-line code.
Bytes OrdinaryPicture()
{
    Bytes stream;
    std::uint32_t state = 7;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024;) {
            state = state * 1103515245u + 12345u;
            const int run = std::min<int>(1 + int((state >> 16) % 64), 1024 - x);
            stream.insert(stream.end(), {std::uint8_t(run), std::uint8_t(state >> 8)});
            x += run;
        }
        stream.insert(stream.end(), {0, 0});
    }
    stream.insert(stream.end(), {0, 1});
    return Rle8File(1024, 768, stream);
}

// 1 x 1 followed by 64 MiB of runs of 255 that the row's end clips away.
Bytes ClippedRuns()
{
    Bytes stream(std::size_t(64) << 20);
    for (std::size_t i = 0; i < stream.size(); i += 2) {
        stream[i] = 255;
        stream[i + 1] = 0;
    }
    stream.insert(stream.end(), {0, 1});
    return Rle8File(1, 1, stream);
}

void Decode(benchmark::State& state, const Bytes& file)
{
    platform::gdi::BmpVerdict verdict;
    for (auto _ : state) {
        platform::gdi::DecodedBmp out;
        benchmark::DoNotOptimize(platform::gdi::DecodeBmp(file.data(), file.size(), out, &verdict));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
    state.counters["steps per byte"] = double(verdict.steps) / double(file.size());
}

void BM_DecodeRle8Ordinary(benchmark::State& state)
{
    static const Bytes s_file = OrdinaryPicture();
    Decode(state, s_file);
}
BENCHMARK(BM_DecodeRle8Ordinary)->Unit(benchmark::kMillisecond);

void BM_DecodeRle8ClippedRuns(benchmark::State& state)
{
    static const Bytes s_file = ClippedRuns();
    Decode(state, s_file);
}
BENCHMARK(BM_DecodeRle8ClippedRuns)->Unit(benchmark::kMillisecond);

} // namespace
