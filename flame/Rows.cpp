/*
 * Composes rows of the frame from flame and picture words, as a plain copy, a keyed overlay or a
 * blend. Copy and overlay each have one loop body, built for the base target and again for AVX2,
 * and s_rowsWithoutAvx2 picks between the builds at each call. The blend runs in stages that each
 * go on where the last stopped: eight pixels at a time, then four, then single pixels through a
 * table. BlendMixture::For must have run before BlendRow, since it prepares both the table and the
 * lane weights. The stages agree on every value, so it doesn't matter which one handles a pixel.
 */
#include "flame/Rows.h"

#include "flame/Rules.h"
#include "platform/gdi/PixelWord.h"

#include <algorithm>
#include <cmath>

#if PYRELUX_X86_SIMD
#include <immintrin.h>
#endif

namespace flame {

using platform::gdi::kColorBits;

void BlendMixture::For(int transparency)
{
    // Values outside the range share an end's table: 120 gives the same mixture as 100.
    const int t = std::clamp(transparency, 0, 100);
#if PYRELUX_X86_SIMD
    // Runs before the early return below. At 0 and 100 it gives false, and Lanes() then returns
    // null, so the weights left in m_lanes from an earlier call are not used.
    m_inLanes = m_lanes.For(t);
#endif
    // m_transparency starts at -1, which no limited value equals, so the first call always fills
    // the table.
    if (t == m_transparency)
        return;
    const BlendWeights weights = BlendWeights::For(t);
    for (int p = 0; p < 256; ++p)
        for (int f = 0; f < 256; ++f)
            m_table[std::size_t(p) * 256 + std::size_t(f)] = std::uint8_t(MixChannel(p, f, weights));
    m_transparency = t;
}

namespace {

// Written without branches, for the compiler to run as many pixels at once as the target allows.
[[gnu::always_inline]] inline void CopyBody(const std::uint32_t* flame, std::uint32_t* out, std::ptrdiff_t count)
{
    for (std::ptrdiff_t x = 0; x < count; ++x)
        out[x] = flame[x] & kColorBits;
}

// The flame's top byte is cleared before the comparison, so a key with a nonzero top byte would
// match no pixel.
[[gnu::always_inline]] inline void OverlayBody(const std::uint32_t* flame, const std::uint32_t* picture,
                                               std::uint32_t* out, std::ptrdiff_t count, std::uint32_t key)
{
    for (std::ptrdiff_t x = 0; x < count; ++x) {
        const std::uint32_t word = flame[x] & kColorBits;
        // All ones where the flame shows and 0 where it is the key: 0u - 1 wraps to 0xFFFFFFFF.
        // The mask then picks one source without a branch.
        const std::uint32_t keep = 0u - std::uint32_t(word != key);
        out[x] = (word & keep) | (picture[x] & kColorBits & ~keep);
    }
}

// The blend of one pixel (top bytes cleared), the mixture through the table.
inline std::uint32_t BlendWord(const std::uint8_t* table, std::uint32_t flame, std::uint32_t picture, std::uint32_t key)
{
    // Both words need clear top bytes, or p >> 16 could pass 255 and the index run off the table.
    // For p = 0x00102030 and f = 0x00405060 the first lookup is at 0x10 * 256 + 0x40 = 0x1040.
    const auto mix = [table](std::uint32_t p, std::uint32_t f) {
        return std::uint32_t(table[(p >> 16) * 256 + (f >> 16)]) << 16 |
               std::uint32_t(table[((p >> 8) & 0xFF) * 256 + ((f >> 8) & 0xFF)]) << 8 |
               table[(p & 0xFF) * 256 + (f & 0xFF)];
    };
    return BlendPixel(picture, flame, key, mix);
}

} // namespace

#if PYRELUX_X86_SIMD

bool BlendLanes::For(int t)
{
    const BlendWeights weights = BlendWeights::For(t);
    // Scaling by a power of two is exact in double, so the comparison below finds any fraction
    // that the conversion to whole numbers cut off.
    const double scaledU = std::ldexp(double(weights.m_fire), 30), scaledV = std::ldexp(double(weights.m_picture), 30);
    const auto fireWeight = std::int64_t(scaledU), pictureWeight = std::int64_t(scaledV);
    // Weights below 2^30 split into two halves below 2^15, which stay positive as signed 16-bit
    // factors. A weight of 1 is exactly 2^30 and is refused.
    if (double(fireWeight) != scaledU || double(pictureWeight) != scaledV || fireWeight >= (1 << 30) ||
        pictureWeight >= (1 << 30))
        return false;
    // Picture weight in the lower 16 bits, fire weight in the upper, the same order as the (P, F)
    // pairs they multiply.
    const auto pair = [](std::int64_t picture, std::int64_t fire) {
        return _mm_set1_epi32(int(std::uint32_t(picture) | std::uint32_t(fire) << 16));
    };
    // At transparency 50 both weights are 2^29, so the low halves are 0 and the high halves 16384.
    m_low = pair(pictureWeight & 0x7FFF, fireWeight & 0x7FFF);
    m_high = pair(pictureWeight >> 15, fireWeight >> 15);
    return true;
}

__m128i BlendLanes::Mix(__m128i picture, __m128i fire) const
{
    const __m128i byte = _mm_set1_epi32(0xFF);
    __m128i mixed = _mm_setzero_si128();
    for (int shift = 0; shift <= 16; shift += 8) {
        const __m128i p = _mm_and_si128(_mm_srli_epi32(picture, shift), byte);
        const __m128i f = _mm_and_si128(_mm_srli_epi32(fire, shift), byte);
        const __m128i pair = _mm_or_si128(p, _mm_slli_epi32(f, 16));
        // Each sum is at most 2 × 255 × 32767, well inside 32 bits.
        const __m128i low = _mm_madd_epi16(pair, m_low), high = _mm_madd_epi16(pair, m_high);
        // The low sum's carry must go in before the last shift, or some channels would come out
        // one too small. With P = 100, F = 201 at transparency 50, high is 301 × 16384 = 4931584,
        // and >> 15 gives 150, as truncating 150.5 does.
        const __m128i channel = _mm_srli_epi32(_mm_add_epi32(high, _mm_srli_epi32(low, 15)), 15);
        mixed = _mm_or_si128(mixed, _mm_slli_epi32(channel, shift));
    }
    return mixed;
}

namespace {

// The body is inlined here and so compiled for AVX2; call it only on a processor that has it.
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
// The shuffle works within each 16-byte half and uses an index's low four bits, so 16 + c means
// byte c of the upper half. An index of -128 has its top bit set, which writes zero. For c = 1 on
// the picture side, byte 4 takes byte 5.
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
    const __m256i colour = _mm256_set1_epi32(int(kColorBits)), keys = _mm256_set1_epi32(int(key));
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
        // Pixels that BlendPixel would return unmixed.
        const __m256i plain = _mm256_or_si256(pictureIsKey, _mm256_or_si256(_mm256_cmpeq_epi32(f, keys),
                                                                            _mm256_cmpeq_epi32(f, p)));
        const __m256i shown = _mm256_blendv_epi8(p, f, pictureIsKey);
        __m256i* to = reinterpret_cast<__m256i*>(out + x);
        // True when all eight pixels are plain, which skips the multiplications.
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

// Four at a time, the pixels to mix picked out of each four by a mask, and mixed in lanes
// where the weights allow it, else one by one through the table. Returns how many it did.
std::ptrdiff_t BlendFour(const BlendMixture& mixture, const std::uint32_t* flame, const std::uint32_t* picture,
                         std::uint32_t* out, std::ptrdiff_t count, std::uint32_t key)
{
    const BlendLanes* lanes = mixture.Lanes();
    const __m128i colour = _mm_set1_epi32(int(kColorBits)), keys = _mm_set1_epi32(int(key));
    std::ptrdiff_t x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i f = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(flame + x)), colour);
        const __m128i p = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + x)), colour);
        const __m128i pictureIsKey = _mm_cmpeq_epi32(p, keys);
        const __m128i plain =
            _mm_or_si128(pictureIsKey, _mm_or_si128(_mm_cmpeq_epi32(f, keys), _mm_cmpeq_epi32(f, p)));
        const __m128i shown = _mm_or_si128(_mm_and_si128(pictureIsKey, f), _mm_andnot_si128(pictureIsKey, p));
        __m128i* to = reinterpret_cast<__m128i*>(out + x);
        // One bit for each pixel to mix; & 0xF drops the upper bits that the complement sets.
        // Plain pixels 1 and 3 leave 0b0101.
        const int mixed = ~_mm_movemask_ps(_mm_castsi128_ps(plain)) & 0xF;
        if (mixed && lanes) {
            const __m128i mixture4 = lanes->Mix(p, f);
            _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(plain, shown), _mm_andnot_si128(plain, mixture4)));
            continue;
        }
        _mm_storeu_si128(to, shown);
        // Each round clears the lowest set bit, so 0b0101 visits pixels 0 and 2. The flame is read
        // again after the store above, so out must not overlap the flame row.
        for (int rest = mixed; rest; rest &= rest - 1) {
            const std::ptrdiff_t at = x + __builtin_ctz(unsigned(rest));
            out[at] = BlendWord(mixture.Table(), flame[at] & kColorBits, picture[at] & kColorBits, key);
        }
    }
    return x;
}

} // namespace

