#pragma once
// What the frame step shares with the rest of the program: its one source of random
// numbers, the neighbour picker, the keyed overlay and the frame-rate counters.

#include "platform/gdi/Gdi.h"

// Frames drawn since m_fps was last updated, and the tick of that update.
extern int s_frameCount;
extern DWORD s_lastFpsTick;
extern bool s_lastFpsTickSet;
// Whether the generator has been seeded; it is seeded once, at the first draw.
extern bool s_randomSeeded;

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
