#pragma once
// The flame's rules, written straight: the random draws, the moves, the burn step, the
// blend and the frame counting, one pixel at a time through the surfaces' accessors and
// the output through temporary bitmaps and raster operations. This is the program's way
// when the fast step cannot serve a frame, and the exactness oracle the fast step is
// tested and measured against; the fast step takes its constants from here.

#include "flame/ProcessState.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class CFlame;

// A random integer from 0 to n inclusive; 0 without a draw when n < 1.
int RandomUpTo(int n);

// Moves point by one pixel: one of the eight neighbours at random, or with the chance
// strength / (strength + 8) one pixel the way of direction (0..8, row by row over the
// 3 × 3 grid; the centre always moves at random, any other value stays put).
void StepPoint(POINT& point, int direction, int strength);

// Stretches bitmap's srcWidth × srcHeight area onto (x, y, width, height) of hdc, leaving
// hdc as it was wherever the bitmap's pixel equals key. False, drawing nothing, when the key
// mask cannot be made.
bool DrawKeyed(HDC hdc, HBITMAP bitmap, int x, int y, int width, int height, int srcWidth, int srcHeight,
               COLORREF key);

namespace flame {

struct Move {
    int dx, dy;
};

// The eight random moves, by the number drawn.
inline constexpr Move kRandomMoves[8] = {{0, -1}, {-1, -1}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, -1}};

// The directions, row by row over the 3 × 3 grid; the centre's directed draws draw again.
inline constexpr int kDirections = 9;
inline constexpr int kCentre = 4;
// A directed move by direction and by the parity of the number drawn (even, odd):
// diagonals take their horizontal part for odd numbers. The centre's entry is never used.
inline constexpr Move kDirectedMoves[kDirections][2] = {
    {{0, -1}, {-1, 0}}, {{0, -1}, {0, -1}}, {{0, -1}, {1, 0}},
    {{-1, 0}, {-1, 0}}, {{0, 0}, {0, 0}},   {{1, 0}, {1, 0}},
    {{0, 1}, {-1, 0}},  {{0, 1}, {0, 1}},   {{0, 1}, {1, 0}},
};

// Strengths past the generator's range draw the same numbers; the cap keeps s + 7 in range.
inline constexpr int kMaxStrength = 1 << 20;

// A flame passed onto the burning area is put out when v <= RandomUpTo(kPutOutBar), where
// v = RandomUpTo(u) and u = RandomUpTo(kPutOutRange).
inline constexpr int kPutOutRange = 100;
inline constexpr int kPutOutBar = 50;

// The blend's weights of the flame (u) and the picture (v) at a transparency, which is
// limited to 0..100 first. Single precision: their sum can fall just short of 1.
struct BlendWeights {
    float m_fire, m_picture;

    static BlendWeights For(int transparency)
    {
        const int t = std::clamp(transparency, 0, 100);
        const float u = float(double(t) / 100.0);
        return {u, float(1.0 - double(u))};
    }
};

// One channel of the mixture: the weighted sum in double precision, truncated.
inline int MixChannel(int picture, int fire, BlendWeights weights)
{
    return int(double(picture) * double(weights.m_picture) + double(fire) * double(weights.m_fire));
}

// The mixture of two colours, channel by channel.
COLORREF Mix(COLORREF picture, COLORREF fire, BlendWeights weights);

// The blend of one pixel: where the picture is the key the flame shows; where the flame is
// the key or the picture's own colour the picture does; the others are mixed by `mix`
// (Mix, or a faster way to the same values).
template <typename Pixel, typename Mixer>
Pixel BlendPixel(Pixel picture, Pixel fire, Pixel key, const Mixer& mix)
{
    if (picture == key)
        return fire;
    if (fire == key || fire == picture)
        return picture;
    return mix(picture, fire);
}

// The frame step in parts: the clock of the frame rate started at the first frame, the
// burn step over the fire buffer, the frame drawn at (left, top) of hdc, and the frame
// counted into m_fps once a second has passed.
void StartFrameClock();
void BurnStraight(CFlame& flame, int step, int direction, int strength);
bool ComposeStraight(const CFlame& flame, HDC hdc, int left, int top, bool onlyFlame, int transparency);
void CountFrame(CFlame& flame);

// Test hook: while set, every random draw appends its divisor (n + 1) here.
void RecordDraws(std::vector<std::uint32_t>* divisors);

} // namespace flame
