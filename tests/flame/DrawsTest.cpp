// The burn step's draws: remainders without a division, and a generator run ahead in
// batches that must give the very numbers, in the very order, of crt::rand.

#include "flame/Draws.h"
#include "platform/kernel/Crt.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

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

// What a draw means in each role, from its number and the two after it, by plain remainders.
std::uint32_t RolesOf(const std::uint32_t* numbers, std::uint32_t cooling, std::uint32_t move, std::uint32_t even,
                      std::uint32_t odd)
{
    const std::uint32_t r = numbers[0] % move;
    const std::uint32_t named = r < 8 ? r : (r & 1) ? odd : even;
    const std::uint32_t moveRole = named == flame::kDrawAgain ? flame::draw::kTwoMoves | (numbers[1] % 8) << 16 : named << 16;
    const std::uint32_t u = numbers[0] % 101;
    const std::uint32_t v = u ? numbers[1] % (u + 1) : 0;
    const std::uint32_t w = numbers[u ? 2 : 1] % 51;
    return numbers[0] % cooling | moveRole | (u ? flame::draw::kThreeDraws : 0) | (v <= w ? flame::draw::kPutOut : 0);
}

struct PlanCase {
    std::int64_t cooling, move;
    std::uint16_t even, odd;
    int bytes; // the form its roles take
};

DrawPlan PlanOf(const PlanCase& c)
{
    DrawPlan plan;
    plan.m_cooling = LaneDivisor::For(c.cooling);
    plan.m_move = LaneDivisor::For(c.move);
    plan.m_evenNeighbour = c.even;
    plan.m_oddNeighbour = c.odd;
    return plan;
}

// Takes draws from `batch`, started from 0xDEADBEEF, unevenly over `rounds`, peeking past
// what is taken as the burn step does, and checks each against the generator and the roles.
void ExpectTheGenerators(DrawBatch& batch, const PlanCase& c, const DrawPlan& plan, int rounds)
{
    const std::uint32_t cooling = std::uint32_t(std::min<std::int64_t>(c.cooling, 0x10000));
    crt::srand(0xDEADBEEF);
    for (int round = 0; round < rounds; ++round) {
        const int count = 1 + round % 6;
        batch.Reserve(48);
        std::uint32_t state = crt::RandState();
        std::uint32_t numbers[48 + flame::draw::kLookahead];
        for (std::uint32_t& number : numbers) {
            state = state * 214013u + 2531011u;
            number = (state >> 16) & 0x7FFF;
        }
        const flame::DrawRoles& roles = batch.Roles();
        for (int i = 0; i < 48; ++i) {
            const std::ptrdiff_t at = batch.Next() + i;
            ASSERT_EQ(roles.m_numbers[at], numbers[i]) << "round " << round << " draw " << i;
            const std::uint32_t expected = RolesOf(numbers + i, cooling, std::uint32_t(c.move), c.even, c.odd);
            if (plan.RoleBytes() == 1)
                ASSERT_EQ(roles.m_byteRoles[at], flame::draw::Packed<std::uint8_t>(expected))
                    << "byte, move " << c.move << " round " << round << " draw " << i;
            else if (plan.RoleBytes() == 2)
                ASSERT_EQ(roles.m_shortRoles[at], flame::draw::Packed<std::uint16_t>(expected))
                    << "short, move " << c.move << " round " << round << " draw " << i;
            else
                ASSERT_EQ(roles.m_roles[at], expected) << "move " << c.move << " round " << round << " draw " << i;
        }
        batch.Take(count);
        for (int i = 0; i < count; ++i)
            crt::rand();
        ASSERT_EQ(batch.State(), crt::RandState()) << "round " << round;
    }
}

