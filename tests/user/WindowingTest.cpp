/*
 * Exercises the window layer without a screen: message order, timers, modal dialogs, subclassing,
 * window trees, painting, dialog units and dialog keys. Windows of the "Recorder" class log the
 * messages that the filter lets through, and a test can answer them through m_react. Time and
 * queued messages advance when a test calls Settle or RunFor or pumps messages itself, so tests
 * usually settle a new window and clear the log before the part they check. Modal dialogs block
 * the caller, so their checks are scripted beforehand and run inside the dialog's own loop.
 */
#include "tests/support/HeadlessTest.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestWindow.h"

#include <string>
#include <vector>

using testing_support::ExpectSequence;
using testing_support::Handler;
using testing_support::MessageRecorder;
using testing_support::Posted;
using testing_support::Recorder;
using testing_support::Sent;
using testing_support::TestClass;

namespace {

// Top-level windows and children of the "Recorder" class: they record their paint, timer,
// input and WM_USER messages, and react as the test says.
class WindowingTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // An empty handler leaves each message to the default procedure until a test sets its own.
        m_react = nullptr;
        // Registered anew for each test, because the class's handler captures this fixture and
        // every test gets a new fixture object.
        testing_support::RegisterTestClass(RecorderClass());
        Recorder().SetFilter([](HWND, UINT message, WPARAM, LPARAM) {
            if (message == WM_ERASEBKGND)
                return MessageRecorder::Keep::WithoutParameters; // wParam is the paint's own DC
            // Messages outside this list are dropped, so that expected sequences need not name
            // activation, sizing and the like. A test that wants to see another message has to add
            // it here.
            const bool watched = message == WM_PAINT || message == WM_TIMER || message == WM_USER ||
                                 message == WM_USER + 1 || message == WM_USER + 2 || message == WM_LBUTTONDOWN ||
                                 message == WM_KEYDOWN;
            return watched ? MessageRecorder::Keep::All : MessageRecorder::Keep::Nothing;
        });
    }
    TestClass RecorderClass()
    {
        return {"Recorder",
                [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
                    // m_react is looked up when a message arrives, so a test may set or replace it
                    // after the window exists. An empty optional means the message was not
                    // answered.
                    return m_react ? m_react(hwnd, message, wParam, lParam) : std::nullopt;
                },
                CS_DBLCLKS};
    }
    HWND TopLevel(int width = 200, int height = 120, HWND owner = nullptr)
    {
        return testing_support::CreateOwnerWindow(RecorderClass(), "Test", 0, 0, width, height, owner);
    }
    static std::vector<UINT> Messages(HWND hwnd) { return Recorder().MessagesOf(hwnd); }

    // Answers a message, or leaves it to the default procedure.
    Handler m_react;
};

} // namespace

TEST_F(WindowingTest, PostedAndInputBeforePaintBeforeTimer)
{
    HWND window = TopLevel();
    Settle();
    // Drops what creating and showing the window recorded, so the sequence starts with the three
    // messages below.
    Recorder().Clear();
    // The three are requested in the reverse of the expected order, so the result comes from their
    // priority and not from the order of the calls.
    SetTimer(window, 7, 0, nullptr);
    InvalidateRect(window, nullptr, FALSE);
    PostMessageA(window, WM_USER, 0, 0);
    RunFor(10);
    auto seen = Recorder().Of(window);
    ASSERT_GE(seen.size(), 3u);
    // The timer repeats and may tick again within the wait, so just the first three messages are
    // compared. The assertion before this keeps resize from padding the list.
    seen.resize(3);
    ExpectSequence(seen, {Posted(window, WM_USER), Posted(window, WM_PAINT), Posted(window, WM_TIMER, 7)});
}

