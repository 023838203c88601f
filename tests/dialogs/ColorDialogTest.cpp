#include "platform/dialogs/ColorDialog.h"
#include "platform/dialogs/ColorField.h"
#include "platform/dialogs/ColorModel.h"
#include "platform/dialogs/ColorSwatches.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/LuminanceBar.h"
#include "tests/support/HeadlessTest.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestWindow.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform::dialogs;

namespace {

std::string Hex(COLORREF c)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", unsigned(c));
    return text;
}

std::string Describe(Hls hls)
{
    return "H " + std::to_string(hls.m_hue) + " S " + std::to_string(hls.m_sat) + " L " + std::to_string(hls.m_lum);
}

// ---- The colour model -------------------------------------------------------------------

struct KnownColor {
    COLORREF rgb;
    Hls hls;
    bool exactBack; // HLS back to RGB gives this very colour
};

// Values as the classic dialog shows them: greys have hue 160; silver's 181 is the famous one.
const KnownColor kKnownColors[] = {
    {RGB(255, 0, 0), {0, 240, 120}, true},      {RGB(0, 255, 0), {80, 240, 120}, true},
    {RGB(0, 0, 255), {160, 240, 120}, true},    {RGB(255, 255, 0), {40, 240, 120}, true},
    {RGB(0, 255, 255), {120, 240, 120}, true},  {RGB(255, 0, 255), {200, 240, 120}, true},
    {RGB(255, 255, 255), {160, 0, 240}, true},  {RGB(0, 0, 0), {160, 0, 0}, true},
    {RGB(128, 128, 128), {160, 0, 120}, true},  {RGB(192, 192, 192), {160, 0, 181}, true},
    {RGB(128, 0, 0), {0, 240, 60}, true},       {RGB(0, 0, 128), {160, 240, 60}, true},
    {RGB(255, 128, 0), {20, 240, 120}, true},   {RGB(255, 128, 128), {0, 240, 180}, true},
    {RGB(127, 127, 127), {160, 0, 120}, false}, // 240 steps of luminance cannot hold 256 greys
    {RGB(255, 0, 128), {220, 240, 120}, true},
};

TEST(ColorModelTest, KnownColoursHaveTheClassicHlsValues)
{
    for (const KnownColor& c : kKnownColors) {
        EXPECT_EQ(RgbToHls(c.rgb), c.hls) << Hex(c.rgb) << " gave " << Describe(RgbToHls(c.rgb));
        if (c.exactBack) {
            EXPECT_EQ(HlsToRgb(c.hls), c.rgb) << Describe(c.hls) << " gave " << Hex(HlsToRgb(c.hls));
        }
    }
}

int Round(double v) { return int(std::floor(v + 0.5)); }

// The same model worked out in floating point and rounded once at the end.
Hls ReferenceHls(int r, int g, int b)
{
    const double R = r / 255.0, G = g / 255.0, B = b / 255.0;
    const double hi = std::max({R, G, B}), lo = std::min({R, G, B}), d = hi - lo;
    const double l = (hi + lo) / 2;
    if (d == 0)
        return {160, 0, Round(l * 240)};
    const double s = l <= 0.5 ? d / (hi + lo) : d / (2 - hi - lo);
    double sixths = hi == R ? (G - B) / d : hi == G ? 2 + (B - R) / d : 4 + (R - G) / d;
    return {(Round(sixths * 40) + 240) % 240, Round(s * 240), Round(l * 240)};
}

TEST(ColorModelTest, AgreesWithFloatingPointWithinOneStep)
{
    int worst = 0;
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 5) {
                const Hls got = RgbToHls(RGB(BYTE(r), BYTE(g), BYTE(b)));
                const Hls want = ReferenceHls(r, g, b);
                const int hueGap = std::abs(got.m_hue - want.m_hue);
                const int gap = std::max({std::min(hueGap, 240 - hueGap), std::abs(got.m_sat - want.m_sat),
                                          std::abs(got.m_lum - want.m_lum)});
                worst = std::max(worst, gap);
                if (gap > 1) {
                    ADD_FAILURE() << r << "," << g << "," << b << ": " << Describe(got) << ", reference "
                                  << Describe(want);
                    return;
                }
                ASSERT_GE(got.m_hue, 0);
                ASSERT_LE(got.m_hue, 239);
            }
    EXPECT_LE(worst, 1);
}

