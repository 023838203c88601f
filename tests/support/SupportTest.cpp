// The test support's own contracts: a failed comparison says what differs and leaves what
// a person needs to see it; the recorder tells a queued message from a sent one.

#include "tests/support/HeadlessTest.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest-spi.h>

#include <filesystem>
#include <string>
#include <vector>

using testing_support::ExpectSameImage;
using testing_support::ExpectSequence;
using testing_support::Posted;
using testing_support::Recorder;
using testing_support::Sent;

TEST(ExpectSameImage, AMismatchNamesTheFirstDifferingPixelAndWritesBothPictures)
{
    const std::vector<std::uint32_t> expected = {0x000000, 0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF};
    std::vector<std::uint32_t> actual = expected;
    actual[2] = 0x445567; // (2, 0)
    actual[4] = 0x000000; // (1, 1)
    EXPECT_TRUE(ExpectSameImage(expected, expected, 3, 2, "same"));
    // Indexes 2 and 4 differ, and the lower one is reported: in a row of three, 2 % 3 = 2 and 2 /
    // 3 = 0 give (2, 0).
    EXPECT_NONFATAL_FAILURE(ExpectSameImage(actual, expected, 3, 2, "two-off"),
                            "2 of 6 pixels differ; the first at (2, 0): actual 0x00445567, expected 0x00445566");
    // Reads both files back to show that they hold the full pictures. They are looked for in
    // TempDir, where they go while TEST_OUTPUT_DIR is unset or empty.
    for (const auto& [file, pixels] :
         {std::pair{"two-off-actual.png", actual}, std::pair{"two-off-expected.png", expected}}) {
        int width = 0, height = 0;
        std::vector<std::uint32_t> read;
        ASSERT_TRUE(testing_support::ReadPng(testing_support::TempDir() + "/" + file, width, height, read)) << file;
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        EXPECT_EQ(read, pixels) << file;
    }
    // A match returns before any picture is written.
    EXPECT_FALSE(std::filesystem::exists(testing_support::TempDir() + "/same-actual.png"));
    // Both lists hold six words where 2 x 2 needs four, so the size check fails before a pixel is
    // compared.
    EXPECT_NONFATAL_FAILURE(ExpectSameImage(actual, expected, 2, 2, "short"), "a 2 x 2 picture holds 4 pixels");
}

class MessageRecorderTest : public HeadlessTest {};

// Covers a posted message, one sent from inside its handler, and a notification sent by a control.
TEST_F(MessageRecorderTest, TellsQueuedFromSentAndPrintsBothSequencesByName)
{
    HWND owner = testing_support::CreateOwnerWindow(
        {"RecorderTestOwner",
         [](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
             if (message == WM_USER)
                 SendMessageA(hwnd, WM_USER + 1, 0, 0); // nested inside the posted one
             return std::nullopt;
         }},
        "Owner", 0, 0, 100, 60);
    HWND button = CreateWindowExA(0, WC_BUTTON, "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 40, 20, owner,
                                  reinterpret_cast<HMENU>(5), nullptr, nullptr);
    Settle();
    Recorder().Watch({WM_USER, WM_USER + 1, WM_COMMAND});
    // Settle takes this from the queue and dispatches it under a mark. The nested WM_USER + 1 has
    // another number, so it does not match and is logged as sent.
    PostMessageA(owner, WM_USER, 0, 0);
    Settle();
    // The button sends WM_COMMAND straight to its parent, so it never passes through the queue and
    // is expected as sent.
    SendMessageA(button, BM_CLICK, 0, 0);
    const std::vector<testing_support::Message> expected = {Posted(owner, WM_USER), Sent(owner, WM_USER + 1),
                                                            testing_support::Notification(owner, button, BN_CLICKED)};
    EXPECT_TRUE(ExpectSequence(Recorder().Log(), expected));
    // Receiver, number and parameters agree here; the way of delivery alone makes entry 0 differ.
    EXPECT_NONFATAL_FAILURE(ExpectSequence(Recorder().Log(), {Sent(owner, WM_USER)}, "posted as sent"),
                            "posted as sent: the messages differ from number 0 on (>)");
    // An empty expectation makes the failure text list everything received, which exposes the
    // printed names to the check.
    EXPECT_NONFATAL_FAILURE(ExpectSequence(Recorder().Log(), {}), "WM_USER+1");
    EXPECT_NONFATAL_FAILURE(ExpectSequence(Recorder().Log(), {}), "WM_COMMAND id 5 BN_CLICKED from Button#5");
}
