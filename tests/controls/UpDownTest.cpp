/*
 * Exercises the up-down control with a parent and a buddy edit: position and range messages,
 * placement, mouse, keys and painting. The fixture creates the parent and the edit, and a test
 * then creates the up-down, which finds its buddy through UDS_AUTOBUDDY, so the edit has to exist
 * first. The recorder keeps what the parent receives and stores the buddy's text with each
 * WM_COMMAND, so a sequence shows both the order of messages and what the text was at that point.
 * The fixture's tests run once per buddy class, and a separate dialog test compares enabled and
 * disabled arrows.
 */
#include "tests/support/HeadlessTest.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestWindow.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kEditId = 10;
constexpr int kUpDownId = 11;

using testing_support::ExpectSequence;
using testing_support::Message;
using testing_support::MessageRecorder;
using testing_support::Recorder;

int ClientHeight(HWND hwnd)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    return client.bottom;
}

// Text past 63 characters is cut off. The zeroed buffer gives an empty string if nothing is
// copied.
std::string TextOf(HWND hwnd)
{
    char buffer[64] = {};
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

// The least an edit does for an up-down: keep its text, and report each change at once.
std::optional<LRESULT> TestEdit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The text is stored before the parent is told, so a parent that reads it inside its handler
    // gets the new text. SendMessageA nests the notification inside the caller's own WM_SETTEXT,
    // which the tests on message order rely on.
    if (message == WM_SETTEXT) {
        DefWindowProcA(hwnd, message, wParam, lParam);
        SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(hwnd)), EN_CHANGE),
                     reinterpret_cast<LPARAM>(hwnd));
        return TRUE;
    }
    return std::nullopt;
}

// The class name must match the first value of the test suite's instantiation. With a mismatch,
// GetClassInfoA would fail and the tests would be skipped, not failed.
void RegisterTestEdit() { testing_support::RegisterTestClass({"TestEdit", TestEdit, 0, COLOR_WINDOW}); }

