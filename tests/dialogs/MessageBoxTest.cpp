/*
 * Opens real message boxes through MessageBoxA on a headless display and checks how they look, who
 * they block and what they answer. The call is modal, so each test queues its steps with Script
 * first and then calls Run, and the steps act on the box while that call is still waiting. What a
 * step sees goes into locals of the test, which are mostly checked after Run has returned and the
 * box is gone. Each test's script must end by closing the box; a timer in Run ends one that stays
 * open.
 */
#include "platform/dialogs/MessageBox.h"
#include "tests/support/HeadlessTest.h"
#include "tests/support/TestWindow.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace platform::dialogs;

namespace {

// Text beyond 1023 characters is cut; the zeroed buffer gives an empty string when nothing is
// written.
std::string Text(HWND hwnd)
{
    char text[1024] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

platform::display::WindowId IdOf(HWND hwnd)
{
    return platform::display::WindowId(reinterpret_cast<std::uintptr_t>(hwnd));
}

// A control's rectangle in its dialog's client area.
RECT Placed(HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    // Two points starting at the RECT are its top left and bottom right corners, so one call moves
    // both from screen to client coordinates.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

} // namespace

class MessageBoxTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // A skip here leaves SetUp at once: no owner is created and the test body does not run.
        for (const char* name : {WC_BUTTON, WC_STATIC}) {
            WNDCLASSA wc{};
            if (!GetClassInfoA(nullptr, name, &wc))
                GTEST_SKIP() << "the control class \"" << name << "\" is not registered (yet)";
        }
        m_owner = testing_support::CreateOwnerWindow({"BoxOwner"}, "Owner", 0, 0, 300, 200);
        Settle();
    }

    // Runs the box; a watchdog in virtual time ends it when a script gets stuck.
    static int Run(HWND owner, const char* text, const char* caption)
    {
        // With no window the requested timer id is ignored, so the returned one must be kept for
        // KillTimer. The callback cannot capture anything, which is why it finds the box as the
        // foreground window.
        const UINT_PTR watchdog = SetTimer(nullptr, 0, 60000, [](HWND, UINT, UINT_PTR, DWORD) {
            ADD_FAILURE() << "the message box was still open after a minute";
            EndDialog(GetForegroundWindow(), IDCANCEL);
        });
        const int result = MessageBoxA(owner, text, caption, MB_OK);
        // The timer repeats until killed; left running, it could end a dialog opened later.
        KillTimer(nullptr, watchdog);
        return result;
    }

    // Means the box only while a script runs; once the box has closed, the owner is in front
    // again.
    static HWND Box() { return GetForegroundWindow(); }

    HWND m_owner = nullptr;
};

TEST_F(MessageBoxTest, EveryWayOfClosingAnswersOk)
{
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Enter", [] { Display().Key(VK_RETURN); }},
        {"Escape", [] { Display().Key(VK_ESCAPE); }},
        {"Space on OK", [] { Display().Key(VK_SPACE); }},
        {"click on OK", [] { Click(GetDlgItem(Box(), IDOK)); }},
        {"close box", [] { Display().Close(IdOf(Box())); }},
    };
    for (const auto& [what, close] : ways) {
        SCOPED_TRACE(what);
        HWND box = nullptr, parent = nullptr, focus = nullptr, ok = nullptr;
        // Starts as the opposite of what is expected, so a script that never ran cannot pass the
        // check.
        bool ownerEnabled = true;
        std::string title, text;
        // Only looks, and is queued before the closing step because the box and its controls must
        // still exist to be read.
        Script([&] {
            box = Box();
            parent = GetParent(box);
            focus = GetFocus();
            ok = GetDlgItem(box, IDOK);
            ownerEnabled = IsWindowEnabled(m_owner);
            title = Text(box);
            text = Text(GetDlgItem(box, kMessageTextId));
        });
        Script(close);
        EXPECT_EQ(Run(m_owner, "Something happened.", "Pyrelux"), IDOK);
        EXPECT_FALSE(IsWindow(box));
        EXPECT_EQ(parent, m_owner);
        EXPECT_NE(ok, nullptr);
        EXPECT_EQ(focus, ok);
        EXPECT_FALSE(ownerEnabled);
        EXPECT_TRUE(IsWindowEnabled(m_owner));
        EXPECT_EQ(title, "Pyrelux");
        EXPECT_EQ(text, "Something happened.");
        EXPECT_EQ(GetForegroundWindow(), m_owner);
    }
}

