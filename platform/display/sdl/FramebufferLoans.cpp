#include "platform/display/sdl/FramebufferLoans.h"

#include <SDL.h>

#include <algorithm>

namespace platform::display {

bool FramebufferLoans::Lend(SDL_Window* window, WindowId id, int width, int height, PixelLoan& loan)
{
    if (!window || width <= 0 || height <= 0)
        return false;
    if (const auto lent = m_loans.find(id); lent != m_loans.end()) {
        const Loan& current = lent->second;
        if (current.m_row0 == loan.m_row0) {
            // Still drawn in: it stays allocated until the picture has been copied out.
            if (current.m_dropped || current.m_width != width || current.m_height != height)
                return false;
            loan.m_stride = current.m_stride;
            return true;
        }
        m_loans.erase(lent); // let go of: SDL may free it
    }
    // A resize on its way: the framebuffer SDL would make now has the old size.
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSizeInPixels(window, &windowWidth, &windowHeight);
    if (windowWidth != width || windowHeight != height)
        return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->w != width || surface->h != height || SDL_MUSTLOCK(surface) ||
        surface->format->format != SDL_PIXELFORMAT_RGB888 || surface->pitch % 4 != 0)
        return false;
    Loan fresh;
    fresh.m_row0 = static_cast<std::uint32_t*>(surface->pixels);
    fresh.m_stride = surface->pitch / 4;
    fresh.m_width = width;
    fresh.m_height = height;
    m_loans[id] = fresh;
    loan = PixelLoan{fresh.m_row0, fresh.m_stride};
    return true;
}

bool FramebufferLoans::PresentLent(SDL_Window* window, WindowId id, const std::uint32_t* pixels, const RECT& changed)
{
    const auto lent = m_loans.find(id);
    if (lent == m_loans.end() || lent->second.m_row0 != pixels)
        return false;
    Loan& loan = lent->second;
    const int left = std::max<int>(changed.left, 0);
    const int top = std::max<int>(changed.top, 0);
    const int right = std::min<int>(changed.right, loan.m_width);
    const int bottom = std::min<int>(changed.bottom, loan.m_height);
    if (loan.m_dropped || right <= left || bottom <= top)
        return true;
    const SDL_Rect rect{left, top, right - left, bottom - top};
    // Fails when SDL has dropped the framebuffer behind our back; the next Lend says so.
    if (SDL_UpdateWindowSurfaceRects(window, &rect, 1) != 0)
        loan.m_dropped = true;
    return true;
}

void FramebufferLoans::Invalidate(WindowId id)
{
    if (const auto lent = m_loans.find(id); lent != m_loans.end())
        lent->second.m_dropped = true;
}

} // namespace platform::display
