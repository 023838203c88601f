// The burn step's draws: remainders without a division, and a generator run ahead in
// batches that must give the very numbers, in the very order, of crt::rand.

#include "flame/Draws.h"
#include "platform/kernel/Crt.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

namespace {

using flame::Divisor;
using flame::DrawBatch;
using flame::DrawPlan;
using flame::LaneDivisor;

// Every divisor the frame uses, the edges of each method's range, and past them.
constexpr std::int64_t kDivisors[] = {1,   2,    3,     5,     7,     8,     11,    38,     51,
                                      101, 108,  255,   1000,  16384, 16385, 32767, 32768,  40000,
                                      65535, 65536, 70000, 1 << 20};

TEST(DrawsTest, RemaindersAreExactForEveryDraw)
{
    for (std::int64_t d : kDivisors) {
        const Divisor wide = Divisor::For(d);
        const LaneDivisor lanes = LaneDivisor::For(d);
        for (std::uint32_t r = 0; r <= 0x7FFF; ++r) {
            const std::uint32_t expected = std::uint32_t(std::int64_t(r) % d);
            ASSERT_EQ(wide.Of(r), expected) << r << " mod " << d;
            ASSERT_EQ(lanes.Of(std::uint16_t(r)), expected) << r << " mod " << d << " in lanes";
        }
    }
}

// The neighbour a move draw names: the number itself below 8, else by its parity.
std::uint32_t NeighbourOf(std::uint32_t value, std::uint32_t divisor, std::uint16_t even, std::uint16_t odd)
{
    const std::uint32_t r = value % divisor;
    return r < 8 ? r : (r & 1) ? odd : even;
}

TEST(DrawsTest, BatchesGiveTheGeneratorsNumbersInOrder)
{
    DrawPlan plan;
    plan.m_move = LaneDivisor::For(38);
    plan.m_evenNeighbour = 1;
    plan.m_oddNeighbour = 6;
    DrawBatch batch;
    ASSERT_TRUE(batch.Allocate(48));
    batch.Start(0xDEADBEEF, true, plan);
    EXPECT_EQ(batch.State(), 0xDEADBEEFu);
    crt::srand(0xDEADBEEF);
    // Uneven takes over several batches, peeking past what is taken as the burn step does.
    for (int round = 0; round < 5000; ++round) {
        const int count = 1 + round % 6;
        batch.Reserve(48);
        std::uint32_t state = crt::RandState();
        for (int i = 0; i < 48; ++i) {
            state = state * 214013u + 2531011u;
            const std::uint32_t value = (state >> 16) & 0x7FFF;
            ASSERT_EQ(batch.Value(i), value) << "round " << round << " draw " << i;
            ASSERT_EQ(batch.Neighbour(i), NeighbourOf(value, 38, 1, 6)) << "round " << round;
        }
        batch.Take(count);
        for (int i = 0; i < count; ++i)
            crt::rand();
        ASSERT_EQ(batch.State(), crt::RandState()) << "round " << round;
    }
    EXPECT_TRUE(batch.Seeded());
}

TEST(DrawsTest, SeedsFromTheTickCountAtTheFirstBatchOnly)
{
    platform::FakeClock clock(4242);
    DrawPlan plan;
    plan.m_move = LaneDivisor::For(8);
    DrawBatch batch;
    ASSERT_TRUE(batch.Allocate(6));
    batch.Start(7, false, plan);
    // Nothing drawn: neither seeded nor moved.
    EXPECT_FALSE(batch.Seeded());
    EXPECT_EQ(batch.State(), 7u);
    batch.Reserve(6);
    EXPECT_TRUE(batch.Seeded());
    crt::srand(4242);
    EXPECT_EQ(batch.Value(0), std::uint32_t(crt::rand()));
    batch.Take(1);
    EXPECT_EQ(batch.State(), crt::RandState());
    clock.Advance(1000); // later batches go on from the state, not from the clock
    for (int i = 0; i < 10000; ++i) {
        batch.Reserve(6);
        ASSERT_EQ(batch.Value(0), std::uint32_t(crt::rand())) << i;
        batch.Take(1);
    }
}

} // namespace
