#pragma once
// CFlame: one running flame, its surfaces, key colour, frame rate and gradient.

#include "flame/Gradient.h"
#include "surface/Dib.h"

#include <memory>

namespace flame {
class FastStep;
}

class CFlame {
public:
    CFlame();
    ~CFlame();
    CFlame(const CFlame&) = delete;
    CFlame& operator=(const CFlame&) = delete;

    // Starts the flame afresh from a picture file and an optional mask file. backColor -1
    // takes the key colour from the picture's top-left pixel. 1 loaded, 0 failed.
    int Load(const char* imagePath, const char* maskPath, COLORREF hotColor, COLORREF coldColor, std::int32_t count,
             std::int32_t split, COLORREF backColor);

    // One frame: a burn step over the fire buffer, the frame drawn at (left, top) of hdc
    // (flame only, overlay when transparency is -1, else a blend), and the frame counted.
    // False when there is no picture or a drawing call failed.
    bool DrawFrame(int step, HDC hdc, int left, int top, bool onlyFlame, int transparency, int direction,
                   int strength);
    // The same frame by the rules written straight (flame/Rules.h), without the fast step:
    // what the fast step is tested and measured against.
    bool DrawFrameStraight(int step, HDC hdc, int left, int top, bool onlyFlame, int transparency, int direction,
                           int strength);

    // The surfaces (in place, or anew at the picture's size), the key colour and the
    // gradient may be changed between frames; the next frame reads them as they are.
    CDib m_image;
    CDib m_mask;
    CDib m_burning;
    CDib m_fire;
    COLORREF m_keyColor = 0;
    std::int32_t m_fps = 0;
    CGradient m_gradient;

private:
    void ApplyMask();
    bool Draw(bool fast, int step, HDC hdc, int left, int top, bool onlyFlame, int transparency, int direction,
              int strength);

    // Made at the first fast frame; without memory for it frames take the straight way.
    std::unique_ptr<flame::FastStep> m_fast;
};
