#pragma once
// Colours as the 32-bit words a surface stores, for the code that reads pixel memory directly.

#include "platform/gdi/Gdi.h"

#include <cstdint>

namespace flame {

// A COLORREF as the word a surface stores (blue in the low byte).
inline std::uint32_t WordOf(COLORREF color)
{
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// The colour's bytes of a word; the top byte is not part of the colour.
constexpr std::uint32_t kColorBits = 0x00FFFFFF;

} // namespace flame
