#pragma once
// The display backend on SDL2: one SDL window per top-level window, pixels shown through
// the window's own framebuffer surface (lent to the window layer to draw in where it can),
// SDL events turned into display events.

#include "platform/display/Display.h"
#include "platform/display/sdl/FramebufferLoans.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace platform::display {

class SdlBackend : public Backend {
public:
    // Starts SDL video; null with a one-line reason in error when there is no display to
    // open, or when another SdlBackend is alive (SDL has one event queue per process).
    static std::unique_ptr<SdlBackend> Create(std::string& error);

    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool CreateWindow(WindowId id, const WindowShape& shape) override;
    void DestroyWindow(WindowId id) override;
    void ShowWindow(WindowId id, bool show) override;
    void SetTitle(WindowId id, const std::string& title) override;
    void SetIcon(WindowId id, const IconImage& icon) override;
    void SetBounds(WindowId id, int x, int y, int width, int height) override;
    void Raise(WindowId id) override;
    void Present(WindowId id, const std::uint32_t* pixels, std::ptrdiff_t stride, int width, int height,
                 const RECT& changed) override;
    // At scale 1 only: grown pixels need memory of their own.
    bool LendPixels(WindowId id, int width, int height, PixelLoan& loan) override;

    void Poll(std::vector<Event>& events) override;
    void Wait(std::optional<DWORD> deadline, std::vector<Event>& events) override;

    POINT ClientOrigin(WindowId id) override;
    POINT CursorPos() override;
    WindowId FocusedWindow() override;
    SIZE ScreenSize() override;

    std::string ClipboardText() override;
    void SetClipboardText(const std::string& text) override;
    std::string PrimarySelectionText() override;
    void SetPrimarySelectionText(const std::string& text) override;

    // Screen pixels per window-layer pixel: windows are shown at this multiple of their
    // size, and every position the layer sees is divided back.
    int Scale() const { return m_scale; }

    // The SDL window behind an id, or null: for tests and tools that look at the real window.
    SDL_Window* NativeWindow(WindowId id) const;

private:
    SdlBackend() = default;

    WindowId IdOf(std::uint32_t sdlWindowId) const;
    // Drains SDL's queue without pumping the OS again.
    void DrainQueue(std::vector<Event>& events);
    void Translate(const SDL_Event& sdlEvent, std::vector<Event>& events);
    bool TranslateWindowEvent(const SDL_Event& sdlEvent, Event& event);

    int m_scale = 1;
    std::vector<std::uint32_t> m_scaled; // one grown rectangle, reused
    FramebufferLoans m_loans;

    std::map<WindowId, SDL_Window*> m_windows;          // ordered, so a quit closes them in id order
    Event m_drop;                                       // the files of a drop still arriving
    std::unordered_map<std::uint32_t, WindowId> m_ids; // SDL window id -> ours
    std::map<WindowId, POINT> m_placeOnShow;           // client-area positions asked for, until first shown

    // Where the display last said the pointer was while it was over none of our windows,
    // and when (SDL ticks): asked again after kPointerKeptMs, or after any pointer event.
    // Each asking is a round trip, and a dialog that asks every frame would wait for one
    // a frame; no event comes while the pointer moves outside our windows, so a position
    // kept there is at most that old.
    static constexpr std::uint64_t kPointerKeptMs = 100;
    POINT m_pointerOutside{};
    std::uint64_t m_pointerOutsideAt = 0;
    bool m_pointerOutsideKnown = false;
};

// The SDL backend as a plain Backend; null with a one-line reason when it cannot start.
std::unique_ptr<Backend> CreateSdlBackend(std::string& error);

} // namespace platform::display
