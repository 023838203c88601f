#pragma once
// Rows of the composed frame, as many pixels at a time as the processor allows. Pixel
// words from the fire buffer and the picture are taken with their top bytes cleared; `key`
// is the key colour's word.

#include "flame/BlendLanes.h"

#include <cstddef>
#include <cstdint>

namespace flame {

// Flame only: the fire buffer's words.
void CopyRow(const std::uint32_t* flame, std::uint32_t* out, std::ptrdiff_t count);
// Overlay: the flame where it is not the key, the picture where it is.
void OverlayRow(const std::uint32_t* flame, const std::uint32_t* picture, std::uint32_t* out, std::ptrdiff_t count,
                std::uint32_t key);
// Blend, eight pixels at a time where the processor has AVX2. Returns how many pixels it
// did, from the start; the rest are left to the caller.
std::ptrdiff_t BlendEight(const BlendLanes& lanes, const std::uint32_t* flame, const std::uint32_t* picture,
                          std::uint32_t* out, std::ptrdiff_t count, std::uint32_t key);

// Whether rows are composed without AVX2: when the processor has none, or in tests.
extern bool s_rowsWithoutAvx2;

} // namespace flame
