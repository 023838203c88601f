#pragma once
// Window-layer pixels (0x00RRGGBB words) into an SDL window's framebuffer, each grown to a
// scale × scale block, so that the layer's geometry keeps its meaning on a scaled desktop.

#include "platform/kernel/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Surface;
struct SDL_Rect;

namespace platform::display {

// Copies rect (in layer pixels, rows `stride` words apart) to the surface, which holds the
// window at `scale` screen pixels per layer pixel; scratch holds the grown rectangle. Says
// which screen rectangle it covered; false when the surface cannot be locked.
bool CopyToSurface(SDL_Surface* surface, const std::uint32_t* pixels, std::ptrdiff_t stride, const RECT& rect,
                   int scale, std::vector<std::uint32_t>& scratch, SDL_Rect& covered);

} // namespace platform::display
