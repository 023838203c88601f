#pragma once
// The picture formats LoadImage reads besides BMP, told apart by their first bytes, and
// what their decoders share: the limits, the result and the verdict of the BMP decoder.

#include "platform/gdi/BmpDecoder.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::gdi {

enum class PictureFormat { kUnknown, kBmp, kPng, kJpeg, kGif, kWebp };

// From the signature alone, never from a name. "BM" is kBmp even when the rest is not.
PictureFormat SniffPictureFormat(const std::uint8_t* data, std::size_t size);

// "PNG", "JPEG", ...: the name used in refusal reasons.
const char* PictureFormatName(PictureFormat format);

// "not a picture file", "a damaged PNG file: ...", "too large: 40000 × 30000; the limit is ...".
std::string DescribePictureVerdict(PictureFormat format, const BmpVerdict& verdict);

// Each decoder reads the sides from the headers first and refuses a picture over
// kMaxBmpSide or kMaxBmpPixels before any pixel memory exists. The result is what the
// BMP decoder gives: 0x00RRGGBB words, top row first, transparency composited over black.
bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedBmp& out, BmpVerdict& verdict);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedBmp& out, BmpVerdict& verdict);
bool DecodeGif(const std::uint8_t* data, std::size_t size, DecodedBmp& out, BmpVerdict& verdict);
bool DecodeWebp(const std::uint8_t* data, std::size_t size, DecodedBmp& out, BmpVerdict& verdict);

// Any format above, by its signature; BMP through DecodeBmp.
bool DecodePicture(const std::uint8_t* data, std::size_t size, DecodedBmp& out, BmpVerdict& verdict,
                   PictureFormat* format = nullptr);

namespace picture {

// Shared steps of the decoders. Refuse and the size check fill the verdict and return false.
bool Refuse(BmpVerdict& verdict, BmpFault fault, const char* detail = "");
bool CheckSides(std::int64_t width, std::int64_t height, BmpVerdict& verdict);
// Sizes out for width × height black pixels; false (out of memory) when that fails.
bool Allocate(DecodedBmp& out, int width, int height, BmpVerdict& verdict);

// One pixel of red, green, blue and alpha, composited over black.
inline std::uint32_t OverBlack(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha)
{
    if (alpha != 255) {
        red = (red * alpha + 127) / 255;
        green = (green * alpha + 127) / 255;
        blue = (blue * alpha + 127) / 255;
    }
    return (red << 16) | (green << 8) | blue;
}

// Memory bytes R, G, B, A turned in place into OverBlack words.
void RgbaToWords(std::uint32_t* words, std::size_t count);

inline std::uint32_t Big16(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }
inline std::uint32_t Big32(const std::uint8_t* p) { return Big16(p) << 16 | Big16(p + 2); }
inline std::uint32_t Little16(const std::uint8_t* p) { return std::uint32_t(p[1]) << 8 | p[0]; }

} // namespace picture

} // namespace platform::gdi
