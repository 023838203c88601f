/*
 * Drives button controls on a simulated display and checks what their parent dialog hears, what
 * state the buttons report and which pixels they paint. A test builds a dialog through MakeDialog,
 * acts on its buttons by mouse, keys or direct messages, and lets Settle work off what is pending
 * before it looks at the result. Notifications are read from the shared recorder, whose filter is
 * set before each test and whose log MakeDialog empties, so an expectation covers just what
 * happened since then. The drawing tests read single pixels, or count the ink of a caption with
 * InkOf.
 */
#include "tests/support/HeadlessTest.h"
#include "tests/support/MessageRecorder.h"

#include <algorithm>
#include <functional>
#include <iostream>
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
    // Commands are kept with their parameters, so the notification code and the sending button can
    // be compared. Presses are kept without them, because their coordinates do not matter to the
    // tests. Dropping the rest is what lets a test demand an exact sequence, or an empty one.
    Recorder().SetFilter([](HWND, UINT message, WPARAM, LPARAM) {
        return message == WM_COMMAND       ? MessageRecorder::Keep::All
               : message == WM_LBUTTONDOWN ? MessageRecorder::Keep::WithoutParameters
                                           : MessageRecorder::Keep::Nothing;
    });
}

// Position and size are in dialog units, which the dialog's font turns into pixels, so these
// numbers cannot be compared with the pixel offsets used in the drawing tests.
DialogItemTemplate Button(int id, DWORD style, short x, short y, short cx, short cy, const char* text)
{
    return {style | WS_VISIBLE, 0, x, y, cx, cy, WORD(id), WC_BUTTON, text};
}

// The drawing tests compare these values exactly, so a control that paints with slightly different
// system colours fails them.
constexpr COLORREF kFace = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kShadow = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Each channel is 0xFF - 0xC0 = 0x3F. That is under InkOf's limit of 0x60, so focus dots inside a
// measured area count as dark ink.
constexpr COLORREF kFocusDot = RGB(0x3F, 0x3F, 0x3F); // the face, inverted

} // namespace