TEST_F(WindowingTest, ZeroTimerStarvesNeitherPaintNorInput)
{
    HWND window = TopLevel();
    Settle();
    int ticks = 0, paints = 0, clicks = 0;
    m_react = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_TIMER) {
            ++ticks;
            // Keeps a paint pending after each tick, the load under which a lower-priority message
            // could be starved.
            InvalidateRect(window, nullptr, FALSE);
            // One click in the middle of the run, from inside the timer handler, tests that input
            // still gets through.
            if (ticks == 5)
                Click(window);
        }
        if (message == WM_PAINT)
            ++paints;
        if (message == WM_LBUTTONDOWN)
            ++clicks;
        // Returned for the handled messages too, so the default procedure still validates the
        // window after WM_PAINT.
        return std::nullopt;
    };
    SetTimer(window, 1, 0, nullptr);
    RunFor(200); // the shortest interval is 10 ms: about 20 ticks
    EXPECT_GE(ticks, 18);
    EXPECT_LE(ticks, 21);
    // The last tick may come so late in the 200 ms that its paint falls outside, hence the one
    // paint of slack.
    EXPECT_GE(paints, ticks - 1); // every tick's invalidation is painted before the next tick
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowingTest, ModalDialogDisablesItsOwnerAndComesToTheFront)
{
    HWND owner = TopLevel();
    Settle();
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    dialog.cx = 100;
    dialog.cy = 50;
    dialog.title = "Inner";
    // Static, because the dialog procedure below is a plain function pointer and its lambda cannot
    // capture anything.
    static HWND s_inner;
    bool ownerDisabledInside = false;
    HWND foregroundInside = nullptr, parentOfForeground = nullptr;
    // Queued before the dialog opens, because DialogBoxIndirectParamA does not return until
    // EndDialog. The step stores what it sees, and the checks follow after the call.
    Script([&] {
        ownerDisabledInside = !IsWindowEnabled(owner);
        foregroundInside = GetForegroundWindow();
        parentOfForeground = GetParent(GetForegroundWindow());
        Click(owner); // a click on the disabled owner changes nothing
    });
    Script([&] {
        // The earlier click on the owner must not have brought the owner to the front.
        EXPECT_EQ(GetForegroundWindow(), s_inner);
        // Ends the modal loop; 42 becomes the return value of DialogBoxIndirectParamA.
        EndDialog(s_inner, 42);
    });
    const LONG_PTR result = DialogBoxIndirectParamA(nullptr, &dialog, owner,
                                                    [](HWND hwnd, UINT message, WPARAM, LPARAM) -> LONG_PTR {
                                                        // WM_INITDIALOG comes before the dialog's loop
                                                        // starts, so the handle is set by the time the
                                                        // scripted steps use it.
                                                        if (message == WM_INITDIALOG)
                                                            s_inner = hwnd;
                                                        return FALSE;
                                                    },
                                                    0);
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(ownerDisabledInside);
    EXPECT_EQ(foregroundInside, s_inner);
    // For an owned popup GetParent returns the owner, although the dialog is no child of it.
    EXPECT_EQ(parentOfForeground, owner);
    // Once the dialog has ended, the owner must be enabled and in front again, and the dialog's
    // handle no longer valid.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(s_inner));
    EXPECT_EQ(GetForegroundWindow(), owner);
    // The emptiness test comes first because back() on an empty vector is undefined.
    EXPECT_TRUE(Messages(owner).empty() || Messages(owner).back() != WM_LBUTTONDOWN);
}

TEST_F(WindowingTest, OwnersTimerFiresInsideAModalDialog)
{
    HWND owner = TopLevel();
    Settle();
    int ownerTicks = 0;
    m_react = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Checks that the modal loop serves the timers of other windows and not just the dialog's
        // own messages.
        if (hwnd == owner && message == WM_TIMER)
            ++ownerTicks;
        return std::nullopt;
    };
    SetTimer(owner, 1, 0, nullptr);
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_VISIBLE;
    dialog.cx = 100;
    dialog.cy = 50;
    static HWND s_inner;
    ScriptWait(300); // 300 ms inside the dialog: about 30 ticks of the owner's timer
    Script([] { EndDialog(s_inner, 1); });
    DialogBoxIndirectParamA(nullptr, &dialog, owner,
                            [](HWND hwnd, UINT message, WPARAM, LPARAM) -> LONG_PTR {
                                if (message == WM_INITDIALOG)
                                    s_inner = hwnd;
                                return FALSE;
                            },
                            0);
    // One tick fewer than the 30 that fit into 300 ms, in case the last one falls just past the
    // end.
    EXPECT_GE(ownerTicks, 29);
}

TEST_F(WindowingTest, SendMessageIsSynchronousAndReentrant)
{
    HWND window = TopLevel();
    m_react = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        // The inner call runs to its end while the outer message is still being handled: it
        // returns 5 * 10 = 50, and the outer adds 1 to make 51. The recorder still lists the outer
        // message first, since it was entered first.
        if (message == WM_USER && wParam == 0)
            return SendMessageA(hwnd, WM_USER + 1, 5, 0) + 1;
        if (message == WM_USER + 1)
            return LRESULT(wParam) * 10;
        return std::nullopt;
    };
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 51);
    ExpectSequence(Recorder().Of(window), {Sent(window, WM_USER), Sent(window, WM_USER + 1, 5)});
    // A handle that belongs to no window makes the call return 0 without reaching any procedure.
    EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(std::uintptr_t(0xDEAD)), WM_USER, 0, 0), 0);
}

