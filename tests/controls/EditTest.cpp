/*
 * Drives single-line edit controls inside a real dialog by simulated keyboard, mouse and window
 * messages, then checks text, selection, clipboard, notifications and painted pixels. The fixture
 * builds a dialog with two edits. Its dialog procedure logs each WM_COMMAND from a control
 * together with the text the edit holds at that moment, and may then run a hook that acts on the
 * edit from inside the notification. Simulated input only queues work, so a test pumps before it
 * looks at the result, while messages sent directly take effect inside the call. The log and the
 * hook are shared by the tests, so set-up resets them, and a test clears the log again once its
 * own preparation has made noise. Offsets into text are counted in bytes, so é takes two.
 */
#include "platform/controls/Controls.h"
#include "platform/controls/Edit.h"
#include "tests/support/HeadlessTest.h"
#include "tests/support/MessageRecorder.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using platform::controls::kCaretBlinkMs;
using platform::controls::kEditMargin;
using testing_support::ExpectSequence;
using testing_support::Message;
using testing_support::Recorder;

namespace {

constexpr int kFirst = 100;
constexpr int kSecond = 101;
// Screen pixels are compared with these for exact equality, so a shade that is off by one counts
// as a different colour.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kFace = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kNavy = RGB(0, 0, 0x80);

// Reads at most 511 bytes, and a longer text comes back cut. It also runs inside notifications as
// the recorder's read-back, so it must not change the edit.
std::string Text(HWND hwnd)
{
    char buffer[512] = {};
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

// Runs inside the dialog's WM_COMMAND handling, while the edit's own call is still in progress. It
// outlives a single test, so both SetUp and TearDown reset it.
std::function<void(HWND, WORD)> s_onCommand;

// The dialog records what it hears from its edits, with the text read back inside each
// notification.
LONG_PTR RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // TRUE lets the dialog manager give the focus to the first tab stop, which SetUp asserts is
    // the first edit.
    if (message == WM_INITDIALOG)
        return TRUE;
    // A control's notification carries its window handle in lParam; commands from menus and
    // accelerators have zero there and are left out of the log.
    if (message != WM_COMMAND || !lParam)
        return FALSE;
    HWND edit = reinterpret_cast<HWND>(lParam);
    // Recording comes before the hook, so a change made by the hook is logged after the one that
    // caused it: "bad", then "good".
    Recorder().Record(dialog, message, wParam, lParam);
    if (s_onCommand)
        s_onCommand(edit, HIWORD(wParam));
    return TRUE;
}

// Bit flags, so Shift and Ctrl can be combined in one value.
enum Modifiers { kPlain = 0, kShift = 1, kCtrl = 2 };

// The members are public because the table-driven tests hold lambdas that take an EditTest&, and a
// derived test class may not reach protected members through a reference to its base.
class EditTest : public HeadlessTest {
public:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        platform::controls::RegisterEditClass(); // named here, so the linker keeps the class
        Recorder().Watch({WM_COMMAND});
        // The lParam of a WM_COMMAND from a control is the edit itself, so each logged message
        // keeps the text as it was during the notification, not as it is when the test compares.
        Recorder().SetReadBack([](HWND, UINT, WPARAM, LPARAM lParam) { return Text(reinterpret_cast<HWND>(lParam)); });
        s_onCommand = nullptr;
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
        t.cx = 140;
        t.cy = 120;
        t.title = "Edit";
        t.fontName = "MS Sans Serif";
        t.pointSize = 8;
        t.items = {{WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 8, 8, 80, 12, kFirst, "Edit", ""},
                   {WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 8, 26, 80, 12, kSecond, "Edit", "second"}};
        m_dialog = CreateDialogIndirectParamA(nullptr, &t, nullptr, RecordingDialogProc, 0);
        ASSERT_NE(m_dialog, nullptr);
        m_edit = GetDlgItem(m_dialog, kFirst);
        Pump();
        ASSERT_EQ(GetFocus(), m_edit);
        // Creating the dialog and focusing the first edit can already notify, so the log starts
        // empty only from here.
        Recorder().Clear();
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so a notification sent during that work can't
        // run a test's lambda.
        s_onCommand = nullptr;
        HeadlessTest::TearDown();
    }

