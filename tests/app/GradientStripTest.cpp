// The gradient strip through real clicks: what it shows, which third picks which colour,
// and what a colour confirmed or cancelled in the colour dialog does to the running flame.

#include "tests/app/AppTestSupport.h"

#include "app/WindowUtilities.h"
#include "platform/dialogs/ColorDialog.h"
#include "platform/dialogs/ColorSwatches.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform::dialogs;

namespace {

constexpr COLORREF kHot = 0x0000FFFF;
constexpr COLORREF kCold = 0x000000FF;
constexpr COLORREF kGround = 0x00101010; // the sample picture's top-left colour

std::string TextOf(HWND hwnd)
{
    char text[64] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

} // namespace

class GradientStripTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        std::copy(std::begin(s_customColors), std::end(s_customColors), m_customAtStart);
    }

    void LoadPicture()
    {
        Script([this] { ChooseFile(m_picture); });
        Script([] { PointerAway(); });
    }
    HWND Strip() const { return Item(IDC_GRADIENT_STRIP); }
    // Gives the strip a width in pixels; its place and height stay.
    void SetStripWidth(int width) const
    {
        const RECT rect = GetWindowRectOf(Strip());
        POINT place{rect.left, rect.top};
        ScreenToClient(m_dialog->m_hWnd, &place);
        MoveWindow(Strip(), place.x, place.y, width, rect.bottom - rect.top, TRUE);
    }
    std::vector<COLORREF> Fire() const
    {
        const CDib& fire = m_dialog->m_flame.m_fire;
        std::vector<COLORREF> pixels;
        for (int y = 0; y < fire.m_height; ++y)
            for (int x = 0; x < fire.m_width; ++x)
                pixels.push_back(fire.GetPixel(x, y));
        return pixels;
    }
    bool FireIsAllKey() const
    {
        const std::vector<COLORREF> fire = Fire();
        const COLORREF key = m_dialog->m_flame.m_keyColor;
        return !fire.empty() && std::all_of(fire.begin(), fire.end(), [key](COLORREF c) { return c == key; });
    }

    // In the colour dialog in front.
    static HWND ColorItem(int id) { return GetDlgItem(Foreground(), id); }
    static void TypeColor(COLORREF color)
    {
        const int channels[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
        for (int i = 0; i < 3; ++i) {
            Click(ColorItem(kColorRed + i));
            PressKey(VK_END);
            Display().KeyDown(VK_SHIFT);
            PressKey(VK_HOME);
            Display().KeyUp(VK_SHIFT);
            Display().Type(std::to_string(channels[i]));
        }
    }
    static COLORREF ColorShown()
    {
        auto channel = [](int id) { return BYTE(std::atoi(TextOf(ColorItem(id)).c_str())); };
        return RGB(channel(kColorRed), channel(kColorGreen), channel(kColorBlue));
    }

    COLORREF m_customAtStart[16] = {};
};

// Before a picture is loaded the strip draws nothing and a click on it opens nothing;
// once loaded it shows the gradient from the hot colour at its left edge to the last
// entry at its right edge, over its whole height.
TEST_F(GradientStripTest, ShowsTheGradientOnceAPictureIsLoaded)
{
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    std::vector<COLORREF> underStrip;
    auto stripPixels = [this] {
        RECT client{};
        GetClientRect(Strip(), &client);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                pixels.push_back(ScreenPixel(Strip(), x, y));
        return pixels;
    };
    Script([] { PressKey(VK_ESCAPE); }); // no picture
    Script([&] {
        ASSERT_FALSE(IsWindowVisible(Strip()));
        underStrip = stripPixels(); // the dialog's ground
        ShowWindow(Strip(), SW_SHOW);
    });
    Script([&] {
        EXPECT_EQ(stripPixels(), underStrip) << "a strip without a gradient paints nothing";
        Click(Strip(), 5, 5);
    });
    ScriptWait(30);
    Script([&] {
        EXPECT_EQ(Foreground(), dialog.m_hWnd) << "a click without a picture opens no colour dialog";
        if (Foreground() != dialog.m_hWnd)
            PressKey(VK_ESCAPE);
        EXPECT_FALSE(KillTimer(dialog.m_hWnd, COLOR_TITLE_TIMER));
        EXPECT_FALSE(KillTimer(dialog.m_hWnd, FRAME_TIMER));
        Click(Item(IDC_BMP));
    });
    LoadPicture();
    Script([&] {
        const CGradient& gradient = dialog.m_flame.m_gradient;
        ASSERT_EQ(gradient.m_count, 80);
        const SIZE size = GetWindowSizeOf(Strip());
        for (int y : {0, int(size.cy) - 1}) {
            EXPECT_EQ(ScreenPixel(Strip(), 0, y), kHot) << y;
            EXPECT_EQ(ScreenPixel(Strip(), size.cx - 1, y), gradient.m_colors[gradient.m_count - 1]) << y;
        }
        const std::vector<COLORREF> entries(gradient.m_colors, gradient.m_colors + gradient.m_count);
        const std::vector<COLORREF> pixels = stripPixels();
        EXPECT_EQ(std::count_if(pixels.begin(), pixels.end(),
                                [&](COLORREF c) { return std::find(entries.begin(), entries.end(), c) == entries.end(); }),
                  0)
            << "strip pixels that are no gradient entry";
        PressKey(VK_ESCAPE);
    });
    dialog.DoModal();
    EXPECT_TRUE(ScriptDone());
}

