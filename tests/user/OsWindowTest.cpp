// What a top-level window's OS window gets from the window layer: no painting while the
// window manager has iconified it, the icon sent before it existed, and a place of its own.

#include "platform/user/Resources.h"
#include "tests/support/HeadlessTest.h"

#include <algorithm>
#include <vector>

namespace {

// Shared by the window procedure and the tests, because a window procedure has no access to the
// fixture. SetUp empties it, and a test empties it again to start a new count.
std::vector<UINT> s_paints; // WM_PAINT and WM_TIMER, in order

LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT || message == WM_TIMER)
        s_paints.push_back(message);
    if (message == WM_TIMER) {
        InvalidateRect(hwnd, nullptr, FALSE); // as a frame timer does
        return 0;
    }
    // WM_PAINT ends up here, where default handling validates the window. Without that the same
    // paint would come again and spoil the counts.
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class OsWindowTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = CountingProc;
        wc.lpszClassName = "OsWindowTest";
        RegisterClassA(&wc);
        s_paints.clear();
    }
    void TearDown() override
    {
        // Windows go before their class, since a class cannot be unregistered while windows of it
        // exist.
        for (HWND hwnd : m_windows)
            DestroyWindow(hwnd);
        UnregisterClassA("OsWindowTest", nullptr);
        HeadlessTest::TearDown();
    }
    HWND Make(int x, int y, int width, int height, HWND owner = nullptr, DWORD style = WS_POPUP)
    {
        HWND hwnd = CreateWindowExA(0, "OsWindowTest", "", style, x, y, width, height, owner, nullptr, nullptr, nullptr);
        // Inserting at the front means a window created later, such as an owned one, is destroyed
        // before its owner. The other way round, the owner would take it along and leave a stale
        // handle in the list.
        m_windows.insert(m_windows.begin(), hwnd); // owned ones go first
        return hwnd;
    }
    static long Count(UINT message) { return std::count(s_paints.begin(), s_paints.end(), message); }
    static RECT OsRect(HWND hwnd)
    {
        const auto* window = Display().Window(platform::display::WindowId(reinterpret_cast<std::uintptr_t>(hwnd)));
        // Without an OS window the result is a rectangle that matches no expected one, so the
        // comparison fails instead of reading through null.
        return window ? window->m_rect : RECT{-1, -1, -1, -1};
    }
    std::vector<HWND> m_windows;
};

TEST_F(OsWindowTest, IconifiedWindowGetsNoPaintButItsTimerAndRepaintsWhenRestored)
{
    HWND hwnd = Make(100, 100, 200, 100, nullptr, WS_POPUP | WS_VISIBLE);
    const auto id = platform::display::WindowId(reinterpret_cast<std::uintptr_t>(hwnd));
    SetTimer(hwnd, 1, 10, nullptr);
    RunFor(100);
    // 100 ms at a 10 ms interval is about ten ticks, each invalidating the window; the bound of 5
    // leaves slack.
    EXPECT_GT(Count(WM_PAINT), 5) << "shown, every frame is painted";
    Display().Minimize(id, true);
    RunFor(20); // the event reaches the window layer
    // Cleared after the wait, so paints from before the event arrived do not count.
    s_paints.clear();
    const int presents = Display().Window(id)->m_presents;
    RunFor(200);
    // About 20 ticks fit into 200 ms. They also keep invalidating the window, which is what makes
    // the missing paints meaningful.
    EXPECT_GE(Count(WM_TIMER), 15) << "the frame timer goes on";
    EXPECT_EQ(Count(WM_PAINT), 0) << "nothing is painted for an iconified window";
    EXPECT_EQ(Display().Window(id)->m_presents, presents);
    UpdateWindow(hwnd);
    EXPECT_EQ(Count(WM_PAINT), 0) << "not even when asked to update at once";
    Display().Minimize(id, false);
    // Cleared between restoring and running, so the first entry recorded afterwards tells whether
    // the paint came ahead of the next tick.
    s_paints.clear();
    Settle();
    ASSERT_FALSE(s_paints.empty());
    EXPECT_EQ(s_paints.front(), UINT(WM_PAINT)) << "restoring paints before the next frame is due";
    EXPECT_GT(Display().Window(id)->m_presents, presents);
    KillTimer(hwnd, 1);
}

TEST_F(OsWindowTest, IconSentBeforeTheOsWindowReachesIt)
{
    platform::display::IconImage image;
    image.m_width = image.m_height = 2;
    image.m_pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    // Static, so the icon is registered once even when the test is repeated in the same process.
    static HICON s_icon = platform::user::RegisterIconResource(9001, {image});
    // Created without WS_VISIBLE, so the icon is set while there is no OS window to receive it.
    HWND hwnd = Make(10, 10, 50, 50);
    const auto id = platform::display::WindowId(reinterpret_cast<std::uintptr_t>(hwnd));
    SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(s_icon));
    ASSERT_EQ(Display().Window(id), nullptr) << "a window never shown has no OS window yet";
    ShowWindow(hwnd, SW_SHOW);
    ASSERT_NE(Display().Window(id), nullptr);
    EXPECT_EQ(Display().Window(id)->m_icon.m_pixels, image.m_pixels);
}

TEST_F(OsWindowTest, OwnedWindowWithoutAPlaceOpensOverTheMiddleOfItsOwner)
{
    HWND owner = Make(300, 200, 400, 300, nullptr, WS_POPUP | WS_VISIBLE);
    // Position 0,0 stands for no place. The first case gives x = 300 + (400 - 200) / 2 = 400 and y
    // = 200 + (300 - 100) / 2 = 300. In the third, y would be 200 + (300 - 1000) / 2 = -150 and is
    // moved to 0 with the height kept.
    const struct {
        int x, y, width, height;
        RECT expected;
    } cases[] = {
        {0, 0, 200, 100, {400, 300, 600, 400}},   // centred over the owner
        {0, 0, 600, 500, {200, 100, 800, 600}},   // larger than the owner, still centred
        {0, 0, 400, 1000, {300, 0, 700, 1000}},   // kept on the 1920 × 1080 screen
        {50, 60, 100, 100, {50, 60, 150, 160}},   // a place of its own stays
    };
    for (const auto& c : cases) {
        HWND owned = Make(c.x, c.y, c.width, c.height, owner, WS_POPUP | WS_VISIBLE);
        // The OS window and the window layer keep their own rectangles, so both are compared.
        const RECT r = OsRect(owned);
        EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.x << "," << c.y << " " << c.width << "x" << c.height << ": "
                                                << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
        RECT rect{};
        GetWindowRect(owned, &rect);
        EXPECT_TRUE(EqualRect(&rect, &c.expected)) << "the window layer knows where it is";
    }
}

} // namespace
