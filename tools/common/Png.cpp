/*
 * Converts between pixel words and the bytes of PNG and PPM files. The path-based writers check or
 * pad the pixel list, spread it into byte samples, and hand WriteFileSafely a callback that
 * encodes them into the open file; WritePpm is the core of the PPM path and also serves a stream
 * the caller already holds. Reading goes the other way: libpng is set up to deliver four 8-bit
 * channels whatever the file stores, and these are then split into colour words and a separate
 * alpha list.
 */
#include "tools/common/Png.h"
#include "tools/common/SafeFile.h"

#include <png.h>

#include <csetjmp>

namespace pyrelux_tools {

namespace {

// The size comes from width and height, not from the list: missing pixels stay black and surplus
// ones are ignored. The top byte of a word is dropped, so 0x80FF8040 gives FF 80 40.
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

// The simplified writer's own file variant removes the file when a write fails, whatever
// it was: this one only fills a file already open.
bool WriteImage(const std::string& path, png_image& image, const std::vector<std::uint8_t>& samples)
{
    return WriteFileSafely(path, [&](std::FILE* file) {
        // A row stride of 0 tells libpng that the rows follow each other without padding, which is
        // how both callers build their samples.
        return png_image_write_to_stdio(&image, file, 0, samples.data(), 0, nullptr) != 0;
    });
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
    return WriteImage(path, image, ToRgb(width, height, pixels));
}

bool WritePngWithAlpha(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    // A short list is refused here because the buffer below is sized from it, and libpng would
    // read width * height * 4 bytes past its end. WritePng needs no such test, as ToRgb pads.
    if (width <= 0 || height <= 0 || pixels.size() < std::size_t(width) * std::size_t(height))
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        rgba[i * 4] = std::uint8_t(pixels[i] >> 16);
        rgba[i * 4 + 1] = std::uint8_t(pixels[i] >> 8);
        rgba[i * 4 + 2] = std::uint8_t(pixels[i]);
        rgba[i * 4 + 3] = std::uint8_t(pixels[i] >> 24);
    }
    return WriteImage(path, image, rgba);
}

// The low-level reader: the simplified one takes 16-bit files as linear light and
// gamma-encodes them, which changes their values.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels,
             std::vector<std::uint8_t>* alpha)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<std::uint8_t> rgba;
    bool ok = false;
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        // Palettes, low-depth grey and transparency entries are expanded, 16 bits scaled to 8,
        // grey tripled, and an opaque alpha added where there is none. All of it must be requested
        // before png_read_update_info, so that each row is exactly width * 4 bytes.
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        width = int(png_get_image_width(png, info));
        height = int(png_get_image_height(png, info));
        rgba.assign(std::size_t(width) * std::size_t(height) * 4, 0);
        std::vector<png_bytep> rows(static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            rows[std::size_t(y)] = rgba.data() + std::size_t(y) * std::size_t(width) * 4;
        png_read_image(png, rows.data());
        // Reached only after the last call that can jump back to setjmp, so an error in any
        // earlier step leaves this false.
        ok = true;
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    std::fclose(file);
    if (!ok)
        return false;
    // The output lists are touched only after a whole read; width and height may have changed
    // before a failure.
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
    // Small output may still sit in the stream's buffer after fwrite, so the flush brings out a
    // full disk or a closed pipe here, where the caller can still learn of it.
    return std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size() && std::fflush(out) == 0;
}

bool WritePpmFile(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    return WriteFileSafely(path, [&](std::FILE* file) { return WritePpm(file, width, height, pixels); });
}

} // namespace pyrelux_tools
