// Zeroed memory for pixel buffers: small ones from the heap, larger ones mapped in whole
// large pages.

#include "platform/kernel/Pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr std::size_t kKiB = 1024, kMiB = 1024 * kKiB;

TEST(Pages, LargerBuffersAreMappedInWholeLargePagesZeroedAndWritable)
{
    // The sizes straddle two edges: at 512 KiB mapping begins, and one byte past 2 MiB no longer
    // fits one large page, so at least 4 MiB must be mapped.
    const struct {
        std::size_t bytes;
        bool mapped;
    } cases[] = {{0, false}, {1, false}, {512 * kKiB - 1, false}, {512 * kKiB, true},
                 {2 * kMiB, true}, {2 * kMiB + 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // A value no call should leave behind: heap cases must overwrite it with 0.
        std::size_t mapped = 123;
        auto* memory = static_cast<std::uint8_t*>(platform::AllocatePages(c.bytes, mapped));
        ASSERT_NE(memory, nullptr);
        if (c.mapped) {
            EXPECT_GE(mapped, c.bytes);
            EXPECT_EQ(mapped % (2 * kMiB), 0u);
        } else {
            EXPECT_EQ(mapped, 0u);
        }
        if (c.bytes > 0) {
            EXPECT_EQ(memory[0], 0);
            EXPECT_EQ(memory[c.bytes - 1], 0);
            memory[0] = memory[c.bytes - 1] = 0xA5;
            EXPECT_EQ(memory[c.bytes - 1], 0xA5);
        }
        // The mapped size goes back with the pointer; for heap memory it is 0.
        platform::FreePages(memory, mapped);
    }
}

TEST(Pages, SizesPastWhatCanBeMappedAreRefused)
{
    std::size_t mapped = 123;
    EXPECT_EQ(platform::AllocatePages(std::numeric_limits<std::size_t>::max(), mapped), nullptr);
    EXPECT_EQ(mapped, 0u);
    platform::PageArray<std::uint64_t> array;
    // The element count fits but its size in bytes does not: with a 64-bit size_t, (2^62 - 1) * 8
    // is past 2^64.
    EXPECT_FALSE(array.Allocate(std::numeric_limits<std::size_t>::max() / 4));
    EXPECT_FALSE(array);
}

} // namespace