    // Runs what is queued as the program's dialog loop would, timers aside.
    void Pump()
    {
        MSG msg;
        // The bound keeps a window that is never validated, and so gets WM_PAINT again and again,
        // from hanging the test. WM_TIMER is taken off the queue and dropped, so pumping does no
        // timer work; tests that need time to pass call RunFor. The dialog goes along with each
        // message so that dialog keys such as Tab are handled.
        for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
            if (msg.message != WM_TIMER)
                Dispatch(msg, m_dialog);
    }
    void Type(const std::string& text)
    {
        Display().Type(text);
        Pump();
    }
    void Press(int key, int modifiers = kPlain)
    {
        // Walks the two modifier keys and presses those whose flag is set; the loop after the key
        // releases the same ones, so nothing stays held for the next step.
        for (int held : {VK_SHIFT, VK_CONTROL})
            if (modifiers & (held == VK_SHIFT ? kShift : kCtrl))
                Display().KeyDown(held);
        Pump(); // the modifiers are down before the key comes
        Display().Key(key);
        Pump();
        for (int held : {VK_SHIFT, VK_CONTROL})
            if (modifiers & (held == VK_SHIFT ? kShift : kCtrl))
                Display().KeyUp(held);
        Pump();
    }
    static std::pair<DWORD, DWORD> Sel(HWND edit)
    {
        // 99 lies beyond the texts whose selection is read here, so an edit that fills in nothing
        // can't pass for an empty selection at 0.
        DWORD start = 99, end = 99;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    // The order of the ends matters: the caret goes to `end`, so (6, 4) selects bytes 4 to 6 with
    // the caret at 4. A -1 is passed through as all bits set, which EM_SETSEL treats specially.
    static void SetSel(HWND edit, int start, int end) { SendMessageA(edit, EM_SETSEL, WPARAM(start), LPARAM(end)); }
    // Client x of the caret placed after `prefix` (text not scrolled), from the edit's own font.
    static int TextX(HWND edit, const std::string& prefix)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        // A fresh memory DC holds the system font, whose widths would not match what the edit
        // draws. The old font goes back before the DC is deleted, so the edit's font is not left
        // selected in it.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32A(dc, prefix.data(), int(prefix.size()), &size);
        SelectObject(dc, old);
        DeleteDC(dc);
        return kEditMargin + size.cx;
    }
    // Height of a text line in the edit's font, ascent plus descent. Caret detection uses it as
    // the threshold, and the colour test as the number of pixels in the caret.
    static int LineHeight(HWND edit)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0)));
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        SelectObject(dc, old);
        DeleteDC(dc);
        return metrics.tmHeight;
    }
    // Client columns where a line of the text colour runs a whole text line high: the caret.
    static std::vector<int> CaretColumns(HWND edit)
    {
        RECT client{};
        GetClientRect(edit, &client);
        std::vector<int> columns;
        for (int x = 0; x < client.right; ++x) {
            int run = 0, longest = 0;
            for (int y = 0; y < client.bottom; ++y) {
                // Any other colour ends the run, so only unbroken black counts. With a line height
                // of 13, a letter stem of 9 pixels is passed over and a run of 13 is taken for the
                // caret.
                run = ScreenPixel(edit, x, y) == kBlack ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            if (longest >= LineHeight(edit))
                columns.push_back(x);
        }
        return columns;
    }
    // Counts exact matches over the whole client area, so a focused edit's caret is included along
    // with the letters.
    static int CountPixels(HWND edit, COLORREF color)
    {
        RECT client{};
        GetClientRect(edit, &client);
        int count = 0;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                count += ScreenPixel(edit, x, y) == color;
        return count;
    }
    // Position and width are in pixels here, unlike the dialog units of the template. The edit is
    // a child of the dialog, so its notifications reach the same log and it goes away with the
    // dialog unless destroyed earlier.
    HWND AddEdit(DWORD style, const char* text, int x, int y, int width)
    {
        HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", text, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | style, x,
                                    y, width, 20, m_dialog, nullptr, nullptr, nullptr);
        // A window made with CreateWindowExA doesn't take on the dialog's font by itself, so it is
        // passed on explicitly.
        SendMessageA(edit, WM_SETFONT, WPARAM(SendMessageA(m_dialog, WM_GETFONT, 0, 0)), FALSE);
        return edit;
    }

    // What the dialog hears from one of its edits, with the edit's text at that moment.
    Message Note(int id, WORD code, const std::string& text) const
    {
        // The handle is looked up at the time of the call, so expected messages must be built
        // while the dialog exists.
        return testing_support::Notification(m_dialog, GetDlgItem(m_dialog, id), code, text);
    }
    Message Change(const std::string& text) const { return Note(kFirst, EN_CHANGE, text); }

    HWND m_dialog = nullptr;
    HWND m_edit = nullptr;
};

} // namespace

