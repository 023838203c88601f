#pragma once
// A change count on bitmaps, for code that keeps work made from a bitmap's pixels between
// uses and must learn whether anything wrote them in the meantime.

#include "platform/gdi/Gdi.h"

#include <cstdint>

namespace platform::gdi {

// The bitmap's version: a new bitmap gets a fresh one, and so does every call that may write
// its pixels (drawing through a context holding it, AccessPixels, NoteDirectWrite). All
// bitmaps draw from one counter, so no version is handed out twice, not even to a bitmap
// that reuses a deleted one's handle. 0 for anything that is not a live bitmap.
std::uint64_t SurfaceVersion(HBITMAP bitmap);

// For code that wrote a DIB section's memory through its bits pointer, which the drawing
// library cannot see: gives the bitmap a new version.
void NoteDirectWrite(HBITMAP bitmap);

} // namespace platform::gdi
