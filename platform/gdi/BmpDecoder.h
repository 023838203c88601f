#pragma once
// The BMP file decoder: the program's one parser of outside input.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::gdi {

// Largest picture accepted: each side and the total, checked before anything is allocated.
constexpr std::int64_t kMaxBmpSide = 16384;
constexpr std::int64_t kMaxBmpPixels = 32 * 1024 * 1024;

struct DecodedBmp {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // top row first, each 0x00RRGGBB
};

// Decodes a whole BMP file held in memory. False (and out left empty) for anything
// malformed, truncated past recovery, of an unsupported kind or over the limits.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedBmp& out);

} // namespace platform::gdi
