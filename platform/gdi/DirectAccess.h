#pragma once
// Direct pixel access to what a device context draws on, for code that writes whole
// frames: the frame step composes straight into the destination instead of going
// through temporary bitmaps.

#include "platform/gdi/Gdi.h"

#include <cstddef>
#include <cstdint>

namespace platform::gdi {

// The 32-bit colour surface behind a device context: words 0x00RRGGBB, row y at
// m_row0 + y * m_stride. Drawing at logical (x, y) touches device (x + m_origin.x,
// y + m_origin.y), and only inside m_clip (device coordinates).
struct PixelTarget {
    std::uint32_t* m_row0 = nullptr;
    std::ptrdiff_t m_stride = 0;
    POINT m_origin{0, 0};
    RECT m_clip{0, 0, 0, 0};
    // The surface's version (SurfaceVersion.h) from the access on: while TargetVersion
    // still gives it, nothing else has written the surface since.
    std::uint64_t m_version = 0;
};

// False when the context has no colour surface to write to (monochrome, the screen, a
// stale handle); then draw through the ordinary calls instead.
bool AccessPixels(HDC hdc, PixelTarget& target);

// The version of what the context draws on, read without counting as a write; 0 when it
// has no colour surface.
std::uint64_t TargetVersion(HDC hdc);

} // namespace platform::gdi
