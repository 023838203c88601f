/*
 * Copies a rectangle of 32-bit window pixels into an SDL surface, enlarging it first when the
 * scale is above 1. The enlarged copy is built in the caller's scratch vector; source and stride
 * are then pointed at it, so the writing step is the same at either scale. Rows go over by memcpy
 * when the surface has the same word layout, and through SDL's converter otherwise.
 */
#include "platform/display/sdl/SurfaceCopy.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace platform::display {

bool CopyToSurface(SDL_Surface* surface, const std::uint32_t* pixels, std::ptrdiff_t stride, const RECT& rect,
                   int scale, std::vector<std::uint32_t>& scratch, SDL_Rect& covered)
{
    const int s = scale;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // stride counts words, not bytes: with stride 100, top 2 and left 5 the first pixel is word
    // 205.
    const std::uint32_t* source = pixels + rect.top * stride + rect.left;
    if (s > 1) {
        // Each pixel becomes an s × s block: the layer's geometry keeps its meaning on screen.
        scratch.resize(static_cast<std::size_t>(width) * s * static_cast<std::size_t>(height) * s);
        const std::ptrdiff_t scaledStride = static_cast<std::ptrdiff_t>(width) * s;
        for (int row = 0; row < height; ++row) {
            std::uint32_t* first = scratch.data() + static_cast<std::ptrdiff_t>(row) * s * scaledStride;
            const std::uint32_t* from = source + row * stride;
            for (int column = 0; column < width; ++column)
                std::fill_n(first + static_cast<std::ptrdiff_t>(column) * s, s, from[column]);
            // The band's first row is finished by now, so the other s - 1 rows are copied from it:
            // two copies at scale 3.
            for (int copy = 1; copy < s; ++copy)
                std::copy_n(first, scaledStride, first + copy * scaledStride);
        }
        source = scratch.data();
        stride = scaledStride;
    }
    // Set before the lock is tried, so it is filled in even when the function returns false. At
    // scale 2, a 30 by 20 rect at (10, 5) covers 60 by 40 at (20, 10).
    covered = SDL_Rect{static_cast<int>(rect.left) * s, static_cast<int>(rect.top) * s, width * s, height * s};
    const bool locked = SDL_MUSTLOCK(surface);
    if (locked && SDL_LockSurface(surface) != 0)
        return false;
    // pitch is in bytes and may include padding, so the address is worked out on a byte pointer.
    auto* target = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(covered.y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(covered.x) * surface->format->BytesPerPixel;
    if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
        // Same word layout as ours (X11 at depth 24): plain row copies.
        const std::size_t rowBytes = static_cast<std::size_t>(covered.w) * 4;
        for (int row = 0; row < covered.h; ++row)
            std::memcpy(target + static_cast<std::ptrdiff_t>(row) * surface->pitch, source + row * stride, rowBytes);
    } else {
        // ARGB gets an opaque alpha, BGR or 16-bit layouts are converted; SDL knows them all.
        SDL_ConvertPixels(covered.w, covered.h, SDL_PIXELFORMAT_RGB888, source, static_cast<int>(stride * 4),
                          surface->format->format, target, surface->pitch);
    }
    if (locked)
        SDL_UnlockSurface(surface);
    return true;
}

} // namespace platform::display
