#include "platform/display/sdl/X11Desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::display {

namespace {

int WholeScale(const char* text)
{
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end == '\0' && value >= 1 && value <= kMaxScale ? int(value) : 0;
}

bool OnX11()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

// Xft.dpi as the desktop set it (xrdb, a settings daemon): the one setting X programs share.
int XftDpi()
{
    if (!OnX11())
        return 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    int dpi = 0;
    if (const char* value = XGetDefault(display, "Xft", "dpi"))
        dpi = int(std::strtod(value, nullptr) + 0.5);
    XCloseDisplay(display);
    return dpi;
}

bool X11Info(SDL_Window* window, SDL_SysWMinfo& info)
{
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

XErrorHandler s_previousHandler = nullptr;
int EndForLostConnection(Display* display)
{
    const char* name = display ? DisplayString(display) : nullptr;
    std::fprintf(stderr, "pyrelux: the connection to the X server %s is gone\n", name ? name : "");
    std::fflush(nullptr);
    std::_Exit(1); // nothing is left to tidy that would not wait on the server
}

int PassOverWakeUp(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0; // a message to a window that is gone: nobody is left to wake
    return s_previousHandler ? s_previousHandler(display, error) : 0;
}

} // namespace

void PassOverWakeUpsOfDestroyedWindows()
{
    if (!OnX11())
        return;
    // SDL puts its own handler back when video stops: install again for every start.
    const XErrorHandler previous = XSetErrorHandler(PassOverWakeUp);
    if (previous != PassOverWakeUp)
        s_previousHandler = previous;
}

void EndAtOnceWhenTheX11ConnectionIsLost()
{
    if (OnX11())
        XSetIOErrorHandler(EndForLostConnection);
}

int ScaleFrom(const char* forced, const char* gdkScale, int xftDpi)
{
    if (const int scale = WholeScale(forced))
        return scale;
    if (const int scale = WholeScale(gdkScale))
        return scale;
    // 192 dpi is twice 96; a fractional desktop (144 dpi) rounds down, so nothing is cut off.
    if (xftDpi >= 96)
        return xftDpi / 96 <= kMaxScale ? xftDpi / 96 : kMaxScale;
    return 1;
}

int DesktopScale() { return ScaleFrom(SDL_getenv("PYRELUX_SCALE"), SDL_getenv("GDK_SCALE"), XftDpi()); }

void LetWindowManagerPlace(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!X11Info(window, info))
        return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return;
    long supplied = 0;
    if (XGetWMNormalHints(info.info.x11.display, info.info.x11.window, hints, &supplied)) {
        hints->flags &= ~(USPosition | PPosition);
        XSetWMNormalHints(info.info.x11.display, info.info.x11.window, hints);
        XFlush(info.info.x11.display);
    }
    XFree(hints);
}

void PutClientAreaAt(SDL_Window* window, int x, int y)
{
    SDL_SysWMinfo info;
    if (!X11Info(window, info))
        return;
    Display* display = info.info.x11.display;
    int actualX = 0, actualY = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(display, info.info.x11.window, DefaultRootWindow(display), 0, 0, &actualX, &actualY,
                               &child) ||
        (actualX == x && actualY == y))
        return;
    // The frame's corner goes where the window asks to be: ask that much higher and further left.
    XMoveWindow(display, info.info.x11.window, 2 * x - actualX, 2 * y - actualY);
    XFlush(display);
}

bool QueryPointer(SDL_Window* window, int& x, int& y)
{
    SDL_SysWMinfo info;
    if (!X11Info(window, info))
        return false;
    Display* display = info.info.x11.display;
    ::Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned int mask = 0;
    return XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask) != 0;
}

} // namespace platform::display

namespace platform::display {

bool ConnectionIdle(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!X11Info(window, info))
        return false;
    Display* display = info.info.x11.display;
    if (XEventsQueued(display, QueuedAlready) > 0)
        return false;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    return poll(&connection, 1, 0) == 0;
}

} // namespace platform::display
