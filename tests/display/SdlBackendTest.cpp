// The SDL display backend against a real X server (run them under Xvfb, one test at a time:
// they move the pointer and the keyboard focus). Without a display every test that needs
// one skips. The server is read back with the X tools (xwininfo, xprop, xdotool, import);
// a test whose tool is missing skips too.

#include "platform/display/VirtualKeys.h"
#include "platform/display/sdl/SdlBackend.h"
#include "platform/kernel/Kernel.h"
#include "tests/display/XScreen.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform::display;
using namespace std::chrono_literals;
using xscreen::PatternPixel;
using xscreen::ReadScreen;
using xscreen::Shell;

// Whole milliseconds since start, rounded down, so 484.9 ms counts as 484. The steady clock keeps
// changes to the system time out of the measurement.
long MsSince(std::chrono::steady_clock::time_point start)
{
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Each test gets a fresh backend from SetUp and gives it up when the fixture is destroyed. That
// matters because a second backend is refused while one is alive. The helpers translate between
// the three names of a window: the WindowId chosen here, SDL's window number and the X11 id.
class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        m_backend = SdlBackend::Create(error);
        // A skip in SetUp also keeps the test body from running, so the tests use m_backend
        // without checking it for null.
        if (!m_backend)
            GTEST_SKIP() << "no display for SDL: " << error;
    }

    WindowId NewWindow(int x, int y, int width, int height, bool resizable = false,
                       const std::string& title = "Pyrelux test")
    {
        // Ids count up from m_nextId and are not reused within a test. The position only takes
        // effect because m_centered is switched off below. A failed creation is reported with
        // EXPECT, since ASSERT cannot be used in a function that returns a value.
        const WindowId id = m_nextId++;
        WindowShape shape;
        shape.m_title = title;
        shape.m_x = x;
        shape.m_y = y;
        shape.m_width = width;
        shape.m_height = height;
        shape.m_resizable = resizable;
        shape.m_centered = false;
        EXPECT_TRUE(m_backend->CreateWindow(id, shape));
        return id;
    }

    // The X11 window id, or 0 when SDL runs on another driver.
    unsigned long XWindow(WindowId id)
    {
        SDL_SysWMinfo info;
        // SDL reads this version to learn which layout of the struct the caller was built with, so
        // it has to be filled in before the call.
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(m_backend->NativeWindow(id), &info) || info.subsystem != SDL_SYSWM_X11)
            return 0;
        return static_cast<unsigned long>(info.info.x11.window);
    }

    std::string XInfo(const char* tool, WindowId id, const std::string& arguments = "")
    {
        // The id is written in decimal and the extra arguments follow it, as xprop expects for the
        // name of a property. With XWindow at 0 the tool would be asked about no real window,
        // which is why callers check that first.
        return Shell(std::string(tool) + " -id " + std::to_string(XWindow(id)) + " " + arguments);
    }

    // Pushed SDL events must carry this number, not the WindowId; Poll hands the event back under
    // the WindowId.
    std::uint32_t SdlId(WindowId id) { return SDL_GetWindowID(m_backend->NativeWindow(id)); }

    // Polls until an event matches, keeping every event in m_events.
    std::optional<Event> PollUntil(const std::function<bool(const Event&)>& match,
                                   std::chrono::milliseconds limit = 2000ms)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        // Counts the events already tried, so each is matched once per call although m_events
        // keeps growing; this relies on Poll appending. The count starts at 0, so events left from
        // earlier calls are tried too: clear m_events first when only new ones should match.
        // Events that arrived in the same Poll after the match stay in m_events unexamined.
        std::size_t seen = 0;
        // The loop polls before it looks at the clock, so even a limit of zero gets one try.
        do {
            m_backend->Poll(m_events);
            for (; seen < m_events.size(); ++seen)
                if (match(m_events[seen]))
                    return m_events[seen];
            std::this_thread::sleep_for(5ms);
        } while (std::chrono::steady_clock::now() < end);
        return std::nullopt;
    }

    void Drain()
    {
        // Throws away what creating or showing a window has queued, together with whatever
        // m_events held before. It polls once and does not wait for events still on their way.
        m_backend->Poll(m_events);
        m_events.clear();
    }

    std::unique_ptr<SdlBackend> m_backend;
    std::vector<Event> m_events;
    // Starts well above the ids 1 and 7 that some tests pick by hand, so the two kinds cannot
    // collide.
    WindowId m_nextId = 100;
};

// Builds a pushed SDL event and the display event it must turn into.
SDL_Event KeyEvent(Uint32 type, std::uint32_t window, SDL_Keycode sym, SDL_Scancode code, bool repeat = false)
{
    SDL_Event event{};
    event.type = type;
    event.key.windowID = window;
    // The pressed state is derived from the type, so the two cannot disagree; any type other than
    // SDL_KEYDOWN counts as released.
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = code;
    return event;
}

// The meaning of data1 and data2 depends on which: width and height for a size change, x and y for
// a move.
SDL_Event WindowEvent(std::uint32_t window, Uint8 which, int data1 = 0, int data2 = 0)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window;
    event.window.event = which;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

// Puts the compared fields of an event into one string, so that a failed comparison prints them
// readably and whole sequences can be compared as vectors of strings. Fields that mean nothing for
// a kind are included as well, so a stray button or position on a key event shows up as a
// difference.
std::string Describe(const Event& e)
{
    return "kind " + std::to_string(static_cast<int>(e.m_kind)) + " window " + std::to_string(e.m_window) + " xy " +
           std::to_string(e.m_x) + "," + std::to_string(e.m_y) + " key " + std::to_string(e.m_key) + " button " +
           std::to_string(static_cast<int>(e.m_button)) + " clicks " + std::to_string(e.m_clicks) + " wheel " +
           std::to_string(e.m_wheel) + " repeat " + std::to_string(e.m_repeat) + " text '" + e.m_text + "'";
}