TEST_F(MessageBoxTest, OkIsTheFocusedDefaultButton)
{
    LRESULT code = 0;
    bool focused = false;
    Script([&] {
        HWND ok = GetDlgItem(Box(), IDOK);
        focused = GetFocus() == ok;
        // Asked while the box is open, as the button is destroyed with it. The answer is a set of
        // flags, hence the mask in the check below.
        code = SendMessageA(ok, WM_GETDLGCODE, 0, 0);
        EXPECT_EQ(Text(ok), "OK");
        Display().Key(VK_RETURN);
    });
    EXPECT_EQ(Run(m_owner, "Text", "Caption"), IDOK);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(code & DLGC_DEFPUSHBUTTON);
}

TEST_F(MessageBoxTest, UnownedWithoutCaptionIsTitledError)
{
    // Starts non-null so that the null expected below can only come from the script.
    HWND parent = m_owner;
    std::string title;
    bool ownerEnabled = false;
    Script([&] {
        parent = GetParent(Box());
        title = Text(Box());
        ownerEnabled = IsWindowEnabled(m_owner);
        Display().Key(VK_ESCAPE);
    });
    EXPECT_EQ(Run(nullptr, "No owner.", nullptr), IDOK);
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(title, "Error");
    EXPECT_TRUE(ownerEnabled);
}

TEST_F(MessageBoxTest, LongTextWrapsAndTheBoxFitsIt)
{
    struct Measured {
        RECT client{}, text{}, ok{};
        int lineHeight = 0;
        bool secondLineDrawn = false;
    };
    auto measure = [&](const char* message, Measured& out, const char* screenshot) {
        Script([&out, screenshot] {
            HWND box = Box(), label = GetDlgItem(box, kMessageTextId);
            GetClientRect(box, &out.client);
            out.text = Placed(label);
            out.ok = Placed(GetDlgItem(box, IDOK));
            HDC dc = GetDC(label);
            // A fresh DC holds the default font; the label's own must be selected for tmHeight to
            // be the height of its lines.
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(label, WM_GETFONT, 0, 0)));
            TEXTMETRICA metrics{};
            GetTextMetricsA(dc, &metrics);
            SelectObject(dc, old);
            ReleaseDC(label, dc);
            out.lineHeight = metrics.tmHeight;
            // Some ink on the last line: the static wraps where the box measured.
            const int width = out.text.right - out.text.left, height = out.text.bottom - out.text.top;
            // Scans only the bottom line: a label 64 high with 16 pixel lines is read from row 48
            // to 63, stopping at the first pixel that is not the face colour.
            for (int y = height - metrics.tmHeight; y < height && !out.secondLineDrawn; ++y)
                for (int x = 0; x < width && !out.secondLineDrawn; ++x)
                    out.secondLineDrawn = ScreenPixel(label, x, y) != GetSysColor(COLOR_BTNFACE);
            if (screenshot)
                SaveScreenshot(box, screenshot);
            // Closes the box last, since the measuring and the screenshot need it on screen.
            Display().Key(VK_RETURN);
        });
        EXPECT_EQ(Run(m_owner, message, "Open Image"), IDOK);
    };
    Measured shortBox, longBox;
    measure("File not found.", shortBox, nullptr);
    measure("/home/someone/pictures/holiday/flammé ü.bmp\nFile not found.\nCheck the file name and try again. "
            "The picture may have been moved, renamed or deleted since the list was shown.",
            longBox, "message_box");
    EXPECT_EQ(shortBox.text.bottom - shortBox.text.top, shortBox.lineHeight);
    // Two line breaks make three lines, and the last is too long for the width, so it takes at
    // least one more.
    EXPECT_GE(longBox.text.bottom - longBox.text.top, 4 * longBox.lineHeight); // three lines and a wrap at least
    EXPECT_LE(longBox.text.right - longBox.text.left, kMessageTextWidth);
    EXPECT_GT(longBox.text.right - longBox.text.left, kMessageTextWidth - 80); // it does use the width
    EXPECT_LT(shortBox.client.right, longBox.client.right);
    EXPECT_TRUE(longBox.secondLineDrawn);
    for (const Measured* m : {&shortBox, &longBox}) {
        EXPECT_GE(m->ok.top, m->text.bottom); // OK below the text,
        EXPECT_LE(m->ok.bottom, m->client.bottom); // inside the box,
        // Left plus right is twice the button's centre, so it equals the client width when
        // centred: 62 + 138 = 200. The 1 allows for an odd pixel left over.
        EXPECT_NEAR(m->ok.left + m->ok.right, m->client.right, 1); // centred
        EXPECT_LE(m->text.right, m->client.right);
    }
}