bool s_rowsWithoutAvx2 = !__builtin_cpu_supports("avx2");

std::ptrdiff_t BlendEight(const BlendLanes& lanes, const std::uint32_t* flame, const std::uint32_t* picture,
                          std::uint32_t* out, std::ptrdiff_t count, std::uint32_t key)
{
    // Returning 0 hands the whole row to the four-pixel stage.
    return s_rowsWithoutAvx2 ? 0 : BlendEightWide(lanes, flame, picture, out, count, key);
}

void CopyRow(const std::uint32_t* flame, std::uint32_t* out, std::ptrdiff_t count)
{
    s_rowsWithoutAvx2 ? CopyBody(flame, out, count) : CopyWide(flame, out, count);
}

void OverlayRow(const std::uint32_t* flame, const std::uint32_t* picture, std::uint32_t* out, std::ptrdiff_t count,
                std::uint32_t key)
{
    s_rowsWithoutAvx2 ? OverlayBody(flame, picture, out, count, key) : OverlayWide(flame, picture, out, count, key);
}

#else // the portable code alone

bool s_rowsWithoutAvx2 = true;

void CopyRow(const std::uint32_t* flame, std::uint32_t* out, std::ptrdiff_t count) { CopyBody(flame, out, count); }

void OverlayRow(const std::uint32_t* flame, const std::uint32_t* picture, std::uint32_t* out, std::ptrdiff_t count,
                std::uint32_t key)
{
    OverlayBody(flame, picture, out, count, key);
}

#endif

void BlendRow(const BlendMixture& mixture, const std::uint32_t* flame, const std::uint32_t* picture,
              std::uint32_t* out, std::ptrdiff_t count, std::uint32_t key)
{
    std::ptrdiff_t x = 0;
#if PYRELUX_X86_SIMD
    if (const BlendLanes* lanes = mixture.Lanes())
        x += BlendEight(*lanes, flame, picture, out, count, key);
    // BlendFour counts from the pointers it is given, so its result adds to x. A row of 15 with
    // AVX2 and lanes goes 8, 4, then 3 singly; at transparency 0 it goes 12, then 3.
    x += BlendFour(mixture, flame + x, picture + x, out + x, count - x, key);
#endif
    // Takes at most three pixels after the vector stages, or the whole row in the portable build.
    for (; x < count; ++x)
        out[x] = BlendWord(mixture.Table(), flame[x] & kColorBits, picture[x] & kColorBits, key);
}

} // namespace flame