// Each test runs against the buddy class named by the parameter: our test edit, and the
// real "Edit" once it is registered.
class UpDownTest : public HeadlessTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        RegisterTestEdit();
        WNDCLASSA wc{};
        // GTEST_SKIP returns from SetUp at once, so the windows are not created, and the test body
        // does not run.
        if (!GetClassInfoA(nullptr, GetParam(), &wc))
            GTEST_SKIP() << GetParam() << " is not registered";
        // The parent hears WM_COMMAND from the buddy, with the buddy's text at that moment,
        // and WM_VSCROLL/WM_HSCROLL from the up-down.
        Recorder().SetFilter([this](HWND hwnd, UINT message, WPARAM, LPARAM) {
            // m_parent is read when a message arrives, not when the filter is installed. It is
            // still null while the parent is being created, so those messages are not kept.
            const bool heard = message == WM_COMMAND || message == WM_VSCROLL || message == WM_HSCROLL;
            return hwnd == m_parent && heard ? MessageRecorder::Keep::All : MessageRecorder::Keep::Nothing;
        });
        Recorder().SetReadBack([](HWND, UINT message, WPARAM, LPARAM lParam) {
            // Only for WM_COMMAND is lParam the buddy. For scroll messages it is the up-down, so
            // their text is empty, as Scroll expects.
            return message == WM_COMMAND ? TextOf(reinterpret_cast<HWND>(lParam)) : std::string();
        });
        m_parent = testing_support::CreateOwnerWindow({"UpDownTestParent"}, "Up-down", 100, 100, 240, 120);
        // The placement test's numbers follow from this rectangle: 10 to 70 across and 10 to 31
        // down.
        m_edit = CreateWindowExA(0, GetParam(), "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 60, 21, m_parent,
                                 reinterpret_cast<HMENU>(kEditId), nullptr, nullptr);
        Settle();
        Recorder().Clear();
    }

    // UDS_AUTOBUDDY takes the window before this one in z-order, so the edit must be the sibling
    // created last. The height of 10 lasts only without an alignment style; an aligned up-down
    // takes its buddy's height.
    HWND CreateUpDown(DWORD styles, int width = 16)
    {
        HWND upDown = CreateWindowExA(0, UPDOWN_CLASS, "", WS_CHILD | WS_VISIBLE | styles, 0, 0, width, 10, m_parent,
                                      reinterpret_cast<HMENU>(kUpDownId), nullptr, nullptr);
        Settle();
        return upDown;
    }
    HWND StandardUpDown()
    {
        // Without UDS_WRAP the position stops at the ends of the range. UDS_SETBUDDYINT makes the
        // up-down write the buddy's text, and UDS_ARROWKEYS makes it subclass the buddy.
        return CreateUpDown(UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS);
    }
    void SetText(const std::string& text)
    {
        SetWindowTextA(m_edit, text.c_str());
        // The EN_CHANGE for this text is sent before SetWindowTextA returns, so clearing here
        // keeps the test's own edit out of the log.
        Recorder().Clear();
    }
    Message EnChange(HWND edit, const std::string& text) const
    {
        return testing_support::Sent(m_parent, WM_COMMAND, MAKEWPARAM(kEditId, EN_CHANGE),
                                     reinterpret_cast<LPARAM>(edit), text);
    }
    Message Scroll(HWND upDown, WORD code, int pos, UINT message = WM_VSCROLL) const
    {
        // The cast keeps the low 16 bits of the position, which is all the high word of wParam can
        // carry.
        return testing_support::Sent(m_parent, message, MAKEWPARAM(code, WORD(pos)), reinterpret_cast<LPARAM>(upDown));
    }
    static const std::vector<Message>& Log() { return Recorder().Log(); }
    // Presses on the upper (increment) or lower half, without releasing.
    static void PressArrow(HWND upDown, bool up)
    {
        RECT client{};
        GetClientRect(upDown, &client);
        // The points lie a quarter and three quarters of the way down: at a height of 21 these are
        // rows 5 and 15. This suits a vertical up-down only, and the caller has to release the
        // button.
        Hover(upDown, client.right / 2, up ? client.bottom / 4 : client.bottom * 3 / 4);
        Display().Press();
    }

    HWND m_parent = nullptr;
    HWND m_edit = nullptr;
};

TEST_P(UpDownTest, GetPosTakesTheBuddysTextOnlyWhenItIsANumberInRange)
{
    HWND upDown = StandardUpDown();
    struct Case {
        int lower, upper;
        const char* text;
        LRESULT result; // exact: the position as 16 bits, bit 16 set for an error
    };
    // An error result is bit 16 plus the old position: 30 is 0x1E, giving 0x0001001E. A valid -5
    // comes back as its 16-bit pattern 0xFFFB, with bit 16 clear.
    const Case cases[] = {
        {0, 100, "50", 0x00000032},    {0, 100, "", 0x0001001E},       {0, 100, "ab", 0x0001001E},
        {0, 100, "-5", 0x0001001E},    {0, 100, "101", 0x0001001E},    {0, 100, "  7 ", 0x00000007},
        {0, 100, "12x", 0x0001001E},   {0, 100, "-", 0x0001001E},      {-10, 2000, "-5", 0x0000FFFB},
        {-10, 2000, "1,500", 0x000005DC}, {-10, 2000, "99999", 0x0001001E},
    };
    for (const Case& c : cases) {
        SendMessageA(upDown, UDM_SETRANGE, 0, MAKELPARAM(WORD(c.upper), WORD(c.lower)));
        // Gives each row a known position of 30 to fall back on. It also rewrites the buddy, so it
        // must come before SetText.
        SendMessageA(upDown, UDM_SETPOS, 0, MAKELPARAM(30, 0));
        SetText(c.text);
        EXPECT_EQ(SendMessageA(upDown, UDM_GETPOS, 0, 0), c.result) << "text \"" << c.text << "\"";
        // Whatever the text gave stays the position once the text is unusable.
        SetText("junk");
        // A successful read stores its value. After "50" the unusable text yields 0x00010032, so
        // the position is now 50 and no longer 30.
        EXPECT_EQ(SendMessageA(upDown, UDM_GETPOS, 0, 0), LRESULT(MAKELONG(LOWORD(c.result), 1)))
            << "text \"" << c.text << "\"";
    }
}

