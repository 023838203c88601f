// JPEG through libjpeg-turbo: baseline and progressive, colour, grey and CMYK, turned as
// the EXIF orientation says.

#include "platform/gdi/PictureFormat.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace platform::gdi {

namespace {

// What the markers before the first scan say, read by hand so that the sides are
// checked before libjpeg allocates anything.
struct JpegLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    int precision = 0;
    bool lossless = false;
    int orientation = 1; // EXIF 1..8: how the stored rows must turn to stand upright
};

// The orientation tag of an EXIF block ("Exif\0\0" then a TIFF header), or 1.
int ExifOrientation(const std::uint8_t* exif, std::size_t size)
{
    if (size < 6 + 8 || std::memcmp(exif, "Exif\0\0", 6) != 0)
        return 1;
    const std::uint8_t* tiff = exif + 6;
    const std::size_t length = size - 6;
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!big && !(tiff[0] == 'I' && tiff[1] == 'I'))
        return 1;
    const auto u16 = [&](std::size_t at) { return big ? picture::Big16(tiff + at) : picture::Little16(tiff + at); };
    const auto u32 = [&](std::size_t at) {
        return big ? (u16(at) << 16 | u16(at + 2)) : (u16(at + 2) << 16 | u16(at));
    };
    const std::uint64_t directory = u32(4);
    if (directory + 2 > length)
        return 1;
    const std::uint32_t entries = u16(std::size_t(directory));
    // Each entry: tag (2), type (2), count (4), value or offset (4).
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = directory + 2 + std::uint64_t(i) * 12;
        if (entry + 12 > length)
            return 1;
        const auto at = std::size_t(entry);
        if (u16(at) == 0x0112 && u16(at + 2) == 3 && u32(at + 4) == 1) {
            const int value = int(u16(at + 8));
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

// Walks the markers up to the first frame header. False when there is none.
bool ReadJpegLayout(const std::uint8_t* data, std::size_t size, JpegLayout& layout)
{
    std::size_t at = 2; // past SOI
    bool sawExif = false;
    while (at + 4 <= size) {
        if (data[at] != 0xFF)
            return false;
        const std::uint8_t marker = data[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // image end or scan before any frame header
            return false;
        const std::size_t length = picture::Big16(data + at + 2);
        if (length < 2 || at + 2 + length > size)
            return false;
        const std::uint8_t* segment = data + at + 4;
        const std::size_t segmentSize = length - 2;
        if (marker == 0xE1 && !sawExif && segmentSize >= 6 && std::memcmp(segment, "Exif\0\0", 6) == 0) {
            sawExif = true;
            layout.orientation = ExifOrientation(segment, segmentSize);
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Precision (1), height (2), width (2), components (1), ...
            if (segmentSize < 6)
                return false;
            layout.precision = segment[0];
            layout.height = picture::Big16(segment + 1);
            layout.width = picture::Big16(segment + 3);
            layout.lossless = (marker & 3) == 3;
            return true;
        }
        at += 2 + length;
    }
    return false;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void Abandon(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
void Quiet(j_common_ptr, int) {}

// Only plain data lives in this frame: libjpeg leaves it with longjmp on any error.
// Rows are written as words of blue, green, red, x, or CMYK bytes; null on success.
const char* RunLibjpeg(const std::uint8_t* data, std::size_t size, std::uint32_t* words, int width, int height,
                       bool& cmyk, bool& adobe)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = &Abandon;
    errors.manager.emit_message = &Quiet;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return "its data cannot be decoded";
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width != JDIMENSION(width) ||
        info.image_height != JDIMENSION(height)) {
        jpeg_destroy_decompress(&info);
        return "its headers disagree";
    }
    cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    adobe = info.saw_Adobe_marker;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    // A file that ends early gives grey rows from there on, with a warning only.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(words + std::size_t(info.output_scanline) * std::size_t(width));
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
    }
    jpeg_destroy_decompress(&info);
    return nullptr;
}

// Adobe's writers store CMYK inverted (255 is no ink); others store ink.
void CmykToWords(std::uint32_t* words, std::size_t count, bool inverted)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(words);
    for (std::size_t i = 0; i < count; ++i, bytes += 4) {
        std::uint32_t c = bytes[0], m = bytes[1], y = bytes[2], k = bytes[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        words[i] = picture::OverBlack((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255, 255);
    }
}

// The stored picture turned upright into out, whose sides are already swapped for 5..8.
void Orient(const std::vector<std::uint32_t>& stored, int width, int height, int orientation, DecodedBmp& out)
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int toX = x, toY = y;
            switch (orientation) {
            case 2: toX = width - 1 - x; break;
            case 3: toX = width - 1 - x; toY = height - 1 - y; break;
            case 4: toY = height - 1 - y; break;
            case 5: toX = y; toY = x; break;
            case 6: toX = height - 1 - y; toY = x; break;
            case 7: toX = height - 1 - y; toY = width - 1 - x; break;
            case 8: toX = y; toY = width - 1 - x; break;
            default: break;
            }
            out.pixels[std::size_t(toY) * std::size_t(out.width) + std::size_t(toX)] =
                stored[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        }
    }
}

} // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedBmp& out, BmpVerdict& verdict)
{
    JpegLayout layout;
    if (!ReadJpegLayout(data, size, layout))
        return picture::Refuse(verdict, BmpFault::kDamaged, "no frame header");
    if (layout.height == 0)
        return picture::Refuse(verdict, BmpFault::kUnsupportedKind, "height given after the first scan");
    if (!picture::CheckSides(layout.width, layout.height, verdict))
        return false;
    if (layout.lossless)
        return picture::Refuse(verdict, BmpFault::kUnsupportedKind, "lossless");
    if (layout.precision != 8)
        return picture::Refuse(verdict, BmpFault::kUnsupportedKind, "12-bit samples");
    const int width = int(layout.width), height = int(layout.height);
    const bool turned = layout.orientation != 1;
    const bool swapped = layout.orientation >= 5;
    std::vector<std::uint32_t> stored;
    if (!picture::Allocate(out, swapped ? height : width, swapped ? width : height, verdict))
        return false;
    if (turned) {
        DecodedBmp holder;
        if (!picture::Allocate(holder, width, height, verdict)) {
            out = DecodedBmp{};
            return false;
        }
        stored = std::move(holder.pixels);
    }
    std::uint32_t* target = turned ? stored.data() : out.pixels.data();
    bool cmyk = false, adobe = false;
    if (const char* failure = RunLibjpeg(data, size, target, width, height, cmyk, adobe)) {
        out = DecodedBmp{};
        return picture::Refuse(verdict, BmpFault::kDamaged, failure);
    }
    const std::size_t count = std::size_t(width) * std::size_t(height);
    if (cmyk) {
        CmykToWords(target, count, adobe);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            target[i] &= 0x00FFFFFF;
    }
    if (turned)
        Orient(stored, width, height, layout.orientation, out);
    return true;
}

} // namespace platform::gdi
