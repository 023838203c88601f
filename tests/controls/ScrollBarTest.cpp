#include "platform/controls/ScrollBar.h"

#include "tests/support/HeadlessTest.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestWindow.h"

#include <cstdio>
#include <vector>

namespace {

using testing_support::ExpectSequence;
using testing_support::Message;
using testing_support::MessageRecorder;
using testing_support::Recorder;

HWND s_bar;
bool s_answerPages = false;

// The parent answers its bar's scroll messages; while s_answerPages holds it moves the
// position by a page for each SB_PAGEDOWN, as a program that scrolls would.
std::optional<LRESULT> ParentHandler(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message != WM_VSCROLL && message != WM_HSCROLL) || reinterpret_cast<HWND>(lParam) != s_bar)
        return std::nullopt;
    if (s_answerPages && LOWORD(wParam) == SB_PAGEDOWN)
        SendMessageA(s_bar, SBM_SETPOS, WPARAM(SendMessageA(s_bar, SBM_GETPOS, 0, 0) + 10), TRUE);
    return 0;
}

// A scroll message as the parent hears it: the code, the position word, and nTrackPos as
// SBM_GETSCROLLINFO tells it at that moment.
struct Scroll {
    WORD code;
    WORD pos;
    int trackPos;
};

constexpr COLORREF kFace = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

class ScrollBarTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        platform::controls::RegisterScrollBarClass();
        m_parent = testing_support::CreateOwnerWindow({"ScrollBarParent", ParentHandler}, "Scroll bars", 0, 0, 300,
                                                      200);
        Recorder().SetFilter([](HWND, UINT message, WPARAM, LPARAM lParam) {
            const bool scroll =
                (message == WM_VSCROLL || message == WM_HSCROLL) && reinterpret_cast<HWND>(lParam) == s_bar;
            return scroll ? MessageRecorder::Keep::All : MessageRecorder::Keep::Nothing;
        });
        Recorder().SetReadBack([](HWND, UINT, WPARAM, LPARAM) {
            SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, -1};
            SendMessageA(s_bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
            return "track " + std::to_string(info.nTrackPos);
        });
    }

    // A track of 101 px for the range 0..100 and a page of 10 makes a 10-px thumb with
    // 91 px of travel for the 91 positions: one pixel per position, the thumb at 16 + pos.
    HWND MakeBar(DWORD style, int min = 0, int max = 100, UINT page = 10, int pos = 50)
    {
        const bool vertical = style & SBS_VERT;
        s_bar = CreateWindowExA(0, WC_SCROLLBAR, "", WS_CHILD | WS_VISIBLE | style, 10, 10, vertical ? 16 : 133,
                                vertical ? 133 : 16, m_parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, min, max, page, pos, 0};
        SendMessageA(s_bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
        Settle();
        return s_bar;
    }

    // What the parent should hear from the bar, in order.
    std::vector<Message> Expected(const std::vector<Scroll>& heard, UINT message = WM_VSCROLL) const
    {
        std::vector<Message> out;
        for (const Scroll& h : heard)
            out.push_back(testing_support::Sent(m_parent, message, MAKEWPARAM(h.code, h.pos),
                                                reinterpret_cast<LPARAM>(s_bar),
                                                "track " + std::to_string(h.trackPos)));
        return out;
    }
    static const std::vector<Message>& Log() { return Recorder().Log(); }

    static void Drag(HWND bar, int x, int y)
    {
        Hover(bar, x, y);
        Settle();
    }

    HWND m_parent = nullptr;
};

