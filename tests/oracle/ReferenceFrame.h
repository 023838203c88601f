#pragma once
// The frame step written straight from its rules: one pixel at a time through the
// surface's accessors, every random number through one function, the output through
// temporary bitmaps and raster operations. It is the exactness oracle of the fast frame
// step and the reference of the benchmarks.

#include "flame/Flame.h"

#include <cstdint>
#include <vector>

namespace reference {

// Draws one frame of `flame` as the rules state it, sharing the program-wide counters,
// the random generator and its seeded flag with the real frame step.
bool DrawFrame(CFlame& flame, int step, HDC hdc, int left, int top, bool onlyFlame, int transparency, int direction,
               int strength);

// While set, every random draw appends its divisor (n + 1) here.
void RecordDraws(std::vector<std::uint32_t>* divisors);

} // namespace reference