// Colours there and back move by no more than the coarser steps of hue and luminance allow
// (half a hue step shifts a ramping channel by up to 3, half a luminance step by 0.5).
TEST(ColorModelTest, RgbThereAndBackMovesByAtMostFour)
{
    int worst = 0;
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 3) {
                const COLORREF c = RGB(BYTE(r), BYTE(g), BYTE(b));
                const COLORREF back = HlsToRgb(RgbToHls(c));
                const int gap = std::max({std::abs(GetRValue(back) - r), std::abs(GetGValue(back) - g),
                                          std::abs(GetBValue(back) - b)});
                worst = std::max(worst, gap);
                if (gap > 4) {
                    ADD_FAILURE() << Hex(c) << " came back as " << Hex(back);
                    return;
                }
            }
    EXPECT_LE(worst, 4);
    EXPECT_GE(worst, 1); // the scales are coarser than RGB: some colours must move
}

TEST(ColorModelTest, OutOfRangeInputIsClampedAndHueWraps)
{
    EXPECT_EQ(HlsToRgb({240, 240, 120}), HlsToRgb({0, 240, 120}));
    EXPECT_EQ(HlsToRgb({-1, 240, 120}), HlsToRgb({239, 240, 120}));
    EXPECT_EQ(HlsToRgb({80, 240, 400}), RGB(255, 255, 255));
    EXPECT_EQ(HlsToRgb({80, -5, 120}), RGB(128, 128, 128));
    EXPECT_EQ(HlsToRgb({80, 500, 120}), RGB(0, 255, 0));
}

// ---- The dialog's own windows: what they tell their parent ------------------------------

using testing_support::Notification;
using testing_support::Recorder;

std::function<void(HWND, UINT, WPARAM)> s_onOwnerMessage;

std::optional<LRESULT> OwnerHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    if (s_onOwnerMessage)
        s_onOwnerMessage(hwnd, message, wParam);
    return std::nullopt;
}

class ColorWindowsTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        RegisterColorDialogClasses();
        Recorder().Watch({WM_COMMAND}); // what the dialog's windows tell their parent
        s_onOwnerMessage = nullptr;
        m_owner = testing_support::CreateOwnerWindow({"ColorTestOwner", OwnerHandler}, "Owner", 0, 0, 400, 300);
        Settle();
    }
    void TearDown() override
    {
        s_onOwnerMessage = nullptr;
        HeadlessTest::TearDown();
    }
    HWND Child(const char* className, int id, int x, int y, int w, int h)
    {
        return CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE, x, y, w, h, m_owner,
                               reinterpret_cast<HMENU>(std::intptr_t(id)), nullptr, nullptr);
    }
    void ExpectCommands(const std::vector<testing_support::Message>& expected)
    {
        testing_support::ExpectSequence(Recorder().Log(), expected);
        Recorder().Clear();
    }
    HWND m_owner = nullptr;
};