// Code-driven actions are checked before anything is pumped: their EN_CHANGE is sent inside the call.
TEST_F(EditTest, EachTextChangeSendsOneEnChangeInsideTheCall)
{
    struct Case {
        const char* name;
        const char* initial;
        int selStart, selEnd;
        std::function<void(EditTest&)> action;
        std::vector<Message> expected;
    };
    // Offsets are those before the action: replacing bytes 1 to 2 of "abc" with "xy" gives "axyc".
    // An empty list demands silence, as for Backspace at offset 0 where there is nothing to
    // remove, whereas setting the same text again still notifies.
    const std::vector<Case> cases = {
        {"typing 12", "", 0, 0, [](EditTest& t) { t.Type("12"); }, {Change("1"), Change("12")}},
        {"typing é is one change", "", 0, 0, [](EditTest& t) { t.Type("é"); }, {Change("é")}},
        {"WM_SETTEXT", "old", 0, 0, [](EditTest& t) { SetWindowTextA(t.m_edit, "new"); }, {Change("new")}},
        {"WM_SETTEXT, same text", "same", 0, 0, [](EditTest& t) { SetWindowTextA(t.m_edit, "same"); },
         {Change("same")}},
        {"EM_REPLACESEL", "abc", 1, 2,
         [](EditTest& t) { SendMessageA(t.m_edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("xy")); },
         {Change("axyc")}},
        {"WM_PASTE drops line breaks", "ac", 1, 1,
         [](EditTest& t) {
             // Three line-break characters are dropped, leaving "bb" to go between a and c.
             SetClipboardTextA("b\r\nb\n");
             SendMessageA(t.m_edit, WM_PASTE, 0, 0);
         },
         {Change("abbc")}},
        {"WM_CLEAR", "abc", 0, 2, [](EditTest& t) { SendMessageA(t.m_edit, WM_CLEAR, 0, 0); }, {Change("c")}},
        {"Backspace at the start", "abc", 0, 0, [](EditTest& t) { t.Press(VK_BACK); }, {}},
        {"Delete at the end", "abc", 3, 3, [](EditTest& t) { t.Press(VK_DELETE); }, {}},
        {"Backspace", "abc", 3, 3, [](EditTest& t) { t.Press(VK_BACK); }, {Change("ab")}},
        {"moving the caret", "abc", 1, 1, [](EditTest& t) { t.Press(VK_RIGHT, kShift); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWindowTextA(m_edit, c.initial);
        SetSel(m_edit, c.selStart, c.selEnd);
        // Setting the initial text sends its own EN_CHANGE, which must not be counted as part of
        // the action.
        Recorder().Clear();
        c.action(*this);
        ExpectSequence(Recorder().Log(), c.expected);
    }
}

TEST_F(EditTest, HandlerRewritingTheTextInsideEnChangeWins)
{
    // The rewrite sends a nested EN_CHANGE and so runs this hook again; the test for "bad" ends
    // the recursion, because the text is "good" by then. The outer call must not put its own text
    // back when it resumes.
    s_onCommand = [](HWND edit, WORD code) {
        if (code == EN_CHANGE && Text(edit) == "bad")
            SetWindowTextA(edit, "good");
    };
    SetWindowTextA(m_edit, "bad");
    ExpectSequence(Recorder().Log(), {Change("bad"), Change("good")});
    EXPECT_EQ(Text(m_edit), "good");

    SetWindowTextA(m_edit, "");
    Recorder().Clear();
    Type("bad");
    ExpectSequence(Recorder().Log(), {Change("b"), Change("ba"), Change("bad"), Change("good")});
    EXPECT_EQ(Text(m_edit), "good");
    // "bad" has 3 bytes and "good" has 4, so a length left over from the outer change would show
    // here.
    EXPECT_EQ(GetWindowTextLengthA(m_edit), 4);
}

TEST_F(EditTest, KeysEditTheTextAndMoveTheCaretAndSelection)
{
    // One step of a case: if `typed` is set it is typed and the key is ignored, otherwise the key
    // is pressed with its modifiers.
    struct Input {
        int key;
        int modifiers;
        const char* typed;
    };
    auto key = [](int vk, int modifiers = kPlain) { return Input{vk, modifiers, nullptr}; };
    auto type = [](const char* text) { return Input{0, kPlain, text}; };
    struct Case {
        const char* name;
        const char* initial;
        int selStart, selEnd;
        std::vector<Input> steps;
        const char* text;
        DWORD start, end;
    };
    // Some rows depend on which end holds the caret. Selecting (6, 4) puts the caret at 4, so
    // Shift+Right gives 5 to 6. Ctrl+Right twice goes 0, 4, 8 and Ctrl+Left returns to 4. In
    // "aéb", Left from 3 skips both bytes of é to 1, and X then leaves the caret at 2. In the last
    // row, the literal is split because a following b or c would otherwise be read as part of the
    // hex escape.
    const std::vector<Case> cases = {
        {"Backspace", "abcdef", 3, 3, {key(VK_BACK)}, "abdef", 2, 2},
        {"Delete", "abcdef", 3, 3, {key(VK_DELETE)}, "abcef", 3, 3},
        {"Home, then type", "abcdef", 3, 3, {key(VK_HOME), type("X")}, "Xabcdef", 1, 1},
        {"End, then type", "abcdef", 1, 1, {key(VK_END), type("X")}, "abcdefX", 7, 7},
        {"Left and Right", "abcdef", 3, 3, {key(VK_LEFT), key(VK_LEFT), key(VK_RIGHT)}, "abcdef", 2, 2},
        {"Shift+Left twice from the end", "abcdef", 6, 6, {key(VK_LEFT, kShift), key(VK_LEFT, kShift)}, "abcdef", 4, 6},
        {"Shift+Right moves the caret end only", "abcdef", 6, 4, {key(VK_RIGHT, kShift)}, "abcdef", 5, 6},
        {"Shift+Home, Backspace", "abcdef", 3, 3, {key(VK_HOME, kShift), key(VK_BACK)}, "def", 0, 0},
        {"Shift+End, Delete", "abcdef", 2, 2, {key(VK_END, kShift), key(VK_DELETE)}, "ab", 2, 2},
        {"Ctrl+A, then type", "abcdef", 2, 2, {key('A', kCtrl), type("z")}, "z", 1, 1},
        {"typing replaces the selection", "abcdef", 1, 5, {type("XY")}, "aXYf", 3, 3},
        {"Left collapses a selection to its start", "abcdef", 1, 4, {key(VK_LEFT)}, "abcdef", 1, 1},
        {"Right collapses a selection to its end", "abcdef", 1, 4, {key(VK_RIGHT)}, "abcdef", 4, 4},
        {"Up and Down do nothing", "abcdef", 3, 3, {key(VK_UP), key(VK_DOWN)}, "abcdef", 3, 3},
        {"Ctrl+Right and Ctrl+Left by word", "one two three", 0, 0, {key(VK_RIGHT, kCtrl), key(VK_RIGHT, kCtrl),
                                                                    key(VK_LEFT, kCtrl)}, "one two three", 4, 4},
        {"Backspace removes all of é", "aé", 3, 3, {key(VK_BACK)}, "a", 1, 1},
        {"Delete removes all of é", "éa", 0, 0, {key(VK_DELETE)}, "a", 0, 0},
        {"Left steps over é", "aéb", 3, 3, {key(VK_LEFT), type("X")}, "aXéb", 2, 2},
        {"Enter, Escape and Tab characters are not typed", "ab", 2, 2, {type("\r\x1b\t")}, "ab", 2, 2},
        {"an overlong form or a surrogate is not typed", "", 0, 0, {type("a\xE0\x80\x80" "b\xED\xA0\x80" "c")},
         "abc", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWindowTextA(m_edit, c.initial);
        SetSel(m_edit, c.selStart, c.selEnd);
        for (const Input& step : c.steps) {
            if (step.typed)
                Type(step.typed);
            else
                Press(step.key, step.modifiers);
        }
        EXPECT_EQ(Text(m_edit), c.text);
        EXPECT_EQ(Sel(m_edit), std::make_pair(c.start, c.end));
        // Up and Down are keys with which a dialog moves between controls, so the edit must claim
        // them to keep the focus.
        EXPECT_EQ(GetFocus(), m_edit);
    }
}

TEST_F(EditTest, CopyCutAndPasteGoThroughTheClipboard)
{
    SetWindowTextA(m_edit, "hello world");
    SetSel(m_edit, 0, 5);
    Press('C', kCtrl);
    EXPECT_EQ(GetClipboardTextA(), "hello");
    EXPECT_EQ(Text(m_edit), "hello world");
    // Bytes 5 to 11 are " world" with its leading space; pasted at the start, these 6 bytes leave
    // the caret at 6.
    SetSel(m_edit, 5, 11);
    Press('X', kCtrl);
    EXPECT_EQ(GetClipboardTextA(), " world");
    EXPECT_EQ(Text(m_edit), "hello");
    Press(VK_HOME);
    Press('V', kCtrl);
    EXPECT_EQ(Text(m_edit), " worldhello");
    EXPECT_EQ(Sel(m_edit), std::make_pair(DWORD(6), DWORD(6)));

    // The messages do the same; nothing selected, nothing copied.
    SetClipboardTextA("kept");
    SendMessageA(m_edit, WM_COPY, 0, 0);
    EXPECT_EQ(GetClipboardTextA(), "kept");
    // Cutting the first 6 bytes leaves the caret at 0, so the paste that follows restores the same
    // text.
    SetSel(m_edit, 0, 6);
    SendMessageA(m_edit, WM_CUT, 0, 0);
    EXPECT_EQ(GetClipboardTextA(), " world");
    EXPECT_EQ(Text(m_edit), "hello");
    SendMessageA(m_edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(m_edit), " worldhello");
}

TEST_F(EditTest, ReadOnlyNumberAndLimitRefuseWhatTheyForbid)
{
    struct Case {
        const char* name;
        DWORD style;
        WPARAM limit;
        const char* typed;
        const char* text;
        int changes;
    };
    // A limit of 0 asks for the largest limit, so the first two rows are ruled by their style
    // alone. With a limit of 2, a takes one byte, é would bring the total to 3 and is refused
    // whole, and b still fits. Each accepted character makes one change.
    const std::vector<Case> cases = {
        {"ES_NUMBER takes digits only", ES_NUMBER, 0, "1a2-", "12", 2},
        {"ES_READONLY takes nothing", ES_READONLY, 0, "abc", "", 0},
        {"EM_LIMITTEXT stops typing", 0, 3, "abcde", "abc", 3},
        {"the limit counts bytes, whole characters only", 0, 2, "aéb", "ab", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = AddEdit(c.style, "", 10, 80, 100);
        SendMessageA(edit, EM_LIMITTEXT, c.limit, 0);
        SetFocus(edit);
        Pump();
        // Moving the focus to the new edit has notified the dialog, so that is cleared before
        // typing.
        Recorder().Clear();
        Type(c.typed);
        EXPECT_EQ(Text(edit), c.text);
        const auto& heard = Recorder().Log();
        // Only EN_CHANGE is counted, so other notifications in the log don't affect the result.
        EXPECT_EQ(int(std::count_if(heard.begin(), heard.end(),
                                    [](const Message& m) { return HIWORD(m.wParam) == EN_CHANGE; })),
                  c.changes);
        DestroyWindow(edit);
    }
    // The limit holds for EM_REPLACESEL and paste, not for WM_SETTEXT; read-only refuses cut and paste.
    SendMessageA(m_edit, EM_LIMITTEXT, 4, 0);
    SetWindowTextA(m_edit, "abcdef");
    EXPECT_EQ(Text(m_edit), "abcdef");
    SetWindowTextA(m_edit, "ab");
    SetSel(m_edit, 2, 2);
    // Two bytes of room are left, so only "cd" of "cdef" goes in.
    SendMessageA(m_edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("cdef"));
    EXPECT_EQ(Text(m_edit), "abcd");
    SendMessageA(m_edit, EM_SETREADONLY, TRUE, 0);
    // The last edit of the loop had the focus and is destroyed, and the key presses below go to
    // whichever window has it.
    SetFocus(m_edit);
    SetSel(m_edit, 0, 2);
    // A known value on the clipboard, so finding "ab" there at the end proves that Ctrl+C copied
    // it.
    SetClipboardTextA("x");
    SendMessageA(m_edit, WM_CUT, 0, 0);
    SendMessageA(m_edit, WM_PASTE, 0, 0);
    Press(VK_BACK);
    Type("y");
    EXPECT_EQ(Text(m_edit), "abcd");
    Press('C', kCtrl);
    EXPECT_EQ(GetClipboardTextA(), "ab"); // copying still works
}

TEST_F(EditTest, SetSelOrdersAndClampsTheEndsAndGetSelReportsThem)
{
    SetWindowTextA(m_edit, "aébc"); // é is bytes 1 and 2
    struct Case {
        int start, end;
        DWORD selStart, selEnd;
    };
    // The text is 5 bytes long: 10 and 20 are both clamped to 5, and 0 to -1 selects everything.
    // Offset 2 falls between the two bytes of é and moves back to 1, so (2, 4) becomes 1 to 4.
    for (const Case c : {Case{1, 3, 1, 3}, Case{3, 1, 1, 3}, Case{0, -1, 0, 5}, Case{2, 4, 1, 4}, Case{10, 20, 5, 5},
                         Case{4, 4, 4, 4}}) {
        SCOPED_TRACE(testing::Message() << c.start << ", " << c.end);
        SetSel(m_edit, c.start, c.end);
        DWORD start = 99, end = 99;
        const LRESULT packed = SendMessageA(m_edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                            reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, c.selStart);
        EXPECT_EQ(end, c.selEnd);
        // The return value packs the start in the low word and the end in the high word, and must
        // be the same when null is passed for both pointers.
        EXPECT_EQ(packed, LRESULT(MAKELONG(WORD(c.selStart), WORD(c.selEnd))));
        EXPECT_EQ(SendMessageA(m_edit, EM_GETSEL, 0, 0), packed);
    }
    SetSel(m_edit, 1, 3);
    SetSel(m_edit, -1, 0); // removes the selection, the caret stays
    EXPECT_EQ(Sel(m_edit), std::make_pair(DWORD(3), DWORD(3)));
    // The caret is at 1 and the fixed end at 4; Shift+Right then takes the caret over both bytes
    // of é to 3, leaving 3 to 4 selected.
    SetSel(m_edit, 4, 1); // the caret is at the end given
    Press(VK_RIGHT, kShift);
    EXPECT_EQ(Sel(m_edit), std::make_pair(DWORD(3), DWORD(4)));
    // DLGC_WANTTAB is absent, so Tab stays with the dialog; DLGC_HASSETSEL tells the dialog it can
    // select the text when tabbing in.
    EXPECT_EQ(SendMessageA(m_edit, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}

TEST_F(EditTest, ClickPlacesTheCaretDragSelectsDoubleClickSelectsAWord)
{
    SetWindowTextA(m_edit, "abcdef");
    const int y = 8;
    // The focus starts in the other edit so that the click has to bring it over, which also puts
    // both focus notifications in the log.
    SetFocus(GetDlgItem(m_dialog, kSecond));
    Pump();
    Recorder().Clear();
    Click(m_edit, TextX(m_edit, "abc") + 1, y); // nearest boundary: after c
    Pump();
    EXPECT_EQ(GetFocus(), m_edit);
    EXPECT_EQ(Sel(m_edit), std::make_pair(DWORD(3), DWORD(3))); // a click does not select all
    Type("X");
    EXPECT_EQ(Text(m_edit), "abcXdef");
    ExpectSequence(Recorder().Log(),
                   {Note(kSecond, EN_KILLFOCUS, "second"), Note(kFirst, EN_SETFOCUS, "abcdef"), Change("abcXdef")});

    Display().KeyDown(VK_SHIFT);
    Pump();
    // Typing X left the caret at 4. One pixel before the gap after a, the nearest boundary is
    // still 1, so the selection runs from 1 to 4.
    Click(m_edit, TextX(m_edit, "a") - 1, y);
    Pump();
    Display().KeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(Sel(m_edit), std::make_pair(DWORD(1), DWORD(4))); // Shift+click extends from the caret

    // Drag from after b to after e, then from after d out past the left edge.
    const POINT from = ScreenPoint(m_edit, TextX(m_edit, "ab"), y);
    const POINT to = ScreenPoint(m_edit, TextX(m_edit, "abcXd"), y);
    RunFor(GetDoubleClickTime() + 10); // so that no press here makes a double click
    Display().MoveMouse(from.x, from.y);
    Display().Press();
    Pump();
    // Capture keeps mouse moves coming to the edit after the pointer leaves it, which the second
    // drag depends on; the release must give it up.
    EXPECT_EQ(GetCapture(), m_edit);
    Display().MoveMouse(to.x, to.y);
    Pump();
    Display().Release();
    Pump();
    EXPECT_EQ(Sel(m_edit), std::make_pair(DWORD(2), DWORD(5)));
    EXPECT_EQ(GetCapture(), nullptr);
    RunFor(GetDoubleClickTime() + 10);
    // Two pixels left of the gap the nearest boundary is still 5, so the drag is anchored there,
    // and leaving by the left edge takes the other end to 0.
    Display().MoveMouse(to.x - 2, to.y);
    Display().Press();
    Pump();
    Display().MoveMouse(ScreenPoint(m_edit, 0, 0).x - 15, to.y);
    Pump();
    Display().Release();
    Pump();
    EXPECT_EQ(Sel(m_edit), std::make_pair(DWORD(0), DWORD(5)));

    SetWindowTextA(m_edit, "one two, three");
    RunFor(GetDoubleClickTime() + 10);
    // The point lies within "two", bytes 4 to 7; the space before it and the comma after it stay
    // unselected.
    DoubleClick(m_edit, TextX(m_edit, "one t") + 1, y);
    Pump();
    EXPECT_EQ(Sel(m_edit), std::make_pair(DWORD(4), DWORD(7)));
}

TEST_F(EditTest, TabSelectsAllAndFocusIsNotified)
{
    Press(VK_TAB);
    HWND second = GetDlgItem(m_dialog, kSecond);
    EXPECT_EQ(GetFocus(), second);
    // Tabbing in selects the 6 bytes of "second", so the first typed letter replaces them and the
    // text goes straight to "n".
    EXPECT_EQ(Sel(second), std::make_pair(DWORD(0), DWORD(6)));
    Type("new");
    ExpectSequence(Recorder().Log(), {Note(kFirst, EN_KILLFOCUS, ""), Note(kSecond, EN_SETFOCUS, "second"),
                                      Note(kSecond, EN_CHANGE, "n"), Note(kSecond, EN_CHANGE, "ne"),
                                      Note(kSecond, EN_CHANGE, "new")});
}

TEST_F(EditTest, LongTextScrollsToKeepTheCaretVisible)
{
    RECT client{};
    GetClientRect(m_edit, &client);
    std::string text;
    // Grows the text until it is at least three client widths wide, so that the end can't be
    // visible without scrolling, whatever the font.
    while (TextX(m_edit, text) < 3 * client.right)
        text += "0123456789";
    SetWindowTextA(m_edit, text.c_str());
    Pump();
    EXPECT_EQ(CaretColumns(m_edit), std::vector<int>{kEditMargin}); // at the start
    Press(VK_END);
    const std::vector<int> atEnd = CaretColumns(m_edit);
    ASSERT_EQ(atEnd.size(), 1u); // without scrolling the caret would be far off to the right
    // The caret must sit within the last 8 pixels before the right margin. With a client width of
    // 120 and a margin of 2, for example, columns 110 to 117 pass.
    EXPECT_GE(atEnd[0], client.right - kEditMargin - 8);
    EXPECT_LT(atEnd[0], client.right - kEditMargin);
    Type("x");
    EXPECT_EQ(CaretColumns(m_edit).size(), 1u);
    Press(VK_HOME);
    EXPECT_EQ(CaretColumns(m_edit), std::vector<int>{kEditMargin});

    // The caret blinks: shown after each action, hidden one blink later, back after another.
    RunFor(kCaretBlinkMs + 5);
    Pump();
    EXPECT_TRUE(CaretColumns(m_edit).empty());
    RunFor(kCaretBlinkMs);
    Pump();
    EXPECT_EQ(CaretColumns(m_edit), std::vector<int>{kEditMargin});
}

TEST_F(EditTest, EachStateShowsItsColoursAndTheSelectionOnlyWithTheFocus)
{
    struct Look {
        const char* name;
        DWORD style;
        bool enabled;
        COLORREF background, ink;
    };
    const std::vector<Look> looks = {{"normal", 0, true, kWhite, kBlack},
                                     {"read-only", ES_READONLY, true, kFace, kBlack},
                                     {"disabled", 0, false, kFace, kGrey}};
    std::vector<HWND> edits;
    int y = 80;
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        HWND edit = AddEdit(look.style, look.name, 12, y, 120);
        EnableWindow(edit, look.enabled);
        y += 24;
        Pump();
        // The corner pixel lies in the margin, clear of the text, so it shows the plain
        // background.
        EXPECT_EQ(ScreenPixel(edit, 0, 0), look.background);
        EXPECT_GT(CountPixels(edit, look.ink), 0);
        if (look.ink != kBlack) {
            EXPECT_EQ(CountPixels(edit, kBlack), 0);
        }
    }
    // The long text makes the edit scroll to the caret at its end, so a selection painted without
    // the focus would turn up as navy in the visible part.
    HWND scrolled = AddEdit(0, "a long line that scrolls to show its end", 12, y, 120);
    SetSel(scrolled, 0, -1); // the caret end goes into view, also without the focus
    Pump();
    EXPECT_EQ(CountPixels(scrolled, kNavy), 0);
    // The selection shows in the selection colours while focused, and not at all without the focus.
    SetWindowTextA(m_edit, "MMMM selected");
    Press('A', kCtrl);
    EXPECT_EQ(ScreenPixel(m_edit, kEditMargin + 1, 1), kNavy);
    EXPECT_GT(CountPixels(m_edit, kWhite), 0);
    // The selected letters are white on navy, so the only black left is a caret one pixel wide and
    // one line high.
    EXPECT_EQ(CountPixels(m_edit, kBlack), LineHeight(m_edit)); // the caret only
    // Taken before the focus moves away, while the selection is still painted.
    SaveScreenshot(m_dialog, "edit_states");
    SetFocus(GetDlgItem(m_dialog, kSecond));
    Pump();
    EXPECT_EQ(CountPixels(m_edit, kNavy), 0);
}
