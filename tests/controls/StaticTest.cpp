/*
 * Drives a static control in a real dialog and checks its click notifications, its painting, and
 * its text and font. A test builds its dialog with MakeStatic, which empties the recorder last, so
 * the log then holds only what the test causes. The click test compares that log with an expected
 * sequence, while the painting tests read screen pixels, directly or through InkOf. The subclass
 * procedure shares its saved procedure and click counter with the tests through file-level
 * variables, so the counter has to be reset before each use.
 */
#include "tests/support/HeadlessTest.h"
#include "tests/support/MessageRecorder.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using testing_support::ExpectSequence;
using testing_support::Message;
using testing_support::MessageRecorder;
using testing_support::Notification;
using testing_support::Recorder;

namespace {

// What the parent dialog hears: its commands, and the clicks that reach it (wherever they are).
void HearCommandsAndClicks()
{
    // The press is kept without its parameters, so an expected entry needs no coordinates or key
    // flags.
    Recorder().SetFilter([](HWND, UINT message, WPARAM, LPARAM) {
        return message == WM_COMMAND       ? MessageRecorder::Keep::All
               : message == WM_LBUTTONDOWN ? MessageRecorder::Keep::WithoutParameters
                                           : MessageRecorder::Keep::Nothing;
    });
}

// The program's way of subclassing: a procedure that hands on what it does not handle.
WNDPROC s_staticProc;
int s_subclassSawClicks;
// Every message is handed on, the counted press included, so the static still notifies its parent.
// s_staticProc must hold the previous procedure before the label gets its next message.
LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN)
        ++s_subclassSawClicks;
    return CallWindowProcA(s_staticProc, hwnd, message, wParam, lParam);
}

constexpr COLORREF kFace = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kShadow = RGB(0x80, 0x80, 0x80);

} // namespace

class StaticTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        HearCommandsAndClicks();
        s_subclassSawClicks = 0;
    }

    // A dialog holding one static (id 100) at (10, 10) dialog units.
    HWND MakeStatic(DWORD style, const char* text, short cx = 80, short cy = 20)
    {
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
        dialog.cx = 160;
        dialog.cy = 60;
        dialog.title = "Statics";
        dialog.fontName = "MS Sans Serif";
        dialog.pointSize = 8;
        // WS_VISIBLE is added here, so callers pass only the static's own bits. The size is in
        // dialog units, which is why the tests take pixel sizes from GetClientRect.
        dialog.items = {{style | WS_VISIBLE, 0, 10, 10, cx, cy, 100, WC_STATIC, text}};
        m_dialog = CreateDialogIndirectParamA(nullptr, &dialog, nullptr, testing_support::RecordingDialogProc, 0);
        // Settling comes before clearing, so that messages still pending from the creation are
        // dropped as well.
        Settle();
        Recorder().Clear();
        return GetDlgItem(m_dialog, 100);
    }

    // Where black ink lies: its columns' extent and the runs of rows holding it.
    struct Ink {
        int m_dark = 0;
        int m_grey = 0;
        // The left edge is inclusive and the right one exclusive: ink in columns 3 to 9 gives 3
        // and 10. Both stay -1 when no pixel is dark.
        int m_left = -1, m_right = -1;
        // One line of text normally makes one band. A text whose letters leave a row empty across
        // the whole line would count as two.
        int m_bands = 0;
    };
    static Ink InkOf(HWND hwnd)
    {
        RECT client{};
        GetClientRect(hwnd, &client);
        Ink ink;
        bool inBand = false;
        for (int y = 0; y < client.bottom; ++y) {
            bool rowDark = false;
            for (int x = 0; x < client.right; ++x) {
                const COLORREF c = ScreenPixel(hwnd, x, y);
                const int high = std::max({GetRValue(c), GetGValue(c), GetBValue(c)});
                const int low = std::min({GetRValue(c), GetGValue(c), GetBValue(c)});
                // Shadow grey (0x80 in each channel) is too bright for dark and counts as grey.
                // The face colour (0xC0) is neither, so the background adds nothing.
                if (high < 0x60) {
                    ++ink.m_dark;
                    rowDark = true;
                    // The starting -1 would win every min, so the first dark pixel sets the edge
                    // directly.
                    ink.m_left = ink.m_left < 0 ? x : std::min(ink.m_left, x);
                    ink.m_right = std::max(ink.m_right, x + 1);
                } else if (high < 0xA0 && low >= 0x70) {
                    ++ink.m_grey;
                }
            }
            // A band is counted on its first row only; the rows below it find inBand already set.
            if (rowDark && !inBand)
                ++ink.m_bands;
            inBand = rowDark;
        }
        return ink;
    }

    // The next MakeStatic call overwrites this handle, so the looping tests destroy the dialog at
    // the end of each round.
    HWND m_dialog = nullptr;
};

