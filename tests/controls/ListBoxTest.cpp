/*
 * Drives a list box through window messages and simulated mouse and keyboard input, then checks
 * its answers, its pixels and the WM_COMMAND messages its dialog hears. MakeList builds the
 * dialog, fills the list and empties the shared recorder last, so the log starts with what the
 * test itself causes. Input passes through the message queue, so Settle has to run before the
 * selection, the top index or the log is read. Expected notifications carry the handles of the
 * current dialog and list, so they must be built while that dialog still exists.
 */
#include "platform/controls/ListBox.h"

#include "tests/support/HeadlessTest.h"
#include "tests/support/MessageRecorder.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Ties the dialog template, the recorder's filter and the GetDlgItem lookups together; a list with
// another id is not recorded.
constexpr int kListId = 100;

using testing_support::ExpectSequence;
using testing_support::Message;
using testing_support::MessageRecorder;
using testing_support::Recorder;

class ListBoxTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        // The window class has to be registered before MakeList creates a dialog whose template
        // names "ListBox".
        HeadlessTest::SetUp();
        platform::controls::RegisterListBoxClass();
        // The dialog's notifications from the list.
        Recorder().SetFilter([](HWND, UINT message, WPARAM wParam, LPARAM) {
            // The low word of wParam is the control id and the high word the notification code.
            // The code is not filtered, so an unexpected notification also lands in the log and
            // fails a sequence check.
            return message == WM_COMMAND && LOWORD(wParam) == kListId ? MessageRecorder::Keep::All
                                                                     : MessageRecorder::Keep::Nothing;
        });
    }

    // A dialog with the dialog font and one list box 146 px wide inside its sunken edge,
    // made exactly six items high whatever the font's line height.
    HWND MakeList(const std::vector<std::string>& items, DWORD style = LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT)
    {
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
        dialog.cx = 200;
        dialog.cy = 80;
        dialog.title = "List";
        dialog.fontName = "MS Sans Serif";
        dialog.pointSize = 8;
        // Position and size are in dialog units, so the pixel width follows from the font: with a
        // base width of 6 px, 100 units are 150 px, and 2 px of edge on each side leave 146. The
        // caller's style replaces the default one but is added to the bits given here.
        dialog.items = {{WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_HASSTRINGS | style,
                         0, 7, 7, 100, 60, kListId, "ListBox", ""}};
        m_dialog = CreateDialogIndirectParamA(nullptr, &dialog, nullptr, testing_support::RecordingDialogProc, 0);
        HWND list = GetDlgItem(m_dialog, kListId);
        RECT rect{};
        GetWindowRect(list, &rect);
        // GetWindowRect answers in screen coordinates while MoveWindow places a child in its
        // parent's client area; the conversion keeps the list where the template put it.
        POINT origin{rect.left, rect.top};
        ScreenToClient(m_dialog, &origin);
        const int itemHeight = int(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        // The 4 px are the upper and lower edges. With 13-px items the window becomes 82 px high
        // and its inside 78, exactly six rows.
        MoveWindow(list, origin.x, origin.y, rect.right - rect.left, 6 * itemHeight + 4, TRUE);
        for (const std::string& item : items)
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        // Messages still pending from creation and filling must arrive before the log is emptied,
        // or they would count as the test's own.
        Settle();
        Recorder().Clear();
        return list;
    }

    // The numbers are not padded, so the order is numeric only in an unsorted list: under LBS_SORT
    // "Item 10" would come before "Item 2".
    static std::vector<std::string> Numbered(int count)
    {
        std::vector<std::string> items;
        for (int i = 0; i < count; ++i)
            items.push_back("Item " + std::to_string(i));
        return items;
    }

    static std::vector<std::string> Texts(HWND list)
    {
        std::vector<std::string> texts;
        const int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // The length is in bytes and leaves out the terminator. LB_GETTEXT writes that too,
            // and it falls on the null that std::string keeps behind its last character.
            std::string text(std::size_t(SendMessageA(list, LB_GETTEXTLEN, WPARAM(i), 0)), '\0');
            SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
            texts.push_back(text);
        }
        return texts;
    }

    // Gives LB_ERR, which is -1, when nothing is selected.
    static int Sel(HWND list) { return int(SendMessageA(list, LB_GETCURSEL, 0, 0)); }
    static int Top(HWND list) { return int(SendMessageA(list, LB_GETTOPINDEX, 0, 0)); }

    // Clicks an item shown in the list, `x` pixels from its left.
    static void ClickItem(HWND list, int index, int x = 30)
    {
        const int height = int(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        // Aims at the middle of the row, counted from the first visible item: with top 3 and 13-px
        // rows, item 5 is clicked at y = 2 * 13 + 6 = 32. An index past the last item is allowed
        // and hits the empty space below, as long as that row is still inside the list.
        Click(list, x, (index - Top(list)) * height + height / 2);
        Settle();
    }

    // Looks the list up on each call, so a test that makes several dialogs gets the handles of the
    // latest one.
    Message Notification(WORD code) const
    {
        return testing_support::Notification(m_dialog, GetDlgItem(m_dialog, kListId), code);
    }
    static const std::vector<Message>& Heard() { return Recorder().Log(); }

    HWND m_dialog = nullptr;
};

