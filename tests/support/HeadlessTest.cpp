/*
 * Runs each test against one process-wide headless display, with input and the message loop moving
 * in virtual time. SetUp takes the GDI object count as a baseline and installs an idle hook. When
 * the display would wait, the hook calls RunStep, which plays the scripted steps in the order they
 * were queued. TearDown removes the hook first, destroys the windows that are left and drains the
 * queue, and only then checks that the script was used up and the object count is back at the
 * baseline.
 */
#include "tests/support/HeadlessTest.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestWindow.h"

#include <filesystem>

using platform::display::HeadlessDisplay;

namespace platform::controls {
void RegisterControlClasses();
}

HeadlessDisplay& HeadlessTest::Display()
{
    // The initialiser of a function-local static runs once, so the control classes are registered
    // a single time however many tests call this.
    static HeadlessDisplay* s_display = [] {
        HeadlessDisplay* display = &HeadlessDisplay::Install();
        platform::controls::RegisterControlClasses();
        return display;
    }();
    return *s_display;
}

void HeadlessTest::SetUp()
{
    Display();
    // Both brushes are asked for before the count below, so one that is made on first use belongs
    // to the baseline and is not reported as a leak.
    GetStockObject(WHITE_BRUSH);
    GetSysColorBrush(COLOR_BTNFACE);
    m_liveAtStart = platform::gdi::LiveObjectCount();
    m_steps.clear();
    testing_support::Recorder().Reset();
    Display().SetIdleHook([this](std::optional<DWORD> deadline) { return RunStep(deadline); });
}

bool HeadlessTest::RunStep(std::optional<DWORD> deadline)
{
    while (!m_steps.empty()) {
        Step& step = m_steps.front();
        if (step.m_action) {
            // Taken out and popped before it runs: the action may queue more steps or enter a
            // modal loop that calls RunStep again, and the front must then be the next step.
            auto action = std::move(step.m_action);
            m_steps.pop_front();
            action();
            return true;
        }
        if (!step.m_started) {
            step.m_started = true;
            step.m_until = Display().Now() + step.m_wait;
        }
        // The signed difference keeps working when the tick count wraps: at 0xFFFFFFF0 a wait of
        // 0x20 ends at 0x10, and the difference is -0x20, so still waiting.
        if (std::int32_t(Display().Now() - step.m_until) < 0) {
            // The wait stays at the front with its end time kept, so the next idle call resumes it
            // instead of starting it over.
            if (deadline && std::int32_t(*deadline - step.m_until) <= 0)
                return false; // a timer is due first: let it run
            Display().Advance(step.m_until - Display().Now()); // nothing due before the end of the wait
            return true;
        }
        // The wait is over; the loop goes straight on to the step behind it.
        m_steps.pop_front();
    }
    return false;
}

void HeadlessTest::TearDown()
{
    Display().SetIdleHook({});
    // Handlers and filters may hold the test's locals, which are gone by now.
    testing_support::ForgetTestHandlers();
    testing_support::Recorder().Reset();
    Display().MoveMouse(1919, 1079); // off every window
    // The window list is taken anew on each pass, for windows that appear during destruction.
    // IsWindow skips ids that went with their parent earlier in the pass, and the limit of eight
    // keeps teardown finite.
    for (int pass = 0; pass < 8; ++pass) {
        bool any = false;
        for (auto id : Display().Windows()) {
            HWND hwnd = reinterpret_cast<HWND>(std::uintptr_t(id));
            if (IsWindow(hwnd)) {
                DestroyWindow(hwnd);
                any = true;
            }
        }
        if (!any)
            break;
    }
    Settle();
    EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " scripted steps never ran";
    EXPECT_EQ(platform::gdi::LiveObjectCount(), m_liveAtStart) << "GDI objects leaked";
}

POINT HeadlessTest::ScreenPoint(HWND hwnd, int x, int y)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    // Each axis falls back to the centre on its own: in a 100 x 60 client area, (-1, 5) becomes
    // (50, 5).
    POINT point{x < 0 ? client.right / 2 : x, y < 0 ? client.bottom / 2 : y};
    ClientToScreen(hwnd, &point);
    return point;
}

void HeadlessTest::Click(HWND hwnd, int x, int y)
{
    const POINT p = ScreenPoint(hwnd, x, y);
    Display().Click(p.x, p.y);
}

void HeadlessTest::DoubleClick(HWND hwnd, int x, int y)
{
    const POINT p = ScreenPoint(hwnd, x, y);
    Display().DoubleClick(p.x, p.y);
}

void HeadlessTest::Hover(HWND hwnd, int x, int y)
{
    const POINT p = ScreenPoint(hwnd, x, y);
    Display().MoveMouse(p.x, p.y);
}

void HeadlessTest::RunFor(DWORD ms)
{
    static bool s_done = false;
    // Static because a callback without captures cannot reach a local; it is cleared here as the
    // previous call left it true.
    s_done = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, ms, [](HWND, UINT, UINT_PTR, DWORD) { s_done = true; });
    MSG msg;
    while (!s_done && GetMessageA(&msg, nullptr, 0, 0))
        Dispatch(msg);
    KillTimer(nullptr, timer);
}

void HeadlessTest::Settle()
{
    MSG msg;
    // The bound ends the loop even if a handler keeps posting new messages.
    for (int i = 0; i < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_TIMER)
            continue; // a due timer is not "something left to do"
        Dispatch(msg);
    }
}

void HeadlessTest::Dispatch(MSG msg, HWND dialog)
{
    // Comes before the dialog check so that a message delivered by IsDialogMessageA carries the
    // mark too.
    const testing_support::QueuedMessage queued(msg);
    if (dialog && IsDialogMessageA(dialog, &msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

std::string HeadlessTest::SaveScreenshot(HWND topLevel, const std::string& name)
{
    const std::string path = testing_support::TempDir() + "/" + name + ".png";
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    if (Display().WindowPixels(platform::display::WindowId(reinterpret_cast<std::uintptr_t>(topLevel)), pixels, width,
                               height))
        testing_support::WritePng(path, width, height, pixels);
    return path;
}

COLORREF HeadlessTest::ScreenPixel(HWND hwnd, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    HWND top = GetAncestorTopLevel(hwnd);
    const auto* window = Display().Window(platform::display::WindowId(reinterpret_cast<std::uintptr_t>(top)));
    if (!window)
        return CLR_INVALID;
    const int w = window->m_rect.right - window->m_rect.left;
    const int cx = p.x - window->m_rect.left, cy = p.y - window->m_rect.top;
    if (cx < 0 || cy < 0 || cx >= w || cy >= window->m_rect.bottom - window->m_rect.top)
        return CLR_INVALID;
    // The pixels are rows of w words, top row first. A word holds red in its high colour byte
    // while COLORREF holds it in the lowest, hence the unpacking: 0x112233 comes back as 0x332211.
    const std::uint32_t word = window->m_pixels[std::size_t(cy) * std::size_t(w) + std::size_t(cx)];
    return RGB(BYTE(word >> 16), BYTE(word >> 8), BYTE(word));
}
