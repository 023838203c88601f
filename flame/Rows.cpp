#include "flame/Rows.h"

#include <immintrin.h>

namespace flame {

namespace {


constexpr std::uint32_t kColorBits = 0x00FFFFFF;

// Written without branches, for the compiler to run as many pixels at once as the target allows.
[[gnu::always_inline]] inline void CopyBody(const std::uint32_t* flame, std::uint32_t* out, std::ptrdiff_t count)
{
    for (std::ptrdiff_t x = 0; x < count; ++x)
        out[x] = flame[x] & kColorBits;
}

[[gnu::always_inline]] inline void OverlayBody(const std::uint32_t* flame, const std::uint32_t* picture,
                                               std::uint32_t* out, std::ptrdiff_t count, std::uint32_t key)
{
    for (std::ptrdiff_t x = 0; x < count; ++x) {
        const std::uint32_t word = flame[x] & kColorBits;
        const std::uint32_t keep = 0u - std::uint32_t(word != key);
        out[x] = (word & keep) | (picture[x] & kColorBits & ~keep);
    }
}

[[gnu::target("avx2")]] void CopyWide(const std::uint32_t* flame, std::uint32_t* out, std::ptrdiff_t count)
{
    CopyBody(flame, out, count);
}

[[gnu::target("avx2")]] void OverlayWide(const std::uint32_t* flame, const std::uint32_t* picture, std::uint32_t* out,
                                         std::ptrdiff_t count, std::uint32_t key)
{
    OverlayBody(flame, picture, out, count, key);
}

[[gnu::target("avx2")]] std::ptrdiff_t BlendEightWide(const BlendLanes& lanes, const std::uint32_t* flame,
                                                      const std::uint32_t* picture, std::uint32_t* out,
                                                      std::ptrdiff_t count, std::uint32_t key)
{
    const __m256i low = _mm256_broadcastsi128_si256(lanes.Low()), high = _mm256_broadcastsi128_si256(lanes.High());
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF), keys = _mm256_set1_epi32(int(key));
    const __m256i byte = _mm256_set1_epi32(0xFF), all = _mm256_set1_epi32(-1);
    std::ptrdiff_t x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i f = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(flame + x)), colour);
        const __m256i p = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(picture + x)), colour);
        const __m256i pictureIsKey = _mm256_cmpeq_epi32(p, keys);
        const __m256i plain = _mm256_or_si256(pictureIsKey, _mm256_or_si256(_mm256_cmpeq_epi32(f, keys),
                                                                            _mm256_cmpeq_epi32(f, p)));
        const __m256i shown = _mm256_blendv_epi8(p, f, pictureIsKey);
        __m256i* to = reinterpret_cast<__m256i*>(out + x);
        if (_mm256_testc_si256(plain, all)) {
            _mm256_storeu_si256(to, shown);
            continue;
        }
        __m256i mixed = _mm256_setzero_si256();
        for (int shift = 0; shift <= 16; shift += 8) {
            const __m256i pc = _mm256_and_si256(_mm256_srli_epi32(p, shift), byte);
            const __m256i fc = _mm256_and_si256(_mm256_srli_epi32(f, shift), byte);
            const __m256i pair = _mm256_or_si256(pc, _mm256_slli_epi32(fc, 16));
            const __m256i sumLow = _mm256_madd_epi16(pair, low), sumHigh = _mm256_madd_epi16(pair, high);
            const __m256i channel = _mm256_srli_epi32(_mm256_add_epi32(sumHigh, _mm256_srli_epi32(sumLow, 15)), 15);
            mixed = _mm256_or_si256(mixed, _mm256_slli_epi32(channel, shift));
        }
        _mm256_storeu_si256(to, _mm256_blendv_epi8(mixed, shown, plain));
    }
    return x;
}

} // namespace

bool s_rowsWithoutAvx2 = !__builtin_cpu_supports("avx2");

void CopyRow(const std::uint32_t* flame, std::uint32_t* out, std::ptrdiff_t count)
{
    s_rowsWithoutAvx2 ? CopyBody(flame, out, count) : CopyWide(flame, out, count);
}

void OverlayRow(const std::uint32_t* flame, const std::uint32_t* picture, std::uint32_t* out, std::ptrdiff_t count,
                std::uint32_t key)
{
    s_rowsWithoutAvx2 ? OverlayBody(flame, picture, out, count, key) : OverlayWide(flame, picture, out, count, key);
}

std::ptrdiff_t BlendEight(const BlendLanes& lanes, const std::uint32_t* flame, const std::uint32_t* picture,
                          std::uint32_t* out, std::ptrdiff_t count, std::uint32_t key)
{
    return s_rowsWithoutAvx2 ? 0 : BlendEightWide(lanes, flame, picture, out, count, key);
}

} // namespace flame