// The other fields stay at Event's defaults and callers fill in those that matter. Since Describe
// prints them all, an untouched field is also a claim: the backend must leave it at its default.
Event Expected(EventKind kind, WindowId window)
{
    Event event;
    event.m_kind = kind;
    event.m_window = window;
    return event;
}

} // namespace

TEST(SdlBackendStart, WithoutADisplayGivesAOneLineReason)
{
    // Every way SDL could reach a screen is taken away; SDL's own stand-in drivers
    // (offscreen, dummy) must not be taken for a display.
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"};
    // The optional keeps a variable that was not set apart from one set to an empty string, so
    // only those that existed are put back.
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // The value is copied before unsetenv, because the pointer from getenv need not stay valid
        // once the environment changes.
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(name);
    }
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Create(error);
    // The driver's name has to be read and copied while the backend lives, since SDL forgets its
    // video driver on shutdown. SDL returns null when no driver is running, and a std::string must
    // not be built from that.
    std::string driver = backend && SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    backend.reset();
    // The environment is restored before any check, because GTEST_SKIP leaves the function and
    // later tests in the same process need DISPLAY back.
    for (std::size_t i = 0; i < saved.size(); ++i)
        if (saved[i])
            setenv(names[i], saved[i]->c_str(), 1);
    // SDL may still find a screen without any of these variables. Then there is no error text to
    // check, only that the driver is a real one.
    if (!driver.empty()) {
        EXPECT_NE(driver, "offscreen");
        EXPECT_NE(driver, "dummy");
        GTEST_SKIP() << "this machine has a console display (" << driver << ")";
    }
    // The message has to name the variable the user can set and must fit on one line.
    EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST_F(SdlBackendTest, OnlyOneBackendAtATime)
{
    std::string error;
    // The fixture's backend is still alive here, so this second Create has to return null and say
    // why.
    EXPECT_EQ(SdlBackend::Create(error), nullptr);
    EXPECT_NE(error.find("already"), std::string::npos) << error;
    // After the first is gone a new one starts from scratch and works.
    m_backend.reset();
    m_backend = SdlBackend::Create(error);
    ASSERT_NE(m_backend, nullptr) << error;
    // The first call proves that the new backend works; the second repeats the id while its window
    // still exists.
    EXPECT_TRUE(m_backend->CreateWindow(1, WindowShape{}));
    EXPECT_FALSE(m_backend->CreateWindow(1, WindowShape{})) << "an id in use must be refused";
}

TEST_F(SdlBackendTest, WindowIsHiddenUntilShownAndCarriesItsTitle)
{
    REQUIRE_TOOL("xwininfo");
    REQUIRE_TOOL("xdotool");
    const WindowId id = NewWindow(30, 40, 120, 90);
    // Stops here under a driver other than X11, where the tool would be asked about window id 0
    // and every later check would fail for the wrong reason.
    ASSERT_NE(XWindow(id), 0u) << "these checks read the X server";
    EXPECT_NE(XInfo("xwininfo", id).find("IsUnMapped"), std::string::npos);
    const std::string title = "Pyrelux \xE2\x80\x93 Flammen \xE2\x9C\x93"; // "–" and "✓" in UTF-8
    m_backend->SetTitle(id, title);
    // A null locale only asks for the current setting. A program starts in the "C" locale, so any
    // other answer means that setting the UTF-8 title changed it for the whole process.
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C") << "the program's locale must be left as it was";
    m_backend->ShowWindow(id, true);
    // No event is polled between ShowWindow and this question, so the window has to be mapped by
    // the time the call returns.
    EXPECT_NE(XInfo("xwininfo", id).find("IsViewable"), std::string::npos);
    EXPECT_EQ(Shell("xdotool getwindowname " + std::to_string(XWindow(id))), title + "\n");
    m_backend->ShowWindow(id, false);
    EXPECT_NE(XInfo("xwininfo", id).find("IsUnMapped"), std::string::npos);
    m_backend->DestroyWindow(id);
    EXPECT_EQ(m_backend->NativeWindow(id), nullptr);
}

TEST_F(SdlBackendTest, ResizableOnlyWhenAskedFor)
{
    REQUIRE_TOOL("xprop");
    const WindowId fixed = NewWindow(30, 40, 120, 90, false);
    // Same place and size as the fixed window, so the resizable flag is the only difference that
    // can change the hints.
    const WindowId sizable = NewWindow(30, 40, 120, 90, true);
    ASSERT_NE(XWindow(fixed), 0u);
    // A fixed window tells the window manager a maximum size equal to its size.
    EXPECT_NE(XInfo("xprop", fixed, "WM_NORMAL_HINTS").find("maximum size: 120 by 90"), std::string::npos)
        << XInfo("xprop", fixed, "WM_NORMAL_HINTS");
    // A sizable window must have no maximum at all, so the search leaves the numbers out.
    EXPECT_EQ(XInfo("xprop", sizable, "WM_NORMAL_HINTS").find("maximum size"), std::string::npos)
        << XInfo("xprop", sizable, "WM_NORMAL_HINTS");
}