// Settings from code are silent (the dialog sets them while it reacts to the user: a
// notification there would loop); the user's clicks, drags and arrows notify once each.
TEST_F(ColorWindowsTest, UserActsNotifyCodeDoesNot)
{
    const COLORREF colors[16] = {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4)};
    HWND swatches = Child(kColorSwatchesClass, 7, 0, 0, 160, 40);
    HWND field = Child(kColorFieldClass, 8, 0, 50, 241, 121);
    HWND bar = Child(kLuminanceBarClass, 9, 250, 50, 30, 121);
    SendMessageA(swatches, kSwatchSetColors, 16, reinterpret_cast<LPARAM>(colors));
    SendMessageA(swatches, kSwatchSetSel, 2, 0);
    SendMessageA(field, kFieldSetHueSat, 10, 20);
    SendMessageA(bar, kLumSetHls, MAKEWPARAM(10, 20), 30);
    Settle();
    ExpectCommands({});

    Click(swatches, 30, 10); // the second swatch of the first row
    Settle();
    EXPECT_EQ(SendMessageA(swatches, kSwatchGetSel, 0, 0), 1);
    EXPECT_EQ(GetFocus(), swatches);
    Display().Key(VK_DOWN);
    Display().Key(VK_LEFT);
    Settle();
    EXPECT_EQ(SendMessageA(swatches, kSwatchGetSel, 0, 0), 8);
    EXPECT_EQ(SendMessageA(swatches, kSwatchGetColor, 3, 0), LRESULT(RGB(4, 4, 4)));
    ExpectCommands({Notification(m_owner, swatches, kSwatchSelected), Notification(m_owner, swatches, kSwatchSelected),
                    Notification(m_owner, swatches, kSwatchSelected)});

    const POINT start = ScreenPoint(field, 0, 0), end = ScreenPoint(field, 240, 120);
    Display().MoveMouse(start.x, start.y);
    Display().Press();
    Display().MoveMouse(end.x, end.y);
    Display().MoveMouse(end.x + 50, end.y + 50); // beyond the field: held at its corner
    Display().Release();
    Display().MoveMouse(start.x, start.y); // the button is up: nothing
    Settle();
    EXPECT_EQ(DWORD(SendMessageA(field, kFieldGetHueSat, 0, 0)), DWORD(MAKELONG(239, 0)));
    ExpectCommands({Notification(m_owner, field, kFieldChanged), Notification(m_owner, field, kFieldChanged)});

    Click(bar, 5, 0);
    Settle();
    EXPECT_EQ(SendMessageA(bar, kLumGetLum, 0, 0), 240);
    Click(bar, 5, 0); // the same luminance again: no news
    Settle();
    ExpectCommands({Notification(m_owner, bar, kLumChanged)});
}

// ---- ChooseColorA end to end ------------------------------------------------------------

// The program's custom colours at start.
constexpr COLORREF kProgramCustom[16] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF,
                                         0xFFFF00, 0xFFFFFF, 0xFFF000, 0x00007F, 0x007F00, 0x007F7F,
                                         0x7F0000, 0x7F007F, 0x7F7F00, 0x7F7F7F};
constexpr DWORD kProgramFlags = CC_RGBINIT | CC_FULLOPEN | CC_SOLIDCOLOR;
constexpr UINT_PTR kWatchdogTimer = 999;

class ColorDialogTest : public ColorWindowsTest {
protected:
    void SetUp() override
    {
        ColorWindowsTest::SetUp();
        for (const char* name : {WC_BUTTON, WC_STATIC, WC_EDIT}) {
            WNDCLASSA wc{};
            if (!GetClassInfoA(nullptr, name, &wc))
                m_missing += std::string(m_missing.empty() ? "" : ", ") + name;
        }
        std::copy(std::begin(kProgramCustom), std::end(kProgramCustom), m_custom);
        // A dialog that a broken step leaves open is closed, rather than run for ever.
        SetTimer(m_owner, kWatchdogTimer, 20000, nullptr);
        s_onOwnerMessage = [this](HWND, UINT message, WPARAM wParam) {
            if (message == WM_TIMER && wParam == kWatchdogTimer && Dialog() != m_owner) {
                ADD_FAILURE() << "the colour dialog was still open after 20 s";
                EndDialog(Dialog(), IDCANCEL);
            }
        };
    }
    bool Missing()
    {
        if (m_missing.empty())
            return false;
        std::printf("skipped: the control classes %s are not registered yet\n", m_missing.c_str());
        return true;
    }
    CHOOSECOLORA Request(COLORREF start, DWORD flags = kProgramFlags)
    {
        CHOOSECOLORA request{};
        request.lStructSize = kChooseColorSizeOriginal;
        request.hwndOwner = m_owner;
        request.rgbResult = start;
        request.lpCustColors = m_custom;
        request.Flags = flags;
        return request;
    }

