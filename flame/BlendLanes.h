#pragma once
// The blend's mixture four pixels at a time, exact. A channel is ⌊P × v + F × u⌋ with u and
// v single-precision weights; for transparencies 1..99 both are whole multiples of 2^-30
// (u is at least 0.01, so its last bit is worth 2^-30 or more, and so is v's), so the
// channel is (P × V + F × U) >> 30 with whole V = v × 2^30 and U = u × 2^30. Split at bit
// 15, each half is one multiply-add of the pair (P, F) by 16-bit weights.

#include <cmath>
#include <cstdint>

#include <emmintrin.h>

namespace flame {

class BlendLanes {
public:
    // The weights of transparency t (already limited to 0..100); false where they do not
    // split into 15-bit halves, at 0 and 100, where the mixture is the picture or the flame.
    bool For(int t)
    {
        const float u = float(double(t) / 100.0);
        const float v = float(1.0 - double(u));
        const double scaledU = std::ldexp(double(u), 30), scaledV = std::ldexp(double(v), 30);
        const auto fireWeight = std::int64_t(scaledU), pictureWeight = std::int64_t(scaledV);
        if (double(fireWeight) != scaledU || double(pictureWeight) != scaledV || fireWeight >= (1 << 30) ||
            pictureWeight >= (1 << 30))
            return false;
        const auto pair = [](std::int64_t picture, std::int64_t fire) {
            return _mm_set1_epi32(int(std::uint32_t(picture) | std::uint32_t(fire) << 16));
        };
        m_low = pair(pictureWeight & 0x7FFF, fireWeight & 0x7FFF);
        m_high = pair(pictureWeight >> 15, fireWeight >> 15);
        return true;
    }

    // The mixture of four picture and flame pixel words (top bytes 0).
    __m128i Mix(__m128i picture, __m128i fire) const
    {
        const __m128i byte = _mm_set1_epi32(0xFF);
        __m128i mixed = _mm_setzero_si128();
        for (int shift = 0; shift <= 16; shift += 8) {
            const __m128i p = _mm_and_si128(_mm_srli_epi32(picture, shift), byte);
            const __m128i f = _mm_and_si128(_mm_srli_epi32(fire, shift), byte);
            const __m128i pair = _mm_or_si128(p, _mm_slli_epi32(f, 16));
            const __m128i low = _mm_madd_epi16(pair, m_low), high = _mm_madd_epi16(pair, m_high);
            const __m128i channel = _mm_srli_epi32(_mm_add_epi32(high, _mm_srli_epi32(low, 15)), 15);
            mixed = _mm_or_si128(mixed, _mm_slli_epi32(channel, shift));
        }
        return mixed;
    }

    __m128i Low() const { return m_low; }
    __m128i High() const { return m_high; }

private:
    __m128i m_low = _mm_setzero_si128(), m_high = _mm_setzero_si128();
};


} // namespace flame