// Fixture that keeps the dialog under test in m_dialog, where Item and HoverOutside find it. Tests
// that go through a table with one dialog per case destroy it at the end of each pass, before
// MakeDialog stores the next one.
class ButtonTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // Set before the test makes its dialog, so the filter already applies to the first message
        // that dialog receives.
        HearCommandsAndClicks();
    }

    // Builds the dialog from the given items, waits until it has come to rest and hands it over
    // with an empty log. The size is in dialog units, and an empty item list gives a bare dialog
    // that can serve as a parent.
    HWND MakeDialog(std::vector<DialogItemTemplate> items, short cx = 200, short cy = 120)
    {
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
        dialog.cx = cx;
        dialog.cy = cy;
        dialog.title = "Buttons";
        dialog.fontName = "MS Sans Serif";
        dialog.pointSize = 8;
        dialog.items = std::move(items);
        m_dialog = CreateDialogIndirectParamA(nullptr, &dialog, nullptr, testing_support::RecordingDialogProc, 0);
        // Settle has to come before Clear: messages still pending from the creation would
        // otherwise be logged afterwards and show up in the first expectation.
        Settle();
        Recorder().Clear();
        return m_dialog;
    }
    HWND Item(int id) const { return GetDlgItem(m_dialog, id); }

    // Moves the mouse to a point of the dialog outside every button.
    void HoverOutside() const
    {
        // Holds as long as no button covers the dialog's top left corner; the test that uses this
        // places its button at 60, 40.
        const POINT p = ScreenPoint(m_dialog, 2, 2);
        Display().MoveMouse(p.x, p.y);
        Settle();
    }
    // BM_GETSTATE returns the check state and the focus bit in the same value, hence the mask.
    static bool Pushed(HWND button) { return (SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }

    // Hands over the whole log, not a search in it, so an extra notification matters as much as a
    // missing one.
    static void ExpectHeard(const std::vector<Message>& expected, const std::string& label)
    {
        ExpectSequence(Recorder().Log(), expected, label);
    }

    // Pixels of a caption inside `area`: black ink (text) and grey ink (disabled text).
    struct Ink {
        int m_dark = 0;
        int m_grey = 0;
        int m_bands = 0; // runs of rows holding black ink
    };
    // Classifies each pixel of the area, given in client coordinates with right and bottom
    // excluded, by its brightest and darkest channel. Pixels that are neither black nor grey ink,
    // such as the face at 0xC0 or a white highlight, are not counted.
    static Ink InkOf(HWND hwnd, RECT area)
    {
        Ink ink;
        bool inBand = false;
        for (int y = area.top; y < area.bottom; ++y) {
            bool rowDark = false;
            for (int x = area.left; x < area.right; ++x) {
                const COLORREF c = ScreenPixel(hwnd, x, y);
                const int high = std::max({GetRValue(c), GetGValue(c), GetBValue(c)});
                const int low = std::min({GetRValue(c), GetGValue(c), GetBValue(c)});
                // Black needs all channels under 0x60. Grey needs them all from 0x70 up to 0x9F,
                // which takes in the shadow colour 0x80 and leaves out the face at 0xC0.
                if (high < 0x60) {
                    ++ink.m_dark;
                    rowDark = true;
                } else if (high < 0xA0 && low >= 0x70) {
                    ++ink.m_grey;
                }
            }
            // A band starts only where a dark row follows a clear one. Rows that are dark, dark,
            // clear, dark therefore give 2 bands, which is how two lines of text are told from
            // one.
            if (rowDark && !inBand)
                ++ink.m_bands;
            inBand = rowDark;
        }
        return ink;
    }
    // The client area less a margin on every side.
    static RECT Inside(HWND hwnd, int margin)
    {
        RECT r{};
        GetClientRect(hwnd, &r);
        // Negative amounts shrink the rectangle: with a margin of 3, a client area of 0, 0, 80, 24
        // becomes 3, 3, 77, 21. A margin of 0 returns it whole.
        InflateRect(&r, -margin, -margin);
        return r;
    }

    // The dialog made last. After a test destroys it the handle is stale until the next
    // MakeDialog.
    HWND m_dialog = nullptr;
};

