// The X primary selection in edits: what the user selects (mouse, double click, Shift+keys,
// Ctrl+A) is offered, a middle click pastes it at the pointer; the clipboard stays apart.

#include "platform/controls/Controls.h"
#include "platform/controls/Edit.h"
#include "tests/support/HeadlessTest.h"

#include <string>

namespace {

constexpr int kSource = 200;
constexpr int kTarget = 201;

LONG_PTR PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

class EditPrimarySelectionTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        platform::controls::RegisterEditClass();
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
        t.cx = 160;
        t.cy = 60;
        t.fontName = "MS Sans Serif";
        t.pointSize = 8;
        const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
        t.items = {{edit, 0, 8, 8, 140, 12, kSource, "Edit", "flame and ember"},
                   {edit, 0, 8, 28, 140, 12, kTarget, "Edit", "hot"}};
        m_dialog = CreateDialogIndirectParamA(nullptr, &t, nullptr, PlainDialogProc, 0);
        ASSERT_NE(m_dialog, nullptr);
        Settle();
        Display().SetPrimarySelectionText("before");
        Display().SetClipboardText("clipboard");
    }
    void TearDown() override
    {
        DestroyWindow(m_dialog);
        HeadlessTest::TearDown();
    }
    HWND Item(int id) const { return GetDlgItem(m_dialog, id); }
    static std::string Text(HWND hwnd)
    {
        char text[128] = {};
        GetWindowTextA(hwnd, text, sizeof text);
        return text;
    }
    // Client x of the gap after the n-th character of an edit's text.
    static int After(HWND edit, int n)
    {
        HDC hdc = GetDC(edit);
        HGDIOBJ old = SelectObject(hdc, reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0)));
        const std::string text = Text(edit).substr(0, std::size_t(n));
        SIZE size{};
        GetTextExtentPoint32A(hdc, text.c_str(), int(text.size()), &size);
        SelectObject(hdc, old);
        ReleaseDC(edit, hdc);
        return platform::controls::kEditMargin + size.cx;
    }
    void MiddleClick(HWND edit, int x)
    {
        const POINT at = ScreenPoint(edit, x, -1);
        Display().MoveMouse(at.x, at.y);
        Display().Press(platform::display::MouseButton::Middle);
        Display().Release(platform::display::MouseButton::Middle);
        Settle();
    }
    HWND m_dialog = nullptr;
};

TEST_F(EditPrimarySelectionTest, WhatTheUserSelectsIsOfferedAndAMiddleClickPastesIt)
{
    // A selection made by code (the dialog's focus selects all) offers nothing.
    EXPECT_EQ(Display().PrimarySelectionText(), "before");
    // A double click on "ember" offers the word.
    DoubleClick(Item(kSource), After(Item(kSource), 11));
    Settle();
    EXPECT_EQ(Display().PrimarySelectionText(), "ember");
    // A middle click in the other edit pastes it where the pointer is, not at the caret.
    MiddleClick(Item(kTarget), After(Item(kTarget), 1));
    EXPECT_EQ(Text(Item(kTarget)), "hemberot");
    EXPECT_EQ(GetFocus(), Item(kTarget));
    EXPECT_EQ(Display().ClipboardText(), "clipboard") << "the clipboard is another thing";
    // Shift+Left from the end offers what it selects; Ctrl+A offers all.
    Display().Key(VK_END);
    Display().KeyDown(VK_SHIFT);
    Display().Key(VK_LEFT);
    Display().Key(VK_LEFT);
    Display().KeyUp(VK_SHIFT);
    Settle();
    EXPECT_EQ(Display().PrimarySelectionText(), "ot");
    Display().KeyDown(VK_CONTROL);
    Display().Key('A');
    Display().KeyUp(VK_CONTROL);
    Settle();
    EXPECT_EQ(Display().PrimarySelectionText(), "hemberot");
    // A read-only edit takes no paste.
    SendMessageA(Item(kSource), EM_SETREADONLY, TRUE, 0);
    MiddleClick(Item(kSource), After(Item(kSource), 0));
    EXPECT_EQ(Text(Item(kSource)), "flame and ember");
}

} // namespace
