// Feeds arbitrary bytes to the BMP decoder, and what it accepts to the bitmap loader's
// consumers: a decoded picture must describe exactly its pixels.

#include "platform/gdi/BmpDecoder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::gdi::DecodedBmp decoded;
    platform::gdi::BmpVerdict verdict;
    if (platform::gdi::DecodeBmp(data, size, decoded, &verdict)) {
        const auto expected = std::size_t(decoded.width) * std::size_t(decoded.height);
        if (decoded.width <= 0 || decoded.height <= 0 || decoded.pixels.size() != expected ||
            decoded.width > platform::gdi::kMaxBmpSide || decoded.height > platform::gdi::kMaxBmpSide)
            std::abort();
        // Decoding costs at most the picture's pixels plus the file's bytes.
        if (verdict.fault != platform::gdi::BmpFault::kNone || verdict.steps > expected + size)
            std::abort();
        for (std::uint32_t word : decoded.pixels)
            if (word > 0x00FFFFFF)
                std::abort();
    } else if (decoded.width != 0 || decoded.height != 0 || !decoded.pixels.empty() ||
               verdict.fault == platform::gdi::BmpFault::kNone) {
        std::abort(); // a refusal leaves nothing behind, and says why
    }
    return 0;
}