    static HWND Dialog() { return GetForegroundWindow(); }
    static HWND Item(int id) { return GetDlgItem(Dialog(), id); }
    static std::string Text(HWND hwnd)
    {
        char text[128] = {};
        GetWindowTextA(hwnd, text, sizeof text);
        return text;
    }
    // Hue, Sat, Lum, Red, Green, Blue as the edits show them.
    static std::vector<std::string> Edits()
    {
        std::vector<std::string> out;
        for (int id = kColorHue; id <= kColorBlue; ++id)
            out.push_back(Text(Item(id)));
        return out;
    }
    static std::vector<std::string> EditsFor(Hls hls, COLORREF c)
    {
        return {std::to_string(hls.m_hue),    std::to_string(hls.m_sat),    std::to_string(hls.m_lum),
                std::to_string(GetRValue(c)), std::to_string(GetGValue(c)), std::to_string(GetBValue(c))};
    }
    static COLORREF PreviewPixel()
    {
        RECT client{};
        GetClientRect(Item(kColorPreview), &client);
        return ScreenPixel(Item(kColorPreview), client.right / 2, client.bottom / 2);
    }
    // Clicks the centre of a swatch; the grids share their client areas out evenly.
    static void ClickSwatch(int grid, int index)
    {
        HWND hwnd = Item(grid);
        RECT c{};
        GetClientRect(hwnd, &c);
        const int rows = grid == kColorBasic ? 6 : 2, col = index % 8, row = index / 8;
        Click(hwnd, (col * c.right / 8 + (col + 1) * c.right / 8) / 2,
              (row * c.bottom / rows + (row + 1) * c.bottom / rows) / 2);
    }
    // Click, select all with End and Shift+Home, type over it.
    void Retype(int id, const std::string& text)
    {
        Script([id, text] {
            Click(Item(id));
            Display().Key(VK_END);
            Display().KeyDown(VK_SHIFT);
            Display().Key(VK_HOME);
            Display().KeyUp(VK_SHIFT);
            Display().Type(text);
        });
    }

    COLORREF m_custom[16] = {};
    std::string m_missing;
};

