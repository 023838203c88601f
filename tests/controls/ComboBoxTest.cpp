/*
 * Drives a drop-down list combo box by messages, keys and mouse, and checks its selection, its
 * open list and what its parent is told. Make builds a dialog holding the combo box and an edit.
 * DialogProc then adds a note to s_notes for each notification it follows, with the selection as
 * it stood at that moment. The tests compare those notes as a whole and in order, so the list is
 * emptied at the end of Make and again before a part that is to be judged by itself.
 */
#include "platform/controls/ComboBox.h"
#include "platform/controls/Controls.h"

#include "tests/support/HeadlessTest.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kComboId = 100;
constexpr int kEditId = 101;

// Serves only the failure output. The focus codes have names here although DialogProc does not
// record them.
const char* NameOf(WORD code)
{
    switch (code) {
    case CBN_SELCHANGE: return "CBN_SELCHANGE";
    case CBN_SETFOCUS: return "CBN_SETFOCUS";
    case CBN_KILLFOCUS: return "CBN_KILLFOCUS";
    case CBN_DROPDOWN: return "CBN_DROPDOWN";
    case CBN_CLOSEUP: return "CBN_CLOSEUP";
    case CBN_SELENDOK: return "CBN_SELENDOK";
    case CBN_SELENDCANCEL: return "CBN_SELENDCANCEL";
    default: return "?";
    }
}

// What the parent heard from the combo box: the code, and the selection when it heard it.
struct Note {
    WORD code;
    int selection;
    // Both members count, so a notification that is sent before the selection has been updated
    // fails even if its code is right.
    bool operator==(const Note&) const = default;
};

// Lets the test library print a readable note when two lists differ; it has to stay in the
// namespace of Note to be found.
std::ostream& operator<<(std::ostream& out, const Note& n)
{
    return out << "{" << NameOf(n.code) << ", selection " << n.selection << "}";
}

// Global because DialogProc is a plain callback with no access to the fixture.
std::vector<Note> s_notes;

LONG_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    // Focus notifications are left out: the tests follow the list and the selection.
    if (message == WM_COMMAND && LOWORD(wParam) == kComboId && HIWORD(wParam) != CBN_SETFOCUS &&
        HIWORD(wParam) != CBN_KILLFOCUS) {
        // Asked from inside the handler, while the combo box is still sending, so it is the value
        // a real dialog would read in response to the notification.
        const auto selection = int(SendDlgItemMessageA(dialog, kComboId, CB_GETCURSEL, 0, 0));
        s_notes.push_back({HIWORD(wParam), selection});
        return TRUE;
    }
    return FALSE;
}

// Banana and Blueberry share a first letter so that typing B twice has somewhere to go. The tests
// rely on the positions, from Apple at 0 to Date at 4.
const std::vector<std::string> kFruit = {"Apple", "Banana", "Blueberry", "Cherry", "Date"};

class ComboBoxTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The dialog template refers to both classes by name, so they must be registered before
        // Make creates it.
        platform::controls::RegisterComboBoxClass();
        platform::controls::RegisterEditClass();
        s_notes.clear();
    }

    // A dialog with the combo box near its top (or its bottom) and an edit to take the focus away.
    HWND Make(const std::vector<std::string>& items, bool atBottom = false)
    {
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
        dialog.cx = 200;
        dialog.cy = 120;
        dialog.title = "Combo";
        dialog.fontName = "MS Sans Serif";
        dialog.pointSize = 8;
        // At 104 the box, 12 high, ends at 116 of the dialog's 120 units, which leaves no room for
        // a list beneath it.
        const short y = atBottom ? 104 : 7;
        dialog.items = {
            {WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 7, y, 100, 12, kComboId, WC_COMBOBOX, ""},
            {WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 120, 7, 60, 12, kEditId, WC_EDIT, ""},
        };
        m_dialog = CreateDialogIndirectParamA(nullptr, &dialog, nullptr, DialogProc, 0);
        m_combo = GetDlgItem(m_dialog, kComboId);
        // Adding items selects none of them, so a test starts with the selection at -1 unless it
        // sets one.
        for (const std::string& item : items)
            SendMessageA(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        // Gives the combo box the keyboard; the note of any notification this causes is removed
        // below.
        SetFocus(m_combo);
        Settle();
        s_notes.clear();
        return m_combo;
    }

    int Sel() const { return int(SendMessageA(m_combo, CB_GETCURSEL, 0, 0)); }
    bool Dropped() const { return SendMessageA(m_combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }

    // The open list: the dialog's child of the list class.
    HWND List() const
    {
        // Searches the dialog's direct children. A list that is hidden and one that does not exist
        // both give null, so null means closed.
        for (HWND child = GetWindow(m_dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char name[32] = {};
            GetClassNameA(child, name, sizeof name);
            if (std::string(name) == "ComboLBox" && IsWindowVisible(child))
                return child;
        }
        return nullptr;
    }

    // The centre of item `row` of the open list, on the screen.
    POINT ItemPoint(int row) const
    {
        // Needs an open list with at least one item. The row is counted from the top of what is
        // shown, so in a scrolled list it differs from the item's index.
        RECT rect{};
        GetWindowRect(List(), &rect);
        // The list shows 8 rows at most. Its height less a border pixel above and below is shared
        // among them: at 67 pixels and 5 items a row is 65 / 5 = 13 high, and the centre of row 3
        // lies 1 + 39 + 6 = 46 below the top.
        const int shown = std::min(int(SendMessageA(m_combo, CB_GETCOUNT, 0, 0)), 8);
        const int height = (rect.bottom - rect.top - 2) / shown;
        return {(rect.left + rect.right) / 2, rect.top + 1 + row * height + height / 2};
    }

    static void Press(int key)
    {
        Display().Key(key);
        Settle();
    }

    HWND m_dialog = nullptr;
    HWND m_combo = nullptr;
};

// The steps build on one another. After the inserts the list is alpha, beta, gamma, delta, with
// gamma selected at 2. Putting zero in front moves the selection to 3, so it stays with its item,
// and deleting zero brings it back to 2.
TEST_F(ComboBoxTest, ItemMessagesInSequence)
{
    HWND combo = Make({});
    const WPARAM kNone = WPARAM(-1);
    const struct {
        const char* what;
        UINT message;
        WPARAM wParam;
        const char* text;
        LRESULT expected;
    } steps[] = {
        {"empty: no selection", CB_GETCURSEL, 0, nullptr, CB_ERR},
        {"add", CB_ADDSTRING, 0, "beta", 0},
        {"insert first", CB_INSERTSTRING, 0, "alpha", 0},
        {"insert at -1 appends", CB_INSERTSTRING, kNone, "delta", 2},
        {"insert between", CB_INSERTSTRING, 2, "gamma", 2},
        {"insert past the end", CB_INSERTSTRING, 5, "x", CB_ERR},
        {"count", CB_GETCOUNT, 0, nullptr, 4},
        {"length", CB_GETLBTEXTLEN, 2, nullptr, 5},
        {"length past the end", CB_GETLBTEXTLEN, 4, nullptr, CB_ERR},
        {"select gamma", CB_SETCURSEL, 2, nullptr, 2},
        {"insert before the selection", CB_INSERTSTRING, 0, "zero", 0},
        {"the selection moved along", CB_GETCURSEL, 0, nullptr, 3},
        {"delete before: items left", CB_DELETESTRING, 0, nullptr, 4},
        {"the selection moved back", CB_GETCURSEL, 0, nullptr, 2},
        {"select past the end clears", CB_SETCURSEL, 4, nullptr, CB_ERR},
        {"cleared", CB_GETCURSEL, 0, nullptr, CB_ERR},
        {"closed", CB_GETDROPPEDSTATE, 0, nullptr, FALSE},
    };
    for (const auto& s : steps)
        EXPECT_EQ(SendMessageA(combo, s.message, s.wParam, reinterpret_cast<LPARAM>(s.text)), s.expected) << s.what;
    char text[16] = {};
    // The result is the length of the text without its terminator.
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text)), 5);
    EXPECT_STREQ(text, "delta");
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    GetWindowTextA(combo, text, sizeof text); // a drop-down list's text is its selected item
    EXPECT_STREQ(text, "beta");
    EXPECT_TRUE(s_notes.empty()) << "messages from code notify nothing";
}

