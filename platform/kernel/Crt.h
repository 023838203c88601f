#pragma once
// The classic C-runtime pseudo-random generator: a 32-bit linear congruential state,
// of which rand() returns bits 16..30. Inline because the burn step draws per pixel.

#include <cstdint>

namespace crt {

// The C library's RAND_MAX macro is larger on this platform; this generator tops out here.
constexpr int kRandMax = 0x7FFF;
// Each draw steps the state to state × kRandMultiplier + kRandIncrement.
constexpr std::uint32_t kRandMultiplier = 214013u, kRandIncrement = 2531011u;

inline std::uint32_t& RandState()
{
    static std::uint32_t s_state = 1;
    return s_state;
}

inline void srand(unsigned int seed) { RandState() = seed; }

inline int rand()
{
    std::uint32_t& state = RandState();
    state = state * kRandMultiplier + kRandIncrement;
    return static_cast<int>((state >> 16) & kRandMax);
}

} // namespace crt