TEST_F(StaticTest, ClicksNotifyOnlyWithSsNotify)
{
    enum class Act { Click, DoubleClick };
    struct Case {
        const char* name;
        DWORD style;
        bool subclass;
        Act act;
        std::vector<WORD> codes; // notifications from the static
        bool dialogClicked;      // the press went past the static to the dialog
    };
    const std::vector<Case> cases = {
        {"SS_NOTIFY, subclassed", SS_NOTIFY, true, Act::Click, {STN_CLICKED}, false},
        {"SS_NOTIFY", SS_NOTIFY, false, Act::Click, {STN_CLICKED}, false},
        {"SS_NOTIFY, double click", SS_NOTIFY, false, Act::DoubleClick, {STN_CLICKED, STN_DBLCLK}, false},
        {"plain static lets the click through", SS_LEFT, false, Act::Click, {}, true},
        {"plain static, subclassed", SS_LEFT, true, Act::Click, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_subclassSawClicks = 0;
        HWND label = MakeStatic(c.style, "Colour");
        if (c.subclass)
            s_staticProc = reinterpret_cast<WNDPROC>(
                SetWindowLongA(label, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
        if (c.act == Act::Click)
            Click(label);
        else
            DoubleClick(label);
        Settle();
        std::vector<Message> expected;
        for (WORD code : c.codes)
            expected.push_back(Notification(m_dialog, label, code));
        if (c.dialogClicked)
            expected.push_back(testing_support::Posted(m_dialog, WM_LBUTTONDOWN));
        ExpectSequence(Recorder().Log(), expected);
        // This answer decides the click cases: HTTRANSPARENT passes the press to the window
        // beneath, here the dialog. The coordinates are 0, so the reply has to follow from the
        // style and not from the position.
        EXPECT_EQ(SendMessageA(label, WM_NCHITTEST, 0, 0), (c.style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT);
        if (c.subclass && (c.style & SS_NOTIFY)) {
            EXPECT_EQ(s_subclassSawClicks, 1) << "the press went through the subclass";
        }
        DestroyWindow(m_dialog);
    }
}

TEST_F(StaticTest, GrayRectIsAllShadow)
{
    // If the control drew this text, its pixels would differ from the shadow colour and be counted
    // below.
    HWND rect = MakeStatic(SS_GRAYRECT, "no text here", 30, 12);
    RECT client{};
    GetClientRect(rect, &client);
    int other = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            other += ScreenPixel(rect, x, y) != kShadow;
    EXPECT_EQ(other, 0) << "pixels of the grey rectangle that are not 0x808080";
    EXPECT_EQ(ScreenPixel(rect, -1, 0), kFace); // the dialog around it
    EXPECT_EQ(ScreenPixel(rect, client.right, client.bottom - 1), kFace);
}

TEST_F(StaticTest, TextIsAlignedWrappedAndGreyedAsItsStyleSays)
{
    enum class Align { Left, Center, Right };
    struct Case {
        const char* name;
        DWORD style;
        const char* text;
        short cx;
        int bands;
        Align align;
    };
    const Case cases[] = {
        {"left", SS_LEFT, "Burn rate", 80, 1, Align::Left},
        {"centred", SS_CENTER, "Burn rate", 80, 1, Align::Center},
        {"right", SS_RIGHT, "Burn rate", 80, 1, Align::Right},
        {"left, wrapped at spaces", SS_LEFT, "Flames burn around", 50, 2, Align::Left},
        {"disabled", SS_LEFT | WS_DISABLED, "Burn rate", 80, 0, Align::Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND label = MakeStatic(c.style, c.text, c.cx, 30);
        RECT client{};
        GetClientRect(label, &client);
        const Ink ink = InkOf(label);
        EXPECT_EQ(ink.m_bands, c.bands);
        EXPECT_EQ(ScreenPixel(label, client.right - 1, client.bottom - 1), kFace) << "the face colour behind";
        // Grey text leaves m_dark at 0 and the ink edges at -1, so the alignment checks below
        // would mean nothing for it.
        if (c.style & WS_DISABLED) {
            EXPECT_EQ(ink.m_dark, 0);
            EXPECT_GT(ink.m_grey, 0) << "disabled text is grey";
        } else {
            const int leftGap = ink.m_left, rightGap = client.right - ink.m_right;
            switch (c.align) {
            case Align::Left: EXPECT_LE(leftGap, 2); break;
            case Align::Right: EXPECT_LE(rightGap, 2); break;
            // The space left over may not divide evenly, so the two gaps may differ by up to 3 px.
            case Align::Center: EXPECT_LE(std::abs(leftGap - rightGap), 3); break;
            }
            // A wrapped line may nearly fill the width, so only single lines must leave a wide
            // gap. For centred text the left gap is tested; the right one is within 3 px of it.
            if (c.bands == 1) {
                EXPECT_GT(c.align == Align::Left ? rightGap : leftGap, 20) << "text sits to one side";
            }
        }
        DestroyWindow(m_dialog);
    }
}

TEST_F(StaticTest, SetTextRepaints)
{
    HWND label = MakeStatic(SS_LEFT, "");
    EXPECT_EQ(InkOf(label).m_dark, 0);
    // The empty string between two texts shows that the old ink is erased and not just painted
    // over.
    for (const char* text : {"Hello", "", "Two words"}) {
        SCOPED_TRACE(text);
        SetWindowTextA(label, text);
        Settle();
        EXPECT_EQ(InkOf(label).m_dark > 0, *text != 0);
    }
    // The font WM_SETFONT gave is what WM_GETFONT returns.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(m_dialog, WM_GETFONT, 0, 0));
    // Without this check, two null fonts would pass the comparison below.
    EXPECT_NE(font, nullptr);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)), font);
}