TEST_F(SdlBackendTest, IconReachesTheWindowManager)
{
    REQUIRE_TOOL("xprop");
    const WindowId id = NewWindow(30, 40, 64, 64);
    ASSERT_NE(XWindow(id), 0u);
    IconImage icon;
    icon.m_width = 4;
    icon.m_height = 2;
    // Eight words for 4 by 2 pixels, with different alpha values. The words must arrive unchanged:
    // 0x40ABCDEF keeps colour channels larger than its alpha, which would not survive
    // premultiplying.
    icon.m_pixels = {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0x00000000, 0xFF123456, 0xFFFFFFFF, 0x40ABCDEF, 0xFF000000};
    m_backend->SetIcon(id, icon);
    // _NET_WM_ICON holds width, height, then the ARGB words, top row first.
    std::string expected = "= 4, 2";
    // xprop prints format 32c as unsigned decimals, so 0xFFFF0000 becomes 4294901760 and the text
    // begins "= 4, 2, 4294901760".
    for (std::uint32_t pixel : icon.m_pixels)
        expected += ", " + std::to_string(pixel);
    // The newline after the last number makes sure that the property ends there; without it, extra
    // words at the end would go unnoticed.
    EXPECT_NE(XInfo("xprop", id, "-f _NET_WM_ICON 32c _NET_WM_ICON").find(expected + "\n"), std::string::npos)
        << XInfo("xprop", id, "-f _NET_WM_ICON 32c _NET_WM_ICON");
}

TEST_F(SdlBackendTest, PresentShowsTheChangedRectangleOnScreen)
{
    REQUIRE_BARE_X_SERVER();
    REQUIRE_TOOL("import");
    constexpr int kWidth = 64;
    constexpr int kHeight = 48;
    constexpr int kStride = 70; // rows padded, as a DIB's may be
    const WindowId id = NewWindow(200, 40, kWidth, kHeight);
    m_backend->ShowWindow(id, true);
    Drain();
    const POINT origin = m_backend->ClientOrigin(id);
    EXPECT_EQ(origin.x, 200);
    EXPECT_EQ(origin.y, 40);

    // The six padding pixels of each row stay white. A present that took the rows as packed would
    // read row 1 from index 64 instead of 70, and the padding would show up in the picture.
    std::vector<std::uint32_t> first(kStride * kHeight, 0xFFFFFF);
    std::vector<std::uint32_t> second(kStride * kHeight, 0xFFFFFF);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            first[y * kStride + x] = PatternPixel(x, y, false);
            second[y * kStride + x] = PatternPixel(x, y, true);
        }
    // The window must be filled once in full, so that the second present has known pixels around
    // its rectangle.
    m_backend->Present(id, first.data(), kStride, kWidth, kHeight, RECT{0, 0, kWidth, kHeight});
    std::vector<std::uint32_t> screen = ReadScreen(origin.x, origin.y, kWidth, kHeight);
    // Checked before the loop below, which indexes the vector by the expected size.
    ASSERT_EQ(screen.size(), static_cast<std::size_t>(kWidth * kHeight)) << "import could not read the screen";
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            wrong += screen[y * kWidth + x] != PatternPixel(x, y, false);
    EXPECT_EQ(wrong, 0) << "first pixel on screen " << std::hex << screen[0] << ", sent " << PatternPixel(0, 0, false);

    // Only the changed rectangle of the second picture may reach the screen.
    const RECT changed{10, 8, 30, 20};
    // The pointer and stride still describe the whole second picture, not the rectangle's corner.
    // Every pixel of it differs in origin from the first, so a present that ignored the rectangle
    // would be counted in wrongOutside.
    m_backend->Present(id, second.data(), kStride, kWidth, kHeight, changed);
    screen = ReadScreen(origin.x, origin.y, kWidth, kHeight);
    ASSERT_EQ(screen.size(), static_cast<std::size_t>(kWidth * kHeight));
    int wrongInside = 0;
    int wrongOutside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Right and bottom are exclusive: the rectangle covers x 10..29 and y 8..19, which is
            // 240 pixels. Inside and outside are counted apart to tell a missing update from one
            // that reaches too far.
            const bool inside = x >= changed.left && x < changed.right && y >= changed.top && y < changed.bottom;
            if (inside)
                wrongInside += screen[y * kWidth + x] != PatternPixel(x, y, true);
            else
                wrongOutside += screen[y * kWidth + x] != PatternPixel(x, y, false);
        }
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(wrongOutside, 0);
}

TEST_F(SdlBackendTest, SetBoundsMovesAndResizesTheClientArea)
{
    REQUIRE_BARE_X_SERVER();
    REQUIRE_TOOL("import");
    const WindowId id = NewWindow(300, 40, 64, 48, true);
    m_backend->ShowWindow(id, true);
    Drain();
    m_backend->SetBounds(id, 420, 60, 96, 72);
    // The new size is awaited as an event before anything is read back, because the server applies
    // it in its own time. Drain has emptied m_events, so an older resize cannot match.
    const auto resized = PollUntil([&](const Event& e) { return e.m_kind == EventKind::Resized && e.m_window == id; });
    ASSERT_TRUE(resized);
    // In a Resized event m_x and m_y carry the new width and height, not a position.
    EXPECT_EQ(resized->m_x, 96);
    EXPECT_EQ(resized->m_y, 72);
    const POINT origin = m_backend->ClientOrigin(id);
    EXPECT_EQ(origin.x, 420);
    EXPECT_EQ(origin.y, 60);

    // The framebuffer follows the new size: a full picture fills all of it.
    std::vector<std::uint32_t> pixels(96 * 72);
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 96; ++x)
            pixels[y * 96 + x] = PatternPixel(x, y, false);
    m_backend->Present(id, pixels.data(), 96, 96, 72, RECT{0, 0, 96, 72});
    const std::vector<std::uint32_t> screen = ReadScreen(420, 60, 96, 72);
    // Must come before std::mismatch, which takes its length from screen alone and would read past
    // the end of pixels if that were shorter. A reported index of 200 means column 8 of row 2.
    ASSERT_EQ(screen.size(), pixels.size());
    const auto mismatch = std::mismatch(screen.begin(), screen.end(), pixels.begin());
    EXPECT_TRUE(mismatch.first == screen.end())
        << "first wrong pixel at index " << (mismatch.first - screen.begin()) << " of a 96-wide picture";
}

