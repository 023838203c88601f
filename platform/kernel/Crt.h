#pragma once
// The classic C-runtime pseudo-random generator: a 32-bit linear congruential state,
// of which rand() returns bits 16..30. Inline because the burn step draws per pixel.

#include <cstdint>

namespace crt {

// The C library's RAND_MAX macro is larger on this platform; this generator tops out here.
constexpr int kRandMax = 0x7FFF;

inline std::uint32_t& RandState()
{
    static std::uint32_t s_state = 1;
    return s_state;
}

inline void srand(unsigned int seed) { RandState() = seed; }

inline int rand()
{
    std::uint32_t& state = RandState();
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

} // namespace crt