TEST_P(UpDownTest, SetPosClampsAndRewritesTheBuddyWithOneNestedEnChange)
{
    HWND upDown = StandardUpDown();
    struct Case {
        int lower, upper;
        DWORD extraStyle;
        int pos;
        const char* text;
        int previous;
    };
    // The rows share one up-down, and each previous value is the position the row before it left.
    // Asking for 150 leaves 100, which the next row gets back, so reordering the rows breaks them.
    const Case cases[] = {
        {0, 100, 0, 80, "80", 0},
        {0, 100, 0, 80, "80", 80}, // unchanged, written again
        {0, 100, 0, 150, "100", 80},
        {0, 100, 0, -3, "0", 100},
        {-50, 5000, 0, -20, "-20", 0},
        {-50, 5000, 0, 1234, "1,234", -20},
        {-50, 5000, UDS_NOTHOUSANDS, 1234, "1234", 1234},
    };
    for (const Case& c : cases) {
        // The bit is cleared first, so a row's extra style does not carry over to later rows.
        SetWindowLongA(upDown, GWL_STYLE, GetWindowLongA(upDown, GWL_STYLE) & ~LONG_PTR(UDS_NOTHOUSANDS));
        SetWindowLongA(upDown, GWL_STYLE, GetWindowLongA(upDown, GWL_STYLE) | LONG_PTR(c.extraStyle));
        SendMessageA(upDown, UDM_SETRANGE, 0, MAKELPARAM(WORD(c.upper), WORD(c.lower)));
        Recorder().Clear();
        const LRESULT previous = SendMessageA(upDown, UDM_SETPOS, 0, MAKELPARAM(WORD(c.pos), 0));
        // Received before SendMessage returned.
        ExpectSequence(Log(), {EnChange(m_edit, c.text)}, "position " + std::to_string(c.pos));
        // The old position must come back with its sign: the row after -20 expects -20, not its
        // 16-bit pattern.
        EXPECT_EQ(previous, c.previous) << "position " << c.pos;
        EXPECT_EQ(TextOf(m_edit), c.text);
    }
}