// Lent memory filled with the pattern; the rows lie as the loan says.
void DrawPattern(const PixelLoan& loan, int width, int height, bool inverted)
{
    // Rows are reached through m_stride, counted in pixels, because lent memory may have more
    // pixels per row than the picture is wide.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            loan.m_row0[y * loan.m_stride + x] = PatternPixel(x, y, inverted);
}

// The pattern, inverted inside `inverted` only.
std::vector<std::uint32_t> PatternPicture(int width, int height, const RECT& inverted = {})
{
    // Builds packed rows, the layout that ExpectScreen is given here. The default rectangle is all
    // zeros and exclusive on the right, so no pixel lies inside it and the picture is the plain
    // pattern.
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(PatternPixel(x, y, x >= inverted.left && x < inverted.right && y >= inverted.top &&
                                                    y < inverted.bottom));
    return pixels;
}

TEST_F(SdlBackendTest, LentFramebufferIsShownWithoutACopyUntilAResizeMovesIt)
{
    REQUIRE_BARE_X_SERVER();
    REQUIRE_TOOL("import");
    const WindowId id = NewWindow(540, 40, 64, 48, true);
    m_backend->ShowWindow(id, true);
    Drain();
    PixelLoan held;
    // The last argument works both ways: it tells the backend which loan the caller holds and
    // receives the one granted. An empty PixelLoan means that nothing is held yet.
    ASSERT_TRUE(m_backend->LendPixels(id, 64, 48, held));
    EXPECT_EQ(held.m_row0, SDL_GetWindowSurface(m_backend->NativeWindow(id))->pixels) << "the framebuffer itself";
    // Asking again with the current loan, at the same size, must confirm the same memory, so a
    // caller can do this before each drawing without losing its pixels.
    PixelLoan again = held;
    EXPECT_TRUE(m_backend->LendPixels(id, 64, 48, again));
    EXPECT_EQ(again.m_row0, held.m_row0);

    DrawPattern(held, 64, 48, false);
    // The source passed to Present is the lent memory itself, with its own stride, so the pixels
    // are already in the framebuffer.
    m_backend->Present(id, held.m_row0, held.m_stride, 64, 48, RECT{0, 0, 64, 48});
    xscreen::ExpectScreen(540, 40, 64, 48, PatternPicture(64, 48), "lent");
    // All of it drawn again, one rectangle presented: only that one changes on the screen.
    DrawPattern(held, 64, 48, true);
    const RECT changed{10, 8, 30, 20};
    // The framebuffer now holds the inverted pattern everywhere while the screen still shows the
    // old one outside the rectangle. Only x 10..29 and y 8..19 may change, so the rectangle must
    // be respected even when source and target are the same memory.
    m_backend->Present(id, held.m_row0, held.m_stride, 64, 48, changed);
    xscreen::ExpectScreen(540, 40, 64, 48, PatternPicture(64, 48, changed), "lent-rectangle");

    // After a resize the held framebuffer cannot be shown any more; once let go of, one of
    // the new size is lent.
    m_backend->SetBounds(id, 540, 40, 96, 72);
    // The old loan is refused at the new size, since its memory belongs to the framebuffer of 64
    // by 48. The next line asks at the old size, which the window no longer has, and is refused
    // too.
    EXPECT_FALSE(m_backend->LendPixels(id, 96, 72, held));
    EXPECT_FALSE(m_backend->LendPixels(id, 64, 48, held));
    // A new, empty PixelLoan stands for a caller that holds nothing any more, and so it is granted
    // the framebuffer of the new size.
    PixelLoan resized;
    ASSERT_TRUE(m_backend->LendPixels(id, 96, 72, resized));
    DrawPattern(resized, 96, 72, false);
    m_backend->Present(id, resized.m_row0, resized.m_stride, 96, 72, RECT{0, 0, 96, 72});
    xscreen::ExpectScreen(540, 40, 96, 72, PatternPicture(96, 72), "lent-resized");
    PixelLoan other;
    EXPECT_FALSE(m_backend->LendPixels(id, 97, 72, other)) << "only at the window's size";

    // Resized behind the backend's back: the present that fails ends the loan held.
    ASSERT_TRUE(m_backend->LendPixels(id, 96, 72, other));
    // Calling SDL directly leaves the backend without word of the change, so the memory in other
    // is out of date when it is presented. Present has no result to look at; the caller learns of
    // the failure from the refused LendPixels that follows.
    SDL_SetWindowSize(m_backend->NativeWindow(id), 80, 60);
    m_backend->Present(id, other.m_row0, other.m_stride, 96, 72, RECT{0, 0, 96, 72});
    EXPECT_FALSE(m_backend->LendPixels(id, 96, 72, other));
}

TEST_F(SdlBackendTest, CentredWindowsSitInTheMiddleOfTheScreen)
{
    REQUIRE_BARE_X_SERVER();
    REQUIRE_TOOL("xwininfo");
    const std::string root = Shell("xwininfo -root");
    int width = 0;
    int height = 0;
    const std::size_t w = root.find("Width: ");
    const std::size_t h = root.find("Height: ");
    ASSERT_TRUE(w != std::string::npos && h != std::string::npos) << root;
    // The 7 and 8 are the lengths of "Width: " and "Height: ", so atoi starts at the first digit
    // and stops at the end of the line.
    width = std::atoi(root.c_str() + w + 7);
    height = std::atoi(root.c_str() + h + 8);
    const SIZE screen = m_backend->ScreenSize();
    EXPECT_EQ(screen.cx, width);
    EXPECT_EQ(screen.cy, height);

    // Unlike NewWindow, this leaves m_centered at its default and gives no position. On a screen
    // of 1280 by 1024 the origin would have to be 540,462.
    WindowShape shape;
    shape.m_width = 200;
    shape.m_height = 100;
    ASSERT_TRUE(m_backend->CreateWindow(7, shape));
    m_backend->ShowWindow(7, true);
    const POINT origin = m_backend->ClientOrigin(7);
    EXPECT_EQ(origin.x, (width - 200) / 2);
    EXPECT_EQ(origin.y, (height - 100) / 2);
}

