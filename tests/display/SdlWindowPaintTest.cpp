// A top-level window of the window layer on the SDL display: what its paint draws through
// a device context reaches the X screen, drawn in the very memory SDL presents from, and
// the picture stays when the program or the X server resizes the window. Under a bare X
// server (Xvfb); skips without one.

#include "platform/display/sdl/SdlBackend.h"
#include "platform/gdi/DirectAccess.h"
#include "platform/user/User.h"
#include "tests/display/XScreen.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform::display;
using namespace std::chrono_literals;

constexpr const char* kClass = "SdlWindowPaintTest";

// What the next paint draws over the whole client area: nothing (the surface keeps what it
// holds), the pattern, or the pattern inverted.
enum class Paint { Nothing, Pattern, Inverted };
Paint s_paint = Paint::Nothing;

// As the program draws a picture: a DIB section blitted into the paint context.
void DrawPattern(HDC hdc, int width, int height, bool inverted)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    auto* words = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            words[y * width + x] = xscreen::PatternPixel(x, y, inverted);
    HDC memory = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(hdc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(dib);
}

LRESULT PaintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    RECT client{};
    GetClientRect(hwnd, &client);
    if (s_paint != Paint::Nothing)
        DrawPattern(hdc, client.right, client.bottom, s_paint == Paint::Inverted);
    EndPaint(hwnd, &paint);
    return 0;
}

// width × height of black, with the pattern (or its inversion) in the top-left corner.
std::vector<std::uint32_t> Picture(int width, int height, int patternWidth, int patternHeight, bool inverted)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(x < patternWidth && y < patternHeight ? xscreen::PatternPixel(x, y, inverted) : 0);
    return pixels;
}

class SdlWindowPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_BARE_X_SERVER();
        REQUIRE_TOOL("import");
        REQUIRE_TOOL("xdotool");
        std::string error;
        std::unique_ptr<SdlBackend> backend = SdlBackend::Create(error);
        if (!backend)
            GTEST_SKIP() << "no display for SDL: " << error;
        if (backend->Scale() != 1)
            GTEST_SKIP() << "the desktop is scaled";
        m_sdl = backend.get();
        SetBackend(std::move(backend));
        WNDCLASSA wc{};
        wc.lpfnWndProc = PaintProc;
        wc.lpszClassName = kClass;
        RegisterClassA(&wc);
    }
    void TearDown() override
    {
        if (m_hwnd)
            DestroyWindow(m_hwnd);
        UnregisterClassA(kClass, nullptr);
        if (m_sdl)
            SetBackend(nullptr);
    }

    WindowId Id() const { return WindowId(reinterpret_cast<std::uintptr_t>(m_hwnd)); }

    // Runs the message loop for a while: the X server's answers to a map or a resize come
    // back as events.
    static void Pump()
    {
        const auto end = std::chrono::steady_clock::now() + 300ms;
        MSG msg;
        while (std::chrono::steady_clock::now() < end) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            std::this_thread::sleep_for(5ms);
        }
    }

    // The window's contexts draw in SDL's framebuffer itself: nothing is copied to present.
    void ExpectDrawnInTheFramebuffer()
    {
        HDC hdc = GetDC(m_hwnd);
        platform::gdi::PixelTarget target;
        ASSERT_TRUE(platform::gdi::AccessPixels(hdc, target));
        ReleaseDC(m_hwnd, hdc);
        SDL_Surface* framebuffer = SDL_GetWindowSurface(m_sdl->NativeWindow(Id()));
        ASSERT_NE(framebuffer, nullptr);
        EXPECT_EQ(target.m_row0, framebuffer->pixels);
    }

    unsigned long XWindow()
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(m_sdl->NativeWindow(Id()), &info) || info.subsystem != SDL_SYSWM_X11)
            return 0;
        return static_cast<unsigned long>(info.info.x11.window);
    }

    SdlBackend* m_sdl = nullptr;
    HWND m_hwnd = nullptr;
};

TEST_F(SdlWindowPaintTest, PaintReachesTheScreenAndKeepsItsPictureAcrossResizes)
{
    s_paint = Paint::Pattern;
    m_hwnd = CreateWindowExA(0, kClass, "Pyrelux paint", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 200, 100, 160, 120,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_hwnd, nullptr);
    Pump();
    const POINT origin = m_sdl->ClientOrigin(Id());
    ASSERT_EQ(origin.x, 200);
    ASSERT_EQ(origin.y, 100);
    xscreen::ExpectScreen(200, 100, 160, 120, Picture(160, 120, 160, 120, false), "painted");
    ExpectDrawnInTheFramebuffer();

    // The program makes it larger and paints nothing: the picture stays, black beyond it.
    s_paint = Paint::Nothing;
    SetWindowPos(m_hwnd, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    xscreen::ExpectScreen(200, 100, 200, 150, Picture(200, 150, 160, 120, false), "grown by the program");
    ExpectDrawnInTheFramebuffer();

    // The X server makes it smaller, as a window manager does for a person dragging its frame.
    ASSERT_NE(XWindow(), 0u);
    xscreen::Shell("xdotool windowsize " + std::to_string(XWindow()) + " 120 90");
    Pump();
    RECT client{};
    GetClientRect(m_hwnd, &client);
    ASSERT_EQ(client.right, 120);
    ASSERT_EQ(client.bottom, 90);
    xscreen::ExpectScreen(200, 100, 120, 90, Picture(120, 90, 120, 90, false), "shrunk by the server");
    ExpectDrawnInTheFramebuffer();

    // Painting goes on reaching the screen at the new size.
    s_paint = Paint::Inverted;
    InvalidateRect(m_hwnd, nullptr, FALSE);
    Pump();
    xscreen::ExpectScreen(200, 100, 120, 90, Picture(120, 90, 120, 90, true), "painted after the resizes");
    ExpectDrawnInTheFramebuffer();
}

} // namespace
