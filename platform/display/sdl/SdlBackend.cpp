#include "platform/display/sdl/SdlBackend.h"

#include "platform/display/VirtualKeys.h"
#include "platform/display/sdl/SurfaceCopy.h"
#include "platform/display/sdl/X11Desktop.h"
#include "platform/kernel/Kernel.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <clocale>
#include <cstring>

namespace platform::display {

namespace {

// SDL keeps one event queue and one video state per process, so one backend at a time.
bool s_alive = false;

constexpr int kEventBatch = 64;
constexpr int kClockSlackMs = 2;
constexpr int kX11Retries = 4;
constexpr int kX11RetryMs = 20; // 20, 40, 60, 80: a reset of Xvfb takes some tens of ms

int LetterOrDigit(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + static_cast<int>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + static_cast<int>(key - SDLK_0);
    return 0;
}

// By key position: the fallback when the layout's symbol is no ASCII letter or digit
// (a Cyrillic layout, or AZERTY's unshifted digit row), as Windows reports those keys.
int LetterOrDigitAt(SDL_Scancode code)
{
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return 'A' + static_cast<int>(code - SDL_SCANCODE_A);
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return '1' + static_cast<int>(code - SDL_SCANCODE_1);
    if (code == SDL_SCANCODE_0)
        return '0';
    return 0;
}

// 0 for keys the window layer has no code for; those send no key event.
int VirtualKeyOf(const SDL_Keysym& keysym)
{
    if (const int vk = LetterOrDigit(keysym.sym))
        return vk;
    switch (keysym.sym) {
    // The keys VirtualKeys.h names take its constants, so the window layer always matches
    // them; the rest count on from F1.
    case SDLK_F1: return VK_F1;
    case SDLK_F4: return VK_F4;
    case SDLK_F5: return VK_F5;
    case SDLK_F2:
    case SDLK_F3:
    case SDLK_F6:
    case SDLK_F7:
    case SDLK_F8:
    case SDLK_F9:
    case SDLK_F10:
    case SDLK_F11:
    case SDLK_F12: return VK_F1 + static_cast<int>(keysym.sym - SDLK_F1);
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    default: break;
    }
    // Non-Latin layouts, and AZERTY's unshifted digit row: name the key by its position, as
    // Windows does. Other ASCII punctuation stays unnamed, so ',' never turns into a letter.
    if (keysym.sym >= 0x80 || (keysym.scancode >= SDL_SCANCODE_1 && keysym.scancode <= SDL_SCANCODE_0))
        return LetterOrDigitAt(keysym.scancode);
    return 0;
}

bool ButtonOf(Uint8 button, MouseButton& out)
{
    switch (button) {
    case SDL_BUTTON_LEFT: out = MouseButton::Left; return true;
    case SDL_BUTTON_RIGHT: out = MouseButton::Right; return true;
    case SDL_BUTTON_MIDDLE: out = MouseButton::Middle; return true;
    default: return false;
    }
}

std::string OneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

bool IsAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool NamesUtf8(std::string locale)
{
    std::transform(locale.begin(), locale.end(), locale.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return locale.find("utf-8") != std::string::npos || locale.find("utf8") != std::string::npos;
}

// Xlib converts titles through the C library's character locale, and in the "C" locale a
// program starts in, SDL drops every title with a non-ASCII character. For the call only,
// the character locale becomes a UTF-8 one.
class Utf8CharacterLocale {
public:
    explicit Utf8CharacterLocale(const std::string& text)
    {
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        if (IsAscii(text) || (current && NamesUtf8(current)))
            return;
        m_saved = current ? current : "C";
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
            if (std::setlocale(LC_CTYPE, name)) {
                m_switched = true;
                return;
            }
    }
    ~Utf8CharacterLocale()
    {
        if (m_switched)
            std::setlocale(LC_CTYPE, m_saved.c_str());
    }
    Utf8CharacterLocale(const Utf8CharacterLocale&) = delete;
    Utf8CharacterLocale& operator=(const Utf8CharacterLocale&) = delete;

private:
    std::string m_saved;
    bool m_switched = false;
};

// SDL's stand-ins that show nothing. Without a display SDL would happily pick one, and the
// program would animate into the void (polling every millisecond, too).
bool ShowsNothing(const char* driver)
{
    return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0 ||
           SDL_strcasecmp(driver, "evdev") == 0;
}

bool StartVideo(std::string& error)
{
    if (SDL_getenv("SDL_VIDEODRIVER")) { // the user's choice stands, stand-ins included
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
        error = OneLine(std::string("SDL cannot start video: ") + SDL_GetError());
        return false;
    }
    std::string reasons;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (!driver || ShowsNothing(driver))
            continue;
        reasons += reasons.empty() ? "" : "; ";
        reasons += driver;
        // libwayland prints a complaint of its own when it has nowhere to look.
        if (SDL_strcasecmp(driver, "wayland") == 0 && !SDL_getenv("XDG_RUNTIME_DIR") && !SDL_getenv("WAYLAND_SOCKET")) {
            reasons += ": XDG_RUNTIME_DIR is not set";
            continue;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
        const char* display = SDL_getenv("DISPLAY");
        if (SDL_strcasecmp(driver, "x11") == 0 && display) {
            // An X server resets when its last client leaves and drops connections that
            // arrive meanwhile (Xvfb between two test programs): try again shortly.
            for (int retry = 1; retry <= kX11Retries; ++retry) {
                SDL_Delay(static_cast<Uint32>(kX11RetryMs * retry));
                if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
                    return true;
            }
        }
        // SDL only says "x11 not available"; the variable is what a person can fix.
        if (SDL_strcasecmp(driver, "x11") == 0)
            reasons += display ? std::string(": cannot open DISPLAY=") + display : ": DISPLAY is not set";
        else
            reasons += std::string(": ") + SDL_GetError();
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    error = OneLine("SDL cannot start video, no display to open (" + reasons + ")");
    return false;
}

} // namespace

std::unique_ptr<SdlBackend> SdlBackend::Create(std::string& error)
{
    if (s_alive) {
        error = "an SDL display backend is already running in this process";
        return nullptr;
    }
    // A desktop program, not a game: Ctrl-C and SIGTERM keep their usual effect instead of
    // becoming a quit event, closing the last window is only a Close, the screen saver
    // may run, a compositor keeps compositing us, and the click that brings a window to the
    // front also acts (SDL drops a click that comes with the focus).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (!StartVideo(error)) {
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
        return nullptr;
    }
    // On X11 SDL would otherwise back the window surface with an OpenGL texture; without a
    // GPU (llvmpipe) that costs about 5 ms of CPU per 640x480 frame, against under 0.1 ms
    // for the plain shared-memory framebuffer. Other drivers (Wayland) have only the texture.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    PassOverWakeUpsOfDestroyedWindows();
    EndAtOnceWhenTheX11ConnectionIsLost();
    SDL_StartTextInput();
    s_alive = true;
    std::unique_ptr<SdlBackend> backend(new SdlBackend());
    backend->m_scale = DesktopScale();
    return backend;
}

std::unique_ptr<Backend> CreateSdlBackend(std::string& error) { return SdlBackend::Create(error); }

SdlBackend::~SdlBackend()
{
    for (auto& [id, window] : m_windows)
        SDL_DestroyWindow(window); // frees its framebuffer surface too
    m_windows.clear();
    m_ids.clear();
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit(); // also forgets our hints, so a later backend starts clean
    s_alive = false;
}

SDL_Window* SdlBackend::NativeWindow(WindowId id) const
{
    const auto found = m_windows.find(id);
    return found == m_windows.end() ? nullptr : found->second;
}

WindowId SdlBackend::IdOf(std::uint32_t sdlWindowId) const
{
    const auto found = m_ids.find(sdlWindowId);
    return found == m_ids.end() ? 0 : found->second;
}

bool SdlBackend::CreateWindow(WindowId id, const WindowShape& shape)
{
    if (id == 0 || m_windows.count(id))
        return false;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (shape.m_resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    const int x = shape.m_centered ? SDL_WINDOWPOS_CENTERED : shape.m_x * m_scale;
    const int y = shape.m_centered ? SDL_WINDOWPOS_CENTERED : shape.m_y * m_scale;
    const Utf8CharacterLocale locale(shape.m_title);
    SDL_Window* window = SDL_CreateWindow(shape.m_title.c_str(), x, y, std::max(shape.m_width, 1) * m_scale,
                                          std::max(shape.m_height, 1) * m_scale, flags);
    if (!window)
        return false;
    // Without a window manager the window stays where SDL put it, in the middle.
    if (shape.m_centered)
        LetWindowManagerPlace(window);
    else
        m_placeOnShow[id] = POINT{shape.m_x, shape.m_y};
    m_windows[id] = window;
    m_ids[SDL_GetWindowID(window)] = id;
    return true;
}

void SdlBackend::DestroyWindow(WindowId id)
{
    SDL_Window* window = NativeWindow(id);
    if (!window)
        return;
    m_ids.erase(SDL_GetWindowID(window)); // its queued events now find no owner and are dropped
    m_loans.End(id);
    m_windows.erase(id);
    m_placeOnShow.erase(id);
    SDL_DestroyWindow(window);
}

void SdlBackend::ShowWindow(WindowId id, bool show)
{
    SDL_Window* window = NativeWindow(id);
    if (!window)
        return;
    if (!show) {
        SDL_HideWindow(window);
        return;
    }
    SDL_ShowWindow(window);
    // A window manager puts its frame, not the client area, where a new window asked to be.
    if (const auto asked = m_placeOnShow.find(id); asked != m_placeOnShow.end()) {
        PutClientAreaAt(window, int(asked->second.x) * m_scale, int(asked->second.y) * m_scale);
        m_placeOnShow.erase(asked);
    }
}

void SdlBackend::SetTitle(WindowId id, const std::string& title)
{
    SDL_Window* window = NativeWindow(id);
    if (!window)
        return;
    const Utf8CharacterLocale locale(title);
    SDL_SetWindowTitle(window, title.c_str());
}

void SdlBackend::SetIcon(WindowId id, const IconImage& icon)
{
    SDL_Window* window = NativeWindow(id);
    if (!window || icon.m_width <= 0 || icon.m_height <= 0 ||
        icon.m_pixels.size() < static_cast<std::size_t>(icon.m_width) * static_cast<std::size_t>(icon.m_height))
        return;
    // SDL only reads the pixels (it copies them for the window manager), hence the cast.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon.m_pixels.data()),
                                                              icon.m_width, icon.m_height, 32, icon.m_width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

void SdlBackend::SetBounds(WindowId id, int x, int y, int width, int height)
{
    SDL_Window* window = NativeWindow(id);
    if (!window)
        return;
    if (const auto asked = m_placeOnShow.find(id); asked != m_placeOnShow.end())
        asked->second = POINT{x, y};
    int oldWidth = 0;
    int oldHeight = 0;
    SDL_GetWindowSize(window, &oldWidth, &oldHeight);
    if (oldWidth != std::max(width, 1) * m_scale || oldHeight != std::max(height, 1) * m_scale)
        m_loans.Invalidate(id); // SDL drops the framebuffer of the old size
    SDL_SetWindowPosition(window, x * m_scale, y * m_scale);
    SDL_SetWindowSize(window, std::max(width, 1) * m_scale, std::max(height, 1) * m_scale);
}

void SdlBackend::Raise(WindowId id)
{
    SDL_Window* window = NativeWindow(id);
    if (!window)
        return;
    SDL_RaiseWindow(window);
    // Without a window manager RaiseWindow only restacks; ask for the keyboard too.
    SDL_SetWindowInputFocus(window);
}

void SdlBackend::Present(WindowId id, const std::uint32_t* pixels, std::ptrdiff_t stride, int width, int height,
                         const RECT& changed)
{
    SDL_Window* window = NativeWindow(id);
    if (!window || !pixels || width <= 0 || height <= 0)
        return;
    if (m_loans.PresentLent(window, id, pixels, changed))
        return;
    m_loans.End(id); // other pixels: the layer has let go of the framebuffer
    // The window's framebuffer, at its current size: SDL makes a new one after a resize.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface)
        return;
    // The picture and the window may differ in size for a moment during a resize.
    const int left = std::max<int>(changed.left, 0);
    const int top = std::max<int>(changed.top, 0);
    const int right = std::min({static_cast<int>(changed.right), width, surface->w / m_scale});
    const int bottom = std::min({static_cast<int>(changed.bottom), height, surface->h / m_scale});
    if (right <= left || bottom <= top)
        return;
    SDL_Rect covered{};
    if (CopyToSurface(surface, pixels, stride, RECT{left, top, right, bottom}, m_scale, m_scaled, covered))
        SDL_UpdateWindowSurfaceRects(window, &covered, 1);
}

bool SdlBackend::LendPixels(WindowId id, int width, int height, PixelLoan& loan)
{
    return m_scale == 1 && m_loans.Lend(NativeWindow(id), id, width, height, loan);
}

void SdlBackend::Translate(const SDL_Event& sdlEvent, std::vector<Event>& events)
{
    // The pointer has moved, or crossed a window's edge: ask the display again.
    if (sdlEvent.type == SDL_MOUSEMOTION || sdlEvent.type == SDL_MOUSEBUTTONDOWN || sdlEvent.type == SDL_MOUSEBUTTONUP ||
        sdlEvent.type == SDL_MOUSEWHEEL ||
        (sdlEvent.type == SDL_WINDOWEVENT &&
         (sdlEvent.window.event == SDL_WINDOWEVENT_ENTER || sdlEvent.window.event == SDL_WINDOWEVENT_LEAVE)))
        m_pointerOutsideKnown = false;
    Event event;
    switch (sdlEvent.type) {
    case SDL_MOUSEMOTION:
        event.m_kind = EventKind::MouseMove;
        event.m_window = IdOf(sdlEvent.motion.windowID);
        event.m_x = sdlEvent.motion.x / m_scale;
        event.m_y = sdlEvent.motion.y / m_scale;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (!ButtonOf(sdlEvent.button.button, event.m_button))
            return;
        event.m_kind = sdlEvent.type == SDL_MOUSEBUTTONDOWN ? EventKind::MouseDown : EventKind::MouseUp;
        event.m_window = IdOf(sdlEvent.button.windowID);
        event.m_x = sdlEvent.button.x / m_scale;
        event.m_y = sdlEvent.button.y / m_scale;
        event.m_clicks = std::max<int>(sdlEvent.button.clicks, 1);
        break;
    case SDL_MOUSEWHEEL: {
        int notches = sdlEvent.wheel.y;
        if (sdlEvent.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches; // "natural" scrolling: report the physical direction
        if (notches == 0)
            return; // horizontal scrolling has no event in the window layer
        event.m_kind = EventKind::MouseWheel;
        event.m_window = IdOf(sdlEvent.wheel.windowID);
        event.m_wheel = notches;
        event.m_x = sdlEvent.wheel.mouseX / m_scale;
        event.m_y = sdlEvent.wheel.mouseY / m_scale;
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        event.m_key = VirtualKeyOf(sdlEvent.key.keysym);
        if (event.m_key == 0)
            return;
        event.m_kind = sdlEvent.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
        event.m_window = IdOf(sdlEvent.key.windowID);
        event.m_repeat = sdlEvent.key.repeat != 0;
        break;
    case SDL_TEXTINPUT:
        event.m_kind = EventKind::Text;
        event.m_window = IdOf(sdlEvent.text.windowID);
        event.m_text = sdlEvent.text.text;
        if (event.m_text.empty())
            return;
        break;
    case SDL_WINDOWEVENT:
        if (!TranslateWindowEvent(sdlEvent, event))
            return;
        break;
    case SDL_DROPBEGIN:
        m_drop = {};
        m_drop.m_kind = EventKind::DropFiles;
        m_drop.m_window = IdOf(sdlEvent.drop.windowID);
        return;
    case SDL_DROPFILE:
        if (sdlEvent.drop.file)
            m_drop.m_files.emplace_back(sdlEvent.drop.file);
        SDL_free(sdlEvent.drop.file);
        return;
    case SDL_DROPCOMPLETE: {
        // The drop event carries no position: the pointer is where the files were let go.
        event = std::move(m_drop);
        m_drop = {};
        event.m_kind = EventKind::DropFiles;
        if (event.m_window == 0)
            event.m_window = IdOf(sdlEvent.drop.windowID);
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        const POINT origin = ClientOrigin(event.m_window);
        event.m_x = x - origin.x;
        event.m_y = y - origin.y;
        if (event.m_files.empty())
            return;
        break;
    }
    case SDL_QUIT:
        // With our hints SDL_QUIT only comes from the session (log-out, a platform quit
        // command): ask every window to close, and let the program decide.
        for (const auto& [id, window] : m_windows) {
            Event close;
            close.m_kind = EventKind::Close;
            close.m_window = id;
            events.push_back(close);
        }
        return;
    default: return;
    }
    if (event.m_window != 0) // events of windows already destroyed, or of none of ours
        events.push_back(std::move(event));
}

bool SdlBackend::TranslateWindowEvent(const SDL_Event& sdlEvent, Event& event)
{
    event.m_window = IdOf(sdlEvent.window.windowID);
    switch (sdlEvent.window.event) {
    case SDL_WINDOWEVENT_CLOSE: event.m_kind = EventKind::Close; return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED: // every size change; RESIZED would repeat the external ones
        m_loans.Invalidate(event.m_window); // SDL has dropped the framebuffer of the old size
        event.m_kind = EventKind::Resized;
        event.m_x = sdlEvent.window.data1 / m_scale;
        event.m_y = sdlEvent.window.data2 / m_scale;
        return true;
    case SDL_WINDOWEVENT_MOVED:
        event.m_kind = EventKind::Moved;
        event.m_x = sdlEvent.window.data1 / m_scale;
        event.m_y = sdlEvent.window.data2 / m_scale;
        return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED: event.m_kind = EventKind::FocusGained; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST: event.m_kind = EventKind::FocusLost; return true;
    case SDL_WINDOWEVENT_EXPOSED:
        event.m_kind = EventKind::Exposed;
        // Our framebuffer still holds the last picture: put it back at once, so the
        // window is not blank until the layer presents again. Fails harmlessly when
        // a resize has invalidated the surface.
        if (SDL_Window* window = NativeWindow(event.m_window))
            SDL_UpdateWindowSurface(window);
        return true;
    // A window manager iconifies by unmapping and by a state of its own; either hides it.
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: event.m_kind = EventKind::Minimized; return true;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN: event.m_kind = EventKind::Restored; return true;
    default: return false;
    }
}

void SdlBackend::DrainQueue(std::vector<Event>& events)
{
    std::array<SDL_Event, kEventBatch> batch;
    for (;;) {
        const int count = SDL_PeepEvents(batch.data(), kEventBatch, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (int i = 0; i < count; ++i)
            Translate(batch[static_cast<std::size_t>(i)], events);
        if (count < kEventBatch)
            return;
    }
}

void SdlBackend::Poll(std::vector<Event>& events)
{
    // A pump costs several reads of the connection; the loop polls before every message, and
    // an iconified dialog still wakes for its frame timer. Every wait pumps regardless, so
    // what SDL does on a pump besides reading (focus changes it holds back) is not delayed.
    if (m_windows.empty() || !ConnectionIdle(m_windows.begin()->second) ||
        SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 0)
        SDL_PumpEvents();
    DrainQueue(events);
}

void SdlBackend::Wait(std::optional<DWORD> deadline, std::vector<Event>& events)
{
    // SDL's waits pump the display connection themselves and return at once when events
    // are queued, so no poll first. They block on the connection; they do not poll.
    const std::size_t before = events.size();
    SDL_Event sdlEvent;
    if (!deadline) {
        while (events.size() == before) {
            if (SDL_WaitEvent(&sdlEvent) == 0)
                return; // an error: return rather than spin
            Translate(sdlEvent, events);
            DrainQueue(events);
        }
        return;
    }
    // The deadline is a tick count, compared by wrapping difference. SDL's clock bounds the
    // wait as well, so a tick source that stands still (a fake clock) cannot hold us; its
    // slack lets the tick count, not a rounding between the two clocks, end a real wait.
    const Uint64 start = SDL_GetTicks64();
    const std::int64_t span = static_cast<std::int32_t>(*deadline - GetTickCount()) + kClockSlackMs;
    bool justPumped = false;
    while (events.size() == before) {
        const std::int64_t byTicks = static_cast<std::int32_t>(*deadline - GetTickCount());
        const std::int64_t byClock = span - static_cast<std::int64_t>(SDL_GetTicks64() - start);
        const std::int64_t timeout = std::min(byTicks, byClock);
        if (timeout <= 0) {
            if (!justPumped)
                Poll(events); // due: take what is waiting, without blocking
            return;
        }
        justPumped = false;
        if (SDL_WaitEventTimeout(&sdlEvent, static_cast<int>(timeout)) == 0) {
            justPumped = true; // SDL looked at the connection as the wait ended
            continue;          // timed out (or failed): the loop checks the deadline again
        }
        Translate(sdlEvent, events);
        DrainQueue(events);
    }
}

POINT SdlBackend::ClientOrigin(WindowId id)
{
    int x = 0;
    int y = 0;
    if (SDL_Window* window = NativeWindow(id))
        SDL_GetWindowPosition(window, &x, &y);
    return POINT{x / m_scale, y / m_scale};
}

POINT SdlBackend::CursorPos()
{
    int x = 0;
    int y = 0;
    // SDL refreshes its global state from raw device motion only, which a warped pointer
    // never makes; over our windows the pointer events it has received tell the truth.
    if (SDL_Window* window = SDL_GetMouseFocus(); window && IdOf(SDL_GetWindowID(window)) != 0) {
        SDL_GetMouseState(&x, &y);
        const POINT origin = ClientOrigin(IdOf(SDL_GetWindowID(window)));
        return POINT{origin.x + x / m_scale, origin.y + y / m_scale};
    }
    const Uint64 now = SDL_GetTicks64();
    if (!m_pointerOutsideKnown || now - m_pointerOutsideAt >= kPointerKeptMs) {
        if (m_windows.empty() || !QueryPointer(m_windows.begin()->second, x, y))
            SDL_GetGlobalMouseState(&x, &y);
        m_pointerOutside = POINT{x, y};
        m_pointerOutsideAt = now;
        m_pointerOutsideKnown = true;
    }
    return POINT{m_pointerOutside.x / m_scale, m_pointerOutside.y / m_scale};
}

WindowId SdlBackend::FocusedWindow()
{
    SDL_Window* window = SDL_GetKeyboardFocus();
    return window ? IdOf(SDL_GetWindowID(window)) : 0;
}

SIZE SdlBackend::ScreenSize()
{
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        return SIZE{0, 0};
    return SIZE{bounds.w / m_scale, bounds.h / m_scale};
}

std::string SdlBackend::ClipboardText()
{
    char* text = SDL_GetClipboardText();
    if (!text)
        return {};
    std::string result(text);
    SDL_free(text);
    return result;
}

void SdlBackend::SetClipboardText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

std::string SdlBackend::PrimarySelectionText()
{
    char* text = SDL_GetPrimarySelectionText();
    if (!text)
        return {};
    std::string result(text);
    SDL_free(text);
    return result;
}

void SdlBackend::SetPrimarySelectionText(const std::string& text) { SDL_SetPrimarySelectionText(text.c_str()); }

} // namespace platform::display
