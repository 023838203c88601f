// Feeds arbitrary bytes to the BMP decoder, and what it accepts to the bitmap loader's
// consumers: a decoded picture must describe exactly its pixels.

#include "platform/gdi/BmpDecoder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::gdi::DecodedBmp decoded;
    if (platform::gdi::DecodeBmp(data, size, decoded)) {
        const auto expected = std::size_t(decoded.width) * std::size_t(decoded.height);
        if (decoded.width <= 0 || decoded.height <= 0 || decoded.pixels.size() != expected ||
            decoded.width > platform::gdi::kMaxBmpSide || decoded.height > platform::gdi::kMaxBmpSide)
            std::abort();
        for (std::uint32_t word : decoded.pixels)
            if (word > 0x00FFFFFF)
                std::abort();
    } else if (decoded.width != 0 || decoded.height != 0 || !decoded.pixels.empty()) {
        std::abort(); // a refusal leaves nothing behind
    }
    return 0;
}
