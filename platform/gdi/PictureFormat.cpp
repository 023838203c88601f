/*
 * Picks a decoder from a file's first bytes and turns the resulting verdict into a readable
 * reason. DecodePicture resets the results, sniffs the format and passes the data on; the decoders
 * report failure through Refuse and share the size check, allocation and pixel conversion in the
 * picture namespace. A caller that wants a reason passes the sniffed format, with the verdict, to
 * DescribePictureVerdict.
 */
#include "platform/gdi/PictureFormat.h"

#include <cstring>
#include <new>

namespace platform::gdi {

PictureFormat SniffPictureFormat(const std::uint8_t* data, std::size_t size)
{
    const auto starts = [&](const char* signature, std::size_t length, std::size_t at = 0) {
        // The length is tested first, so a file shorter than the signature is a mismatch and
        // memcmp stays within the data.
        return size >= at + length && std::memcmp(data + at, signature, length) == 0;
    };
    if (!data)
        return PictureFormat::kUnknown;
    if (starts("BM", 2))
        return PictureFormat::kBmp;
    if (starts("\x89PNG\r\n\x1a\n", 8))
        return PictureFormat::kPng;
    if (starts("\xFF\xD8\xFF", 3))
        return PictureFormat::kJpeg;
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return PictureFormat::kGif;
    // RIFF also holds other kinds of file, so the form type at offset 8, after the four-byte chunk
    // size, must match too.
    if (starts("RIFF", 4) && starts("WEBP", 4, 8))
        return PictureFormat::kWebp;
    return PictureFormat::kUnknown;
}

const char* PictureFormatName(PictureFormat format)
{
    switch (format) {
    case PictureFormat::kBmp:
        return "BMP";
    case PictureFormat::kPng:
        return "PNG";
    case PictureFormat::kJpeg:
        return "JPEG";
    case PictureFormat::kGif:
        return "GIF";
    case PictureFormat::kWebp:
        return "WebP";
    case PictureFormat::kUnknown:
        break;
    }
    return "picture";
}

std::string DescribePictureVerdict(PictureFormat format, const BmpVerdict& verdict)
{
    // The BMP decoder also gets unrecognised data, so its refusal is worded here without naming
    // BMP.
    if (verdict.fault == BmpFault::kNotBmp || format == PictureFormat::kUnknown)
        return "not a picture file";
    if (format == PictureFormat::kBmp)
        return DescribeBmpVerdict(verdict);
    // A std::string, since the literals below cannot be joined to a plain char pointer with +.
    const std::string name = PictureFormatName(format);
    switch (verdict.fault) {
    case BmpFault::kDamaged:
        return "a damaged " + name + " file: " + verdict.detail;
    case BmpFault::kUnsupportedKind:
        return "this kind of " + name + " is not read: " + verdict.detail;
    case BmpFault::kTooLarge:
    case BmpFault::kOutOfMemory:
    case BmpFault::kNone:
    case BmpFault::kNotBmp:
        break;
    }
    // Size and memory failures read the same for every format, so the BMP wording serves them.
    return DescribeBmpVerdict(verdict);
}

bool DecodePicture(const std::uint8_t* data, std::size_t size, DecodedBmp& out, BmpVerdict& verdict,
                   PictureFormat* formatOut)
{
    // Results left from an earlier call are cleared first, so a refusal cannot carry old pixels or
    // an old fault.
    out = DecodedBmp{};
    verdict = BmpVerdict{};
    const PictureFormat format = SniffPictureFormat(data, size);
    // Written before decoding, so the caller knows the format even when the decoder fails.
    if (formatOut)
        *formatOut = format;
    switch (format) {
    case PictureFormat::kPng:
        return DecodePng(data, size, out, verdict);
    case PictureFormat::kJpeg:
        return DecodeJpeg(data, size, out, verdict);
    case PictureFormat::kGif:
        return DecodeGif(data, size, out, verdict);
    case PictureFormat::kWebp:
        return DecodeWebp(data, size, out, verdict);
    case PictureFormat::kBmp:
    case PictureFormat::kUnknown:
        break;
    }
    // Everything else is the BMP decoder's, which refuses a file without its signature.
    return DecodeBmp(data, size, out, &verdict);
}

namespace picture {

// Always returns false, so a decoder can record the fault and leave in one return statement.
bool Refuse(BmpVerdict& verdict, BmpFault fault, const char* detail)
{
    verdict.fault = fault;
    verdict.detail = detail;
    return false;
}

bool CheckSides(std::int64_t width, std::int64_t height, BmpVerdict& verdict)
{
    if (width <= 0 || height <= 0)
        return Refuse(verdict, BmpFault::kDamaged, "no pixels");
    // Each side is tested before the product is formed, so huge values from a header never reach
    // the multiplication. The sides are recorded for the message.
    if (width > kMaxBmpSide || height > kMaxBmpSide || width * height > kMaxBmpPixels) {
        verdict.width = width;
        verdict.height = height;
        return Refuse(verdict, BmpFault::kTooLarge);
    }
    return true;
}

bool Allocate(DecodedBmp& out, int width, int height, BmpVerdict& verdict)
{
    try {
        // Zero is black, and DecodeGif relies on it for pixels it skips or never reaches.
        out.pixels.assign(std::size_t(width) * std::size_t(height), 0);
    } catch (const std::bad_alloc&) {
        out = DecodedBmp{};
        return Refuse(verdict, BmpFault::kOutOfMemory);
    }
    // The sides are set only once the pixels exist, so they never describe a buffer that failed to
    // allocate.
    out.width = width;
    out.height = height;
    return true;
}

void RgbaToWords(std::uint32_t* words, std::size_t count)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(words);
    // Converts in place: the four bytes, in red, green, blue, alpha order, are read before the
    // word they occupy is overwritten.
    for (std::size_t i = 0; i < count; ++i, bytes += 4)
        words[i] = OverBlack(bytes[0], bytes[1], bytes[2], bytes[3]);
}

} // namespace picture

} // namespace platform::gdi
