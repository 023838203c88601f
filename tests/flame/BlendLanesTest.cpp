// The blend's mixture in lanes against the rule it stands for: ⌊P × v + F × u⌋ in double
// precision with single-precision weights, for every transparency it takes and every pair
// of channel values.

#include "flame/BlendLanes.h"

#include <gtest/gtest.h>

#include <cstdint>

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
