#pragma once
// What the SDL backend needs to know of, or say to, an X11 desktop beyond SDL's own calls:
// the desktop scale, and leaving a window's placement to the window manager.

struct SDL_Window;

namespace platform::display {

// Whole screen pixels per window pixel, from PYRELUX_SCALE (forced), else GDK_SCALE, else the
// X resource Xft.dpi over 96; 1 when none says more.
int DesktopScale();
// The same rule on given values: the variables' texts (null when unset) and Xft.dpi (0 when
// unset). A value that is no whole number from 1 to kMaxScale is passed over.
int ScaleFrom(const char* forced, const char* gdkScale, int xftDpi);
constexpr int kMaxScale = 8;

// SDL wakes its own wait by sending a message to one of our windows over a second connection;
// when that window is destroyed on the first connection meanwhile, the server answers with an
// error that Xlib's default handler ends the program for. This passes such errors over and
// leaves every other to the handler there was. After SDL's video has started on X11.
void PassOverWakeUpsOfDestroyedWindows();

// When the X server goes away (it ends, the session ends), Xlib ends the program with exit(),
// whose teardown of SDL then waits for ever for answers on the dead connection. This ends it
// at once instead, with a one-line reason. After SDL's video has started on X11.
void EndAtOnceWhenTheX11ConnectionIsLost();

// SDL marks every new X11 window's position as chosen by the user, so a window manager
// leaves it there; this takes the mark off a window not yet shown. Nothing on other drivers.
void LetWindowManagerPlace(SDL_Window* window);

// Just after a window's first mapping: a window manager has put its frame where the window
// asked to be, so the client area sits lower by the title bar; this moves the frame so that
// the client area is where it was asked for. Nothing without a frame or on other drivers.
void PutClientAreaAt(SDL_Window* window, int x, int y);

// Where the pointer is on the X server now, asked over the connection of one of our windows:
// SDL's global state follows raw device motion only and misses a warped pointer. False on
// other drivers.
bool QueryPointer(SDL_Window* window, int& x, int& y);

// True when the X connection behind one of our windows has nothing queued and nothing to
// read: pumping SDL then finds no event. False on other drivers, where only a pump can tell.
bool ConnectionIdle(SDL_Window* window);

} // namespace platform::display