TEST_F(ListBoxTest, ItemMessagesAnswerIndexesOrLbErrAndNotifyNobody)
{
    HWND list = MakeList({}, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT);
    struct Op {
        const char* what;
        UINT message;
        WPARAM wParam;
        const char* text; // lParam when set
        LPARAM value;     // lParam otherwise
        LRESULT expected;
    };
    // One value with three meanings below: append for LB_INSERTSTRING, search from the first item
    // for LB_FINDSTRING, and no selection for LB_SETCURSEL.
    const WPARAM kNone = WPARAM(-1);
    // The steps share one list and build on each other, so their order matters. After the inserts
    // it holds alpha, beta, gamma, delta, epsilon; delta at 3 moves to 4 when "zero" goes in
    // front, returns to 3 when that is deleted, and takes the selection with it when deleted
    // itself. Clearing with -1 answers LB_ERR although it succeeds, so the last step asks for the
    // selection again.
    const Op steps[] = {
        {"empty: no selection", LB_GETCURSEL, 0, nullptr, 0, LB_ERR},
        {"add", LB_ADDSTRING, 0, "beta", 0, 0},
        {"add at the end", LB_ADDSTRING, 0, "delta", 0, 1},
        {"insert first", LB_INSERTSTRING, 0, "alpha", 0, 0},
        {"insert at -1 appends", LB_INSERTSTRING, kNone, "epsilon", 0, 3},
        {"insert between", LB_INSERTSTRING, 2, "gamma", 0, 2},
        {"insert past the end", LB_INSERTSTRING, 6, "x", 0, LB_ERR},
        {"count", LB_GETCOUNT, 0, nullptr, 0, 5},
        {"data of delta", LB_SETITEMDATA, 3, nullptr, 0x1234, TRUE},
        {"length", LB_GETTEXTLEN, 4, nullptr, 0, 7},
        {"length past the end", LB_GETTEXTLEN, 5, nullptr, 0, LB_ERR},
        {"text past the end", LB_GETTEXT, 5, nullptr, 0, LB_ERR},
        {"select delta", LB_SETCURSEL, 3, nullptr, 0, 3},
        {"insert before the selection", LB_INSERTSTRING, 0, "zero", 0, 0},
        {"the selection moved along", LB_GETCURSEL, 0, nullptr, 0, 4},
        {"and its data", LB_GETITEMDATA, 4, nullptr, 0, 0x1234},
        {"new items have no data", LB_GETITEMDATA, 0, nullptr, 0, 0},
        {"delete before: items left", LB_DELETESTRING, 0, nullptr, 0, 5},
        {"the selection moved back", LB_GETCURSEL, 0, nullptr, 0, 3},
        {"delete the selected", LB_DELETESTRING, 3, nullptr, 0, 4},
        {"no selection left", LB_GETCURSEL, 0, nullptr, 0, LB_ERR},
        {"delete past the end", LB_DELETESTRING, 4, nullptr, 0, LB_ERR},
        {"data past the end", LB_GETITEMDATA, 9, nullptr, 0, LB_ERR},
        {"set data of -1", LB_SETITEMDATA, kNone, nullptr, 5, LB_ERR},
        {"select past the end", LB_SETCURSEL, 4, nullptr, 0, LB_ERR},
        {"top past the end", LB_SETTOPINDEX, 4, nullptr, 0, LB_ERR},
        {"find from the start, any case", LB_FINDSTRING, kNone, "GA", 0, 2},
        {"find after an item wraps", LB_FINDSTRING, 2, "a", 0, 0},
        {"find after the match itself", LB_FINDSTRING, 2, "gam", 0, 2},
        {"find nothing", LB_FINDSTRING, kNone, "zz", 0, LB_ERR},
        {"select", LB_SETCURSEL, 1, nullptr, 0, 1},
        {"clear with -1", LB_SETCURSEL, kNone, nullptr, 0, LB_ERR},
        {"cleared", LB_GETCURSEL, 0, nullptr, 0, LB_ERR},
    };
    for (const Op& s : steps)
        EXPECT_EQ(SendMessageA(list, s.message, s.wParam, s.text ? reinterpret_cast<LPARAM>(s.text) : s.value),
                  s.expected)
            << s.what;
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"alpha", "beta", "gamma", "epsilon"}));
    RECT rect{};
    // Four items are left, so 4 is the first index out of range.
    EXPECT_EQ(SendMessageA(list, LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&rect)), LB_ERR);
    ASSERT_NE(SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rect)), LB_ERR);
    const int height = int(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_GE(height, 12); // the dialog font's line height
    EXPECT_LE(height, 16);
    // The rectangle is relative to the list's client area with item 0 on top, so item 2 covers the
    // third row.
    EXPECT_EQ(rect.top, 2 * height);
    EXPECT_EQ(rect.bottom, 3 * height);
    EXPECT_EQ(rect.right, 146); // everything fits: no scroll bar narrows the items
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Sel(list), LB_ERR);
    // The list was made with LBS_NOTIFY, so the silence comes from the changes being made by
    // message, not from the style.
    EXPECT_TRUE(Heard().empty()) << "code changes notify nobody";
}