// Pushes one long run of SDL events and builds the list of display events beside it, then polls
// once and compares the two in order. Each push must keep its place next to its expected entry.
// Events that must vanish get no entry, so a leaked one makes the counts differ.
TEST_F(SdlBackendTest, PushedEventsBecomeDisplayEvents)
{
    const WindowId id = NewWindow(30, 40, 64, 48);
    // Receives no event of its own until the quit at the end, which has to reach every window.
    const WindowId other = NewWindow(30, 40, 64, 48);
    const std::uint32_t sdl = SdlId(id);
    Drain();

    struct KeyCase {
        SDL_Keycode m_sym;
        SDL_Scancode m_code;
        int m_vk; // 0: no event
    };
    // Each row gives the symbol, the physical key and the wanted code. Where the symbol is a Latin
    // letter or a named key, it decides. The rows at the end cover other layouts: a Cyrillic
    // symbol falls back to the physical key, a digit key gives its digit even when its symbol is
    // "&", but a comma on the M key must not turn into 'M'. Left and right modifiers share one
    // code, as do both Enter keys.
    const KeyCase keys[] = {
        {SDLK_a, SDL_SCANCODE_A, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, 'Z'},
        {SDLK_0, SDL_SCANCODE_0, '0'},
        {SDLK_9, SDL_SCANCODE_9, '9'},
        {SDLK_F1, SDL_SCANCODE_F1, VK_F1},
        {SDLK_F2, SDL_SCANCODE_F2, 0x71},
        {SDLK_F4, SDL_SCANCODE_F4, VK_F4},
        {SDLK_F5, SDL_SCANCODE_F5, VK_F5},
        {SDLK_F12, SDL_SCANCODE_F12, 0x7B},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT},
        {SDLK_UP, SDL_SCANCODE_UP, VK_UP},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, VK_RIGHT},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, VK_DOWN},
        {SDLK_HOME, SDL_SCANCODE_HOME, VK_HOME},
        {SDLK_END, SDL_SCANCODE_END, VK_END},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, VK_PRIOR},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, VK_NEXT},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, VK_INSERT},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, VK_DELETE},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, VK_BACK},
        {SDLK_TAB, SDL_SCANCODE_TAB, VK_TAB},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, VK_RETURN},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, VK_SPACE},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, VK_SHIFT},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, VK_SHIFT},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, VK_CONTROL},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, VK_CONTROL},
        {SDLK_LALT, SDL_SCANCODE_LALT, VK_MENU},
        {SDLK_RALT, SDL_SCANCODE_RALT, VK_MENU},
        {0x0444, SDL_SCANCODE_A, 'A'},                   // Cyrillic "ф" on the A key
        {SDLK_AMPERSAND, SDL_SCANCODE_1, '1'},           // AZERTY's unshifted digit row
        {SDLK_COMMA, SDL_SCANCODE_M, 0},                 // AZERTY's "," sits on the M key
        {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0},       // no code in the window layer
    };
    std::vector<Event> expected;
    for (const KeyCase& key : keys) {
        SDL_Event down = KeyEvent(SDL_KEYDOWN, sdl, key.m_sym, key.m_code);
        SDL_Event up = KeyEvent(SDL_KEYUP, sdl, key.m_sym, key.m_code);
        SDL_PushEvent(&down);
        SDL_PushEvent(&up);
        // A key without a code must give neither a press nor a release, so nothing is added for
        // it.
        if (key.m_vk) {
            expected.push_back(Expected(EventKind::KeyDown, id));
            expected.back().m_key = key.m_vk;
            expected.push_back(Expected(EventKind::KeyUp, id));
            expected.back().m_key = key.m_vk;
        }
    }
    // A held key sends further presses; they must come through as KeyDown marked as repeats, not
    // be swallowed.
    SDL_Event repeat = KeyEvent(SDL_KEYDOWN, sdl, SDLK_b, SDL_SCANCODE_B, true);
    SDL_PushEvent(&repeat);
    expected.push_back(Expected(EventKind::KeyDown, id));
    expected.back().m_key = 'B';
    expected.back().m_repeat = true;

    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = sdl;
    event.motion.x = 7;
    event.motion.y = 8;
    SDL_PushEvent(&event);
    expected.push_back(Expected(EventKind::MouseMove, id));
    expected.back().m_x = 7;
    expected.back().m_y = 8;
    const struct {
        Uint32 m_type;
        Uint8 m_button;
        Uint8 m_clicks;
        EventKind m_kind;
        MouseButton m_expected;
    } buttons[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, EventKind::MouseDown, MouseButton::Left},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, EventKind::MouseUp, MouseButton::Right},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 3, EventKind::MouseDown, MouseButton::Middle},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, EventKind::MouseDown, MouseButton::Left}, // dropped
    };
    for (const auto& button : buttons) {
        // Starts from zero each time, because SDL_Event is a union and fields of the previous
        // event would otherwise remain in it.
        event = SDL_Event{};
        event.type = button.m_type;
        event.button.windowID = sdl;
        event.button.button = button.m_button;
        event.button.clicks = button.m_clicks;
        event.button.x = 5;
        event.button.y = 6;
        SDL_PushEvent(&event);
        // The extra side button has no MouseButton to map to, so its press must be dropped; the
        // kind and button in its row are only fillers.
        if (button.m_button == SDL_BUTTON_X1)
            continue;
        expected.push_back(Expected(button.m_kind, id));
        expected.back().m_button = button.m_expected;
        expected.back().m_clicks = button.m_clicks;
        expected.back().m_x = 5;
        expected.back().m_y = 6;
    }
    // A flipped direction means that SDL reports the opposite sign, so 1 has to become -1. A
    // purely horizontal turn gives no event, and several notches stay together in one event.
    const struct {
        int m_x;
        int m_y;
        Uint32 m_direction;
        int m_notches; // 0: no event
    } wheels[] = {{0, 1, SDL_MOUSEWHEEL_NORMAL, 1},
                  {0, -2, SDL_MOUSEWHEEL_NORMAL, -2},
                  {0, 1, SDL_MOUSEWHEEL_FLIPPED, -1},
                  {3, 0, SDL_MOUSEWHEEL_NORMAL, 0}};
    for (const auto& wheel : wheels) {
        event = SDL_Event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = sdl;
        event.wheel.x = wheel.m_x;
        event.wheel.y = wheel.m_y;
        event.wheel.direction = wheel.m_direction;
        // The wheel event brings its own pointer position, which has to win over the 5,6 of the
        // button events before it.
        event.wheel.mouseX = 11;
        event.wheel.mouseY = 12;
        SDL_PushEvent(&event);
        if (!wheel.m_notches)
            continue;
        expected.push_back(Expected(EventKind::MouseWheel, id));
        expected.back().m_wheel = wheel.m_notches;
        expected.back().m_x = 11;
        expected.back().m_y = 12;
    }
    event = SDL_Event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = sdl;
    // Two bytes and the terminator, well within the fixed array that SDL keeps in the event.
    std::strcpy(event.text.text, "\xC3\xA9"); // "é"
    SDL_PushEvent(&event);
    expected.push_back(Expected(EventKind::Text, id));
    expected.back().m_text = "\xC3\xA9";

    const struct {
        Uint8 m_which;
        EventKind m_kind;
    } windowEvents[] = {{SDL_WINDOWEVENT_CLOSE, EventKind::Close},
                        {SDL_WINDOWEVENT_SIZE_CHANGED, EventKind::Resized},
                        {SDL_WINDOWEVENT_MOVED, EventKind::Moved},
                        {SDL_WINDOWEVENT_FOCUS_GAINED, EventKind::FocusGained},
                        {SDL_WINDOWEVENT_FOCUS_LOST, EventKind::FocusLost},
                        {SDL_WINDOWEVENT_EXPOSED, EventKind::Exposed}};
    for (const auto& windowEvent : windowEvents) {
        // All six kinds are sent with 50 and 60, but only Resized and Moved may pass them on; the
        // others must leave m_x and m_y at their defaults.
        event = WindowEvent(sdl, windowEvent.m_which, 50, 60);
        SDL_PushEvent(&event);
        expected.push_back(Expected(windowEvent.m_kind, id));
        if (windowEvent.m_kind == EventKind::Resized || windowEvent.m_kind == EventKind::Moved) {
            expected.back().m_x = 50;
            expected.back().m_y = 60;
        }
    }
    // An event for an unknown window number has to be dropped without disturbing those around it.
    event = KeyEvent(SDL_KEYDOWN, 999999, SDLK_a, SDL_SCANCODE_A); // no window of ours
    SDL_PushEvent(&event);
    // A quit from the session asks every window to close.
    event = SDL_Event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    // One Close for each open window, in the order in which they were created.
    expected.push_back(Expected(EventKind::Close, id));
    expected.push_back(Expected(EventKind::Close, other));

    std::vector<Event> events;
    m_backend->Poll(events);
    // Stops on a difference in count, because the loop below uses the same index for both lists.
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(Describe(events[i]), Describe(expected[i])) << "event " << i;
}