namespace {
// Globals, since a window procedure is a plain function. The old procedure must be stored before
// the first message is passed on through it.
WNDPROC s_oldProc;
int s_subclassSeen;
LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 2) {
        // Reads the data word from inside the new procedure, which shows that swapping the
        // procedure leaves the window's own data alone.
        s_subclassSeen = int(GetWindowLongA(hwnd, GWL_USERDATA));
        return 77;
    }
    return CallWindowProcA(s_oldProc, hwnd, message, wParam, lParam);
}
} // namespace

TEST_F(WindowingTest, SubclassProcedureTakesOverAndHandsTheRestToTheOldOne)
{
    HWND window = TopLevel();
    // SetWindowLongA returns the previous value, which is 0 for a window whose data word was never
    // set.
    EXPECT_EQ(SetWindowLongA(window, GWL_USERDATA, 1234), 0);
    s_oldProc = reinterpret_cast<WNDPROC>(SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    EXPECT_EQ(s_oldProc, testing_support::TestWindowProc);
    EXPECT_EQ(GetWindowLongA(window, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(SubclassProc));
    // Answered by the new procedure and not passed on, so the recorder behind the old one does not
    // see this message.
    EXPECT_EQ(SendMessageA(window, WM_USER + 2, 0, 0), 77);
    EXPECT_EQ(s_subclassSeen, 1234);
    SendMessageA(window, WM_USER, 3, 0); // handed on to the old procedure
    EXPECT_EQ(Messages(window).back(), WM_USER);
    // A pointer survives the round trip through the data word.
    static int s_object;
    // The data word has to be as wide as LONG_PTR; 32 bits would cut off the upper half of a
    // 64-bit pointer.
    SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&s_object));
    EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongA(window, GWL_USERDATA)), &s_object);
}

TEST_F(WindowingTest, ChildrenSitInTheParentsClientAreaAndDieWithTheirOwner)
{
    HWND owner = TopLevel(300, 200);
    // For a child window the menu argument carries the control id. These ids, 5 and 6, are what
    // GetDlgItem and GetDlgCtrlID work with.
    HWND child = CreateWindowExA(0, "Recorder", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 30, 50, 40, owner,
                                 reinterpret_cast<HMENU>(5), nullptr, nullptr);
    HWND grandchild = CreateWindowExA(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 2, 3, 10, 10, child,
                                      reinterpret_cast<HMENU>(6), nullptr, nullptr);
    RECT top{}, rect{};
    GetWindowRect(owner, &top);
    GetWindowRect(child, &rect);
    EXPECT_EQ(rect.left, top.left + 20);
    EXPECT_EQ(rect.top, top.top + 30);
    EXPECT_EQ(rect.right - rect.left, 50);
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 48); // the border takes a pixel each side
    GetWindowRect(grandchild, &rect);
    // The grandchild is placed in the child's client area, which starts inside the border: 20 for
    // the child, 1 for its border, 2 for its own offset.
    EXPECT_EQ(rect.left, top.left + 20 + 1 + 2);
    POINT p{0, 0};
    ClientToScreen(grandchild, &p);
    EXPECT_EQ(p.x, rect.left);
    ScreenToClient(owner, &p);
    // The same sum seen from the owner's client area: 20 + 1 + 2 = 23 across and 30 + 1 + 3 = 34
    // down.
    EXPECT_EQ(p.x, 23);
    EXPECT_EQ(p.y, 34);
    EXPECT_EQ(GetParent(child), owner);
    EXPECT_EQ(GetDlgItem(owner, 5), child);
    EXPECT_EQ(GetDlgCtrlID(child), 5);

    // A child cannot own a window, so the owner becomes the top-level window above it, as the next
    // check shows.
    HWND owned = TopLevel(100, 80, child); // owned by the child's top-level window
    EXPECT_EQ(GetParent(owned), owner);
    EXPECT_EQ(GetForegroundWindow(), owned);
    Display().MoveMouse(123, 456);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 123);
    EXPECT_EQ(cursor.y, 456);
    DestroyWindow(owner); // takes the owned window and the children with it
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_FALSE(IsWindow(grandchild));
    // A destroyed window has no rectangle, so the call reports failure.
    EXPECT_FALSE(GetWindowRect(child, &rect));
}

