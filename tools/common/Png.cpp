#include "tools/common/Png.h"

#include <png.h>

namespace pyrelux_tools {

namespace {

std::vector<std::uint8_t> ToRgb(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (std::size_t i = 0; i < pixels.size() && i * 3 + 2 < rgb.size(); ++i) {
        rgb[i * 3] = std::uint8_t(pixels[i] >> 16);
        rgb[i * 3 + 1] = std::uint8_t(pixels[i] >> 8);
        rgb[i * 3 + 2] = std::uint8_t(pixels[i]);
    }
    return rgb;
}

} // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    if (width <= 0 || height <= 0)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    const std::vector<std::uint8_t> rgb = ToRgb(width, height, pixels);
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels,
             std::vector<std::uint8_t>* alpha)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = int(image.width);
    height = int(image.height);
    pixels.assign(std::size_t(width) * std::size_t(height), 0);
    if (alpha)
        alpha->assign(pixels.size(), 0);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = (std::uint32_t(rgba[i * 4]) << 16) | (std::uint32_t(rgba[i * 4 + 1]) << 8) | rgba[i * 4 + 2];
        if (alpha)
            (*alpha)[i] = rgba[i * 4 + 3];
    }
    return true;
}

bool WritePpm(std::FILE* out, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    const std::vector<std::uint8_t> rgb = ToRgb(width, height, pixels);
    if (std::fprintf(out, "P6\n%d %d\n255\n", width, height) < 0)
        return false;
    return std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size() && std::fflush(out) == 0;
}

} // namespace pyrelux_tools
