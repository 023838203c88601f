// PNG through libpng: every colour type and depth comes out as 8-bit red, green, blue and
// alpha, written straight into the result's words and then composited over black.

#include "platform/gdi/PictureFormat.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace platform::gdi {

namespace {

// A read cursor over the caller's bytes, which it does not own. At stays between 0 and size, so
// the subtraction in ReadFromMemory cannot wrap.
struct PngSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep target, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Compares against what is left instead of adding to the position, which could overflow. With
    // size 100 and at 90, a request for 20 bytes exceeds the remaining 10, and png_error leaves
    // without copying.
    if (length > source->size - source->at)
        png_error(png, "the file ends early");
    std::memcpy(target, source->data + source->at, length);
    source->at += length;
}

void Quiet(png_structp, png_const_charp) {}

// Must not return, because libpng relies on that after an error. The jump lands in the setjmp
// branch of RunLibpng.
[[noreturn]] void Abandon(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Only plain data lives in this frame: libpng leaves it with longjmp on any error.
// Returns null on success, else what went wrong.
const char* RunLibpng(PngSource& source, DecodedBmp& out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &Abandon, &Quiet);
    if (!png)
        return "out of memory";
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return "out of memory";
    }
    // Returns 0 when first called and 1 when Abandon jumps back, so cleanup after any later libpng
    // error happens here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return "its data cannot be decoded";
    }
    png_set_user_limits(png, std::uint32_t(kMaxBmpSide), std::uint32_t(kMaxBmpSide));
    png_set_read_fn(png, &source, &ReadFromMemory);
    png_read_info(png, info);
    // The pixel memory was sized from the sides DecodePng read; different sides here would make
    // the row writes miss it.
    if (png_get_image_width(png, info) != std::uint32_t(out.width) ||
        png_get_image_height(png, info) != std::uint32_t(out.height))
        png_error(png, "sides changed");
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Has to be asked for before png_read_update_info. It gives 7 passes for an interlaced picture
    // and 1 otherwise.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(out.width) * 4)
        png_error(png, "unexpected row layout");
    auto* words = out.pixels.data();
    // Later passes fill in pixels of the same rows, so the rows must keep their contents between
    // passes.
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < out.height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(words + std::size_t(y) * std::size_t(out.width)), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
}

} // namespace

bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedBmp& out, BmpVerdict& verdict)
{
    // Signature (8), then the IHDR chunk: length (4), type (4), width (4), height (4), ...
    constexpr std::size_t kIhdrEnd = 8 + 8 + 13;
    if (size < kIhdrEnd || std::memcmp(data + 12, "IHDR", 4) != 0)
        return picture::Refuse(verdict, BmpFault::kDamaged, "no header");
    const std::int64_t width = picture::Big32(data + 16);
    const std::int64_t height = picture::Big32(data + 20);
    // The sides stay 64-bit until CheckSides has accepted them; only then are they narrowed to
    // int.
    if (!picture::CheckSides(width, height, verdict) || !picture::Allocate(out, int(width), int(height), verdict))
        return false;
    PngSource source{data, size, 0};
    if (const char* failure = RunLibpng(source, out)) {
        // A failure midway leaves some rows written, so the partial picture is dropped.
        out = DecodedBmp{};
        return picture::Refuse(verdict, std::strcmp(failure, "out of memory") == 0 ? BmpFault::kOutOfMemory
                                                                                    : BmpFault::kDamaged,
                               failure);
    }
    picture::RgbaToWords(out.pixels.data(), out.pixels.size());
    return true;
}

} // namespace platform::gdi