TEST_F(ListBoxTest, SortedListAddsInPlaceIgnoringCase)
{
    HWND list = MakeList({}, LBS_SORT);
    struct Case {
        const char* text;
        LRESULT index;
    };
    // Each index is the place at the moment of adding: "apple2" goes between "Apple" and "banana"
    // at 1, and "Banana", equal to "banana" when case is ignored, goes behind it at 3.
    for (const Case c : {Case{"banana", 0}, Case{"Apple", 0}, Case{"cherry", 2}, Case{"apple2", 1}, Case{"Banana", 3}})
        EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.text)), c.index) << c.text;
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Apple", "apple2", "banana", "Banana", "cherry"}));
}

TEST_F(ListBoxTest, Utf8TextRoundTrips)
{
    // Mixes characters of one to four bytes in UTF-8, so a length counted in characters or UTF-16
    // units would not match text.size().
    const std::string text = "Ünïcødé 日本語 🔥.bmp";
    HWND list = MakeList({"plain", text});
    EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 1, 0), LRESULT(text.size()));
    EXPECT_EQ(Texts(list)[1], text);
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("Ünï")), 1);
}

TEST_F(ListBoxTest, ClickSelectsAndNotifiesOnlyOnChange)
{
    HWND list = MakeList({"zero", "one", "two", "three"});
    struct ClickStep {
        const char* what;
        int item;
        int x;
        int expectedSel;
    };
    // Clicks on the same item come 20 px apart, so that they are no double click.
    const ClickStep steps[] = {
        {"click an item", 2, 20, 2},
        {"the same item again", 2, 40, 2},
        {"another item", 0, 20, 0},
        {"below the last item", 5, 40, 0},
    };
    // The selection goes to 2, stays, goes to 0 and stays, since row 5 is empty space below four
    // items. That makes two changes, the two notifications expected at the end.
    for (const ClickStep& s : steps) {
        ClickItem(list, s.item, s.x);
        EXPECT_EQ(Sel(list), s.expectedSel) << s.what;
        // Even the click below the last item must leave the focus on the list.
        EXPECT_EQ(GetFocus(), list) << s.what;
    }
    // Done before the log is compared, so that a notification from it would show up as a third
    // entry.
    SendMessageA(list, LB_SETCURSEL, 3, 0); // from code: no notification
    ExpectSequence(Heard(), {Notification(LBN_SELCHANGE), Notification(LBN_SELCHANGE)});
}