// Each case gets a new dialog, so neither focus nor a pressed state carries over from the case
// before. The flags of a case are turned into the exact log expected, and whatever the action was,
// the button must be up again at the end.
TEST_F(ButtonTest, PushButtonNotifiesOneClickFromMouseSpaceOrBmClick)
{
    struct Case {
        const char* name;
        DWORD style;
        std::function<void(HWND)> act;
        // True stands for exactly one BN_CLICKED, false for none.
        bool clicked;
        bool focused;       // the button has the focus afterwards
        bool dialogClicked; // the press went past the button to the dialog
    };
    // Actions that pass through several states check the ones in between themselves, since the
    // loop below sees only the end. Those that move off the button capture the fixture, because
    // HoverOutside needs its dialog.
    const std::vector<Case> cases = {
        {"mouse click", 0, [](HWND b) { Click(b); }, true, true, false},
        {"Space: pressed on key down, clicked on key up", 0,
         [](HWND b) {
             // Keys go to the window with the focus, so Space would not reach the button without
             // this.
             SetFocus(b);
             Display().KeyDown(VK_SPACE);
             Settle();
             EXPECT_TRUE(Pushed(b));
             EXPECT_TRUE(Recorder().Log().empty()) << "no click before Space is released";
             Display().KeyUp(VK_SPACE);
         },
         true, true, false},
        {"pressed, moved out and released outside", 0,
         [this](HWND b) {
             Hover(b);
             Display().Press();
             // The press has to be handled before the pushed state is read.
             Settle();
             EXPECT_TRUE(Pushed(b));
             HoverOutside();
             EXPECT_FALSE(Pushed(b)) << "moving out un-presses";
             Hover(b);
             Settle();
             EXPECT_TRUE(Pushed(b)) << "moving back presses again";
             HoverOutside();
             // The button gives no click here, yet it keeps the focus it took on the press; that
             // is why this case expects focused without clicked.
             Display().Release();
         },
         false, true, false},
        {"pressed, moved out and back, released inside", 0,
         [this](HWND b) {
             Hover(b);
             Display().Press();
             Settle();
             HoverOutside();
             Hover(b);
             Display().Release();
         },
         true, true, false},
        {"BM_CLICK", 0, [](HWND b) { SendMessageA(b, BM_CLICK, 0, 0); }, true, false, false},
        {"BM_SETSTATE draws pressed, clicks nothing", 0,
         [](HWND b) {
             // Changes only how the button looks, so the log must stay empty and the focus must
             // stay where it was.
             SendMessageA(b, BM_SETSTATE, TRUE, 0);
             EXPECT_TRUE(Pushed(b));
             SendMessageA(b, BM_SETSTATE, FALSE, 0);
         },
         false, false, false},
        {"disabled button ignores the mouse", WS_DISABLED, [](HWND b) { Click(b); }, false, false, true},
        {"disabled button ignores BM_CLICK", WS_DISABLED, [](HWND b) { SendMessageA(b, BM_CLICK, 0, 0); },
         false, false, false},
    };
    for (const Case& c : cases) {
        // Puts the case name on every failure below, including those raised inside the action.
        SCOPED_TRACE(c.name);
        MakeDialog({Button(1001, BS_PUSHBUTTON | c.style, 60, 40, 50, 14, "Burn")});
        HWND button = Item(1001);
        c.act(button);
        Settle();
        std::vector<Message> expected;
        if (c.clicked)
            expected.push_back(Notification(m_dialog, button, BN_CLICKED));
        // A disabled window gets no mouse input, so the press lands on the dialog underneath.
        // BM_CLICK is sent straight to the button instead, so in that case the dialog hears
        // nothing either.
        if (c.dialogClicked)
            expected.push_back(testing_support::Posted(m_dialog, WM_LBUTTONDOWN));
        ExpectHeard(expected, c.name);
        EXPECT_FALSE(Pushed(button));
        EXPECT_EQ(GetFocus() == button, c.focused);
        // The focus is checked from both sides: the window that the system reports, and the bit
        // the button keeps in its own state.
        EXPECT_EQ((SendMessageA(button, BM_GETSTATE, 0, 0) & BST_FOCUS) != 0, c.focused);
        DestroyWindow(m_dialog);
    }
}

// Starting unchecked, an auto check box goes to checked and back, and an auto three-state box goes
// from unchecked through checked to indeterminate. That is why two clicks leave them at different
// values. Setting the check by message changes the state without telling the parent.
TEST_F(ButtonTest, CheckBoxesToggleAsTheirTypeSaysAndNotifyOnlyClicks)
{
    struct Case {
        const char* name;
        DWORD type;
        std::function<void(HWND)> act;
        // What BM_GETCHECK must answer once the action is done.
        WPARAM check;
        int clicks; // BN_CLICKED heard
    };
    const std::vector<Case> cases = {
        {"auto check box, click", BS_AUTOCHECKBOX, [](HWND b) { Click(b); }, BST_CHECKED, 1},
        {"auto check box, two clicks", BS_AUTOCHECKBOX, [](HWND b) {
             Click(b); // the second press is a double click, taken as a press
             Click(b);
         },
         BST_UNCHECKED, 2},
        {"auto check box, Space", BS_AUTOCHECKBOX,
         [](HWND b) {
             SetFocus(b);
             Display().Key(VK_SPACE);
         },
         BST_CHECKED, 1},
        {"auto three-state, two clicks", BS_AUTO3STATE, [](HWND b) {
             Click(b);
             Click(b);
         },
         BST_INDETERMINATE, 2},
        {"plain check box does not toggle", BS_CHECKBOX, [](HWND b) { Click(b); }, BST_UNCHECKED, 1},
        {"BM_SETCHECK sends no BN_CLICKED", BS_AUTOCHECKBOX,
         [](HWND b) { SendMessageA(b, BM_SETCHECK, BST_CHECKED, 0); }, BST_CHECKED, 0},
        {"two-state box takes indeterminate as checked", BS_CHECKBOX,
         [](HWND b) { SendMessageA(b, BM_SETCHECK, BST_INDETERMINATE, 0); }, BST_CHECKED, 0},
        {"push buttons carry no check", BS_PUSHBUTTON, [](HWND b) { SendMessageA(b, BM_SETCHECK, BST_CHECKED, 0); },
         BST_UNCHECKED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDialog({Button(1002, c.type, 20, 20, 80, 10, "Smoke")});
        HWND box = Item(1002);
        c.act(box);
        Settle();
        EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), LRESULT(c.check));
        // Builds as many copies of the notification as there were clicks: 2 gives two equal
        // entries, 0 an empty log. The second of two quick clicks must therefore arrive as another
        // BN_CLICKED, not as BN_DOUBLECLICKED.
        ExpectHeard(std::vector<Message>(std::size_t(c.clicks), Notification(m_dialog, box, BN_CLICKED)), c.name);
        DestroyWindow(m_dialog);
    }
}