TEST_F(ScrollBarTest, SetScrollInfoClampsThePosition)
{
    struct Case {
        const char* name;
        int min, max;
        UINT page;
        int pos;
        int expectedPos;
        UINT expectedPage;
    };
    const Case cases[] = {
        {"inside", 0, 100, 10, 40, 40, 10},
        {"past the last page", 0, 100, 10, 95, 91, 10},
        {"no page: up to max", 0, 100, 0, 150, 100, 0},
        {"below the minimum", 0, 100, 10, -5, 0, 10},
        {"negative range", -50, 50, 1, -60, -50, 1},
        {"page larger than the range", 10, 20, 50, 15, 10, 11},
        {"page equal to the range", 0, 9, 10, 3, 0, 10},
    };
    HWND bar = MakeBar(SBS_VERT);
    for (const Case& c : cases) {
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, c.min, c.max, c.page, c.pos, 0};
        EXPECT_EQ(SendMessageA(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info)), c.expectedPos) << c.name;
        SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
        EXPECT_TRUE(SendMessageA(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&got))) << c.name;
        EXPECT_EQ(got.nMin, c.min) << c.name;
        EXPECT_EQ(got.nMax, c.max) << c.name;
        EXPECT_EQ(got.nPage, c.expectedPage) << c.name;
        EXPECT_EQ(got.nPos, c.expectedPos) << c.name;
        EXPECT_EQ(got.nTrackPos, c.expectedPos) << c.name;
        EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), c.expectedPos) << c.name;
    }
    // The simple forms: SBM_SETPOS answers the previous position and clamps like the rest.
    SendMessageA(bar, SBM_SETRANGE, 0, 100);
    int min = -1, max = -1;
    SendMessageA(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&min), reinterpret_cast<LPARAM>(&max));
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 100);
    SendMessageA(bar, SBM_SETPOS, 30, TRUE);
    EXPECT_EQ(SendMessageA(bar, SBM_SETPOS, 500, TRUE), 30);
    EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), 100 - 10 + 1); // the last case's page of 10 stayed
    SCROLLINFO posOnly{sizeof posOnly, SIF_POS, 0, 0, 0, 20, 0};
    EXPECT_EQ(SendMessageA(bar, SBM_SETSCROLLINFO, FALSE, reinterpret_cast<LPARAM>(&posOnly)), 20);
    SendMessageA(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&min), reinterpret_cast<LPARAM>(&max));
    EXPECT_EQ(max, 100); // a position alone leaves the range
    EXPECT_TRUE(Log().empty()); // code never notifies
}

TEST_F(ScrollBarTest, ClicksNotifyTheParentAndLeaveThePositionToIt)
{
    // The thumb stands at 66..76 (pos 50) of the vertical bar, or of the horizontal one.
    struct Case {
        const char* name;
        DWORD style;
        int x, y;
        int max; // 5: the page of 10 covers the range and nothing scrolls
        bool disabled;
        std::vector<Scroll> heard;
    };
    const Case cases[] = {
        {"up arrow", SBS_VERT, 8, 8, 100, false, {{SB_LINEUP, 0, 50}, {SB_ENDSCROLL, 0, 50}}},
        {"down arrow", SBS_VERT, 8, 125, 100, false,
         {{SB_LINEDOWN, 0, 50}, {SB_ENDSCROLL, 0, 50}}},
        {"track above the thumb", SBS_VERT, 8, 30, 100, false,
         {{SB_PAGEUP, 0, 50}, {SB_ENDSCROLL, 0, 50}}},
        {"track below the thumb", SBS_VERT, 8, 100, 100, false,
         {{SB_PAGEDOWN, 0, 50}, {SB_ENDSCROLL, 0, 50}}},
        {"thumb, without moving", SBS_VERT, 8, 70, 100, false,
         {{SB_THUMBPOSITION, 50, 50}, {SB_ENDSCROLL, 0, 50}}},
        {"left arrow", SBS_HORZ, 8, 8, 100, false,
         {{SB_LINELEFT, 0, 50}, {SB_ENDSCROLL, 0, 50}}},
        {"track right of the thumb", SBS_HORZ, 100, 8, 100, false,
         {{SB_PAGERIGHT, 0, 50}, {SB_ENDSCROLL, 0, 50}}},
        {"nothing to scroll", SBS_VERT, 8, 8, 5, false, {}},
        {"disabled", SBS_VERT, 8, 125, 100, true, {}},
    };
    for (const Case& c : cases) {
        HWND bar = MakeBar(c.style, 0, c.max);
        if (c.disabled)
            EnableWindow(bar, FALSE);
        Recorder().Clear();
        Click(bar, c.x, c.y);
        Settle();
        ExpectSequence(Log(), Expected(c.heard, c.style & SBS_VERT ? WM_VSCROLL : WM_HSCROLL), c.name);
        EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), c.max == 5 ? 0 : 50) << c.name;
        DestroyWindow(bar);
    }
}

TEST_F(ScrollBarTest, HeldArrowAndPageRepeatUntilReleased)
{
    struct Case {
        const char* name;
        int y;
        WORD code;
    };
    for (const Case c : {Case{"down arrow", 125, SB_LINEDOWN}, Case{"track above the thumb", 30, SB_PAGEUP}}) {
        HWND bar = MakeBar(SBS_VERT);
        Recorder().Clear();
        Hover(bar, 8, c.y);
        Display().Press();
        RunFor(600);
        Display().Release();
        Settle();
        const std::size_t repeats = Log().size() - 1;
        EXPECT_GE(repeats, 4u) << c.name; // the first at once, then repeats after a short delay
        std::vector<Scroll> heard(repeats, Scroll{c.code, 0, 50});
        heard.push_back({SB_ENDSCROLL, 0, 50});
        ExpectSequence(Log(), Expected(heard), c.name);
        RunFor(300);
        EXPECT_EQ(Log().size(), repeats + 1) << c.name << ": no repeat after the release";
        DestroyWindow(bar);
    }
}

