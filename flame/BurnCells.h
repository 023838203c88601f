#pragma once
// Test hook of the burn step: while set, the map of cells it keeps between frames cannot
// be had, as when its memory runs out, and the step burns straight over the surfaces.

namespace flame {
extern bool s_refuseBurnMap;
} // namespace flame
