#include "tools/common/BmpWriter.h"
#include "tools/common/SafeFile.h"

namespace pyrelux_tools {

namespace {

void Put16(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    bytes.push_back(std::uint8_t(value));
    bytes.push_back(std::uint8_t(value >> 8));
}

void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    Put16(bytes, value);
    Put16(bytes, value >> 16);
}

} // namespace

// File header (14 bytes) and info header (40 bytes), then rows bottom-up, each padded
// to a multiple of 4 bytes, pixels as blue, green, red.
std::vector<std::uint8_t> EncodeBmp24(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    const std::uint32_t rowBytes = (std::uint32_t(width) * 3 + 3) & ~3u;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(54 + std::size_t(rowBytes) * std::size_t(height));
    bytes.push_back('B');
    bytes.push_back('M');
    Put32(bytes, 54 + rowBytes * std::uint32_t(height)); // file size
    Put32(bytes, 0);                                     // reserved
    Put32(bytes, 54);                                    // offset of the pixels
    Put32(bytes, 40);                                    // info header size
    Put32(bytes, std::uint32_t(width));
    Put32(bytes, std::uint32_t(height)); // positive: bottom-up
    Put16(bytes, 1);                     // planes
    Put16(bytes, 24);                    // bits per pixel
    for (int i = 0; i < 6; ++i)          // no compression, sizes and palette left at 0
        Put32(bytes, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            bytes.push_back(std::uint8_t(p));
            bytes.push_back(std::uint8_t(p >> 8));
            bytes.push_back(std::uint8_t(p >> 16));
        }
        for (std::uint32_t pad = std::uint32_t(width) * 3; pad < rowBytes; ++pad)
            bytes.push_back(0);
    }
    return bytes;
}

bool WriteBmp24(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    const std::vector<std::uint8_t> bytes = EncodeBmp24(width, height, pixels);
    return WriteFileSafely(path, [&](std::FILE* file) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
}

} // namespace pyrelux_tools
