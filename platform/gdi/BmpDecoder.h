#pragma once
// The BMP file decoder: the program's one parser of outside input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::gdi {

// Largest picture accepted: each side and the total, checked before anything is allocated.
constexpr std::int64_t kMaxBmpSide = 65535;
constexpr std::int64_t kMaxBmpPixels = 32 * 1024 * 1024;

struct DecodedBmp {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // top row first, each 0x00RRGGBB
};

enum class BmpFault {
    kNone,
    kNotBmp,          // no BMP signature
    kDamaged,         // headers or data that no BMP writer makes
    kUnsupportedKind, // a real BMP variant this decoder does not read
    kTooLarge,        // over kMaxBmpSide or kMaxBmpPixels
    kOutOfMemory,
};

// What DecodeBmp found. Refusing fills it without allocating, so its texts are static.
struct BmpVerdict {
    BmpFault fault = BmpFault::kNone;
    const char* detail = ""; // kDamaged: what is wrong; kUnsupportedKind: the kind
    std::int64_t width = 0;  // kTooLarge: the sides the headers give
    std::int64_t height = 0;
    // One per pixel painted and per run-length code read: the decoding's whole cost,
    // which must stay within the picture's pixels plus the file's bytes.
    std::uint64_t steps = 0;
};

// "not a BMP file", "a BMP kind that is not read: JPEG-compressed", "too large: ...".
std::string DescribeBmpVerdict(const BmpVerdict& verdict);

// Decodes a whole BMP file held in memory. False (and out left empty) for anything
// malformed, truncated past recovery, of an unsupported kind or over the limits; the
// verdict, when given, says which.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedBmp& out, BmpVerdict* verdict = nullptr);

} // namespace platform::gdi