// The third is the cursor's x, where it is when the click is handled, over a third of the
// strip's width; a position exactly on a third's left edge belongs to that third, and one
// beyond either end counts as the nearest third. The colour dialog opens at that third's
// colour, and its title names it.
TEST_F(GradientStripTest, ThirdsOfTheStripPickTheColours)
{
    struct Case {
        int width;
        int clickX;
        int cursorX; // where the cursor is when the click is handled
        const char* third;
    };
    const Case cases[] = {
        {100, 0, 0, "Hot"},       {100, 33, 33, "Hot"},      {100, 34, 34, "Cold"},
        {100, 66, 66, "Cold"},    {100, 67, 67, "Background"}, {100, 99, 99, "Background"},
        {99, 0, 0, "Hot"},        {99, 32, 32, "Hot"},       {99, 33, 33, "Cold"},
        {99, 65, 65, "Cold"},     {99, 66, 66, "Background"},  {99, 98, 98, "Background"},
        {100, 50, -10, "Hot"},    {100, 50, 110, "Background"},
    };
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    LoadPicture();
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.width) + " px, x " + std::to_string(c.cursorX);
        ScriptWait(GetDoubleClickTime() + 1); // two clicks, never a double click
        Script([this, c] {
            SetStripWidth(c.width);
            ASSERT_EQ(GetWindowSizeOf(Strip()).cx, c.width);
            Click(Strip(), c.clickX, 5);
            const POINT origin = ScreenPoint(Strip(), 0, 5);
            Display().MoveMouse(origin.x + c.cursorX, origin.y); // before the click is handled
        });
        ScriptWait(30); // the title timer
        Script([&dialog, c, what] {
            EXPECT_EQ(TitleOf(Foreground()), std::string("Color - ") + c.third) << what;
            const std::string third = c.third;
            const COLORREF expected = third == "Hot" ? dialog.m_hotColor
                                      : third == "Cold" ? dialog.m_coldColor
                                                        : dialog.m_backColor;
            EXPECT_EQ(ColorShown(), expected) << what;
            PressKey(VK_ESCAPE);
        });
    }
    Script([] { PressKey(VK_ESCAPE); });
    dialog.DoModal();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(dialog.m_hotColor, kHot);
    EXPECT_EQ(dialog.m_coldColor, kCold);
    EXPECT_EQ(dialog.m_backColor, kGround);
}

