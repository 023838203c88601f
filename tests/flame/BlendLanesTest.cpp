// The blend's mixture in lanes against the rule it stands for: ⌊P × v + F × u⌋ in double
// precision with single-precision weights, for every transparency it takes and every pair
// of channel values.

#include "flame/Rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The lanes are x86 vector code; without it the rows are the portable loop alone.
#if PYRELUX_X86_SIMD

namespace {

std::uint32_t Expected(std::uint32_t picture, std::uint32_t fire, int t)
{
    const float u = float(double(t) / 100.0);
    const float v = float(1.0 - double(u));
    std::uint32_t mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double p = double((picture >> shift) & 0xFF), f = double((fire >> shift) & 0xFF);
        mixed |= std::uint32_t(int(p * double(v) + f * double(u))) << shift;
    }
    return mixed;
}

TEST(BlendLanesTest, MixesEveryChannelPairExactlyAtEveryTransparencyItTakes)
{
    for (int t = 0; t <= 100; ++t) {
        flame::BlendLanes lanes;
        const bool takes = lanes.For(t);
        EXPECT_EQ(takes, t > 0 && t < 100) << t;
        if (!takes)
            continue;
        // Red, green and blue each see a different pair, so that a channel mixed from the
        // wrong bytes shows.
        for (std::uint32_t p = 0; p < 256; ++p)
            for (std::uint32_t f = 0; f < 256; f += 4) {
                alignas(16) std::uint32_t pictures[4], fires[4], got[4];
                for (std::uint32_t i = 0; i < 4; ++i) {
                    pictures[i] = p | ((p * 7 + i) & 0xFF) << 8 | ((255 - p) << 16);
                    fires[i] = (f + i) | ((f * 3 + i) & 0xFF) << 8 | ((255 - f - i) & 0xFF) << 16;
                }
                const __m128i mixed = lanes.Mix(_mm_load_si128(reinterpret_cast<const __m128i*>(pictures)),
                                                _mm_load_si128(reinterpret_cast<const __m128i*>(fires)));
                _mm_store_si128(reinterpret_cast<__m128i*>(got), mixed);
                for (int i = 0; i < 4; ++i)
                    ASSERT_EQ(got[i], Expected(pictures[i], fires[i], t))
                        << "t " << t << " picture " << std::hex << pictures[i] << " flame " << fires[i];
            }
    }
}

} // namespace

namespace {

// A row through the eight-wide way against the blend's table of cases, each case in every
// position of the eight: picture the key, flame the key, the two equal, and mixed.
TEST(BlendLanesTest, RowsOfEightFollowTheBlendsCases)
{
    constexpr std::uint32_t kKey = 0x00FF00FF;
    std::vector<std::uint32_t> pictures, fires;
    for (std::uint32_t i = 0; i < 64; ++i) {
        const std::uint32_t colour = 0x00102030u * (i % 7 + 1) + i;
        switch ((i * 5 + i / 8) % 4) {
        case 0: pictures.push_back(kKey), fires.push_back(colour); break;
        case 1: pictures.push_back(colour), fires.push_back(kKey); break;
        case 2: pictures.push_back(colour), fires.push_back(colour); break;
        default: pictures.push_back(colour), fires.push_back(0x00C8C8C8u ^ (i * 0x00010307u)); break;
        }
    }
    for (int t : {1, 10, 33, 50, 99}) {
        flame::BlendLanes lanes;
        ASSERT_TRUE(lanes.For(t));
        std::vector<std::uint32_t> out(pictures.size() + 3, 0xDEADBEEF);
        const std::ptrdiff_t done =
            flame::BlendEight(lanes, fires.data(), pictures.data(), out.data(), std::ptrdiff_t(pictures.size()) - 5, kKey);
        if (!__builtin_cpu_supports("avx2")) {
            EXPECT_EQ(done, 0);
            continue;
        }
        EXPECT_EQ(done, 56); // whole eights only
        for (std::ptrdiff_t i = 0; i < done; ++i) {
            const std::uint32_t p = pictures[std::size_t(i)], f = fires[std::size_t(i)];
            const std::uint32_t expected = p == kKey ? f : (f == kKey || f == p) ? p : Expected(p, f, t);
            ASSERT_EQ(out[std::size_t(i)], expected) << "t " << t << " pixel " << i;
        }
        EXPECT_EQ(out[std::size_t(done)], 0xDEADBEEF) << "wrote past what it did";
    }
}

} // namespace

#endif