TEST_F(SdlBackendTest, ThePointerOverNoWindowOfOursIsAskedAgainWithinAMoment)
{
    // Over none of our windows no event says where the pointer went: the position asked
    // of the display is kept only a moment, so a warped pointer is found soon after.
    REQUIRE_BARE_X_SERVER();
    REQUIRE_TOOL("xdotool");
    const WindowId id = NewWindow(600, 40, 100, 80);
    m_backend->ShowWindow(id, true);
    Drain();
    // All three points lie left of the window, which starts at x 600, so no motion event can
    // report them.
    for (const POINT to : {POINT{5, 5}, POINT{9, 300}, POINT{40, 7}}) {
        Shell("xdotool mousemove " + std::to_string(to.x) + " " + std::to_string(to.y));
        // Must be longer than the time for which the backend keeps a position it asked for;
        // otherwise CursorPos could still give the previous point.
        std::this_thread::sleep_for(150ms);
        Drain();
        const POINT cursor = m_backend->CursorPos();
        EXPECT_EQ(cursor.x, to.x);
        EXPECT_EQ(cursor.y, to.y);
    }
    // Over our window the pointer's own events tell; leaving it, it is found where it went.
    const POINT origin = m_backend->ClientOrigin(id);
    Shell("xdotool mousemove " + std::to_string(origin.x + 30) + " " + std::to_string(origin.y + 20));
    // The loop above ended with empty m_events, so this can only match motion that came after the
    // pointer entered the window. x 30 is relative to the client area, while CursorPos answers in
    // screen coordinates.
    ASSERT_TRUE(PollUntil([&](const Event& e) { return e.m_kind == EventKind::MouseMove && e.m_x == 30; }));
    EXPECT_EQ(m_backend->CursorPos().x, origin.x + 30);
    Shell("xdotool mousemove 11 13");
    const auto end = std::chrono::steady_clock::now() + 2000ms;
    // SDL learns that the pointer has left only while events are pumped, so Drain runs on each
    // round. The time limit keeps the test from hanging should the leave never be noticed.
    while (SDL_GetMouseFocus() != nullptr && std::chrono::steady_clock::now() < end) {
        Drain();
        std::this_thread::sleep_for(5ms);
    }
    const POINT left = m_backend->CursorPos();
    EXPECT_EQ(left.x, 11);
    EXPECT_EQ(left.y, 13);
}

