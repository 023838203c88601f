#pragma once
// The fast frame step of one model: what it keeps from frame to frame (the map of the
// picture, the copy of the fire buffer, the gradient index, the draws worked out ahead and
// the blend's mixture), owned by the model and freed with it. Its frames are those of the
// straight step of flame/Rules.h; flame/README.md maps one onto the other.

#include "flame/BurnMap.h"
#include "flame/Draws.h"
#include "flame/Rows.h"

class CFlame;

namespace flame {

class FastStep {
public:
    FastStep() = default;
    FastStep(const FastStep&) = delete;
    FastStep& operator=(const FastStep&) = delete;

    // The burn step over the model's fire buffer, as BurnStraight makes it. False, having
    // drawn and changed nothing, where it cannot serve: a direction outside the nine, or
    // no memory for its map or its draws.
    bool Burn(CFlame& flame, int step, int direction, int strength);
    // The frame composed straight into the destination's pixels: the same pixels the
    // temporary bitmaps and raster operations would give, clipped the same way. False,
    // drawing nothing, when the destination has no colour pixels of its own.
    bool Compose(const CFlame& flame, HDC hdc, int left, int top, bool onlyFlame, int transparency);

private:
    GradientIndex m_gradient;
    BurnMap m_map;
    DrawBatch m_draws;
    BlendMixture m_mixture;
};

} // namespace flame
