// The helper threads of a frame: how many a frame may use, and that each helper runs each
// frame's job once and the caller learns when all are done.

#include "flame/Crew.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <cstdlib>

namespace {

TEST(CrewTest, ThreadsComeFromTheSettingWithinTheCores)
{
    // The cores the process may run on, as a container or `taskset` leaves them.
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const int cores = std::max(1, CPU_COUNT(&set));
    const int useful = std::min(cores, 3), usual = std::min(cores, 2);
    // A count of its own makes every frame use them; else heavy frames alone use two.
    const struct {
        const char* setting; // null: unset
        int expected;
        bool forced;
    } cases[] = {{nullptr, usual, false}, {"1", 1, true},      {"2", usual, true},
                 {"3", useful, true},     {"64", useful, true}, {"0", usual, false},
                 {"-3", usual, false},    {"two", usual, false}, {"2x", usual, false},
                 {"", usual, false}};
    for (const auto& c : cases) {
        if (c.setting)
            setenv("PYRELUX_THREADS", c.setting, 1);
        else
            unsetenv("PYRELUX_THREADS");
        EXPECT_EQ(flame::FrameThreads(), c.expected) << (c.setting ? c.setting : "(unset)");
        EXPECT_EQ(flame::FrameThreadsForced(), c.forced) << (c.setting ? c.setting : "(unset)");
    }
    unsetenv("PYRELUX_THREADS");
    flame::s_frameThreads = 2;
    EXPECT_EQ(flame::FrameThreads(), 2);
    EXPECT_TRUE(flame::FrameThreadsForced());
    flame::s_frameThreads = 0;
}

TEST(CrewTest, EveryHelperRunsEachJobOnceBeforeWaitReturns)
{
    struct Tally {
        std::atomic<int> runs[2];
        std::atomic<int> round;
        int seen[2][200];
    } tally{};
    flame::Crew crew(2);
    ASSERT_EQ(crew.Helpers(), 2);
    for (int round = 0; round < 200; ++round) {
        tally.round.store(round);
        crew.Start(
            [](void* context, int helper) {
                auto& t = *static_cast<Tally*>(context);
                t.seen[helper][t.round.load()] += 1;
                t.runs[helper].fetch_add(1);
            },
            &tally);
        crew.Wait();
        // Wait returned: both have run this round's job, and nothing runs now.
        ASSERT_EQ(tally.runs[0].load(), round + 1);
        ASSERT_EQ(tally.runs[1].load(), round + 1);
    }
    for (int helper = 0; helper < 2; ++helper)
        for (int round = 0; round < 200; ++round)
            ASSERT_EQ(tally.seen[helper][round], 1) << helper << " " << round;
}

} // namespace