// The steps all act on one dialog and each starts from the state the last one left, so adding or
// moving a step changes what the later ones must expect. A group runs from a control with WS_GROUP
// up to the next control that has it.
TEST_F(ButtonTest, AutoRadioButtonsKeepToTheirGroup)
{
    // Group A: 101..103. Group B starts at the group box 200 (clicks pass through it) and
    // holds 201 and 202. The push button 300 starts a group of its own.
    MakeDialog({
        Button(101, BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 60, 10, "Red"),
        Button(102, BS_AUTORADIOBUTTON, 10, 22, 60, 10, "Green"),
        Button(103, BS_AUTORADIOBUTTON, 10, 34, 60, 10, "Blue"),
        Button(200, BS_GROUPBOX | WS_GROUP, 90, 4, 90, 50, "Mode"),
        Button(201, BS_AUTORADIOBUTTON, 96, 18, 60, 10, "Fast"),
        Button(202, BS_AUTORADIOBUTTON, 96, 32, 60, 10, "Slow"),
        Button(300, BS_AUTORADIOBUTTON | WS_GROUP, 10, 60, 60, 10, "Alone"),
    });
    // The group box is left out, as it is not one of the radio buttons. The checked ids are
    // collected in this order, so the lists in the steps must keep to it as well.
    const int ids[] = {101, 102, 103, 201, 202, 300};
    // The first two go through the simulated mouse; SetCheck sends BM_SETCHECK to the button
    // directly.
    enum class Act { Click, DoubleClick, SetCheck };
    struct Round {
        const char* action;
        int id;
        Act act;
        // The checked buttons of all groups after the step, not just those of the group acted on.
        std::vector<int> checked;
        std::vector<WORD> codes; // notifications from the acted-on button
    };
    // BM_SETCHECK leaves 101 and 103 checked together. The click on Fast in the other group does
    // not disturb them, and the next click on Green clears both. No two clicks in a row go to the
    // same button, so no step turns into a double click by accident.
    const std::vector<Round> steps = {
        {"click Green", 102, Act::Click, {102}, {BN_CLICKED}},
        {"click Slow (group B)", 202, Act::Click, {102, 202}, {BN_CLICKED}},
        {"click Red", 101, Act::Click, {101, 202}, {BN_CLICKED}},
        {"BM_SETCHECK Blue touches no sibling", 103, Act::SetCheck, {101, 103, 202}, {}},
        {"click Fast", 201, Act::Click, {101, 103, 201}, {BN_CLICKED}},
        {"click Green", 102, Act::Click, {102, 201}, {BN_CLICKED}},
        {"click Alone", 300, Act::Click, {102, 201, 300}, {BN_CLICKED}},
        {"double-click Slow", 202, Act::DoubleClick, {102, 202, 300}, {BN_CLICKED, BN_DOUBLECLICKED}},
    };
    for (const Round& step : steps) {
        SCOPED_TRACE(step.action);
        // The dialog lives through all the steps, so MakeDialog's clearing covers only the first.
        Recorder().Clear();
        HWND button = Item(step.id);
        switch (step.act) {
        case Act::Click: Click(button); break;
        case Act::DoubleClick: DoubleClick(button); break;
        case Act::SetCheck: SendMessageA(button, BM_SETCHECK, BST_CHECKED, 0); break;
        }
        Settle();
        std::vector<int> checked;
        for (int id : ids)
            if (SendMessageA(Item(id), BM_GETCHECK, 0, 0) == LRESULT(BST_CHECKED))
                checked.push_back(id);
        EXPECT_EQ(checked, step.checked);
        std::vector<Message> expected;
        for (WORD code : step.codes)
            expected.push_back(Notification(m_dialog, button, code));
        ExpectHeard(expected, step.action);
    }
    // Only the checked radio button of a group is a tab stop.
    EXPECT_TRUE(GetWindowLongA(Item(202), GWL_STYLE) & WS_TABSTOP);
    // The last step checked 202 and cleared 201, so these two lines look at one button of each
    // sort in the same group.
    EXPECT_FALSE(GetWindowLongA(Item(201), GWL_STYLE) & WS_TABSTOP);
}

