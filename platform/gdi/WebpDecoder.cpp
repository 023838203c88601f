// WebP through libwebp: lossy and lossless, decoded straight into the result's words.

#include "platform/gdi/PictureFormat.h"

#include <webp/decode.h>

namespace platform::gdi {

bool DecodeWebp(const std::uint8_t* data, std::size_t size, DecodedBmp& out, BmpVerdict& verdict)
{
    // The features come from the headers alone, without allocating.
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK)
        return picture::Refuse(verdict, BmpFault::kDamaged, "no header");
    if (!picture::CheckSides(features.width, features.height, verdict))
        return false;
    if (features.has_animation)
        return picture::Refuse(verdict, BmpFault::kUnsupportedKind, "animated");
    if (!picture::Allocate(out, features.width, features.height, verdict))
        return false;
    const std::size_t stride = std::size_t(out.width) * 4;
    auto* bytes = reinterpret_cast<std::uint8_t*>(out.pixels.data());
    if (!WebPDecodeRGBAInto(data, size, bytes, stride * std::size_t(out.height), int(stride))) {
        out = DecodedBmp{};
        return picture::Refuse(verdict, BmpFault::kDamaged, "its data cannot be decoded");
    }
    picture::RgbaToWords(out.pixels.data(), out.pixels.size());
    return true;
}

} // namespace platform::gdi