TEST_F(WindowingTest, InvalidationWithoutErasePaintsOnlyTheRectangle)
{
    HWND window = TopLevel(100, 100);
    m_react = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_PAINT) {
            // BeginPaint and EndPaint must pair up: the first clips drawing to the update
            // rectangle and marks it as painted, the second releases the DC.
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            RECT all{0, 0, 100, 100};
            FillRect(hdc, &all, red); // the paint's clip keeps it to the update rectangle
            DeleteObject(red);
            EndPaint(hwnd, &ps);
            return 0;
        }
        return std::nullopt;
    };
    // Lets the first full paint happen now. If it were still pending, it would later cover the
    // white background with red.
    Settle();
    HDC hdc = GetDC(window);
    RECT all{0, 0, 100, 100};
    // Drawn straight to the window, outside WM_PAINT, so a red pixel afterwards can come only from
    // the next paint.
    FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(window, hdc);
    Settle();
    Recorder().Clear();
    const RECT part{10, 20, 30, 40};
    InvalidateRect(window, &part, FALSE);
    Settle();
    ExpectSequence(Recorder().Of(window), {Posted(window, WM_PAINT)}); // no WM_ERASEBKGND
    // Right and bottom edges are exclusive: the rectangle covers columns 10 to 29 and rows 20 to
    // 39. The checks take its first and last pixel, then one just past the right edge and one just
    // before the left.
    EXPECT_EQ(ScreenPixel(window, 10, 20), RGB(255, 0, 0));
    EXPECT_EQ(ScreenPixel(window, 29, 39), RGB(255, 0, 0));
    EXPECT_EQ(ScreenPixel(window, 30, 39), RGB(255, 255, 255));
    EXPECT_EQ(ScreenPixel(window, 9, 25), RGB(255, 255, 255));
    const auto* os = Display().Window(platform::display::WindowId(reinterpret_cast<std::uintptr_t>(window)));
    EXPECT_EQ(os->m_lastChanged.left, 10); // only the changed rectangle was presented
    EXPECT_EQ(os->m_lastChanged.bottom, 40);
    Recorder().Clear();
    // With TRUE the background is erased too. WM_PAINT is still recorded first, because the erase
    // message is sent while the paint is being handled.
    InvalidateRect(window, nullptr, TRUE);
    Settle();
    ExpectSequence(Recorder().Of(window), {Posted(window, WM_PAINT), Sent(window, WM_ERASEBKGND)}); // from BeginPaint
}

TEST_F(WindowingTest, TemplateItemsArePlacedInDialogUnitsOfTheFont)
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | DS_SETFONT;
    dialog.cx = 350;
    dialog.cy = 214;
    dialog.title = "Units";
    dialog.fontName = "MS Sans Serif";
    dialog.pointSize = 8;
    // Positions and sizes are in dialog units: x, y, width and height follow the two style values,
    // then the id.
    dialog.items = {{WS_VISIBLE, 0, 4, 0, 34, 21, 1000, "Recorder", "a"},
                    {WS_VISIBLE, 0, 118, 5, 76, 10, 1010, "Recorder", "b"},
                    {WS_VISIBLE, 0, 253, 69, 10, 14, 1030, "Recorder", "c"}};
    HWND hwnd = CreateDialogIndirectParamA(nullptr, &dialog, nullptr, nullptr, 0);
    ASSERT_NE(hwnd, nullptr);
    RECT client{};
    GetClientRect(hwnd, &client);
    // The font's base units are 6 × 13 pixels; a horizontal dialog unit is a quarter of the width
    // and a vertical one an eighth of the height.
    EXPECT_EQ(client.right, 525); // 350 × 6 / 4
    EXPECT_EQ(client.bottom, 348); // 214 × 13 / 8, rounded
    struct Expect {
        int id, left, top, width, height;
    };
    // Results are rounded to the nearest pixel. The third item gives 253 × 6 / 4 = 379.5, so 380,
    // and 14 × 13 / 8 = 22.75, so 23; the first gives 21 × 13 / 8 = 34.125, so 34.
    for (const Expect e : {Expect{1000, 6, 0, 51, 34}, Expect{1010, 177, 8, 114, 16}, Expect{1030, 380, 112, 15, 23}}) {
        RECT r{};
        GetWindowRect(GetDlgItem(hwnd, e.id), &r);
        // GetWindowRect answers in screen coordinates, while the expected positions count from the
        // dialog's client area.
        POINT origin{r.left, r.top};
        ScreenToClient(hwnd, &origin);
        EXPECT_EQ(origin.x, e.left) << e.id;
        EXPECT_EQ(origin.y, e.top) << e.id;
        EXPECT_EQ(r.right - r.left, e.width) << e.id;
        EXPECT_EQ(r.bottom - r.top, e.height) << e.id;
    }
    // The rectangle is one full character cell in dialog units, so its corner maps to the base
    // units themselves.
    RECT units{4, 8, 8, 16};
    MapDialogRect(hwnd, &units);
    EXPECT_EQ(units.left, 6);
    EXPECT_EQ(units.top, 13);
    DestroyWindow(hwnd);
}

