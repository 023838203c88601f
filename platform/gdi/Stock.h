#pragma once
// Stock objects: made once, never counted as live, never really deleted.

#include "platform/gdi/GdiObjects.h"

namespace platform::gdi {

// The 1 × 1 monochrome bitmap every new memory context starts with.
HBITMAP DefaultBitmap();

} // namespace platform::gdi