TEST_F(ScrollBarTest, PageRepeatStopsWhenTheThumbReachesTheCursor)
{
    HWND bar = MakeBar(SBS_VERT);
    s_answerPages = true; // the parent moves the position by 10 for each page
    Hover(bar, 8, 100);
    Display().Press();
    RunFor(1000);
    Display().Release();
    Settle();
    s_answerPages = false;
    // The thumb (16 + pos .. 26 + pos) covers y = 100 from pos 80 on: three pages reach it.
    ExpectSequence(Log(), Expected({
                              {SB_PAGEDOWN, 0, 50},
                              {SB_PAGEDOWN, 0, 60},
                              {SB_PAGEDOWN, 0, 70},
                              {SB_ENDSCROLL, 0, 80},
                          }));
    EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), 80);
}

TEST_F(ScrollBarTest, ThumbDragTracksAndEndsWithThumbPosition)
{
    HWND bar = MakeBar(SBS_VERT);
    Hover(bar, 8, 70); // on the thumb, 4 px below its top (66)
    Display().Press();
    Settle();
    Drag(bar, 8, 75);
    Drag(bar, 8, 85);
    // The thumb follows the cursor although the parent has not moved the position: its
    // face now covers 81..91, where the track's checkerboard would show white at (8, 86).
    EXPECT_EQ(ScreenPixel(bar, 8, 86), kFace);
    Drag(bar, 12, 85); // across only: the same position, nothing to report
    Drag(bar, 8, 400); // far past the end: the last position
    Display().Release();
    Settle();
    ExpectSequence(Log(), Expected({
                              {SB_THUMBTRACK, 55, 55},
                              {SB_THUMBTRACK, 65, 65},
                              {SB_THUMBTRACK, 91, 91},
                              {SB_THUMBPOSITION, 91, 91},
                              {SB_ENDSCROLL, 0, 50}, // the drag is over: no track position apart from the position
                          }));
    // Nobody set the position: the thumb is back at 50, the white check shows again.
    EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), 50);
    EXPECT_EQ(ScreenPixel(bar, 8, 86), kWhite);
    EXPECT_EQ(ScreenPixel(bar, 8, 70), kFace);
}

TEST_F(ScrollBarTest, HeldArrowLooksPressedUntilReleasedAndAnIdleTrackHasNoThumb)
{
    HWND scrolling = MakeBar(SBS_VERT);
    HWND flat = CreateWindowExA(0, WC_SCROLLBAR, "", WS_CHILD | WS_VISIBLE | SBS_VERT, 40, 10, 16, 133, m_parent,
                                nullptr, nullptr, nullptr); // the default range 0..100 with no page
    SendMessageA(flat, SBM_SETRANGE, 0, 0);                 // nothing to scroll: greyed, no thumb
    HWND off = CreateWindowExA(0, WC_SCROLLBAR, "", WS_CHILD | WS_VISIBLE | SBS_VERT, 70, 10, 16, 133, m_parent,
                               nullptr, nullptr, nullptr);
    EnableWindow(off, FALSE);
    HWND across = CreateWindowExA(0, WC_SCROLLBAR, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 100, 10, 180, 16, m_parent,
                                  nullptr, nullptr, nullptr);
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 9, 3, 2, 0};
    SendMessageA(across, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    Hover(scrolling, 8, 125); // the down arrow, held
    Display().Press();
    Settle();
    std::printf("screenshot: %s\n", SaveScreenshot(m_parent, "ScrollBarStates").c_str());
    EXPECT_EQ(ScreenPixel(scrolling, 8, 70), kFace) << "the thumb";
    EXPECT_EQ(ScreenPixel(scrolling, 0, 117), RGB(0x80, 0x80, 0x80)) << "the pressed arrow's flat shadow frame";
    EXPECT_EQ(ScreenPixel(scrolling, 0, 0), kWhite) << "the raised arrow's highlight";
    EXPECT_EQ(ScreenPixel(flat, 8, 70), kWhite) << "the track where a thumb would be";
    EXPECT_EQ(ScreenPixel(flat, 9, 70), kFace) << "the track's checkerboard";
    Display().Release();
    Settle();
    EXPECT_EQ(ScreenPixel(scrolling, 0, 117), kWhite) << "the arrow is up again";
}

} // namespace
