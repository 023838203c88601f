#pragma once
// A colour as the 32-bit word a bitmap stores, and back. A COLORREF holds red in its low
// byte (0x00BBGGRR); a stored word holds blue there (0x00RRGGBB, bytes blue, green, red, 0).

#include "platform/kernel/Types.h"

#include <cstdint>

namespace platform::gdi {

// The colour's bytes of a word; the top byte is not part of the colour.
constexpr std::uint32_t kColorBits = 0x00FFFFFF;

// The swap is its own inverse; both names say which way a caller goes.
constexpr std::uint32_t ColorToWord(COLORREF c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF WordToColor(std::uint32_t w)
{
    return ((w & 0xFF) << 16) | (w & 0xFF00) | ((w >> 16) & 0xFF);
}

} // namespace platform::gdi