// Each key starts from the selection the last one left. Up at the first item and Down at the last
// change nothing and notify nothing. Typing B goes from Apple to Banana, on to Blueberry and round
// to Banana; Z matches no item, and a small c finds Cherry.
TEST_F(ComboBoxTest, KeysChangeTheSelectionOfTheClosedBox)
{
    Make(kFruit);
    const struct {
        int key;
        int selection;
        bool heard;
    } steps[] = {
        {VK_DOWN, 0, true},  {VK_DOWN, 1, true},  {VK_RIGHT, 2, true}, {VK_UP, 1, true},    {VK_LEFT, 0, true},
        {VK_UP, 0, false},   {VK_END, 4, true},   {VK_DOWN, 4, false}, {VK_HOME, 0, true},  {'B', 1, true},
        {'B', 2, true},      {'B', 1, true},      {'Z', 1, false},     {'c', 3, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE("key " + std::to_string(s.key));
        s_notes.clear();
        // The arrow, Home and End codes used here are all below 'A', so this tells letters to be
        // typed from keys to be pressed.
        if (s.key >= 'A')
            Display().Type(std::string(1, char(s.key)));
        else
            Display().Key(s.key);
        Settle();
        EXPECT_EQ(Sel(), s.selection);
        const std::vector<Note> expected =
            s.heard ? std::vector<Note>{{CBN_SELCHANGE, s.selection}} : std::vector<Note>{};
        EXPECT_EQ(s_notes, expected);
        EXPECT_FALSE(Dropped());
    }
}

// While the list is open the keys move only a highlight. Enter makes it the selection, whereas
// Escape or losing the focus drops it.
TEST_F(ComboBoxTest, OpenListKeysMoveTheHighlightUntilEnterOrEscape)
{
    Make(kFruit);
    SendMessageA(m_combo, CB_SETCURSEL, 1, 0);
    Press(VK_F4);
    EXPECT_TRUE(Dropped());
    ASSERT_NE(List(), nullptr);
    Press(VK_DOWN);
    Press(VK_DOWN);
    EXPECT_EQ(Sel(), 1); // only the highlight moved
    Press(VK_RETURN);
    EXPECT_FALSE(Dropped());
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(Sel(), 3);
    // The parent hears of the change while the list is still closing: CBN_CLOSEUP comes last, and
    // the notes after the opening one already carry the new selection.
    EXPECT_EQ(s_notes, (std::vector<Note>{{CBN_DROPDOWN, 1}, {CBN_SELCHANGE, 3}, {CBN_SELENDOK, 3}, {CBN_CLOSEUP, 3}}));
    EXPECT_TRUE(IsWindow(m_dialog)) << "Enter stayed with the combo box";

    s_notes.clear();
    // Alt is held while Down is pressed, the other way to open the list; Down by itself would
    // change the selection of a closed box.
    Display().KeyDown(VK_MENU);
    Display().Key(VK_DOWN);
    Display().KeyUp(VK_MENU);
    Settle();
    EXPECT_TRUE(Dropped());
    // Moves the highlight off the selected item, so that Escape has something to discard.
    Press(VK_UP);
    Press(VK_ESCAPE);
    EXPECT_FALSE(Dropped());
    EXPECT_EQ(Sel(), 3);
    EXPECT_EQ(s_notes, (std::vector<Note>{{CBN_DROPDOWN, 3}, {CBN_SELENDCANCEL, 3}, {CBN_CLOSEUP, 3}}));

    // Tab takes the focus on, and the open list closes unchanged.
    Press(VK_F4);
    Press(VK_DOWN);
    // Emptied after the list was opened, so the expected notes begin with the cancel and hold no
    // CBN_DROPDOWN.
    s_notes.clear();
    SetFocus(GetDlgItem(m_dialog, kEditId));
    Settle();
    EXPECT_FALSE(Dropped());
    EXPECT_EQ(Sel(), 3);
    EXPECT_EQ(s_notes, (std::vector<Note>{{CBN_SELENDCANCEL, 3}, {CBN_CLOSEUP, 3}}));
}

TEST_F(ComboBoxTest, MouseOpensChoosesAndClosesOutside)
{
    Make(kFruit);
    Click(m_combo);
    Settle();
    EXPECT_TRUE(Dropped());
    EXPECT_EQ(GetFocus(), m_combo);
    // Below the box: the list's top meets the box's bottom.
    RECT box{}, list{};
    GetWindowRect(m_combo, &box);
    GetWindowRect(List(), &list);
    EXPECT_EQ(list.top, box.bottom);
    EXPECT_EQ(list.left, box.left);
    const POINT cherry = ItemPoint(3);
    Display().MoveMouse(cherry.x, cherry.y);
    Settle();
    EXPECT_EQ(Sel(), -1); // hovering only highlights
    Display().Click(cherry.x, cherry.y);
    Settle();
    EXPECT_FALSE(Dropped());
    EXPECT_EQ(Sel(), 3);
    EXPECT_EQ(s_notes, (std::vector<Note>{{CBN_DROPDOWN, -1}, {CBN_SELCHANGE, 3}, {CBN_SELENDOK, 3}, {CBN_CLOSEUP, 3}}));

    // Open again, click beside it: closed, nothing chosen.
    s_notes.clear();
    Click(m_combo);
    Settle();
    ASSERT_TRUE(Dropped());
    const POINT banana = ItemPoint(1);
    // Highlights an item other than the selected one first; the click outside must not choose it.
    Display().MoveMouse(banana.x, banana.y);
    Display().Click(box.right + 40, box.bottom + 60);
    Settle();
    EXPECT_FALSE(Dropped());
    EXPECT_EQ(Sel(), 3);
    EXPECT_EQ(s_notes, (std::vector<Note>{{CBN_DROPDOWN, 3}, {CBN_SELENDCANCEL, 3}, {CBN_CLOSEUP, 3}}));

    // A press on the box and a drag to an item chooses it on release.
    s_notes.clear();
    const POINT middle = ScreenPoint(m_combo);
    Display().MoveMouse(middle.x, middle.y);
    Display().Press();
    // The press alone opens the list, and it must be open before ItemPoint can measure it.
    Settle();
    const POINT apple = ItemPoint(0);
    Display().MoveMouse(apple.x, apple.y);
    Display().Release();
    Settle();
    EXPECT_EQ(Sel(), 0);
    EXPECT_FALSE(Dropped());
}

// Twelve items are more than the eight rows shown, so the last can be reached only by scrolling.
TEST_F(ComboBoxTest, ListOpensAboveWithoutRoomBelowAndScrollsWithTheHighlight)
{
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i)
        many.push_back("Item " + std::to_string(i));
    Make(many, true);
    Press(VK_F4);
    ASSERT_TRUE(Dropped());
    RECT box{}, list{};
    GetWindowRect(m_combo, &box);
    GetWindowRect(List(), &list);
    EXPECT_EQ(list.bottom, box.top);
    Press(VK_END); // past the eight shown: the list scrolls, the last one is the bottom row
    // After End the rows show items 4 to 11, so row 7 is item 11. Without scrolling the same click
    // would choose item 7.
    const POINT bottom = ItemPoint(7);
    Display().Click(bottom.x, bottom.y);
    Settle();
    EXPECT_EQ(Sel(), 11);
}

} // namespace