TEST_F(ColorDialogTest, ABasicColourClickedAndOkIsTheResult)
{
    if (Missing())
        GTEST_SKIP() << "control classes missing: " << m_missing;
    CHOOSECOLORA request = Request(RGB(1, 2, 3));
    const COLORREF orange = RGB(255, 128, 64); // row 3, column 2
    Script([] { ClickSwatch(kColorBasic, 17); });
    Script([orange] {
        EXPECT_EQ(SendMessageA(Item(kColorBasic), kSwatchGetSel, 0, 0), 17);
        EXPECT_EQ(Edits(), EditsFor(RgbToHls(orange), orange));
        EXPECT_EQ(PreviewPixel(), orange);
        Click(Item(IDOK));
    });
    EXPECT_TRUE(ChooseColorA(&request));
    EXPECT_EQ(request.rgbResult, orange);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// A colour in no swatch selects none, and the focus rectangle marks the first swatch; a
// click elsewhere moves it with the selection, so that one swatch shows it.
TEST_F(ColorDialogTest, TheFocusRectangleMovesWithTheFirstSelection)
{
    if (Missing())
        GTEST_SKIP() << "control classes missing: " << m_missing;
    CHOOSECOLORA request = Request(RGB(1, 2, 3));
    // The pixels of the first swatch's top edge that differ from the face colour.
    const auto dotsOnFirst = [] {
        RECT c{};
        GetClientRect(Item(kColorBasic), &c);
        int dots = 0;
        for (int x = 0; x < c.right / 8; ++x)
            dots += ScreenPixel(Item(kColorBasic), x, 0) != GetSysColor(COLOR_BTNFACE);
        return dots;
    };
    Script([] { SetFocus(Item(kColorBasic)); });
    Script([&] {
        EXPECT_EQ(SendMessageA(Item(kColorBasic), kSwatchGetSel, 0, 0), -1);
        EXPECT_GT(dotsOnFirst(), 0);
        ClickSwatch(kColorBasic, 17);
    });
    Script([&] {
        EXPECT_EQ(dotsOnFirst(), 0);
        Display().Key(VK_ESCAPE);
    });
    EXPECT_FALSE(ChooseColorA(&request));
}

// Typing in Red, Green or Blue moves Hue, Sat and Lum, and the other way round; a number
// above the range is cut to it; what is not a number changes nothing. Enter is OK.
TEST_F(ColorDialogTest, TypedValuesKeepTheEditsInStep)
{
    if (Missing())
        GTEST_SKIP() << "control classes missing: " << m_missing;
    CHOOSECOLORA request = Request(0, CC_FULLOPEN);
    Retype(kColorRed, "200");
    Retype(kColorGreen, "100");
    Retype(kColorBlue, "050");
    const COLORREF typed = RGB(200, 100, 50);
    Script([typed] {
        std::vector<std::string> expected = EditsFor(RgbToHls(typed), typed);
        expected[5] = "050"; // the edit being typed in is left as typed
        EXPECT_EQ(Edits(), expected);
        EXPECT_EQ(PreviewPixel(), typed);
        EXPECT_EQ(SendMessageA(Item(kColorBasic), kSwatchGetSel, 0, 0), -1) << "black is no longer the colour";
    });
    Retype(kColorHue, "80");
    const Hls green{80, RgbToHls(typed).m_sat, RgbToHls(typed).m_lum};
    Script([green] {
        EXPECT_EQ(Edits(), EditsFor(green, HlsToRgb(green)));
        EXPECT_EQ(DWORD(SendMessageA(Item(kColorField), kFieldGetHueSat, 0, 0)), DWORD(MAKELONG(80, green.m_sat)));
    });
    Retype(kColorSat, "999");
    const Hls full{80, 240, green.m_lum};
    Script([full] { EXPECT_EQ(Edits(), EditsFor(full, HlsToRgb(full))); });
    Retype(kColorLum, "x5");
    Script([full] {
        EXPECT_EQ(Text(Item(kColorLum)), "x5");
        EXPECT_EQ(PreviewPixel(), HlsToRgb(full)) << "not a number: the colour stays";
        Display().Key(VK_RETURN);
    });
    EXPECT_TRUE(ChooseColorA(&request));
    EXPECT_EQ(request.rgbResult, HlsToRgb(full));
}

// A click on the bar sets the luminance at that height, keeping hue and saturation even
// through black; a press and drag on the field sets hue and saturation.
TEST_F(ColorDialogTest, LuminanceBarAndFieldFollowTheMouse)
{
    if (Missing())
        GTEST_SKIP() << "control classes missing: " << m_missing;
    CHOOSECOLORA request = Request(RGB(255, 0, 0));
    Script([] { Click(Item(kColorLumBar), 5, 0); }); // the top: white
    Script([] { EXPECT_EQ(Edits(), (std::vector<std::string>{"0", "240", "240", "255", "255", "255"})); });
    Script([] {
        RECT bar{};
        GetClientRect(Item(kColorLumBar), &bar);
        Click(Item(kColorLumBar), 5, bar.bottom - 1); // the bottom: black, still red's hue
    });
    Script([] { EXPECT_EQ(Edits(), (std::vector<std::string>{"0", "240", "0", "0", "0", "0"})); });
    Script([] {
        RECT bar{};
        GetClientRect(Item(kColorLumBar), &bar);
        Click(Item(kColorLumBar), 5, bar.bottom / 4);
    });
    int lum = 0;
    Script([&lum] {
        lum = std::atoi(Text(Item(kColorLum)).c_str());
        EXPECT_NEAR(lum, 180, 3);
        EXPECT_EQ(Edits(), EditsFor({0, 240, lum}, HlsToRgb({0, 240, lum})));
        EXPECT_EQ(PreviewPixel(), HlsToRgb({0, 240, lum}));
        EXPECT_EQ(SendMessageA(Item(kColorLumBar), kLumGetLum, 0, 0), lum);
        const POINT from = ScreenPoint(Item(kColorField), 0, 0);
        RECT field{};
        GetClientRect(Item(kColorField), &field);
        const POINT to = ScreenPoint(Item(kColorField), field.right - 1, field.bottom - 1);
        Display().MoveMouse(from.x, from.y);
        Display().Press();
        Display().MoveMouse(to.x - 40, to.y);
        Display().MoveMouse(to.x, to.y);
        Display().Release();
    });
    Script([&lum] {
        EXPECT_EQ(Edits(), EditsFor({239, 0, lum}, HlsToRgb({239, 0, lum}))) << "the luminance stays";
        Click(Item(IDCANCEL));
    });
    EXPECT_FALSE(ChooseColorA(&request));
    EXPECT_EQ(request.rgbResult, RGB(255, 0, 0));
}

// "Add to Custom Colors" writes at once into the caller's array: into the custom swatch
// last selected, else the one after the last written (from the first, cycling). Cancel
// keeps those writes and nothing else; a second call shows them.
TEST_F(ColorDialogTest, AddToCustomColorsWritesTheCallersArray)
{
    if (Missing())
        GTEST_SKIP() << "control classes missing: " << m_missing;
    CHOOSECOLORA request = Request(RGB(10, 20, 30));
    Script([] { Click(Item(kColorAdd)); }); // no custom swatch selected: the first slot
    Script([this] {
        EXPECT_EQ(m_custom[0], RGB(10, 20, 30));
        EXPECT_EQ(SendMessageA(Item(kColorCustom), kSwatchGetSel, 0, 0), 0);
        ClickSwatch(kColorCustom, 5);
    });
    Retype(kColorRed, "100");
    Script([] { Click(Item(kColorAdd)); }); // into the selected slot 5
    Script([] { Click(Item(kColorAdd)); }); // then on to 6
    Script([] { Display().Key(VK_ESCAPE); });
    EXPECT_FALSE(ChooseColorA(&request));
    EXPECT_EQ(request.rgbResult, RGB(10, 20, 30));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    std::vector<COLORREF> expected(std::begin(kProgramCustom), std::end(kProgramCustom));
    expected[0] = RGB(10, 20, 30);
    expected[5] = RGB(100, 0, 255);
    expected[6] = RGB(100, 0, 255);
    EXPECT_EQ(std::vector<COLORREF>(std::begin(m_custom), std::end(m_custom)), expected);

    CHOOSECOLORA again = Request(RGB(100, 0, 255));
    Script([expected] {
        for (int i = 0; i < 16; ++i) {
            const auto shown = COLORREF(SendMessageA(Item(kColorCustom), kSwatchGetColor, WPARAM(i), 0));
            EXPECT_EQ(shown, expected[std::size_t(i)]) << i;
        }
        EXPECT_EQ(SendMessageA(Item(kColorCustom), kSwatchGetSel, 0, 0), 5) << "the start colour's custom swatch";
        Display().Close(platform::display::WindowId(reinterpret_cast<std::uintptr_t>(Dialog())));
    });
    EXPECT_FALSE(ChooseColorA(&again));
}

// The start colour: rgbResult with CC_RGBINIT (its swatch selected), black without.
TEST_F(ColorDialogTest, RgbInitSelectsTheStartColourAndWithoutItBlack)
{
    if (Missing())
        GTEST_SKIP() << "control classes missing: " << m_missing;
    struct Case {
        DWORD flags;
        COLORREF given, shown;
        int basicSel, customSel;
    };
    for (const Case c : {Case{kProgramFlags, RGB(0, 128, 192), RGB(0, 128, 192), 13, -1},
                         Case{CC_FULLOPEN, RGB(0, 128, 192), RGB(0, 0, 0), 40, -1},
                         Case{kProgramFlags, 0xFFF000, 0xFFF000, -1, 8},
                         Case{kProgramFlags, RGB(9, 9, 9), RGB(9, 9, 9), -1, -1}}) {
        CHOOSECOLORA request = Request(c.given, c.flags);
        Script([c] {
            EXPECT_EQ(Edits(), EditsFor(RgbToHls(c.shown), c.shown)) << Hex(c.given);
            EXPECT_EQ(SendMessageA(Item(kColorBasic), kSwatchGetSel, 0, 0), c.basicSel) << Hex(c.given);
            EXPECT_EQ(SendMessageA(Item(kColorCustom), kSwatchGetSel, 0, 0), c.customSel) << Hex(c.given);
            Click(Item(IDOK));
        });
        EXPECT_TRUE(ChooseColorA(&request));
        EXPECT_EQ(request.rgbResult, c.shown);
    }
}

// What the program relies on: a modal "Color" window owned by it, in the foreground, its
// owner disabled and its owner's timers running; a title extended from a timer shows.
TEST_F(ColorDialogTest, ModalWindowInFrontOfItsRunningOwner)
{
    if (Missing())
        GTEST_SKIP() << "control classes missing: " << m_missing;
    constexpr UINT_PTR kTitleTimer = 220, kTicker = 111;
    int ticks = 0;
    HWND extended = nullptr;
    auto watchdog = s_onOwnerMessage;
    s_onOwnerMessage = [&](HWND hwnd, UINT message, WPARAM wParam) {
        watchdog(hwnd, message, wParam);
        if (message != WM_TIMER)
            return;
        if (wParam == kTicker)
            ++ticks;
        // As the program does: once its colour dialog is in front, extend that one's title.
        if (wParam == kTitleTimer && GetParent(GetForegroundWindow()) == hwnd) {
            extended = GetForegroundWindow();
            SetWindowTextA(extended, (Text(extended) + " - Hot").c_str());
            KillTimer(hwnd, kTitleTimer);
        }
    };
    SetTimer(m_owner, kTitleTimer, 0, nullptr);
    SetTimer(m_owner, kTicker, 0, nullptr);
    CHOOSECOLORA request = Request(RGB(255, 255, 0));
    HWND dialog = nullptr;
    Script([&] {
        dialog = Dialog();
        EXPECT_NE(dialog, m_owner);
        EXPECT_EQ(Text(dialog), "Color");
        EXPECT_EQ(GetParent(dialog), m_owner);
        EXPECT_FALSE(IsWindowEnabled(m_owner));
        ticks = 0;
    });
    ScriptWait(200);
    Script([&] {
        EXPECT_EQ(extended, dialog);
        EXPECT_EQ(Text(dialog), "Color - Hot");
        const auto* os = Display().Window(platform::display::WindowId(reinterpret_cast<std::uintptr_t>(dialog)));
        ASSERT_NE(os, nullptr);
        EXPECT_EQ(os->m_title, "Color - Hot");
        EXPECT_GE(ticks, 19); // 200 ms of a 10 ms timer
        const std::string path = SaveScreenshot(dialog, "ColorDialog");
        std::printf("screenshot: %s\n", path.c_str());
        Click(Item(IDOK));
    });
    EXPECT_TRUE(ChooseColorA(&request));
    EXPECT_EQ(request.rgbResult, RGB(255, 255, 0));
    EXPECT_TRUE(IsWindowEnabled(m_owner));
    EXPECT_EQ(GetForegroundWindow(), m_owner);
    KillTimer(m_owner, kTicker);
}

// Tab walks the enabled controls in order; arrows move among the swatches; Enter is OK.
TEST_F(ColorDialogTest, TabWalksTheEnabledControlsArrowsMoveAmongSwatchesEnterIsOk)
{
    if (Missing())
        GTEST_SKIP() << "control classes missing: " << m_missing;
    CHOOSECOLORA request = Request(RGB(0, 0, 0)); // basic swatch 40
    std::vector<int> order;
    Script([] { Display().Key(VK_RIGHT); });
    Script([] { Display().Key(VK_UP); });
    Script([&] {
        EXPECT_EQ(SendMessageA(Item(kColorBasic), kSwatchGetSel, 0, 0), 33);
        EXPECT_EQ(Text(Item(kColorRed)), "128");
        EXPECT_EQ(Text(Item(kColorGreen)), "64");
        order.push_back(GetDlgCtrlID(GetFocus()));
    });
    for (int i = 0; i < 11; ++i) {
        Script([] { Display().Key(VK_TAB); });
        Script([&] { order.push_back(GetDlgCtrlID(GetFocus())); });
    }
    Script([] { Display().Key(VK_RETURN); });
    EXPECT_TRUE(ChooseColorA(&request));
    EXPECT_EQ(request.rgbResult, RGB(128, 64, 0));
    // "Define Custom Colors >>" is grey with CC_FULLOPEN, so Tab passes it by.
    const std::vector<int> expected = {kColorBasic, kColorCustom, IDOK,        IDCANCEL,  kColorHue, kColorSat,
                                       kColorLum,   kColorRed,    kColorGreen, kColorBlue, kColorAdd, kColorBasic};
    EXPECT_EQ(order, expected);
}

// Without CC_FULLOPEN the dialog opens narrow; "Define Custom Colors >>" opens the rest
// unless CC_PREVENTFULLOPEN forbids it.
TEST_F(ColorDialogTest, DefineCustomColorsOpensTheRightPart)
{
    if (Missing())
        GTEST_SKIP() << "control classes missing: " << m_missing;
    struct Case {
        DWORD flags;
        bool defineEnabled;
        int widthBefore;
        int widthAfter; // after a click on "Define Custom Colors >>"
    };
    for (const Case c : {Case{CC_RGBINIT, true, 225, 450}, Case{CC_PREVENTFULLOPEN, false, 225, 225},
                         Case{CC_FULLOPEN, false, 450, 450}}) {
        CHOOSECOLORA request = Request(RGB(0, 255, 0), c.flags);
        Script([c] {
            RECT client{};
            GetClientRect(Dialog(), &client);
            EXPECT_EQ(client.right, c.widthBefore) << c.flags;
            EXPECT_EQ(bool(IsWindowEnabled(Item(kColorDefine))), c.defineEnabled) << c.flags;
            EXPECT_EQ(bool(IsWindowVisible(Item(kColorRed))), c.widthBefore == 450) << c.flags;
            Click(Item(kColorDefine));
        });
        Script([c] {
            RECT client{};
            GetClientRect(Dialog(), &client);
            EXPECT_EQ(client.right, c.widthAfter) << c.flags;
            EXPECT_EQ(bool(IsWindowVisible(Item(kColorField))), c.widthAfter == 450) << c.flags;
            EXPECT_FALSE(IsWindowEnabled(Item(kColorDefine))) << c.flags;
            if (c.defineEnabled) {
                EXPECT_EQ(GetFocus(), Item(kColorHue)) << c.flags;
                EXPECT_EQ(Text(Item(kColorGreen)), "255") << c.flags;
            }
            Click(Item(IDOK));
        });
        EXPECT_TRUE(ChooseColorA(&request));
        EXPECT_EQ(request.rgbResult, (c.flags & CC_RGBINIT) ? RGB(0, 255, 0) : RGB(0, 0, 0)) << c.flags;
    }
}

TEST_F(ColorDialogTest, BadSizesAndMissingCustomColoursFailWithTheirError)
{
    if (Missing())
        GTEST_SKIP() << "control classes missing: " << m_missing;
    struct Case {
        DWORD size;
        bool customs;
        bool opens;
        DWORD error;
    };
    for (const Case c : {Case{36, true, true, 0}, Case{sizeof(CHOOSECOLORA), true, true, 0},
                         Case{12, true, false, CDERR_STRUCTSIZE}, Case{0, true, false, CDERR_STRUCTSIZE},
                         Case{36, false, false, CDERR_INITIALIZATION}}) {
        CHOOSECOLORA request = Request(RGB(1, 2, 3));
        request.lStructSize = c.size;
        if (!c.customs)
            request.lpCustColors = nullptr;
        bool opened = false;
        if (c.opens)
            Script([&] {
                opened = Dialog() != m_owner;
                Display().Key(VK_ESCAPE);
            });
        platform::dialogs::SetCommonDialogError(0x1234);
        EXPECT_FALSE(ChooseColorA(&request)) << c.size;
        EXPECT_EQ(opened, c.opens) << c.size;
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.size;
        EXPECT_EQ(request.rgbResult, RGB(1, 2, 3)) << c.size;
    }
}

} // namespace