namespace {

// A control for the dialog keyboard: answers WM_GETDLGCODE as told by its window text.
std::optional<LRESULT> TestControl(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if (message == WM_GETDLGCODE) {
        char text[16] = {};
        GetWindowTextA(hwnd, text, sizeof text);
        // The push-button code makes Enter press this control instead of the dialog's default.
        if (std::string(text) == "push")
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (std::string(text) == "radio")
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        // Any other text, such as "field", claims no keys, so Tab, arrows, Enter and Escape stay
        // with the dialog.
        return 0;
    }
    if (message == BM_CLICK) {
        // Reports a click to the parent as a real button does. This is how clicks from the
        // keyboard end up in s_commands.
        SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(hwnd)), BN_CLICKED),
                     reinterpret_cast<LPARAM>(hwnd));
        return 0;
    }
    if (message == BM_GETCHECK)
        return 0;
    return std::nullopt;
}

std::vector<int> s_commands;

LONG_PTR KeyboardDialogProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND) {
        s_commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    // TRUE for WM_INITDIALOG asks the dialog manager to set the first focus, which the keyboard
    // test relies on.
    return message == WM_INITDIALOG;
}

} // namespace

TEST_F(WindowingTest, TabMovesToTheNextTabStopArrowsStayInTheGroupEnterAndEscapeCommand)
{
    testing_support::RegisterTestClass({"TestControl", TestControl, 0, -1});
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_VISIBLE;
    dialog.cx = 200;
    dialog.cy = 100;
    // 11 field, 12 push, then a group of three radios (21 starts it) with a label and a group
    // box among them, and a field after.
    dialog.items = {
        {WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 20, 10, 11, "TestControl", "field"},
        {WS_VISIBLE | WS_TABSTOP, 0, 30, 0, 20, 10, 12, "TestControl", "push"},
        {WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0, 0, 20, 10, 10, 21, "TestControl", "radio"},
        {WS_VISIBLE | SS_LEFT, 0, 40, 20, 20, 8, 24, WC_STATIC, "label"},
        {WS_VISIBLE | BS_GROUPBOX, 0, 0, 15, 60, 20, 25, WC_BUTTON, "box"},
        {WS_VISIBLE, 0, 10, 20, 10, 10, 22, "TestControl", "radio"},
        {WS_VISIBLE | WS_DISABLED, 0, 20, 20, 10, 10, 23, "TestControl", "radio"},
        {WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0, 0, 40, 20, 10, 31, "TestControl", "field"},
    };
    HWND hwnd = CreateDialogIndirectParamA(nullptr, &dialog, nullptr, KeyboardDialogProc, 0);
    ASSERT_NE(hwnd, nullptr);
    Settle();
    EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, 11)); // the first tab stop
    // Queues one key and then empties the queue through the dialog's key handling, so the focus
    // has settled when the caller looks at it.
    auto key = [&](int vk) {
        Display().Key(vk);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            Dispatch(msg, hwnd);
    };
    key(VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 12);
    key(VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 21);
    // In template order the group is 21, 24, 25, 22, 23, and it ends before 31, which starts the
    // next group. From 21 the arrow skips the label 24 and the box 25.
    key(VK_RIGHT); // arrows stay in the group, and pass over the label and the box
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 22);
    key(VK_RIGHT); // past the disabled one, round to the start
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 21);
    key(VK_LEFT); // and back the same way
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 22);
    key(VK_LEFT);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 21);
    // 22 and 23 are not tab stops, so Tab leaves the group for 31.
    key(VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 31);
    // Shift has to be down while Tab is handled, so it is pressed and released around that key.
    Display().KeyDown(VK_SHIFT);
    key(VK_TAB);
    Display().KeyUp(VK_SHIFT);
    // Empties the queue again after Shift was released, before the focus is read.
    key(0);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 21);
    // Drops the clicks that the arrows caused, so the list holds just the three commands below.
    s_commands.clear();
    key(VK_RETURN); // not on a push button: IDOK
    key(VK_ESCAPE);
    SetFocus(GetDlgItem(hwnd, 12));
    key(VK_RETURN); // on a push button: that button
    // The arrows onto radio buttons clicked them: 22, 21, 22 and 21 before.
    EXPECT_EQ(s_commands, (std::vector<int>{IDOK, IDCANCEL, 12}));
    DestroyWindow(hwnd);
}
