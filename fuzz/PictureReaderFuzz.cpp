// Feeds arbitrary bytes to every picture decoder by their signature: a decoded picture
// must describe exactly its pixels, within the limits; a refusal says why and leaves
// nothing behind.

#include "platform/gdi/PictureFormat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform::gdi;
    DecodedBmp decoded;
    BmpVerdict verdict;
    PictureFormat format = PictureFormat::kUnknown;
    if (DecodePicture(data, size, decoded, verdict, &format)) {
        const auto expected = std::size_t(decoded.width) * std::size_t(decoded.height);
        if (decoded.width <= 0 || decoded.height <= 0 || decoded.pixels.size() != expected ||
            decoded.width > kMaxBmpSide || decoded.height > kMaxBmpSide || std::int64_t(expected) > kMaxBmpPixels)
            std::abort();
        for (std::uint32_t word : decoded.pixels)
            if (word > 0x00FFFFFF)
                std::abort();
    } else if (!decoded.pixels.empty() || verdict.fault == BmpFault::kNone ||
               DescribePictureVerdict(format, verdict).empty()) {
        std::abort();
    }
    return 0;
}
