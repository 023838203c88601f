/*
 * Combines rows of pixel words under a ternary raster operation code. RopRow picks a path by the
 * code: a memmove for the plain copy, a small lambda run by Each or EachDst for other listed
 * codes, and the truth table in Rop3 for the rest. The computed results have their top byte
 * cleared; the plain copy moves words unchanged.
 */
#include "platform/gdi/RasterOps.h"

#include <cstring>

namespace platform::gdi {

namespace {

constexpr std::uint32_t kColorBits = 0x00FFFFFF;

template <class Op>
void Each(std::uint32_t* dst, const std::uint32_t* src, int count, Op op)
{
    // The mask is needed because inverting sets the top byte: ~0x00FFFFFF is 0xFF000000, which
    // must come out as black, 0.
    for (int i = 0; i < count; ++i)
        dst[i] = op(src[i], dst[i]) & kColorBits;
}

template <class Op>
void EachDst(std::uint32_t* dst, int count, Op op)
{
    for (int i = 0; i < count; ++i)
        dst[i] = op(dst[i]) & kColorBits;
}

} // namespace

void RopRow(std::uint8_t code, std::uint32_t* dst, const std::uint32_t* src, std::uint32_t pattern, int count)
{
    // The operations the program and the controls use most get a loop of their own.
    switch (code) {
    case 0xCC: // SRCCOPY
        // Unlike memcpy, this allows the two rows to overlap, as when a bitmap is scrolled within
        // itself.
        std::memmove(dst, src, std::size_t(count) * 4);
        return;
    case 0x33: // NOTSRCCOPY
        return Each(dst, src, count, [](std::uint32_t s, std::uint32_t) { return ~s; });
    case 0x66: // SRCINVERT
        return Each(dst, src, count, [](std::uint32_t s, std::uint32_t d) { return d ^ s; });
    case 0x88: // SRCAND
        return Each(dst, src, count, [](std::uint32_t s, std::uint32_t d) { return d & s; });
    case 0xEE: // SRCPAINT
        return Each(dst, src, count, [](std::uint32_t s, std::uint32_t d) { return d | s; });
    // 0x22 has bits 1 and 5 set, the two table entries with D = 1 and S = 0, whatever P is.
    case 0x22: // destination AND NOT source
        return Each(dst, src, count, [](std::uint32_t s, std::uint32_t d) { return d & ~s; });
    case 0xF0: // PATCOPY
        return EachDst(dst, count, [pattern](std::uint32_t) { return pattern; });
    case 0x5A: // PATINVERT
        return EachDst(dst, count, [pattern](std::uint32_t d) { return d ^ pattern; });
    case 0x55: // DSTINVERT
        return EachDst(dst, count, [](std::uint32_t d) { return ~d; });
    case 0x00: // BLACKNESS
        return EachDst(dst, count, [](std::uint32_t) { return 0u; });
    case 0xFF: // WHITENESS
        return EachDst(dst, count, [](std::uint32_t) { return kColorBits; });
    case 0xAA: // the destination as it is
        return;
    default:
        break;
    }
    if (src) {
        for (int i = 0; i < count; ++i)
            dst[i] = Rop3(code, pattern, src[i], dst[i]);
    } else {
        // Zero stands in for the missing source, which changes nothing for a code that ignores it.
        for (int i = 0; i < count; ++i)
            dst[i] = Rop3(code, pattern, 0, dst[i]);
    }
}

} // namespace platform::gdi