TEST_P(UpDownTest, SetRangeTakesTheUpperEndInTheLowWordAndKeepsThePosition)
{
    HWND upDown = StandardUpDown();
    EXPECT_EQ(SendMessageA(upDown, UDM_GETRANGE, 0, 0), LRESULT(MAKELONG(0, 100))); // classic: upper 0, lower 100
    SendMessageA(upDown, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
    SendMessageA(upDown, UDM_SETPOS, 0, MAKELPARAM(80, 0));
    SendMessageA(upDown, UDM_SETRANGE, 0, MAKELPARAM(50, WORD(-10)));
    EXPECT_EQ(SendMessageA(upDown, UDM_GETRANGE, 0, 0), LRESULT(MAKELONG(50, WORD(-10))));
    EXPECT_EQ(TextOf(m_edit), "80");
    EXPECT_EQ(SendMessageA(upDown, UDM_GETPOS, 0, 0), LRESULT(MAKELONG(80, 1))); // kept, but out of the new range
    // Setting a position clamps it, unlike changing the range: -20 becomes the lower end, -10.
    SendMessageA(upDown, UDM_SETPOS, 0, MAKELPARAM(WORD(-20), 0));
    EXPECT_EQ(TextOf(m_edit), "-10");
    // A range given upside down: "up" still moves toward the upper end.
    SendMessageA(upDown, UDM_SETRANGE, 0, MAKELPARAM(0, 10));
    SendMessageA(upDown, UDM_SETPOS, 0, MAKELPARAM(5, 0));
    // The upper end is 0 here, so one step up from 5 gives 4.
    PressArrow(upDown, true);
    Display().Release();
    Settle();
    EXPECT_EQ(TextOf(m_edit), "4");
}

TEST_P(UpDownTest, AutoBuddyAlignsAtTheBuddysRightEdge)
{
    HWND upDown = StandardUpDown();
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(upDown, UDM_GETBUDDY, 0, 0)), m_edit);
    auto rectIn = [&](HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        // A null source window means screen coordinates. Mapping two points converts both corners
        // of the rectangle in one call.
        MapWindowPoints(nullptr, m_parent, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    // Edit at 10..70 × 10..31; the up-down keeps its 16 px and covers 2 px of the edit.
    RECT r = rectIn(upDown);
    EXPECT_EQ(r.left, 54);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 70);
    EXPECT_EQ(r.bottom, 31);
    r = rectIn(m_edit);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 56);
    EXPECT_EQ(r.bottom, 31);

    HWND other = CreateWindowExA(0, GetParam(), "", WS_CHILD | WS_VISIBLE | WS_BORDER, 100, 50, 80, 25, m_parent,
                                 reinterpret_cast<HMENU>(12), nullptr, nullptr);
    // UDM_SETBUDDY returns the buddy it replaces.
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(other), 0)), m_edit);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(upDown, UDM_GETBUDDY, 0, 0)), other);
    r = rectIn(upDown);
    // The new edit spans 100 to 180, so the 16 px up-down starts at 164. The edit is cut to end at
    // 166, which keeps the 2 px overlap.
    EXPECT_EQ(r.left, 164);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 180);
    EXPECT_EQ(r.bottom, 75);
    EXPECT_EQ(rectIn(other).right, 166);
}

