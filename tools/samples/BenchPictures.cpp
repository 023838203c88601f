/*
 * Computes benchmark pictures from pixel coordinates alone, so the same kind and size give the
 * same words on each run. One of two pixel functions is chosen per picture and called row by row
 * from the top, and the file writer hands the resulting words to the BMP writer.
 */
#include "tools/samples/BenchPictures.h"

#include "tools/common/BmpWriter.h"

#include <algorithm>
#include <cstddef>

namespace pyrelux_tools {

namespace {

std::uint32_t RingPixel(int x, int y, int width, int height)
{
    const int cx = width / 2, cy = height / 2, r = std::min(width, height) / 3;
    // Squared distances avoid a square root. At 640x480, r is 160 and the inner radius 160 - 26 =
    // 134.
    const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    const bool ring = d2 < r * r && d2 > (r - r / 6) * (r - r / 6);
    // At 640x480 the bar covers rows 361 to 383 and columns 81 to 559.
    const bool bar = y > height * 3 / 4 && y < height * 3 / 4 + height / 20 && x > width / 8 && x < width * 7 / 8;
    return ring || bar ? 0x00E0C080 + std::uint32_t(x % 7) : 0x00101828;
}

// Smooth shades with some grain, as a photo has; blue never falls to the top-left's zero.
std::uint32_t PhotoPixel(int x, int y, int width, int height)
{
    if (x == 0 && y == 0)
        return 0;
    const auto red = std::uint32_t(x * 255 / width), green = std::uint32_t(y * 255 / height);
    // Blue stays within 64 to 127.
    const auto blue = 64 + std::uint32_t((x * 7 + y * 13) % 64);
    return red << 16 | green << 8 | blue;
}

} // namespace

std::vector<std::uint32_t> BenchPicturePixels(int width, int height, BenchPicture picture)
{
    const auto pixelAt = picture == BenchPicture::Ring ? RingPixel : PhotoPixel;
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = pixelAt(x, y, width, height);
    return pixels;
}

bool WriteBenchPicture(const std::string& path, int width, int height, BenchPicture picture)
{
    return WriteBmp24(path, width, height, BenchPicturePixels(width, height, picture));
}

} // namespace pyrelux_tools
