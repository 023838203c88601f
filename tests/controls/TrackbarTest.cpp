#include "tests/support/HeadlessTest.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestWindow.h"

#include "platform/controls/Trackbar.h"

#include <iostream>
#include <string>
#include <vector>

using platform::controls::kTrackbarMargin;

namespace {

using testing_support::ExpectSequence;
using testing_support::Message;
using testing_support::Recorder;

class TrackbarTest : public HeadlessTest {
protected:
    // 117 px wide: the thumb's centre runs over 100 px, from x = 8 to x = 108.
    static constexpr int kWidth = 2 * kTrackbarMargin + 101;

    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The parent hears scroll messages with TBM_GETPOS asked from inside its handler.
        Recorder().Watch({WM_HSCROLL, WM_VSCROLL});
        Recorder().SetReadBack([](HWND, UINT, WPARAM, LPARAM lParam) {
            return "pos " + std::to_string(SendMessageA(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0));
        });
        m_parent = testing_support::CreateOwnerWindow({"TrackbarTestParent"}, "Trackbar", 100, 100, 200, 80);
        m_trackbar = CreateWindowExA(0, TRACKBAR_CLASS, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_TOP | TBS_NOTICKS,
                                     10, 10, kWidth, 26, m_parent, reinterpret_cast<HMENU>(20), nullptr, nullptr);
        Settle();
        Recorder().Clear();
    }

    // The client x of the thumb's centre at a position of the range 0..100.
    static int XOf(int pos) { return kTrackbarMargin + pos; }
    LRESULT Pos() const { return SendMessageA(m_trackbar, TBM_GETPOS, 0, 0); }
    // A WM_HSCROLL from the trackbar: the code, the high word of wParam, and the position
    // the parent reads back inside its handler.
    Message Scroll(WORD code, WORD pos, int posInHandler) const
    {
        return testing_support::Sent(m_parent, WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(m_trackbar),
                                     "pos " + std::to_string(posInHandler));
    }
    static const std::vector<Message>& Log() { return Recorder().Log(); }

    HWND m_parent = nullptr;
    HWND m_trackbar = nullptr;
};

TEST_F(TrackbarTest, MessagesFromCodeClampAndNeverNotify)
{
    struct Operation {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT pos, min, max;
    };
    const Operation steps[] = {
        {TBM_SETPOS, TRUE, 30, 30, 0, 100}, // the default range is 0..100
        {TBM_SETPOS, TRUE, 130, 100, 0, 100},
        {TBM_SETPOS, FALSE, -5, 0, 0, 100},
        {TBM_SETRANGE, TRUE, MAKELPARAM(0, 50), 0, 0, 50},
        {TBM_SETPOS, TRUE, 40, 40, 0, 50},
        {TBM_SETRANGEMAX, TRUE, 20, 20, 0, 20},
        {TBM_SETRANGEMIN, FALSE, 10, 20, 10, 20},
        {TBM_SETPOS, TRUE, 5, 10, 10, 20},
        // What CSliderCtrl::SetRange(200, 300) sends: the minimum passes the old maximum first.
        {TBM_SETRANGEMIN, FALSE, 200, 200, 200, 20},
        {TBM_SETRANGEMAX, TRUE, 300, 200, 200, 300},
        {TBM_SETRANGE, FALSE, MAKELPARAM(WORD(-50), WORD(-10)), -10, -50, -10},
    };
    for (const Operation& step : steps) {
        SendMessageA(m_trackbar, step.message, step.wParam, step.lParam);
        EXPECT_EQ(Pos(), step.pos) << "message " << step.message << " lParam " << step.lParam;
        EXPECT_EQ(SendMessageA(m_trackbar, TBM_GETRANGEMIN, 0, 0), step.min);
        EXPECT_EQ(SendMessageA(m_trackbar, TBM_GETRANGEMAX, 0, 0), step.max);
    }
    Settle();
    EXPECT_TRUE(Log().empty());
}

