/*
 * Encodes pixel data as PNG, JPEG, WebP or GIF in memory, through libpng, libjpeg, libwebp and
 * giflib. PNG and GIF output arrives piece by piece through write callbacks that append to the
 * result; JPEG and WebP output lands in a buffer made by the library, which is copied and then
 * released with the matching free function. Errors come back as a jump for PNG and JPEG and as
 * return values for the other two, and the caller sees them as an empty result.
 */
#include "tools/common/PictureEncoders.h"

#include <cstdio> // jpeglib.h needs FILE
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace pyrelux_tools {

namespace {

void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer is the one handed to png_set_write_fn, the result vector of EncodePng.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

int Channels(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    // A palette image stores one index per pixel, whatever the colours behind it.
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// One row of samples packed at the file's depth, most significant bits first.
Bytes PackRow(const PngImage& image, int y)
{
    // Samples are held one per 16-bit word at every depth, so a row starts at y times this count.
    const int count = image.width * Channels(image.colorType);
    const std::uint16_t* row = image.samples.data() + std::size_t(y) * std::size_t(count);
    Bytes packed;
    if (image.depth == 16) {
        for (int i = 0; i < count; ++i) {
            // PNG stores 16-bit samples high byte first.
            packed.push_back(std::uint8_t(row[i] >> 8));
            packed.push_back(std::uint8_t(row[i]));
        }
        return packed;
    }
    // Rounded up to whole bytes: 5 samples of 1 bit take (5 + 7) / 8 = 1 byte. The bytes start at
    // 0 because the loop merges samples in with OR.
    packed.assign((std::size_t(count) * std::size_t(image.depth) + 7) / 8, 0);
    for (int i = 0; i < count; ++i) {
        const int bit = i * image.depth;
        // At depth 2, sample 1 starts at bit 2 and is shifted left by 8 - 2 - 2 = 4. A sample must
        // fit the depth, or its upper bits would spill into its neighbour.
        packed[std::size_t(bit / 8)] |= std::uint8_t(row[i] << (8 - image.depth - bit % 8));
    }
    return packed;
}

struct JpegErrors {
    // Must stay the first member: JpegAbandon turns the pointer to the manager back into a pointer
    // to the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces the library's handler, which would end the process. It must not return to libjpeg, so
// it jumps back into EncodeJpeg.
[[noreturn]] void JpegAbandon(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

// APP1 "Exif\0\0" with a big-endian TIFF header and one entry: the orientation.
Bytes ExifOrientationBlock(int orientation)
{
    return {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, // header, first directory at 8
            0, 1,                                                      // one entry
            0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, std::uint8_t(orientation), 0, 0, // SHORT, count 1
            0, 0, 0, 0};                                                // no next directory
}

int AppendGif(GifFileType* file, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(file->UserData);
    out->insert(out->end(), data, data + length);
    // Any count other than the requested length would be taken by giflib as a failed write.
    return length;
}

} // namespace

Bytes EncodePng(const PngImage& image)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Reached when creation failed and again when libpng reports an error later, which jumps back
    // to this point.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, &AppendPng, nullptr);
    png_set_IHDR(png, info, std::uint32_t(image.width), std::uint32_t(image.height), image.depth, image.colorType,
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Palette words are 0x00RRGGBB: 0xFF8000 becomes red 255, green 128, blue 0.
    for (std::uint32_t c : image.palette)
        palette.push_back({png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!image.paletteAlpha.empty())
        png_set_tRNS(png, info, image.paletteAlpha.data(), int(image.paletteAlpha.size()), nullptr);
    // Writes the chunks that come before the pixels, so palette and transparency have to be set by
    // now.
    png_write_info(png, info);
    std::vector<Bytes> rows;
    std::vector<png_bytep> pointers;
    // All rows are packed first, since png_write_image takes pointers to the whole image and goes
    // over it several times when it is interlaced.
    for (int y = 0; y < image.height; ++y)
        rows.push_back(PackRow(image, y));
    for (Bytes& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes EncodeJpeg(int width, int height, int components, const std::vector<std::uint8_t>& samples, bool progressive,
                 int orientation)
{
    jpeg_compress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = &JpegAbandon;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    // The library allocates the buffer and may replace it as it grows. Pointer and size are final
    // after jpeg_finish_compress, and the caller frees the buffer.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // The defaults depend on the input colour space, so that is set before. Quality, sampling and
    // progressive mode come after, because this call would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // Full-resolution colour, so that flat blocks come back within a step or two.
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // Extra markers belong between starting the compression and the first row; 0 means that no
    // orientation is written.
    if (orientation != 0) {
        const Bytes exif = ExifOrientationBlock(orientation);
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
    }
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPROW>(samples.data() + std::size_t(info.next_scanline) * std::size_t(width) *
                                                                std::size_t(components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes EncodeWebp(int width, int height, const std::vector<std::uint8_t>& rgba, bool lossless)
{
    std::uint8_t* buffer = nullptr;
    // On failure the size is 0 and the buffer null, which makes the result empty.
    const std::size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &buffer)
                                      : WebPEncodeRGBA(rgba.data(), width, height, width * 4, 100.0f, &buffer);
    Bytes out(buffer, buffer + size);
    WebPFree(buffer);
    return out;
}

Bytes EncodeGif(int screenWidth, int screenHeight, const std::vector<std::uint32_t>& palette,
                const std::vector<GifFrame>& frames)
{
    Bytes out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, &AppendGif, &error);
    if (!file)
        return {};
    std::vector<GifColorType> colours;
    for (std::uint32_t c : palette)
        colours.push_back({GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)});
    // giflib makes a colour map just for sizes that are a power of two, so the palette needs 2, 4,
    // 8 and so on up to 256 entries.
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    // Selects GIF89a, the version that knows the extension blocks written below; it has to be set
    // before the screen descriptor.
    EGifSetGifVersion(file, true);
    bool ok = EGifPutScreenDesc(file, screenWidth, screenHeight, 8, 0, map) == GIF_OK;
    for (const GifFrame& frame : frames) {
        // The block applies to the image that follows it, so it is written before each frame's
        // descriptor.
        GraphicsControlBlock control{};
        control.TransparentColor = frame.transparent;
        GifByteType block[4];
        const std::size_t length = EGifGCBToExtension(&control, block);
        // Once a step has failed, ok stays false and the remaining writes are skipped.
        ok = ok && EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, int(length), block) == GIF_OK;
        ok = ok && EGifPutImageDesc(file, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                                    nullptr) == GIF_OK;
        // Interlaced frames are written in their pass order, as a reader takes them.
        static const int kStart[4] = {0, 4, 2, 1};
        // With 10 rows the passes take 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        static const int kStep[4] = {8, 8, 4, 2};
        const int passes = frame.interlaced ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int start = frame.interlaced ? kStart[pass] : 0;
            const int step = frame.interlaced ? kStep[pass] : 1;
            for (int y = start; y < frame.height; y += step) {
                auto* row = const_cast<GifPixelType*>(frame.indices.data() + std::size_t(y) * std::size_t(frame.width));
                ok = ok && EGifPutLine(file, row, frame.width) == GIF_OK;
            }
        }
    }
    // The file keeps its own copy of the map, so this one is released here.
    GifFreeMapObject(map);
    // Closing comes first in the condition so that it runs even after a failed write: it writes
    // the trailer and frees the file object.
    if (EGifCloseFile(file, &error) != GIF_OK || !ok)
        return {};
    return out;
}

} // namespace pyrelux_tools
