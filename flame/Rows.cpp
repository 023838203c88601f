#include "flame/Rows.h"
#include "flame/PixelWords.h"

#include <immintrin.h>

#include <array>

namespace flame {

namespace {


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

// Shuffles that take byte c of each word to byte 0 (for the picture) or byte 2 (for the
// flame), with zeros elsewhere.
struct alignas(32) Shuffle : std::array<std::int8_t, 32> {};
constexpr auto kSpread = [] {
    std::array<std::array<Shuffle, 2>, 3> spread{};
    for (int c = 0; c < 3; ++c)
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 32; ++i)
                spread[std::size_t(c)][std::size_t(side)][std::size_t(i)] =
                    i % 4 == 2 * side ? std::int8_t(i - i % 4 + c) : std::int8_t(-128);
    return spread;
}();

[[gnu::target("avx2")]] std::ptrdiff_t BlendEightWide(const BlendLanes& lanes, const std::uint32_t* flame,
                                                      const std::uint32_t* picture, std::uint32_t* out,
                                                      std::ptrdiff_t count, std::uint32_t key)
{
    const __m256i low = _mm256_broadcastsi128_si256(lanes.Low()), high = _mm256_broadcastsi128_si256(lanes.High());
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF), keys = _mm256_set1_epi32(int(key));
    const __m256i all = _mm256_set1_epi32(-1);
    __m256i kPicture[3], kFire[3];
    for (int c = 0; c < 3; ++c) {
        kPicture[c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(kSpread[c][0].data()));
        kFire[c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(kSpread[c][1].data()));
    }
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
        // Each channel's pair (P, F) as the two halves of a word, by byte shuffles.
        __m256i channels[3];
        for (int c = 0; c < 3; ++c) {
            const __m256i pair = _mm256_or_si256(_mm256_shuffle_epi8(p, kPicture[c]), _mm256_shuffle_epi8(f, kFire[c]));
            const __m256i sumLow = _mm256_madd_epi16(pair, low), sumHigh = _mm256_madd_epi16(pair, high);
            channels[c] = _mm256_srli_epi32(_mm256_add_epi32(sumHigh, _mm256_srli_epi32(sumLow, 15)), 15);
        }
        const __m256i mixed = _mm256_or_si256(
            channels[0], _mm256_or_si256(_mm256_slli_epi32(channels[1], 8), _mm256_slli_epi32(channels[2], 16)));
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
