/*
 * Drives the main dialog as a user would, on the headless display, and checks which controls show
 * and work, when frames run, what is painted and what the title says. A dialog test first queues
 * its Script and ScriptWait steps and then calls DoModal, whose message loop plays them in order.
 * The steps capture locals by reference, so those locals must live until DoModal returns. Mouse
 * and key input is only queued by a step, so its effect is checked in a later one. The window text
 * test works on a window of its own that answers WM_GETTEXT from file-level state.
 */
#include "tests/app/AppTestSupport.h"

#include "app/WindowUtilities.h"
#include "app/res/Resource.h"
#include "tests/support/TestWindow.h"

#include <cstring>
#include <vector>

namespace {

// Checked twice: without a picture only IDC_BMP may be visible, and after the first load all of
// them must be. A control left out of this list is not checked in either state.
const int kAllControls[] = {
    IDC_BMP,          IDC_MASKED,          IDC_MASK,         IDC_RESTART,        IDC_GRADIENT_GROUP,
    IDC_PRECISION_LABEL, IDC_PRECISION_EDIT, IDC_PRECISION_SPIN, IDC_GRADIENT_STRIP, IDC_SPLIT_SLIDER,
    IDC_FLAME_GROUP,  IDC_STEP_LABEL,      IDC_STEP_EDIT,    IDC_STEP_SPIN,      IDC_ONLY_FLAME,
    IDC_TRANSPARENT,  IDC_TRANSPARENCY_EDIT, IDC_TRANSPARENCY_SPIN, IDC_DIR_UP_LEFT, IDC_DIR_UP,
    IDC_DIR_UP_RIGHT, IDC_DIR_LEFT,        IDC_DIR_CENTER,   IDC_DIR_RIGHT,      IDC_DIR_DOWN_LEFT,
    IDC_DIR_DOWN,     IDC_DIR_DOWN_RIGHT,  IDC_DIRECTION_GROUP, IDC_STRENGTH_EDIT, IDC_STRENGTH_SPIN,
};

std::string TextOf(HWND hwnd)
{
    // Holds up to 63 characters and the terminator. Zero-filled, so it reads as "" if nothing is
    // written to it.
    char text[64] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// The n of "Pyrelux - FPS(n)", or -1 for any other title.
int FpsInTitle(const std::string& title)
{
    const std::string prefix = "Pyrelux - FPS(";
    // rfind from position 0 can only match at the start. The prefix has 14 characters, so a valid
    // title has at least 16: one digit and the closing bracket.
    if (title.rfind(prefix, 0) != 0 || title.size() < prefix.size() + 2 || title.back() != ')')
        return -1;
    // For "Pyrelux - FPS(100)", 18 characters, this takes 18 - 14 - 1 = 3 characters from position
    // 14: "100".
    const std::string digits = title.substr(prefix.size(), title.size() - prefix.size() - 1);
    // Refuses signs and blanks, which std::stoi would accept, and text on which it would throw.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(digits);
}

} // namespace

TEST_F(AppTest, StartUpWithCancelShowsOnlyBmpAndRunsNoTimer)
{
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    Script([&] {
        // "Open Image" comes up from OnInitDialog, before the main dialog is shown.
        EXPECT_EQ(TitleOf(Foreground()), "Open Image");
        EXPECT_EQ(GetParent(Foreground()), dialog.m_hWnd);
        EXPECT_FALSE(IsWindowVisible(dialog.m_hWnd));
        PressKey(VK_ESCAPE);
    });
    Script([&] {
        EXPECT_EQ(Foreground(), dialog.m_hWnd);
        // The comparison with 0 turns the BOOL into a bool, so a single check covers both the one
        // visible control and the hidden ones.
        for (int id : kAllControls)
            EXPECT_EQ(IsWindowVisible(Item(id)) != 0, id == IDC_BMP) << id;
        EXPECT_EQ(TitleOf(dialog.m_hWnd), "Pyrelux");
        EXPECT_TRUE(dialog.m_imagePath.IsEmpty());
        // Edits hold their start values although hidden: the up-downs wrote them.
        EXPECT_EQ(TextOf(Item(IDC_PRECISION_EDIT)), "80");
        EXPECT_EQ(TextOf(Item(IDC_STEP_EDIT)), "4");
        Click(Item(IDC_BMP)); // asks again
    });
    Script([&] {
        EXPECT_EQ(TitleOf(Foreground()), "Open Image");
        PressKey(VK_ESCAPE);
    });
    // Long enough for about twenty ticks of 10 ms, so a frame timer started by either cancelled
    // "Open Image" would have had time to act.
    ScriptWait(200);
    Script([&] {
        // KillTimer succeeds only for a timer that exists, so FALSE proves there is none with this
        // id.
        EXPECT_FALSE(KillTimer(dialog.m_hWnd, FRAME_TIMER)); // never armed
        EXPECT_EQ(TitleOf(dialog.m_hWnd), "Pyrelux");
        PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(AppTest, FirstLoadShowsEveryControlAtItsStartValue)
{
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    Script([&] { ChooseFile(m_picture); });
    Script([&] {
        for (int id : kAllControls)
            EXPECT_TRUE(IsWindowVisible(Item(id))) << id;
        EXPECT_FALSE(IsWindowEnabled(Item(IDC_MASKED)));
        EXPECT_TRUE(IsWindowEnabled(Item(IDC_TRANSPARENT)));
        EXPECT_EQ(SendMessageA(Item(IDC_TRANSPARENT), BM_GETCHECK, 0, 0), 0);
        EXPECT_FALSE(IsWindowEnabled(Item(IDC_TRANSPARENCY_EDIT)));
        EXPECT_FALSE(IsWindowEnabled(Item(IDC_TRANSPARENCY_SPIN)));
        // Searches the direction buttons as one range of ids, from the upper left to the lower
        // right one.
        EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_DIR_UP_LEFT, IDC_DIR_DOWN_RIGHT), IDC_DIR_UP);
        EXPECT_EQ(TextOf(Item(IDC_PRECISION_EDIT)), "80");
        EXPECT_EQ(TextOf(Item(IDC_STEP_EDIT)), "4");
        EXPECT_EQ(TextOf(Item(IDC_TRANSPARENCY_EDIT)), "50");
        EXPECT_EQ(TextOf(Item(IDC_STRENGTH_EDIT)), "30");
        // The slider's range is the 80 gradient entries, and a split of 50 percent puts it at 80 *
        // 50 / 100 = 40. The edit, the slider and m_splitPercent have to agree on this.
        EXPECT_EQ(SendMessageA(Item(IDC_SPLIT_SLIDER), TBM_GETPOS, 0, 0), 40);
        EXPECT_EQ(SendMessageA(Item(IDC_SPLIT_SLIDER), TBM_GETRANGEMIN, 0, 0), 0);
        EXPECT_EQ(SendMessageA(Item(IDC_SPLIT_SLIDER), TBM_GETRANGEMAX, 0, 0), 80);
        EXPECT_EQ(SendMessageA(Item(IDC_RESTART), BM_GETCHECK, 0, 0), 0);
        EXPECT_EQ(SendMessageA(Item(IDC_ONLY_FLAME), BM_GETCHECK, 0, 0), 0);
        EXPECT_EQ(dialog.m_flame.m_image.m_width, 40);
        EXPECT_EQ(dialog.m_flame.m_keyColor, 0x00101010u);
        EXPECT_EQ(dialog.m_backColor, 0x00101010u); // the last gradient entry
        EXPECT_FLOAT_EQ(dialog.m_splitPercent, 50.0f);
        PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(AppTest, OnlyFlameAndTransparentEnableTheTransparencyControls)
{
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    struct Expect {
        bool transparent, edit;
    };
    // The edit and its spin button share one expected state, because they must be enabled and
    // disabled together.
    auto check = [&](Expect e, const char* what) {
        EXPECT_EQ(IsWindowEnabled(Item(IDC_TRANSPARENT)) != 0, e.transparent) << what;
        EXPECT_EQ(IsWindowEnabled(Item(IDC_TRANSPARENCY_EDIT)) != 0, e.edit) << what;
        EXPECT_EQ(IsWindowEnabled(Item(IDC_TRANSPARENCY_SPIN)) != 0, e.edit) << what;
    };
    Script([&] { ChooseFile(m_picture); });
    // The dialog handles the click after this step has returned, so the enabled states are read in
    // the next step.
    Script([&] { Click(Item(IDC_TRANSPARENT)); });
    Script([&] {
        check({true, true}, "transparent checked");
        Click(Item(IDC_ONLY_FLAME));
    });
    Script([&] {
        // "Only flame" overrides the transparency controls without clearing the check mark. That
        // is why switching it off again brings the edit back with no further click.
        check({false, false}, "only flame over transparent");
        EXPECT_EQ(SendMessageA(Item(IDC_TRANSPARENT), BM_GETCHECK, 0, 0), 1); // the mark survives
        Click(Item(IDC_ONLY_FLAME));
    });
    Script([&] {
        check({true, true}, "only flame off again");
        Click(Item(IDC_TRANSPARENT));
    });
    Script([&] {
        check({true, false}, "transparent off");
        PressKey(VK_ESCAPE);
    });
    dialog.DoModal();
}

TEST_F(AppTest, FramesAdvancePerTickAndTheTitleShowsTheRate)
{
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    std::vector<std::string> titles;
    Script([&] { ChooseFile(m_picture); });
    Script([&] {
        Display().MoveMouse(5, 5); // away from the dialog's buttons
        EXPECT_EQ(Foreground(), dialog.m_hWnd);
    });
    // The title is sampled at about 500, 1500 and 2500 ms. The first sample falls before a full
    // second has been counted and must read 0; the others show the first and the second counted
    // period.
    ScriptWait(500);
    Script([&] { titles.push_back(TitleOf(dialog.m_hWnd)); });
    ScriptWait(1000);
    Script([&] { titles.push_back(TitleOf(dialog.m_hWnd)); });
    ScriptWait(1000);
    Script([&] {
        titles.push_back(TitleOf(dialog.m_hWnd));
        // Flame shows in the frame area: some pixel differs from the picture there.
        int changed = 0;
        // The frame area starts at client position (8, 160), so picture pixel (x, y) is on the
        // screen at (8 + x, 160 + y).
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                changed += ScreenPixel(dialog.m_hWnd, 8 + x, 160 + y) != dialog.m_flame.m_image.GetPixel(x, y);
        // More than 20 of the 1200 pixels must differ, so a few stray pixels do not pass for a
        // flame.
        EXPECT_GT(changed, 20);
        PressKey(VK_ESCAPE);
    });
    dialog.DoModal();
    ASSERT_EQ(titles.size(), 3u);
    // 0 ms asks for the shortest interval: 10 ms of virtual time, 100 frames a second.
    EXPECT_EQ(FpsInTitle(titles[0]), 0);
    // The first period also counts the paints of the load and of showing the dialog.
    EXPECT_GE(FpsInTitle(titles[1]), 100);
    EXPECT_LE(FpsInTitle(titles[1]), 104);
    // One frame either way is allowed, as a tick may fall on either side of the period's end.
    EXPECT_GE(FpsInTitle(titles[2]), 99);
    EXPECT_LE(FpsInTitle(titles[2]), 101);
}

TEST_F(AppTest, HoverPreviewsStopTheFlame)
{
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    std::vector<COLORREF> fireBefore;
    // Copies the fire buffer, so that a later state can be compared with it after the model has
    // moved on.
    auto fire = [&] {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                pixels.push_back(dialog.m_flame.m_fire.GetPixel(x, y));
        return pixels;
    };
    // True when every pixel of the surface is on the screen in the frame area. An empty surface
    // also gives true, so the result means something only for a loaded one.
    auto frameShows = [&](const CDib& surface) {
        for (int y = 0; y < surface.m_height; ++y)
            for (int x = 0; x < surface.m_width; ++x)
                if (ScreenPixel(dialog.m_hWnd, 8 + x, 160 + y) != surface.GetPixel(x, y))
                    return false;
        return true;
    };
    Script([&] { ChooseFile(m_picture); });
    ScriptWait(100);
    Script([&] { Click(Item(IDC_MASK)); });
    Script([&] { ChooseFile(m_mask); });
    ScriptWait(100);
    Script([&] {
        EXPECT_EQ(dialog.m_flame.m_mask.m_width, 40);
        Hover(Item(IDC_BMP));
    });
    // About five ticks, in which the dialog has to notice the pointer and paint the preview.
    ScriptWait(50);
    Script([&] {
        EXPECT_EQ(TitleOf(dialog.m_hWnd), "Pyrelux");
        EXPECT_TRUE(frameShows(dialog.m_flame.m_image));
        // Taken only once the preview is showing. A copy made before the hover would differ from
        // the later one by the frames still drawn in between.
        fireBefore = fire();
    });
    ScriptWait(100);
    Script([&] {
        EXPECT_EQ(fire(), fireBefore); // the flame stands still
        Hover(Item(IDC_MASK));
    });
    ScriptWait(50);
    Script([&] {
        EXPECT_TRUE(frameShows(dialog.m_flame.m_mask));
        Hover(Item(IDC_MASKED)); // disabled, but visible: still a preview
    });
    ScriptWait(50);
    Script([&] {
        EXPECT_TRUE(frameShows(dialog.m_flame.m_burning));
        EXPECT_EQ(TitleOf(dialog.m_hWnd), "Pyrelux");
        Display().FocusAway(); // another program in front: no preview
    });
    ScriptWait(50);
    Script([&] {
        // The pointer still rests on "Masked" here, so it is the loss of the foreground alone that
        // lets the flame run again.
        EXPECT_NE(fire(), fireBefore);
        EXPECT_GE(FpsInTitle(TitleOf(dialog.m_hWnd)), 0);
        // The dialog must be in front again to receive the final Escape, and with the pointer
        // moved off the buttons no new preview starts.
        Display().FocusBack(platform::display::WindowId(reinterpret_cast<std::uintptr_t>(dialog.m_hWnd)));
        Display().MoveMouse(5, 5);
    });
    ScriptWait(50);
    Script([&] { PressKey(VK_ESCAPE); });
    dialog.DoModal();
}

TEST_F(AppTest, ASecondPictureDropsTheMaskAndCancelKeepsTheFlameBurning)
{
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    Script([&] { ChooseFile(m_picture); });
    Script([&] { Click(Item(IDC_MASK)); });
    Script([&] { ChooseFile(m_mask); });
    Script([&] {
        EXPECT_FALSE(dialog.m_maskPath.IsEmpty());
        Click(Item(IDC_BMP));
    });
    Script([&] { ChooseFile(m_secondPicture); });
    Script([&] {
        EXPECT_TRUE(dialog.m_maskPath.IsEmpty());
        EXPECT_EQ(dialog.m_flame.m_image.m_width, 50);
        // A COLORREF is laid out as 0x00BBGGRR, so this is red 0x20, green 0x30 and blue 0x40.
        EXPECT_EQ(dialog.m_backColor, 0x00403020u); // taken anew from the new picture
        EXPECT_EQ(TextOf(Item(IDC_PRECISION_EDIT)), "80");
        Display().MoveMouse(5, 5);
    });
    ScriptWait(200);
    Script([&] { Click(Item(IDC_BMP)); });
    int framesBehind = 0;
    ScriptWait(200); // inside "Open Image": the flame burns on behind it
    Script([&] {
        // FpsInTitle gives -1 for a title without a rate, so the check after DoModal that this is
        // at least 0 shows the rate stayed in the title behind "Open Image".
        framesBehind = FpsInTitle(TitleOf(dialog.m_hWnd));
        PressKey(VK_ESCAPE);
        Display().MoveMouse(5, 5); // off "BMP", or its preview would hold the flame
    });
    // Longer than one second, so the title has been renewed since the cancel.
    ScriptWait(1200);
    Script([&] {
        // Cancelling empties the path but leaves the picture in the flame model, so an empty
        // m_imagePath does not mean that nothing is loaded.
        EXPECT_TRUE(dialog.m_imagePath.IsEmpty());
        EXPECT_EQ(dialog.m_flame.m_image.m_width, 50); // still burning the loaded one
        EXPECT_GE(FpsInTitle(TitleOf(dialog.m_hWnd)), 90);
        PressKey(VK_ESCAPE);
    });
    dialog.DoModal();
    EXPECT_GE(framesBehind, 0);
}

TEST_F(AppTest, ColourTitleTimerWaitsForAnOwnedForegroundWindow)
{
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    Script([&] { ChooseFile(m_picture); });
    // The offset on the timer id chooses the name that is added, here 1 for "Cold". The timer
    // starts while the dialog itself is in front, so it has to keep waiting until "Open Image"
    // opens.
    Script([&] { SetTimer(dialog.m_hWnd, COLOR_TITLE_TIMER + 1, 0, nullptr); });
    ScriptWait(100);
    Script([&] {
        EXPECT_EQ(TitleOf(dialog.m_hWnd).rfind("Pyrelux", 0), 0u); // its own title is left alone
        Click(Item(IDC_BMP));
    });
    ScriptWait(50);
    Script([&] {
        EXPECT_EQ(TitleOf(Foreground()), "Open Image - Cold");
        PressKey(VK_ESCAPE);
    });
    ScriptWait(50);
    Script([&] {
        EXPECT_FALSE(KillTimer(dialog.m_hWnd, COLOR_TITLE_TIMER + 1)); // it stopped itself
        PressKey(VK_ESCAPE);
    });
    dialog.DoModal();
}

namespace {

// Shared between TextWindow and the test that sets it up. A nonzero s_failWith makes the window
// fail with that error code instead of giving its text.
std::vector<WPARAM> s_sizesAsked;
std::string s_text;
DWORD s_failWith = 0;

// A window whose text comes from s_text, and which notes every buffer size it is asked to fill.
std::optional<LRESULT> TextWindow(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETTEXT) {
        s_sizesAsked.push_back(wParam);
        if (s_failWith) {
            SetLastError(s_failWith);
            return 0;
        }
        // Leaves room for the terminator: with size 4, "abcd" is cut to "abc" and 3 is returned.
        // The size must be at least 1, because 0 - 1 would wrap around.
        const std::size_t n = std::min(s_text.size(), std::size_t(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), s_text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return LRESULT(n);
    }
    return std::nullopt;
}

} // namespace

TEST_F(AppTest, WindowTextDoublesItsBufferUntilTheTextFits)
{
    HWND window = testing_support::CreateOwnerWindow({"TextWindow", TextWindow, 0, -1}, "", 0, 0, 10, 10, nullptr,
                                                     WS_POPUP);
    struct Case {
        std::string text;
        std::vector<WPARAM> sizes;
    };
    // A result of size - 1 characters may be whole or cut, so the buffer has to grow once more.
    // "abc" fills size 2 with 1 character and size 4 with 3, and only at size 8 are 3 characters
    // fewer than 7.
    const Case cases[] = {
        {"", {2}},
        {"a", {2, 4}},
        {"abc", {2, 4, 8}}, // exactly size - 1 characters: one more doubling
        {"abcd", {2, 4, 8}},
        {"abcdefg", {2, 4, 8, 16}},
    };
    for (const Case& c : cases) {
        s_text = c.text;
        s_sizesAsked.clear();
        // A leftover error code that must be gone afterwards. This lets a caller tell an empty
        // text, with ERROR_SUCCESS, from a failed read.
        SetLastError(99);
        EXPECT_EQ(GetWindowTextOf(window), c.text.c_str());
        EXPECT_EQ(s_sizesAsked, c.sizes) << c.text;
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    }
    s_failWith = DWORD(5);
    EXPECT_TRUE(GetWindowTextOf(window).IsEmpty());
    EXPECT_EQ(GetLastError(), DWORD(5));
    // Reset so that the next error can only come from the bad handle, and so that no failure is
    // left behind in the file-level state.
    s_failWith = 0;
    EXPECT_TRUE(GetWindowTextOf(reinterpret_cast<HWND>(std::uintptr_t(0x1234))).IsEmpty());
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // The window has to go first, since a class cannot be unregistered while a window of it
    // exists.
    DestroyWindow(window);
    UnregisterClassA("TextWindow", nullptr);

    EXPECT_EQ(GetWindowRectOf(nullptr).right, 0);
    EXPECT_EQ(GetWindowSizeOf(nullptr).cx, 0);
}

TEST_F(AppTest, AfterStartTheFocusIsOnBmpSoEnterAsksForAPicture)
{
    // Whether "Open Image" is left with a picture or with Escape, the first tab stop has the
    // focus once the dialog shows, so Enter presses "BMP" and does not end the program.
    for (bool cancel : {false, true}) {
        // A new dialog for each pass, so the second start does not inherit a picture or focus from
        // the first.
        CPyreluxDlg dialog;
        m_dialog = &dialog;
        Script([&] {
            // Reading the loop variable by reference works because DoModal plays this step within
            // the same pass.
            if (cancel)
                PressKey(VK_ESCAPE);
            else
                ChooseFile(m_picture);
        });
        Script([&] {
            EXPECT_EQ(GetFocus(), Item(IDC_BMP)) << cancel;
            PressKey(VK_RETURN);
        });
        Script([&] {
            EXPECT_EQ(TitleOf(Foreground()), "Open Image") << cancel;
            PressKey(VK_ESCAPE);
        });
        Script([&] {
            // Closing "Open Image" must give the focus back to "BMP", not just leave the dialog in
            // front.
            EXPECT_EQ(GetFocus(), Item(IDC_BMP)) << cancel;
            PressKey(VK_ESCAPE);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}