TEST_F(SdlBackendTest, RealInputArrivesFromTheXServer)
{
    REQUIRE_BARE_X_SERVER();
    REQUIRE_TOOL("xdotool");
    const WindowId id = NewWindow(600, 40, 100, 80);
    // Starts at x 720, clear of the first window's right edge at 700, so neither covers the other
    // and pointer input for id cannot land here.
    const WindowId other = NewWindow(720, 40, 40, 40);
    m_backend->ShowWindow(id, true);
    m_backend->ShowWindow(other, true); // without a window manager, showing takes the focus
    ASSERT_TRUE(PollUntil([&](const Event& e) { return e.m_kind == EventKind::FocusGained && e.m_window == other; }));
    EXPECT_EQ(m_backend->FocusedWindow(), other);
    // Brings the focus back to the first window, which the key presses further down need in order
    // to arrive there.
    m_backend->Raise(id);
    ASSERT_TRUE(PollUntil([&](const Event& e) { return e.m_kind == EventKind::FocusGained && e.m_window == id; }));
    EXPECT_EQ(m_backend->FocusedWindow(), id);
    const POINT origin = m_backend->ClientOrigin(id);

    Shell("xdotool mousemove " + std::to_string(origin.x + 30) + " " + std::to_string(origin.y + 20));
    const auto moved = PollUntil([&](const Event& e) { return e.m_kind == EventKind::MouseMove && e.m_x == 30; });
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->m_window, id);
    EXPECT_EQ(moved->m_y, 20);
    const POINT cursor = m_backend->CursorPos();
    EXPECT_EQ(cursor.x, origin.x + 30);
    EXPECT_EQ(cursor.y, origin.y + 20);

    // Two quick clicks: the second press counts 2.
    Shell("xdotool click --repeat 2 --delay 60 1 click 3 click 4");
    // Clearing after the command loses none of the clicks: they wait in the X server or in SDL
    // until the next Poll puts them into m_events.
    m_events.clear();
    // Button 4 is a wheel turn upwards and the last thing the command sends, so once it is seen
    // all the clicks before it are in m_events as well.
    ASSERT_TRUE(PollUntil([](const Event& e) { return e.m_kind == EventKind::MouseWheel; }));
    std::vector<std::string> presses;
    for (const Event& e : m_events)
        if (e.m_kind == EventKind::MouseDown || e.m_kind == EventKind::MouseUp || e.m_kind == EventKind::MouseWheel)
            presses.push_back(Describe(e));
    std::vector<std::string> expected;
    // Builds down, up, down, up for the left button, which is Event's default here. Both events of
    // the first click count 1 and both of the second count 2.
    for (int clicks = 1; clicks <= 2; ++clicks)
        for (EventKind kind : {EventKind::MouseDown, EventKind::MouseUp}) {
            Event e = Expected(kind, id);
            e.m_x = 30;
            e.m_y = 20;
            e.m_clicks = clicks;
            expected.push_back(Describe(e));
        }
    for (EventKind kind : {EventKind::MouseDown, EventKind::MouseUp}) {
        Event e = Expected(kind, id);
        e.m_button = MouseButton::Right;
        e.m_x = 30;
        e.m_y = 20;
        expected.push_back(Describe(e));
    }
    Event wheel = Expected(EventKind::MouseWheel, id);
    wheel.m_wheel = 1;
    wheel.m_x = 30;
    wheel.m_y = 20;
    expected.push_back(Describe(wheel));
    EXPECT_EQ(presses, expected);

    Shell("xdotool key a F5 shift+Home");
    m_events.clear();
    // Releasing Home is the last event of the command, so everything before it has arrived by
    // then.
    ASSERT_TRUE(PollUntil([](const Event& e) { return e.m_kind == EventKind::KeyUp && e.m_key == VK_HOME; }));
    std::vector<std::string> keys;
    for (const Event& e : m_events)
        if (e.m_kind == EventKind::KeyDown || e.m_kind == EventKind::KeyUp || e.m_kind == EventKind::Text)
            keys.push_back(Describe(e));
    expected.clear();
    const auto key = [&](EventKind kind, int vk) {
        Event e = Expected(kind, id);
        e.m_key = vk;
        expected.push_back(Describe(e));
    };
    key(EventKind::KeyDown, 'A');
    // Text comes between the press and the release of its key. F5 and Shift+Home produce none, and
    // a Text event for them would lengthen the list and fail the comparison.
    Event text = Expected(EventKind::Text, id);
    text.m_text = "a";
    expected.push_back(Describe(text));
    key(EventKind::KeyUp, 'A');
    key(EventKind::KeyDown, VK_F5);
    key(EventKind::KeyUp, VK_F5);
    key(EventKind::KeyDown, VK_SHIFT); // xdotool lets go of the modifier first
    key(EventKind::KeyDown, VK_HOME);
    key(EventKind::KeyUp, VK_SHIFT);
    key(EventKind::KeyUp, VK_HOME);
    EXPECT_EQ(keys, expected);
}

