/*
 * Pins exact results of the tick count, the last error, the current directory and the C random
 * generator. The clock and the generator are shared state, so a fake clock lives in its own scope
 * and each random sequence starts with its own seed.
 */
#include "platform/kernel/Crt.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

TEST(TickCount, FakeClockReplacesAndRestoresTheSource)
{
    {
        platform::FakeClock clock(0xFFFFFFF0u);
        EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
        clock.Advance(0x20);
        EXPECT_EQ(GetTickCount(), 0x10u); // wraps at 2^32
        // Unsigned subtraction survives the wrap: 0x10 - 0xFFFFFFF0 is 0x20 modulo 2^32.
        EXPECT_EQ(DWORD(GetTickCount() - 0xFFFFFFF0u), 0x20u);
    }
    const DWORD first = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const DWORD elapsed = GetTickCount() - first;
    // The bound sits below the 20 ms slept to allow for a coarse tick; a source still frozen by
    // the fake would give 0.
    EXPECT_GE(elapsed, 15u);
    EXPECT_LT(elapsed, 5000u);
}

TEST(LastError, IsKeptPerThread)
{
    SetLastError(ERROR_INVALID_OPERATION);
    // Starts at 1, so that reading ERROR_SUCCESS, which is 0, proves the thread stored it.
    DWORD seenByOther = 1;
    std::thread other([&] {
        seenByOther = GetLastError();
        SetLastError(ERROR_FILE_NOT_FOUND);
    });
    other.join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_OPERATION);
}

TEST(CurrentDirectory, TooSmallABufferGetsTheSizeNeeded)
{
    char expected[4096];
    ASSERT_NE(getcwd(expected, sizeof expected), nullptr);
    const DWORD length = DWORD(std::strlen(expected));

    // Too small, by one byte (no room for the zero) or without a buffer: the size needed.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), length + 1);
    // Filled with 'x' to show that a refused call writes nothing, not even a truncated path.
    std::string exact(length, 'x');
    EXPECT_EQ(GetCurrentDirectoryA(length, exact.data()), length + 1);
    EXPECT_EQ(exact, std::string(length, 'x'));
    EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), length + 1);

    char buffer[4096];
    EXPECT_EQ(GetCurrentDirectoryA(length + 1, buffer), length);
    EXPECT_STREQ(buffer, expected);
}

TEST(CrtRand, DrawsTheClassicRuntimesSequence)
{
    // The first draws after srand(1) of the classic C runtime.
    crt::srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(crt::rand(), value);

    // Worked from the recurrence: state 0 becomes 2531011 = 0x269EC3, bits 16..30 are 0x26.
    crt::srand(0);
    EXPECT_EQ(crt::rand(), 0x26);
    EXPECT_EQ(crt::RandState(), 2531011u);

    // The largest seed makes the state arithmetic wrap, yet draws must stay within 0..kRandMax.
    crt::srand(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i) {
        const int value = crt::rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, crt::kRandMax);
    }
}