TEST_F(TrackbarTest, PageSizeFollowsTheRangeUntilSetAndLineSizeIsOne)
{
    EXPECT_EQ(SendMessageA(m_trackbar, TBM_GETPAGESIZE, 0, 0), 20);
    EXPECT_EQ(SendMessageA(m_trackbar, TBM_GETLINESIZE, 0, 0), 1);
    SendMessageA(m_trackbar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 3));
    EXPECT_EQ(SendMessageA(m_trackbar, TBM_GETPAGESIZE, 0, 0), 1); // a fifth of 3, at least 1
    SendMessageA(m_trackbar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 255));
    EXPECT_EQ(SendMessageA(m_trackbar, TBM_SETPAGESIZE, 0, 7), 51);
    EXPECT_EQ(SendMessageA(m_trackbar, TBM_SETLINESIZE, 0, 3), 1);
    SendMessageA(m_trackbar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
    EXPECT_EQ(SendMessageA(m_trackbar, TBM_GETPAGESIZE, 0, 0), 7);
    EXPECT_EQ(SendMessageA(m_trackbar, TBM_GETLINESIZE, 0, 0), 3);
}

TEST_F(TrackbarTest, DraggingTheThumbTracksEachChangeThenEnds)
{
    SendMessageA(m_trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10)); // 10 px a step
    SendMessageA(m_trackbar, TBM_SETPOS, TRUE, 2);
    Settle();
    Hover(m_trackbar, XOf(20) + 2, 14); // on the thumb, right of its centre
    Display().Press();
    Settle(); // the capture is taken: moves beyond the control still reach it
    for (int x : {XOf(30) + 2, XOf(32) + 2, XOf(40) + 2, XOf(70) + 2, XOf(300)}) {
        const POINT p = ScreenPoint(m_trackbar, x, 14);
        Display().MoveMouse(p.x, p.y);
        Settle();
    }
    Display().Release();
    Settle();
    ExpectSequence(Log(), {Scroll(TB_THUMBTRACK, 3, 3), Scroll(TB_THUMBTRACK, 4, 4), Scroll(TB_THUMBTRACK, 7, 7),
                           Scroll(TB_THUMBTRACK, 10, 10), Scroll(TB_THUMBPOSITION, 10, 10),
                           Scroll(TB_ENDTRACK, 0, 10)});
    EXPECT_EQ(GetFocus(), m_trackbar); // a click takes the focus
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TrackbarTest, HoldingOnTheChannelPagesTowardTheCursor)
{
    struct Case {
        int from;
        int x;     // client x of the press
        DWORD ms;  // held this long
        std::vector<Message> expected;
    };
    const std::vector<Case> cases = {
        // At once, at 400 ms, then every 100 ms.
        {0, kWidth - 3, 650, {Scroll(TB_PAGEDOWN, 0, 20), Scroll(TB_PAGEDOWN, 0, 40), Scroll(TB_PAGEDOWN, 0, 60),
                              Scroll(TB_PAGEDOWN, 0, 80), Scroll(TB_ENDTRACK, 0, 80)}},
        // Paging stops once the thumb has reached the cursor.
        {80, XOf(50), 1000, {Scroll(TB_PAGEUP, 0, 60), Scroll(TB_PAGEUP, 0, 40), Scroll(TB_ENDTRACK, 0, 40)}},
        // At the end nothing moves, but the parent is told all the same.
        {0, 1, 10, {Scroll(TB_PAGEUP, 0, 0), Scroll(TB_ENDTRACK, 0, 0)}},
    };
    for (const Case& c : cases) {
        SendMessageA(m_trackbar, TBM_SETPOS, TRUE, c.from);
        Settle();
        Recorder().Clear();
        Hover(m_trackbar, c.x, 14);
        Display().Press();
        RunFor(c.ms);
        Display().Release();
        Settle();
        ExpectSequence(Log(), c.expected, "from " + std::to_string(c.from) + " at x " + std::to_string(c.x));
    }
}