// With "Restart at changes" off, a hot or cold colour only makes the gradient anew and the
// flame burns on; a background colour reloads the picture and starts the flame afresh on
// the new key colour. The strip shows the new gradient either way.
TEST_F(GradientStripTest, ConfirmedColoursRebuildOrReload)
{
    struct Case {
        const char* third;
        int x;
        COLORREF picked;
        int loads;
    };
    const Case cases[] = {
        {"hot", 5, RGB(0, 200, 100), 0},
        {"cold", 50, RGB(40, 0, 120), 0},
        {"background", 95, RGB(30, 60, 90), 1},
    };
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    ModelWatch watch;
    LoadPicture();
    for (const Case& c : cases) {
        ScriptWait(100); // let the flame burn
        Script([this, &dialog, &watch, c] {
            ASSERT_FALSE(FireIsAllKey()) << c.third << ": the flame is burning";
            ASSERT_FALSE(dialog.m_restartOnChange);
            watch.Start(dialog);
            Click(Strip(), c.x, 5);
        });
        Script([this, c] {
            TypeColor(c.picked);
            Click(ColorItem(IDOK));
            // Resting on "BMP" holds the flame, so the repaint after the colour dialog
            // shows the fire buffer as the pick left it.
            Hover(Item(IDC_BMP));
        });
        Script([this, &dialog, &watch, c] {
            watch.Stop();
            EXPECT_EQ(watch.Builds(), 1) << c.third;
            EXPECT_EQ(watch.Loads(), c.loads) << c.third;
            const std::string third = c.third;
            const COLORREF stored = third == "hot" ? dialog.m_hotColor
                                    : third == "cold" ? dialog.m_coldColor
                                                      : dialog.m_backColor;
            EXPECT_EQ(stored, c.picked) << c.third;
            const CGradient& gradient = dialog.m_flame.m_gradient;
            const COLORREF entry = third == "hot" ? gradient.m_colors[0]
                                   : third == "cold" ? gradient.m_colors[39]
                                                     : gradient.m_colors[79];
            EXPECT_EQ(entry, c.picked) << c.third;
            if (third == "background") {
                EXPECT_EQ(dialog.m_flame.m_keyColor, c.picked);
                EXPECT_TRUE(FireIsAllKey()) << "the flame starts afresh";
            } else {
                EXPECT_EQ(dialog.m_flame.m_keyColor, kGround);
                EXPECT_FALSE(FireIsAllKey()) << c.third << ": the flame burns on";
            }
            const SIZE size = GetWindowSizeOf(Strip());
            EXPECT_EQ(ScreenPixel(Strip(), 0, 5), gradient.m_colors[0]) << c.third;
            EXPECT_EQ(ScreenPixel(Strip(), size.cx - 1, 5), gradient.m_colors[79]) << c.third;
            PointerAway();
        });
    }
    Script([] { PressKey(VK_ESCAPE); });
    dialog.DoModal();
    EXPECT_TRUE(ScriptDone());
}

// While the colour dialog is open the flame stands still; Cancel changes nothing and the
// frames go on.
TEST_F(GradientStripTest, CancelChangesNothingAndTheFlameGoesOn)
{
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    ModelWatch watch;
    std::vector<COLORREF> fire;
    LoadPicture();
    ScriptWait(100);
    Script([&] {
        watch.Start(dialog);
        Click(Strip(), 5, 5);
    });
    Script([&] {
        ASSERT_EQ(GetParent(Foreground()), dialog.m_hWnd);
        fire = Fire();
    });
    ScriptWait(100);
    Script([&] {
        EXPECT_EQ(Fire(), fire) << "no frames while the colour dialog is open";
        TypeColor(RGB(1, 2, 3));
        Click(ColorItem(IDCANCEL));
    });
    Script([&] {
        watch.Stop();
        EXPECT_EQ(Foreground(), dialog.m_hWnd);
        EXPECT_EQ(watch.Builds(), 0);
        EXPECT_EQ(watch.Loads(), 0);
        EXPECT_EQ(dialog.m_hotColor, kHot);
        EXPECT_EQ(dialog.m_flame.m_gradient.m_colors[0], kHot);
        fire = Fire();
        PointerAway();
    });
    ScriptWait(100);
    Script([&] {
        EXPECT_NE(Fire(), fire) << "the frames go on";
        PressKey(VK_ESCAPE);
    });
    dialog.DoModal();
    EXPECT_TRUE(ScriptDone());
}

// A custom colour added in one pick is offered by the next one.
TEST_F(GradientStripTest, CustomColoursLastFromPickToPick)
{
    constexpr COLORREF kAdded = RGB(10, 20, 30);
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    int slot = -1;
    LoadPicture();
    Script([this] { Click(Strip(), 5, 5); });
    ScriptWait(30); // the title timer
    Script([] {
        TypeColor(kAdded);
        Click(ColorItem(kColorAdd));
    });
    Script([&] {
        std::vector<int> changed;
        for (int i = 0; i < 16; ++i)
            if (s_customColors[i] != m_customAtStart[i])
                changed.push_back(i);
        ASSERT_EQ(changed.size(), 1u);
        slot = changed[0];
        EXPECT_EQ(s_customColors[slot], kAdded);
        PressKey(VK_ESCAPE); // a cancelled pick keeps what it added
    });
    Script([this] { Click(Strip(), 50, 5); });
    ScriptWait(30);
    Script([&] {
        EXPECT_EQ(TitleOf(Foreground()), "Color - Cold");
        for (int i = 0; i < 16; ++i) {
            const auto shown = COLORREF(SendMessageA(ColorItem(kColorCustom), kSwatchGetColor, WPARAM(i), 0));
            EXPECT_EQ(shown, i == slot ? kAdded : m_customAtStart[i]) << i;
        }
        PressKey(VK_ESCAPE);
    });
    Script([] { PressKey(VK_ESCAPE); });
    dialog.DoModal();
    EXPECT_TRUE(ScriptDone());
}