TEST_F(ListBoxTest, DoubleClickNotifiesAfterTheSelection)
{
    struct Case {
        const char* what;
        DWORD style;
        int preselected;
        std::vector<WORD> codes;
    };
    const Case cases[] = {
        {"an unselected item", LBS_NOTIFY, -1, {LBN_SELCHANGE, LBN_DBLCLK}},
        {"the selected item", LBS_NOTIFY, 1, {LBN_DBLCLK}},
        {"without LBS_NOTIFY", 0, -1, {}},
    };
    for (const Case& c : cases) {
        HWND list = MakeList({"zero", "one", "two"}, c.style);
        // A preselected value of -1 clears the selection. The log is already empty at this point,
        // and selecting by message adds nothing to it.
        SendMessageA(list, LB_SETCURSEL, WPARAM(c.preselected), 0);
        const int height = int(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        // The middle of the second row, hence the selection of item 1 expected in each case.
        DoubleClick(list, 30, height + height / 2);
        Settle();
        std::vector<Message> expected;
        for (WORD code : c.codes)
            expected.push_back(Notification(code));
        ExpectSequence(Heard(), expected, c.what);
        // Without LBS_NOTIFY the selection still moves; just the messages are missing.
        EXPECT_EQ(Sel(list), 1) << c.what;
        // The next round overwrites m_dialog, so this dialog has to go first, and after the
        // expected messages were built from its handles.
        DestroyWindow(m_dialog);
        Recorder().Clear();
        RunFor(600); // the next dialog's first click is no double click
    }
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndKeepItInView)
{
    HWND list = MakeList(Numbered(20));
    // Simulated keys go to the window with the focus.
    SetFocus(list);
    struct KeyStep {
        int key;
        int expectedSel;
    };
    // Six items show; a page moves by five, keeping one item of the last page in view.
    const KeyStep steps[] = {{VK_DOWN, 0},  {VK_DOWN, 1}, {VK_END, 19},  {VK_DOWN, 19}, {VK_HOME, 0}, {VK_UP, 0},
                          {VK_NEXT, 5},  {VK_NEXT, 10}, {VK_PRIOR, 5}, {VK_UP, 4},    {VK_RETURN, 4}};
    // Counts the keys that really moved the selection. Down at the last item, Up at the first and
    // Enter do not, which leaves eight of the eleven, and each of those must notify once.
    int changes = 0;
    for (const KeyStep& s : steps) {
        const int before = Sel(list);
        Display().Key(s.key);
        Settle();
        EXPECT_EQ(Sel(list), s.expectedSel) << "key " << s.key;
        // Together the two checks say that the selected item is one of the six rows shown: top <=
        // selection < top + 6.
        EXPECT_LE(Top(list), s.expectedSel) << "key " << s.key;
        EXPECT_GT(Top(list) + 6, s.expectedSel) << "key " << s.key;
        changes += Sel(list) != before;
    }
    ExpectSequence(Heard(), std::vector<Message>(std::size_t(changes), Notification(LBN_SELCHANGE)));
    // Compared for equality, so the list asks the dialog for arrows and characters but does not
    // claim Enter or Tab.
    EXPECT_EQ(SendMessageA(list, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(ListBoxTest, TypingJumpsToMatchingItems)
{
    // Two items start with "a" and two with "b", so that growing a prefix can be told from
    // stepping through matches. Typing "v" after "a" finds "avocado", while "v" as a new prefix
    // would match nothing.
    HWND list = MakeList({"apple", "avocado", "banana", "blueberry", "Cherry", "日本.bmp"});
    SetFocus(list);
    struct Typed {
        DWORD pauseBefore; // ms; more than a second starts a new prefix
        const char* typed;
        int expectedSel;
    };
    const Typed steps[] = {
        {0, "b", 2},        // the first item starting with b
        {100, "b", 3},      // b again steps to the next one
        {100, "b", 2},      // and wraps
        {1100, "a", 0},     // a new prefix after a pause
        {100, "v", 1},      // "av": the prefix grows
        {1100, "c", 4},     // case does not matter
        {1100, "x", 4},     // no match: the selection stays
        {1100, "日", 5},    // a character of several bytes
        {1100, "\r", 5},    // Enter is not text
    };
    for (const Typed& s : steps) {
        // Time has to pass by running the message loop, because the pause decides whether a
        // character extends the prefix or starts a new one.
        if (s.pauseBefore)
            RunFor(s.pauseBefore);
        Display().Type(s.typed);
        Settle();
        EXPECT_EQ(Sel(list), s.expectedSel) << "typed " << s.typed;
    }
    // Seven of the nine steps change the selection; "x" and Enter do not.
    ExpectSequence(Heard(), std::vector<Message>(7, Notification(LBN_SELCHANGE)));
}

TEST_F(ListBoxTest, LongListScrollsByWheelScrollBarAndSelection)
{
    HWND list = MakeList(Numbered(30));
    // The scroll bar is a child window of the list, not a part of its frame, so it can be asked,
    // clicked and measured like any control.
    HWND bar = GetWindow(list, GW_CHILD);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(IsWindowVisible(bar));
    auto barInfo = [&] {
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
        SendMessageA(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
        return info;
    };
    // The range runs over item indexes, 0 to 29. With a page of 6 the last possible top is 29 - 6
    // + 1 = 24, the limit met below.
    EXPECT_EQ(barInfo().nMax, 29);
    EXPECT_EQ(barInfo().nPage, 6u);
    RECT rect{};
    SendMessageA(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(rect.right, 146 - 16); // the scroll bar takes the right edge

    // The wheel: the input layer posts WM_MOUSEWHEEL to the focus window, 120 a notch.
    struct Wheel {
        int delta;
        int expectedTop;
    };
    SetFocus(list);
    // A notch scrolls three items. Half a notch moves nothing but is remembered, so the second -60
    // completes it and goes from 6 to 9. The last two overshoot and stop at the ends, 0 and 24.
    for (const Wheel w : {Wheel{-120, 3}, Wheel{-240, 9}, Wheel{120, 6}, Wheel{-60, 6}, Wheel{-60, 9},
                          Wheel{1200, 0}, Wheel{-12000, 24}}) {
        // The delta is the signed high word of wParam, so a negative one has to be narrowed to 16
        // bits before packing.
        PostMessageA(GetFocus(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(w.delta))), 0);
        Settle();
        EXPECT_EQ(Top(list), w.expectedTop) << "delta " << w.delta;
        EXPECT_EQ(barInfo().nPos, w.expectedTop) << "delta " << w.delta;
    }
    // The scroll bar's arrows, clicked.
    RECT barClient{};
    GetClientRect(bar, &barClient);
    // The arrows are 16 px high, so 8 px from either end is the middle of one.
    Click(bar, 8, 8);
    Settle();
    EXPECT_EQ(Top(list), 23);
    Click(bar, 8, barClient.bottom - 8);
    Settle();
    EXPECT_EQ(Top(list), 24);
    // The thumb dragged to the top.
    const int thumbMiddle = int(barClient.bottom) - 16 - 4;
    Hover(bar, 8, thumbMiddle);
    Display().Press();
    Settle(); // the press takes the capture before the cursor moves
    const POINT barTop = ScreenPoint(bar, 8, 0);
    Display().MoveMouse(barTop.x, barTop.y - 200); // far above the bar
    Display().Release();
    Settle();
    EXPECT_EQ(Top(list), 0);
    // A far item selected from code comes into view, at the bottom when below.
    SendMessageA(list, LB_SETCURSEL, 25, 0);
    // Item 25 becomes the last of six visible rows: 25 - 6 + 1 = 20. Item 2 lies above that view,
    // so it becomes the top row instead.
    EXPECT_EQ(Top(list), 20);
    SendMessageA(list, LB_SETCURSEL, 2, 0);
    EXPECT_EQ(Top(list), 2);
    EXPECT_EQ(barInfo().nPos, 2);
    // Fewer items than fit: the scroll bar goes away.
    while (SendMessageA(list, LB_GETCOUNT, 0, 0) > 4)
        SendMessageA(list, LB_DELETESTRING, 0, 0);
    EXPECT_FALSE(IsWindowVisible(bar));
    EXPECT_EQ(Top(list), 0);
    // Covers the selections made by message too, and the deletion of the selected item while the
    // list was being shortened.
    EXPECT_TRUE(Heard().empty()) << "scrolling changes no selection";
}

TEST_F(ListBoxTest, WithoutNoIntegralHeightShowsWholeItemsOnly)
{
    // MakeList already sizes the list to whole rows, so nothing is cut off until the uneven height
    // is asked for below.
    HWND list = MakeList(Numbered(30), LBS_NOTIFY | WS_VSCROLL);
    const int height = int(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    RECT rect{};
    GetWindowRect(list, &rect);
    POINT origin{rect.left, rect.top};
    ScreenToClient(m_dialog, &origin);
    // With 13-px items this asks for 78 + 6 + 4 = 88 px, 84 of them inside, and the list must cut
    // that back to 78.
    MoveWindow(list, origin.x, origin.y, rect.right - rect.left, 6 * height + height / 2 + 4, TRUE);
    RECT client{}, bar{};
    GetClientRect(list, &client);
    EXPECT_EQ(client.bottom, 6 * height); // shrunk from six and a half items to six
    GetClientRect(GetWindow(list, GW_CHILD), &bar);
    EXPECT_EQ(bar.bottom, client.bottom); // the scroll bar follows
}

TEST_F(ListBoxTest, SelectionShowsHighlightedAndInTheFaceColourWhenDisabled)
{
    HWND list = MakeList(Numbered(12));
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    SetFocus(list);
    // A second, disabled list beside it.
    HWND disabled = CreateWindowExA(WS_EX_CLIENTEDGE, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT, 170,
                                    11, 100, 60, m_dialog, nullptr, nullptr, nullptr);
    // This list does not come from the dialog template, so it is given the first list's font by
    // hand.
    SendMessageA(disabled, WM_SETFONT, SendMessageA(list, WM_GETFONT, 0, 0), FALSE);
    for (const char* text : {"disabled", "list"})
        SendMessageA(disabled, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageA(disabled, LB_SETCURSEL, 0, 0);
    EnableWindow(disabled, FALSE);
    // Painting has to be finished before the screenshot and the pixels are taken.
    Settle();
    const std::string path = SaveScreenshot(m_dialog, "ListBoxStates");
    std::printf("screenshot: %s\n", path.c_str());
    const int height = int(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    // The points avoid the text: x = 1 is at the left end of the selected second row, and x = 100
    // in the first row lies beyond the short "Item 0".
    EXPECT_EQ(ScreenPixel(list, 1, height + 3), RGB(0, 0, 128)) << "the selected item in the highlight colour";
    EXPECT_EQ(ScreenPixel(list, 100, 3), RGB(255, 255, 255)) << "the window colour around the items";
    // The bar covers x = 130 to 146, so 138 is its middle. The list is still at the top, so the
    // thumb begins right below the 16-px arrow and y = 22 is on it.
    EXPECT_EQ(ScreenPixel(list, 146 - 8, 16 + 6), RGB(0xC0, 0xC0, 0xC0)) << "the thumb of the scroll bar";
    EXPECT_EQ(ScreenPixel(disabled, 1, 3), RGB(0xC0, 0xC0, 0xC0)) << "a disabled selection in the face colour";
}

} // namespace
