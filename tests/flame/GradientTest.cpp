/*
 * Checks the gradient from the bottom up: first the mix of two colours and its truncation, then
 * the table joined from a hot-to-cold and a cold-to-background run, and last the empty table a
 * failed build leaves.
 */
#include "flame/Gradient.h"

#include <gtest/gtest.h>

#include <vector>

TEST(LerpColor, WorkedExamples)
{
    // Yellow to red halfway: green 127.5 truncates to 127.
    EXPECT_EQ(LerpColor(0x0000FFFF, 0x000000FF, 1, 3), 0x00007FFFu);
    // 49 × (1/49) is 0.9999999999999999 in double precision: red 0, not 1.
    EXPECT_EQ(LerpColor(0x00000000, 0x00000031, 1, 50), 0x00000000u);
    // The last index, count - 1, gives the factor 49/49 = 1, so the end colour is reached exactly.
    EXPECT_EQ(LerpColor(0x00000000, 0x00000031, 49, 50), 0x00000031u);
    EXPECT_EQ(LerpColor(0x00123456, 0x00123456, 7, 9), 0x00123456u);
    EXPECT_EQ(LerpColor(0x00010203, 0x00FFFFFF, 0, 9), 0x00010203u);
    // The dialog's start gradient: entry 1 of 40 from yellow to red.
    EXPECT_EQ(LerpColor(0x0000FFFF, 0x000000FF, 1, 40), 0x0000F8FFu);
}

TEST(GradientBuild, SegmentsMeetAtTheSplit)
{
    const COLORREF hot = 0x0000FFFF, cold = 0x000000FF, back = 0x00000000;
    struct Case {
        int count, split;
        std::vector<COLORREF> entries;
    };
    // With count 5 and split 2, entries 0 and 1 run hot to cold and entries 2 to 4 cold to
    // background, so cold stands on both sides of the split. A run of one entry holds its start
    // colour.
    const Case cases[] = {
        {5, 2, {0x0000FFFF, 0x000000FF, 0x000000FF, 0x0000007F, 0x00000000}},
        {6, 3, {0x0000FFFF, 0x00007FFF, 0x000000FF, 0x000000FF, 0x0000007F, 0x00000000}},
        {4, 3, {0x0000FFFF, 0x00007FFF, 0x000000FF, 0x000000FF}},
        {1, 1, {0x0000FFFF}},
        {1, 0, {0x000000FF}},
        {0, 0, {}},
        // Splits outside 0..count are brought into it.
        {3, 7, {0x0000FFFF, 0x00007FFF, 0x000000FF}},
        {3, -4, {0x000000FF, 0x0000007F, 0x00000000}},
    };
    CGradient gradient;
    for (const Case& c : cases) {
        gradient.Build(hot, cold, back, c.count, c.split);
        ASSERT_EQ(gradient.m_count, c.count) << c.count << "/" << c.split;
        // Holds for count 0 too: an empty gradient still has a pointer, unlike a failed build.
        ASSERT_NE(gradient.m_colors, nullptr);
        EXPECT_EQ(std::vector<COLORREF>(gradient.m_colors, gradient.m_colors + gradient.m_count), c.entries)
            << c.count << "/" << c.split;
    }
}

TEST(GradientBuild, UnallocatableCountsLeaveNoEntries)
{
    CGradient gradient;
    // 1 << 30 entries of four bytes make 2^32 bytes, which wraps to 0 in a 32-bit size.
    for (int count : {-1, -1000, 1 << 30, 0x7FFFFFFF}) {
        // A full table first, so the null pointer below shows that the old entries were dropped.
        gradient.Build(0x0000FFFF, 0x000000FF, 0, 80, 40);
        ASSERT_EQ(gradient.m_count, 80);
        gradient.Build(0x0000FFFF, 0x000000FF, 0, count, 0);
        EXPECT_EQ(gradient.m_count, 0) << count;
        EXPECT_EQ(gradient.m_colors, nullptr) << count;
    }
}
