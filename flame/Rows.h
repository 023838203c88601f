#pragma once
// Rows of the composed frame, as many pixels at a time as the processor allows. Pixel
// words from the fire buffer and the picture are taken with their top bytes cleared; `key`
// is the key colour's word. Every x86 vector instruction of the composition is in Rows.cpp.

#include "flame/Simd.h"

#include <array>
#include <cstddef>
#include <cstdint>

#if PYRELUX_X86_SIMD
#include <emmintrin.h>
#endif

namespace flame {

#if PYRELUX_X86_SIMD
// The blend's mixture four pixels at a time, exact. A channel is ⌊P × v + F × u⌋ with u and
// v single-precision weights; for transparencies 1..99 both are whole multiples of 2^-30
// (u is at least 0.01, so its last bit is worth 2^-30 or more, and so is v's), so the
// channel is (P × V + F × U) >> 30 with whole V = v × 2^30 and U = u × 2^30. Split at bit
// 15, each half is one multiply-add of the pair (P, F) by 16-bit weights.
class BlendLanes {
public:
    // The weights of transparency t (already limited to 0..100); false where they do not
    // split into 15-bit halves, at 0 and 100, where the mixture is the picture or the flame.
    bool For(int t);
    // The mixture of four picture and flame pixel words (top bytes 0).
    __m128i Mix(__m128i picture, __m128i fire) const;

    __m128i Low() const { return m_low; }
    __m128i High() const { return m_high; }

private:
    __m128i m_low = _mm_setzero_si128(), m_high = _mm_setzero_si128();
};

// Blend, eight pixels at a time where the processor has AVX2. Returns how many pixels it
// did, from the start; the rest are left to the caller.
std::ptrdiff_t BlendEight(const BlendLanes& lanes, const std::uint32_t* flame, const std::uint32_t* picture,
                          std::uint32_t* out, std::ptrdiff_t count, std::uint32_t key);
#endif

// The blend's mixture at one transparency: one channel for every pair of picture and
// flame values, the same single-precision weights and double-precision sums as the
// per-pixel rule, looked up instead of worked out; and the weights in lanes where the
// processor has them and the weights allow.
class BlendMixture {
public:
    // Works the mixture out unless it holds this transparency's already.
    void For(int transparency);
    // Picture value p and flame value f mix to Table()[p * 256 + f].
    const std::uint8_t* Table() const { return m_table.data(); }
#if PYRELUX_X86_SIMD
    const BlendLanes* Lanes() const { return m_inLanes ? &m_lanes : nullptr; }
#endif

private:
    int m_transparency = -1;
    std::array<std::uint8_t, 256 * 256> m_table{};
#if PYRELUX_X86_SIMD
    BlendLanes m_lanes;
    bool m_inLanes = false;
#endif
};

// Flame only: the fire buffer's words.
void CopyRow(const std::uint32_t* flame, std::uint32_t* out, std::ptrdiff_t count);
// Overlay: the flame where it is not the key, the picture where it is.
void OverlayRow(const std::uint32_t* flame, const std::uint32_t* picture, std::uint32_t* out, std::ptrdiff_t count,
                std::uint32_t key);
// Blend: the flame where the picture is the key, the picture where the flame is the key or
// the picture's own colour, and the mixture elsewhere.
void BlendRow(const BlendMixture& mixture, const std::uint32_t* flame, const std::uint32_t* picture,
              std::uint32_t* out, std::ptrdiff_t count, std::uint32_t key);

// Whether rows are composed without AVX2: when the processor has none, or in tests.
extern bool s_rowsWithoutAvx2;

} // namespace flame
