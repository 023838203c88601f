#pragma once
// The pictures the frame benchmarks burn, also written as files for measuring the program
// itself on the same fire.

#include <cstdint>
#include <string>
#include <vector>

namespace pyrelux_tools {

// Ring: a dark picture with a bright ring and bar, about a sixth of its pixels burning.
// Photo: every pixel but the top-left one differs from it, so all of them burn.
enum class BenchPicture { Ring, Photo };

// 0x00RRGGBB words, top row first.
std::vector<std::uint32_t> BenchPicturePixels(int width, int height, BenchPicture picture);

// The picture as a 24-bit BMP file; false, with LastWriteError() saying why, when it could
// not be written.
bool WriteBenchPicture(const std::string& path, int width, int height, BenchPicture picture);

} // namespace pyrelux_tools
