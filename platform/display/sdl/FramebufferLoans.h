#pragma once
// SDL window framebuffers lent to the window layer, which draws its windows' pictures
// straight into them: presenting is then only telling SDL which rectangle changed. SDL frees
// a framebuffer when it makes the next one (SDL_GetWindowSurface after a resize) or when it
// destroys the window; while a loan lasts, neither is asked of it.

#include "platform/display/Display.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

struct SDL_Window;

namespace platform::display {

class FramebufferLoans {
public:
    // Lends the window's framebuffer when it holds width × height pixels in the layer's word
    // layout (32-bit XRGB, no locking). `loan` comes in as what the caller still holds: the
    // same memory goes out while it can be shown, and false when it cannot (SDL dropped it,
    // or the size differs): the memory stays allocated until the next call without it.
    bool Lend(SDL_Window* window, WindowId id, int width, int height, PixelLoan& loan);

    // True when pixels are the window's lent framebuffer: then the changed rectangle (clipped
    // to the loan) is shown, and nothing is copied.
    bool PresentLent(SDL_Window* window, WindowId id, const std::uint32_t* pixels, const RECT& changed);

    // SDL drops the window's framebuffer at its next call for it (the window changed size).
    void Invalidate(WindowId id);
    // The window is presented from other pixels, or destroyed: its framebuffer is SDL's again.
    void End(WindowId id) { m_loans.erase(id); }

private:
    struct Loan {
        std::uint32_t* m_row0 = nullptr;
        std::ptrdiff_t m_stride = 0;
        int m_width = 0;
        int m_height = 0;
        bool m_dropped = false; // SDL has let go of it for a new one: it can no longer be shown
    };
    std::unordered_map<WindowId, Loan> m_loans;
};

} // namespace platform::display