// What these waits cost in CPU is measured in bench/DisplayBench.cpp.
TEST_F(SdlBackendTest, WaitReturnsAtTheDeadlineAndAtOnceWhenItHasPassed)
{
    NewWindow(30, 40, 64, 48); // hidden: it sends nothing
    Drain();
    // Taken before the deadline is computed, so the measured time cannot come out shorter than the
    // wait itself. The bounds allow 15 ms either way around 500.
    const auto start = std::chrono::steady_clock::now();
    const DWORD deadline = GetTickCount() + 500;
    std::vector<Event> events;
    m_backend->Wait(deadline, events);
    const long waited = MsSince(start);
    EXPECT_TRUE(events.empty());
    EXPECT_GE(waited, 485);
    EXPECT_LE(waited, 515);
    // The difference is read as signed, which stays correct when the tick count wraps to 0 between
    // the two readings.
    EXPECT_GE(static_cast<std::int32_t>(GetTickCount() - deadline), 0) << "returned before the deadline";

    // A deadline already passed returns at once.
    const auto again = std::chrono::steady_clock::now();
    // Taken as an unsigned difference, five ticks in the past would look like a wait of more than
    // 49 days.
    m_backend->Wait(GetTickCount() - 5, events);
    EXPECT_LT(MsSince(again), 10);
}

TEST_F(SdlBackendTest, WaitKeepsAHundredWakeUpsASecond)
{
    Drain();
    DWORD deadline = GetTickCount();
    long worst = 0;
    long total = 0;
    constexpr int kTicks = 50;
    std::vector<Event> events;
    for (int tick = 0; tick < kTicks; ++tick) {
        // Each deadline is 10 ms after the previous deadline, not after the moment of waking, so a
        // late wake-up does not push back the ones that follow.
        deadline += 10;
        // Wait may come back early for an event, so it is called again until the deadline is
        // really reached. If the previous tick was more than 10 ms late, the loop is skipped and
        // the delay counts here too.
        while (static_cast<std::int32_t>(deadline - GetTickCount()) > 0)
            m_backend->Wait(deadline, events);
        const long late = static_cast<std::int32_t>(GetTickCount() - deadline);
        worst = std::max(worst, late);
        total += late;
    }
    // Allows 100 ms over 50 wake-ups, 2 ms on average, while the next check lets a single one be
    // up to 15 ms late.
    EXPECT_LE(total, 2L * kTicks) << "ms late in all, over " << kTicks << " wake-ups";
    EXPECT_LE(worst, 15);
}

TEST_F(SdlBackendTest, WaitComparesTicksAcrossTheWrap)
{
    Drain();
    std::vector<Event> events;
    {
        // 128 ms ahead across the wrap of the 32-bit count. The fake clock stands still, so
        // the wall clock must end the wait.
        platform::FakeClock clock(0xFFFFFFC0u);
        const auto start = std::chrono::steady_clock::now();
        // From 0xFFFFFFC0 it is 64 ticks to the wrap and 64 more to 0x40. A plain comparison would
        // take the smaller number for a deadline long past and return at once.
        m_backend->Wait(DWORD{0x40}, events);
        const long waited = MsSince(start);
        EXPECT_GE(waited, 113);
        EXPECT_LE(waited, 143);
    }
    {
        // 32 ms behind across the wrap: nothing to wait for.
        platform::FakeClock clock(0x10u);
        const auto start = std::chrono::steady_clock::now();
        // 0xFFFFFFF0 minus 0x10 is 0xFFFFFFE0, which is -32 as a signed number. Read as unsigned
        // it would be a wait of weeks.
        m_backend->Wait(DWORD{0xFFFFFFF0u}, events);
        EXPECT_LT(MsSince(start), 10);
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(SdlBackendTest, WaitWithoutDeadlineWakesForAnEventFromAnotherThread)
{
    const WindowId id = NewWindow(30, 40, 64, 48);
    const std::uint32_t sdl = SdlId(id);
    Drain();
    // The thread gets a copy of the window number and touches neither the backend nor the fixture.
    // SDL_PushEvent may be called from any thread. The pause gives the main thread time to be
    // inside Wait when the event arrives.
    std::thread pusher([sdl] {
        std::this_thread::sleep_for(150ms);
        SDL_Event event = KeyEvent(SDL_KEYDOWN, sdl, SDLK_q, SDL_SCANCODE_Q);
        SDL_PushEvent(&event);
    });
    const auto start = std::chrono::steady_clock::now();
    std::vector<Event> events;
    // With no deadline only an event can end this call, so a missed wake-up would hang the test
    // rather than fail it.
    m_backend->Wait(std::nullopt, events);
    const long waited = MsSince(start);
    // Joined before the first ASSERT, which may leave the function: destroying a thread that is
    // still joinable ends the program.
    pusher.join();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].m_kind, EventKind::KeyDown);
    EXPECT_EQ(events[0].m_key, 'Q');
    // A little under the 150 ms pause, because the thread may start its pause before the clock is
    // read here.
    EXPECT_GE(waited, 140);
    EXPECT_LE(waited, 400);
}

TEST_F(SdlBackendTest, ClipboardTextRoundTrips)
{
    // The space after \x93 is needed: a hex escape takes in all hex digits that follow, and the
    // "c" of "clipboard" is one.
    const std::string text = "Pyrelux \xE2\x9C\x93 clipboard";
    m_backend->SetClipboardText(text);
    EXPECT_EQ(m_backend->ClipboardText(), text);
    // Setting a second text must replace the first, not add to it.
    m_backend->SetClipboardText("second");
    EXPECT_EQ(m_backend->ClipboardText(), "second");
}