TEST_F(TrackbarTest, KeysMoveByLinePageAndToTheEnds)
{
    EXPECT_EQ(SendMessageA(m_trackbar, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    SendMessageA(m_trackbar, TBM_SETPOS, TRUE, 50);
    SetFocus(m_trackbar);
    struct Case {
        int key;
        WORD code;
        int pos;
    };
    const Case cases[] = {
        {VK_RIGHT, TB_LINEDOWN, 51}, {VK_DOWN, TB_LINEDOWN, 52}, {VK_LEFT, TB_LINEUP, 51}, {VK_UP, TB_LINEUP, 50},
        {VK_NEXT, TB_PAGEDOWN, 70},  {VK_PRIOR, TB_PAGEUP, 50},  {VK_END, TB_BOTTOM, 100}, {VK_RIGHT, TB_LINEDOWN, 100},
        {VK_HOME, TB_TOP, 0},        {VK_PRIOR, TB_PAGEUP, 0},
    };
    for (const Case& c : cases) {
        Recorder().Clear();
        Display().Key(c.key);
        Settle();
        ExpectSequence(Log(), {Scroll(c.code, 0, c.pos), Scroll(TB_ENDTRACK, 0, c.pos)},
                       "key " + std::to_string(c.key));
    }
}

TEST_F(TrackbarTest, FocusShowsADottedFrameAndADisabledThumbIsCheckered)
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
    dialog.cx = 130;
    dialog.cy = 62;
    dialog.title = "Trackbars";
    dialog.items = {
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_TOP | TBS_NOTICKS, 0, 5, 4, 120, 16, 100, TRACKBAR_CLASS, ""},
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_TOP | TBS_NOTICKS | WS_DISABLED, 0, 5, 22, 120, 16, 101,
         TRACKBAR_CLASS, ""},
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 5, 40, 58, 20, 102, TRACKBAR_CLASS, ""},
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_BOTH, 0, 67, 40, 58, 20, 103, TRACKBAR_CLASS, ""},
    };
    HWND hwnd = CreateDialogIndirectParamA(nullptr, &dialog, nullptr,
                                           [](HWND, UINT, WPARAM, LPARAM) -> LONG_PTR { return FALSE; }, 0);
    ASSERT_TRUE(hwnd);
    HWND focused = GetDlgItem(hwnd, 100), disabled = GetDlgItem(hwnd, 101);
    SendMessageA(focused, TBM_SETPOS, TRUE, 30);
    SendMessageA(disabled, TBM_SETPOS, TRUE, 70);
    SendMessageA(GetDlgItem(hwnd, 103), TBM_SETPOS, TRUE, 100);
    SetFocus(focused);
    Settle();
    std::cout << "screenshot: " << SaveScreenshot(hwnd, "trackbar_states") << "\n";
    const COLORREF face = RGB(192, 192, 192);
    EXPECT_EQ(ScreenPixel(focused, 0, 0), RGB(63, 63, 63)); // the focus rectangle's dot, inverted face
    EXPECT_EQ(ScreenPixel(disabled, 0, 0), face);
    // The channel: a sunken edge, shadow above; the thumb raised, highlight on its left.
    RECT client{};
    GetClientRect(focused, &client);
    int shadowRows = 0;
    for (int y = 0; y < client.bottom; ++y)
        shadowRows += ScreenPixel(focused, client.right - kTrackbarMargin, y) == RGB(128, 128, 128);
    EXPECT_EQ(shadowRows, 1);
    // A disabled thumb is checkered: face and highlight side by side inside it.
    RECT thumbRow{};
    GetClientRect(disabled, &thumbRow);
    const int centre = kTrackbarMargin + (int(thumbRow.right) - 2 * kTrackbarMargin - 1) * 70 / 100;
    const int y = thumbRow.bottom / 2 + 2;
    EXPECT_NE(ScreenPixel(disabled, centre, y), ScreenPixel(disabled, centre + 1, y));
}

} // namespace
