#pragma once
// Ternary raster operations on rows of 32-bit pixel words. The code is bits 16..23 of a
// raster operation: bit (P << 2 | S << 1 | D) of it is the result for those input bits.

#include <cstdint>

namespace platform::gdi {

inline std::uint8_t RopCode(std::uint32_t rop) { return static_cast<std::uint8_t>(rop >> 16); }
inline bool RopUsesSource(std::uint8_t code) { return ((code >> 2) ^ code) & 0x33; }
inline bool RopUsesPattern(std::uint8_t code) { return ((code >> 4) ^ code) & 0x0F; }

// One word by the truth table; the colourless top byte is cleared.
inline std::uint32_t Rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    std::uint32_t result = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (code & (1u << i))
            result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return result & 0x00FFFFFF;
}

// dst[i] = code(pattern, src[i], dst[i]); src is ignored (may be null) when the code
// does not read the source.
void RopRow(std::uint8_t code, std::uint32_t* dst, const std::uint32_t* src, std::uint32_t pattern, int count);

} // namespace platform::gdi