TEST_P(UpDownTest, ArrowClicksStepFromTheTypedValueAndStopAtTheEnd)
{
    HWND upDown = StandardUpDown();
    SendMessageA(upDown, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
    struct Case {
        const char* text; // in the buddy before the click
        bool up;
        std::vector<Message> expected;
    };
    // A step: the new text, the position to the parent, and the end of the press.
    auto step = [&](int pos) {
        // The text changes before the parent hears the position, so a handler that reads the buddy
        // already finds the new value.
        return std::vector<Message>{EnChange(m_edit, std::to_string(pos)), Scroll(upDown, SB_THUMBPOSITION, pos),
                                     Scroll(upDown, SB_ENDSCROLL, pos)};
    };
    const Case cases[] = {
        {"98", true, step(99)},
        {"99", true, step(100)},
        {"100", true, {Scroll(upDown, SB_ENDSCROLL, 100)}}, // the end: no text written, no step
        {"42", false, step(41)},                             // the typed value is the base
        {"0", false, {Scroll(upDown, SB_ENDSCROLL, 0)}},
        {"x", true, step(1)}, // unusable text: from the last position (0)
    };
    // The position carries over from row to row. The last row steps to 1 only because the row
    // before it left 0.
    for (const Case& c : cases) {
        SetText(c.text);
        PressArrow(upDown, c.up);
        Display().Release();
        Settle();
        ExpectSequence(Log(), c.expected, "text \"" + std::string(c.text) + "\", " + (c.up ? "up" : "down"));
    }
}

TEST_P(UpDownTest, HoldingAnArrowRepeatsAndShowsItPressed)
{
    HWND upDown = StandardUpDown();
    SendMessageA(upDown, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
    SendMessageA(upDown, UDM_SETPOS, 0, MAKELPARAM(10, 0));
    Settle();
    // Column 8 is the middle of the default width of 16 px.
    const int middle = 8, bottom = ClientHeight(upDown) - 1;
    EXPECT_EQ(ScreenPixel(upDown, middle, 0), RGB(255, 255, 255)); // raised: highlight above, dark below
    EXPECT_EQ(ScreenPixel(upDown, middle, bottom), RGB(0, 0, 0));
    // UDM_SETPOS has just written the buddy, and that EN_CHANGE is not part of the expected
    // sequence.
    Recorder().Clear();
    PressArrow(upDown, false);
    // 675 ms lies midway between the repeats at 650 and 700 ms, so a small timing shift does not
    // change the number of steps.
    RunFor(675); // a step at once, then at 400 ms and every 50 ms: 450 ... 650
    EXPECT_EQ(ScreenPixel(upDown, middle, bottom), RGB(128, 128, 128)); // the lower half pressed: a shadow frame
    Display().Release();
    Settle();
    std::vector<Message> expected;
    // One step on the press and six repeats, at 400, 450, 500, 550, 600 and 650 ms, take the
    // position from 10 to 3.
    for (int pos = 9; pos >= 3; --pos) {
        expected.push_back(EnChange(m_edit, std::to_string(pos)));
        expected.push_back(Scroll(upDown, SB_THUMBPOSITION, pos));
    }
    // The end of scrolling is reported once, on release, and not after each repeat.
    expected.push_back(Scroll(upDown, SB_ENDSCROLL, 3));
    ExpectSequence(Log(), expected);
    EXPECT_EQ(SendMessageA(upDown, UDM_GETPOS, 0, 0), 3);
    EXPECT_EQ(ScreenPixel(upDown, middle, bottom), RGB(0, 0, 0));
}

TEST_P(UpDownTest, ArrowKeysInTheBuddyStepUntilTheUpDownIsGone)
{
    HWND upDown = StandardUpDown();
    const LONG_PTR hooked = GetWindowLongA(m_edit, GWL_WNDPROC);
    WNDCLASSA wc{};
    GetClassInfoA(nullptr, GetParam(), &wc);
    // UDS_ARROWKEYS replaces the buddy's window procedure, so it must differ from the one its
    // class was registered with.
    EXPECT_NE(hooked, reinterpret_cast<LONG_PTR>(wc.lpfnWndProc));
    // Asking for the arrows keeps a dialog from using them to move the focus. TestEdit has no
    // answer of its own to this message.
    EXPECT_TRUE(SendMessageA(m_edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS);
    SendMessageA(upDown, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
    SetFocus(m_edit);
    // No position is set, so the first key has to start from the typed 20.
    SetText("20");
    Display().Key(VK_UP);
    Display().Key(VK_UP);
    Display().Key(VK_DOWN);
    Settle();
    // Each key press produces the same three messages as an arrow click, including its own
    // SB_ENDSCROLL.
    const std::vector<Message> expected = {
        EnChange(m_edit, "21"), Scroll(upDown, SB_THUMBPOSITION, 21), Scroll(upDown, SB_ENDSCROLL, 21),
        EnChange(m_edit, "22"), Scroll(upDown, SB_THUMBPOSITION, 22), Scroll(upDown, SB_ENDSCROLL, 22),
        EnChange(m_edit, "21"), Scroll(upDown, SB_THUMBPOSITION, 21), Scroll(upDown, SB_ENDSCROLL, 21),
    };
    ExpectSequence(Log(), expected);
    EXPECT_EQ(GetFocus(), m_edit); // the up-down takes no focus

    DestroyWindow(upDown);
    // The buddy outlives the up-down here, so its class procedure must be back in place. Otherwise
    // the next key would go to a procedure whose up-down is gone.
    EXPECT_EQ(GetWindowLongA(m_edit, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(wc.lpfnWndProc));
    Recorder().Clear();
    Display().Key(VK_UP);
    Settle();
    EXPECT_EQ(TextOf(m_edit), "21");
    EXPECT_TRUE(Log().empty());
}

TEST_P(UpDownTest, HorizontalStepsRightAndNotifiesWithHScroll)
{
    // With no alignment style the control keeps its own 30 by 10 px, so the click at (25, 5) falls
    // in its right half.
    HWND upDown = CreateUpDown(UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_HORZ | UDS_WRAP, 30);
    SendMessageA(upDown, UDM_SETRANGE, 0, MAKELPARAM(3, 1));
    SendMessageA(upDown, UDM_SETPOS, 0, MAKELPARAM(3, 0));
    Recorder().Clear();
    Click(upDown, 25, 5); // right half: up, wrapping past the upper end
    Settle();
    // The range is 1 to 3, so a step up from 3 wraps to 1. UDS_HORZ turns the notification into
    // WM_HSCROLL, while the codes stay the same.
    ExpectSequence(Log(), {EnChange(m_edit, "1"), Scroll(upDown, SB_THUMBPOSITION, 1, WM_HSCROLL),
                           Scroll(upDown, SB_ENDSCROLL, 1, WM_HSCROLL)});
}

// The class name becomes the test's suffix, and GoogleTest accepts only letters, digits and
// underscores there. A buddy class with other characters in its name would need converting.
INSTANTIATE_TEST_SUITE_P(Buddies, UpDownTest, ::testing::Values("TestEdit", WC_EDIT),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

// The classic look in a dialog, enabled and disabled, for a person to look at.
class UpDownLookTest : public HeadlessTest {};

TEST_F(UpDownLookTest, DisabledArrowsAreGreyed)
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
    dialog.cx = 120;
    dialog.cy = 50;
    dialog.title = "Up-down";
    // Each up-down must come straight after its edit in the item list, because UDS_AUTOBUDDY picks
    // the window before it.
    const DWORD spin = WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS;
    dialog.items = {
        {WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 10, 10, 40, 14, 100, WC_EDIT, "25"},
        {spin, 0, 0, 0, 11, 14, 101, UPDOWN_CLASS, ""},
        {WS_CHILD | WS_VISIBLE | WS_BORDER | WS_DISABLED, 0, 64, 10, 40, 14, 102, WC_EDIT, "7"},
        {spin | WS_DISABLED, 0, 0, 0, 11, 14, 103, UPDOWN_CLASS, ""},
    };
    HWND hwnd = CreateDialogIndirectParamA(nullptr, &dialog, nullptr,
                                           [](HWND, UINT, WPARAM, LPARAM) -> LONG_PTR { return FALSE; }, 0);
    ASSERT_TRUE(hwnd);
    HWND enabled = GetDlgItem(hwnd, 101), disabled = GetDlgItem(hwnd, 103);
    SendMessageA(enabled, UDM_SETRANGE, 0, MAKELPARAM(100, 0)); // the classic default runs from 100 down to 0
    Hover(enabled, -1, 3);
    Display().Press(); // held, to show a pressed arrow
    // 100 ms is well short of the 400 ms before the first repeat, so holding the button makes one
    // step only.
    RunFor(100);
    // Inside the two buttons' edges: black arrow pixels only when enabled, grey ones when not.
    auto countColour = [](HWND upDown, COLORREF colour) {
        RECT c{};
        GetClientRect(upDown, &c);
        int count = 0;
        // Rows within 2 px of the middle are skipped below, as the two buttons' edges meet there.
        // At a height of 21 those are rows 8 to 12.
        for (int y = 2; y < c.bottom - 2; ++y)
            for (int x = 2; x < c.right - 2; ++x)
                if (std::abs(y - c.bottom / 2) > 2)
                    count += ScreenPixel(upDown, x, y) == colour;
        return count;
    };
    EXPECT_GT(countColour(enabled, RGB(0, 0, 0)), 0);
    EXPECT_EQ(countColour(disabled, RGB(0, 0, 0)), 0);
    // Finding no black would also be true of a blank button, so grey pixels have to be present
    // too.
    EXPECT_GT(countColour(disabled, RGB(128, 128, 128)), 0);
    // The picture is taken before the release, while the upper arrow is still pressed.
    const std::string png = SaveScreenshot(hwnd, "updown_states");
    std::cout << "screenshot: " << png << "\n";
    Display().Release();
    Settle();
    char text[16] = {};
    GetDlgItemTextA(hwnd, 100, text, sizeof text);
    // The typed 25 plus the single step of the press.
    EXPECT_STREQ(text, "26");
}

} // namespace
