#pragma once
// What the frame step keeps for the whole process: the frame-rate counters and whether
// the generator has been seeded. The rules that use them are in flame/Rules.h.

#include "platform/gdi/Gdi.h"

// Frames drawn since m_fps was last updated, and the tick of that update.
extern int s_frameCount;
extern DWORD s_lastFpsTick;
extern bool s_lastFpsTickSet;
// Whether the generator has been seeded; it is seeded once, at the first draw.
extern bool s_randomSeeded;
