#pragma once
// Small pictures in PNG, JPEG, WebP and GIF, made in memory with each format's own
// library: fixtures for the decoder tests and seeds for the fuzzers.

#include <cstdint>
#include <vector>

namespace pyrelux_tools {

using Bytes = std::vector<std::uint8_t>;

struct PngImage {
    int width = 0;
    int height = 0;
    int colorType = 2; // PNG_COLOR_TYPE_*
    int depth = 8;     // bits per sample
    bool interlaced = false;
    // Samples in the file's own range (0 .. 2^depth - 1), the file's channels per pixel,
    // top row first; palette entries as 0x00RRGGBB and their alphas.
    std::vector<std::uint16_t> samples;
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> paletteAlpha;
};
Bytes EncodePng(const PngImage& image);

// components 1 (grey), 3 (RGB) or 4 (CMYK as Adobe stores it: 255 is no ink); an EXIF
// orientation tag 1..8 when orientation is not 0.
Bytes EncodeJpeg(int width, int height, int components, const std::vector<std::uint8_t>& samples, bool progressive,
                 int orientation = 0);

// RGBA bytes, top row first.
Bytes EncodeWebp(int width, int height, const std::vector<std::uint8_t>& rgba, bool lossless);

struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::vector<std::uint8_t> indices; // top row first
    int transparent = -1;
};
// A global palette of 0x00RRGGBB colours (its size a power of two) and the frames.
Bytes EncodeGif(int screenWidth, int screenHeight, const std::vector<std::uint32_t>& palette,
                const std::vector<GifFrame>& frames);

} // namespace pyrelux_tools