// The dialog code tells the dialog manager how to treat a control, for instance whether it can be
// the default button. The hit test decides whether the mouse stops at the control: HTTRANSPARENT
// passes it on to what lies beneath, which is what lets radio buttons inside a group box be
// clicked.
TEST_F(ButtonTest, EachKindAnswersItsDialogCodeAndHitTest)
{
    struct Case {
        DWORD style;
        LRESULT code;
        LRESULT hit;
    };
    // The push-like radio button still answers as a radio button: BS_PUSHLIKE changes its looks,
    // not its kind.
    const Case cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, HTCLIENT},
        {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON, HTCLIENT},
        {BS_AUTOCHECKBOX, DLGC_BUTTON, HTCLIENT},
        {BS_AUTORADIOBUTTON | BS_PUSHLIKE, DLGC_BUTTON | DLGC_RADIOBUTTON, HTCLIENT},
        {BS_GROUPBOX, DLGC_STATIC, HTTRANSPARENT},
    };
    // Only a parent is needed here; the buttons are created directly, one at a time.
    MakeDialog({});
    for (const Case& c : cases) {
        HWND b = CreateWindowExA(0, WC_BUTTON, "x", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 40, 20, m_dialog, nullptr,
                                 nullptr, nullptr);
        EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), c.code) << std::hex << c.style;
        EXPECT_EQ(SendMessageA(b, WM_NCHITTEST, 0, 0), c.hit) << std::hex << c.style;
        DestroyWindow(b);
    }
    // BM_SETSTYLE switches a push button between default and not.
    HWND push = CreateWindowExA(0, WC_BUTTON, "x", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_MULTILINE, 0, 0, 40, 20,
                                m_dialog, nullptr, nullptr, nullptr);
    SendMessageA(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessageA(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    // Only the button's type may be replaced. Dialogs send BM_SETSTYLE when the default moves from
    // one button to another, and a button that lost BS_MULTILINE on the way would draw its caption
    // differently from then on.
    EXPECT_TRUE(GetWindowLongA(push, GWL_STYLE) & BS_MULTILINE);
    SendMessageA(push, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessageA(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    // Fonts: what WM_SETFONT gave is what WM_GETFONT returns.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(m_dialog, WM_GETFONT, 0, 0));
    // The font is borrowed from the dialog, so there is nothing to delete afterwards.
    SendMessageA(push, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(push, WM_GETFONT, 0, 0)), font);
}

TEST_F(ButtonTest, PushLikeRadioStaysDownWhileChecked)
{
    MakeDialog({
        Button(401, BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_GROUP, 10, 10, 50, 14, "Fire"),
        Button(402, BS_AUTORADIOBUTTON | BS_PUSHLIKE, 70, 10, 50, 14, "Ice"),
    });
    // A raised face has white above-left and black below-right; a sunken one the reverse
    // order of shadow and highlight, and a dithered face.
    auto sunken = [](HWND b) {
        // The dithered face alternates between two colours from pixel to pixel, so two neighbours
        // in a row must differ. On a plain face they would be equal.
        RECT r{};
        GetClientRect(b, &r);
        return ScreenPixel(b, 0, 0) == kShadow && ScreenPixel(b, r.right - 1, r.bottom - 1) == kWhite &&
               ScreenPixel(b, 3, 3) != ScreenPixel(b, 4, 3);
    };
    auto raised = [](HWND b) {
        RECT r{};
        GetClientRect(b, &r);
        return ScreenPixel(b, 0, 0) == kWhite && ScreenPixel(b, r.right - 1, r.bottom - 1) == kBlack &&
               ScreenPixel(b, 3, 3) == kFace;
    };
    EXPECT_TRUE(raised(Item(401)) && raised(Item(402)));
    struct Round {
        int click;
        bool firstDown, secondDown;
    };
    // The last round clicks the button that is already checked: it has to stay down, as a radio
    // button is not released by a second click.
    for (const Round s : {Round{401, true, false}, Round{402, false, true}, Round{402, false, true}}) {
        SCOPED_TRACE(s.click);
        Click(Item(s.click));
        Display().Advance(1000); // no double click
        Settle();
        // Both looks are tested for each button because one is not simply the absence of the
        // other: a face with wrongly drawn edges would be neither sunken nor raised.
        EXPECT_EQ(sunken(Item(401)), s.firstDown);
        EXPECT_EQ(raised(Item(401)), !s.firstDown);
        EXPECT_EQ(sunken(Item(402)), s.secondDown);
        EXPECT_EQ(raised(Item(402)), !s.secondDown);
    }
}

// The cases separate the two conditions for a second line. A line break without BS_MULTILINE stays
// on one line, and BS_MULTILINE without a line break adds none.
TEST_F(ButtonTest, MultiLineCaptionDrawsTwoLines)
{
    struct Case {
        DWORD style;
        const char* text;
        int bands;
    };
    for (const Case c : {Case{BS_PUSHBUTTON | BS_MULTILINE, "Masked\n(Burning)", 2},
                         Case{BS_PUSHBUTTON | BS_MULTILINE, "Masked", 1},
                         Case{BS_PUSHBUTTON, "Masked\n(Burning)", 1}}) {
        SCOPED_TRACE(c.text);
        MakeDialog({Button(501, c.style, 10, 10, 50, 26, c.text)});
        // The margin keeps the button's edges out of the count. The black right edge alone would
        // darken every row and merge the lines of text into one band.
        const Ink ink = InkOf(Item(501), Inside(Item(501), 3));
        EXPECT_EQ(ink.m_bands, c.bands);
        DestroyWindow(m_dialog);
    }
}

TEST_F(ButtonTest, GroupBoxPaintsOnlyItsFrameAndCaption)
{
    MakeDialog({
        Button(601, BS_GROUPBOX, 10, 10, 120, 60, "Options and more"),
        {SS_GRAYRECT | WS_VISIBLE, 0, 20, 30, 30, 10, 602, WC_STATIC, ""},
    });
    // The static lies within the box's frame and is a sibling of the box, not its child, so a
    // group box that filled its whole area on a repaint would paint over it.
    HWND box = Item(601), inside = Item(602);
    RECT client{};
    GetClientRect(box, &client);
    // The right end of the black ink in the caption band.
    auto captionEnd = [&] {
        // Stays 0 if there is no pure black in the top 14 rows, which is what a grey caption
        // gives. Otherwise it is one past the rightmost black column.
        int end = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < client.right; ++x)
                if (ScreenPixel(box, x, y) == kBlack)
                    end = std::max(end, x + 1);
        return end;
    };
    const int longCaption = captionEnd();
    // Makes sure the first caption is wide enough for the later comparison with half its width to
    // mean something.
    EXPECT_GT(longCaption, 60);
    // Repainted alone (disabled, then a new caption), the box leaves what is inside it alone.
    EnableWindow(box, FALSE);
    Settle();
    // The grey rectangle must still be there after the box was repainted for its new state. The
    // same pixel is read again after the caption changes.
    EXPECT_EQ(ScreenPixel(inside, 2, 2), kShadow);
    EXPECT_EQ(captionEnd(), 0) << "a disabled caption is grey";
    EnableWindow(box, TRUE);
    SetWindowTextA(box, "Opt");
    Settle();
    EXPECT_EQ(ScreenPixel(inside, 2, 2), kShadow);
    const int shortCaption = captionEnd();
    EXPECT_GT(shortCaption, 8);
    EXPECT_LT(shortCaption, longCaption / 2);
    int stale = 0; // pixels of the old caption below the frame line
    // Looks at the part of the caption band that only the longer text reached, 3 pixels clear of
    // the new caption and of the frame's right side. Each pixel that is not face colour adds one.
    for (int y = 9; y < 14; ++y)
        for (int x = shortCaption + 3; x < client.right - 3; ++x)
            stale += ScreenPixel(box, x, y) != kFace;
    EXPECT_EQ(stale, 0) << "the old caption is gone";
    // The etched line runs through the middle of the caption's line height.
    int line = -1;
    // Goes down column 4, left of the caption, and stops at the first shadow pixel, the upper part
    // of the etched line.
    for (int y = 0; y < 14 && line < 0; ++y)
        if (ScreenPixel(box, 4, y) == kShadow)
            line = y;
    // Ends the test if no line was found, since the reads below use the row. At least 4 also rules
    // out a line drawn along the top of the box.
    ASSERT_GE(line, 4);
    EXPECT_EQ(ScreenPixel(box, longCaption - 2, line), kShadow) << "the frame line runs where the caption was";
    EXPECT_EQ(ScreenPixel(box, 7, line), kFace) << "the gap in the line for the caption";
}

// Puts the kinds and states into one dialog, so that a single screenshot shows them side by side,
// then checks chosen pixels of it. The second half moves the focus to see the default frame return
// to its own button.
TEST_F(ButtonTest, EachKindAndStatePaintsItsClassicEdgesAndInk)
{
    HWND dialog = MakeDialog(
        {
            Button(1, BS_DEFPUSHBUTTON, 8, 8, 50, 14, "Default"),
            Button(2, BS_PUSHBUTTON, 64, 8, 50, 14, "Focused"),
            Button(3, BS_PUSHBUTTON, 120, 8, 50, 14, "Pressed"),
            Button(4, BS_PUSHBUTTON | WS_DISABLED, 176, 8, 50, 14, "Disabled"),
            Button(5, BS_PUSHBUTTON | BS_FLAT, 8, 28, 50, 14, "Flat"),
            Button(6, BS_PUSHBUTTON | BS_MULTILINE, 64, 28, 50, 26, "Masked\n(Burning)"),
            Button(7, BS_AUTOCHECKBOX | BS_PUSHLIKE, 120, 28, 50, 14, "Locked"),
            Button(20, BS_GROUPBOX, 8, 60, 110, 62, "Options"),
            Button(21, BS_AUTOCHECKBOX, 16, 72, 90, 10, "Checked"),
            Button(22, BS_AUTOCHECKBOX, 16, 84, 90, 10, "Unchecked"),
            Button(23, BS_AUTOCHECKBOX | WS_DISABLED, 16, 96, 90, 10, "Disabled"),
            Button(24, BS_AUTORADIOBUTTON | WS_GROUP, 16, 108, 45, 10, "On"),
            Button(25, BS_AUTORADIOBUTTON, 62, 108, 45, 10, "Off"),
            {SS_LEFT | WS_VISIBLE, 0, 124, 64, 100, 20, 30, WC_STATIC, "Flames burn around the picture."},
            {SS_LEFT | WS_VISIBLE | WS_DISABLED, 0, 124, 88, 100, 10, 31, WC_STATIC, "Disabled text"},
            {SS_GRAYRECT | WS_VISIBLE, 0, 124, 102, 100, 20, 32, WC_STATIC, ""},
        },
        236, 130);
    // The states are set by message rather than by mouse, so the focus and the pointer do not
    // affect the picture. A disabled box takes its check mark this way too.
    SendMessageA(Item(3), BM_SETSTATE, TRUE, 0);
    SendMessageA(Item(7), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(Item(21), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(Item(23), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(Item(24), BM_SETCHECK, BST_CHECKED, 0);
    // Has to come after the states are set and before the picture is taken: the focus decides
    // which push button wears the black default frame.
    SetFocus(Item(2));
    Settle();
    // Saved before the checks, so a failing run leaves a picture to look at.
    const std::string path = SaveScreenshot(dialog, "buttons");
    std::cout << "screenshot: " << path << "\n";

    struct Pixel {
        const char* what;
        // The point is in pixels of the control's own client area, not of the dialog.
        int id, x, y;
        COLORREF color;
    };
    // The focused push button shows the default frame, since Enter presses it.
    const Pixel pixels[] = {
        {"focused button's black frame", 2, 0, 0, kBlack},
        {"focused button's raised edge inside it", 2, 1, 1, kWhite},
        {"focus dot inside the face", 2, 4, 4, kFocusDot},
        {"the default button's frame meanwhile gone: a plain raised edge", 1, 0, 0, kWhite},
        {"no focus dot on another button", 1, 4, 4, kFace},
        {"pressed button's shadow frame", 3, 0, 0, kShadow},
        {"pressed button's face", 3, 1, 1, kFace},
        {"flat button's frame", 5, 0, 0, kBlack},
        {"flat button's face", 5, 1, 1, kFace},
        {"checked push-like box is sunken", 7, 0, 0, kShadow},
        {"group box line: shadow", 20, 0, 30, kShadow},
        {"group box line: highlight", 20, 1, 30, kWhite},
        {"check box: white box", 21, 10, 11, kWhite},
        {"disabled check box: face inside", 23, 10, 11, kFace},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(ScreenPixel(Item(p.id), p.x, p.y), p.color) << p.what;
    // The margin of 3 leaves out the edges, which hold black and grey pixels of their own.
    const Ink enabled = InkOf(Item(2), Inside(Item(2), 3)), disabled = InkOf(Item(4), Inside(Item(4), 3));
    EXPECT_GT(enabled.m_dark, 0);
    EXPECT_EQ(disabled.m_dark, 0) << "a disabled caption has no black ink";
    EXPECT_GT(disabled.m_grey, 0) << "a disabled caption is grey";
    // Captions of check boxes and statics: black, or grey when disabled.
    for (const int id : {21, 23, 30, 31}) {
        RECT caption = Inside(Item(id), 0);
        // In this list the ids under 30 are check boxes. Their area starts at 13 + 4 = 17, so the
        // box and its mark are not taken for ink of the caption; the statics are measured whole.
        if (id < 30)
            caption.left = 13 + 4; // right of the box
        const Ink ink = InkOf(Item(id), caption);
        // The two controls of this list that were created with WS_DISABLED.
        const bool greyed = id == 23 || id == 31;
        EXPECT_EQ(ink.m_dark > 0, !greyed) << id;
        if (greyed) {
            EXPECT_GT(ink.m_grey, 0) << id;
        }
    }
    // With the focus off the push buttons the default button has its frame back.
    SetFocus(Item(22));
    Settle();
    EXPECT_EQ(ScreenPixel(Item(1), 0, 0), kBlack);
    EXPECT_EQ(ScreenPixel(Item(1), 1, 1), kWhite);
    // The frame has moved, not been doubled: the button that had the focus is back to a plain
    // raised edge.
    EXPECT_EQ(ScreenPixel(Item(2), 0, 0), kWhite);
    // The dialog still names button 1 as its default, so lending the frame to the focused button
    // did not change the default itself.
    EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELONG(1, DC_HASDEFID));
}