TEST(DrawsTest, BatchesGiveTheGeneratorsNumbersAndTheirRolesInOrder)
{
    // Strength 30 up, strength 0, the centre (which draws again), a step past the draws' range,
    // and a plan that draws again for one parity only; the last step whose roles are bytes
    // (step + 1 = 8) and the first that is not, a move past the draws' range in bytes, a
    // small step whose directed move stays put,
    // the last step whose roles are short (step + 1 = 256) and the first that is not.
    const PlanCase cases[] = {{5, 38, 0, 0, 1},
                              {2, 8, 3, 5, 1},
                              {11, 108, flame::kDrawAgain, flame::kDrawAgain, 2},
                              {40000, 9, 8, 8, 4},
                              {1, 38, flame::kDrawAgain, flame::kDrawAgain, 2},
                              {5, 38, flame::kDrawAgain, 1, 2},
                              {8, 38, 0, 7, 1},
                              {5, 40000, 0, 7, 1},
                              {9, 38, 2, 6, 2},
                              {3, 9, 8, 0, 2},
                              {256, 38, 0, 0, 2},
                              {257, 38, flame::kDrawAgain, flame::kDrawAgain, 4}};
    const bool withoutAvx2 = flame::s_drawsWithoutAvx2;
    for (bool narrow : {false, true}) {
        flame::s_drawsWithoutAvx2 = narrow || withoutAvx2;
        for (const PlanCase& c : cases) {
            const DrawPlan plan = PlanOf(c);
            ASSERT_EQ(plan.RoleBytes(), c.bytes) << "cooling " << c.cooling << " move " << c.move;
            DrawBatch batch;
            ASSERT_TRUE(batch.Allocate());
            batch.Start(0xDEADBEEF, true, plan);
            EXPECT_EQ(batch.State(), 0xDEADBEEFu);
            ExpectTheGenerators(batch, c, plan, 3000);
            EXPECT_TRUE(batch.Seeded());
        }
    }
    flame::s_drawsWithoutAvx2 = withoutAvx2;
}

TEST(DrawsTest, AProducerAheadGivesTheSameDrawsRoundTheRing)
{
    // A producer thread fills the ring and sleeps while it is full; the reader goes round it
    // three times, in each form of the roles.
    // Each form streamed, for a direction and for the centre; a step of 0, whose remainders
    // take the any-divisor lanes.
    const PlanCase cases[] = {{5, 38, 0, 0, 1},  {1, 38, 0, 7, 1},
                              {9, 38, 2, 6, 2},  {11, 108, flame::kDrawAgain, flame::kDrawAgain, 2},
                              {257, 38, 3, 5, 4}, {300, 38, flame::kDrawAgain, flame::kDrawAgain, 4}};
    for (const PlanCase& c : cases) {
        const DrawPlan plan = PlanOf(c);
        ASSERT_EQ(plan.RoleBytes(), c.bytes) << "cooling " << c.cooling << " move " << c.move;
        DrawBatch batch;
        ASSERT_TRUE(batch.Allocate());
        batch.Start(0xDEADBEEF, true, plan, true);
        std::thread producer([&batch] { batch.Produce(); });
        const int rounds = int(3 * DrawBatch::kSlots * DrawBatch::kBatch * 2 / 7) + 100; // 3.5 draws a round
        ExpectTheGenerators(batch, c, plan, rounds);
        EXPECT_GT(batch.Taken(), 3u * DrawBatch::kSlots * DrawBatch::kBatch);
        batch.Finish();
        producer.join();
        // The producer made batches ahead and waited on the full ring, rather than the
        // reader making them all.
        EXPECT_GT(batch.MadeAhead(), 2u * DrawBatch::kSlots) << "cooling " << c.cooling;
        EXPECT_GT(batch.ProducerSlept(), 0u) << "cooling " << c.cooling;
    }
}

TEST(DrawsTest, SeedsFromTheTickCountAtTheFirstBatchOnly)
{
    platform::FakeClock clock(4242);
    DrawPlan plan;
    plan.m_move = LaneDivisor::For(8);
    DrawBatch batch;
    ASSERT_TRUE(batch.Allocate());
    batch.Start(7, false, plan);
    // Nothing drawn: neither seeded nor moved.
    EXPECT_FALSE(batch.Seeded());
    EXPECT_EQ(batch.State(), 7u);
    batch.Reserve(6);
    EXPECT_TRUE(batch.Seeded());
    crt::srand(4242);
    EXPECT_EQ(batch.Roles().m_numbers[batch.Next()], std::uint32_t(crt::rand()));
    batch.Take(1);
    EXPECT_EQ(batch.State(), crt::RandState());
    clock.Advance(1000); // later batches go on from the state, not from the clock
    for (int i = 0; i < 10000; ++i) {
        batch.Reserve(6);
        ASSERT_EQ(batch.Roles().m_numbers[batch.Next()], std::uint32_t(crt::rand())) << i;
        batch.Take(1);
    }
}

} // namespace
