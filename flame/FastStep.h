#pragma once
// The fast frame step of one model: what it keeps from frame to frame (the map of the
// picture, the gradient index, the draws worked out ahead, the blend's mixture and the
// last frame composed) and the helper threads it works with, owned by the model and freed
// with it. Its frames are those of the straight step of flame/Rules.h; flame/README.md maps
// one onto the other.

#include "flame/Behind.h"
#include "flame/BurnMap.h"
#include "flame/Crew.h"
#include "flame/Draws.h"
#include "flame/Rows.h"

#include <memory>

class CFlame;

namespace flame {

// Where a frame goes: a device context, the frame's position on it and the output mode.
struct Output {
    HDC m_hdc;
    int m_left, m_top;
    bool m_onlyFlame;
    int m_transparency;
};

// What the draws of a frame at this cooling step, direction (0..8) and strength mean to
// the burn step.
DrawPlan PlanFor(int step, int direction, int strength);

class FastStep {
public:
    FastStep() = default;
    FastStep(const FastStep&) = delete;
    FastStep& operator=(const FastStep&) = delete;

    enum class Made { Nothing, Burnt, Composed };
    // The burn step over the model's fire buffer, as BurnStraight makes it, and the frame
    // composed straight into the destination's pixels behind it, the same pixels the
    // temporary bitmaps and raster operations would give, clipped the same way.
    // Nothing, having drawn and changed nothing, where the burn step cannot serve: a
    // direction outside the nine, or no memory for its map or its draws. Burnt only when
    // the destination has no colour pixels of its own.
    Made Frame(CFlame& flame, int step, int direction, int strength, const Output& output);
    // The composition alone, after a straight burn step. False, drawing nothing, when the
    // destination has no colour pixels of its own.
    bool Compose(const CFlame& flame, const Output& output);

private:
    // Makes sure of `wanted` helpers, started at the first frame that wants that many;
    // returns how many there are for the frame.
    int Hire(int wanted);
    static void Help(void* step, int helper);

    GradientIndex m_gradient;
    BurnMap m_map;
    DrawBatch m_draws;
    BlendMixture m_mixture;
    Behind m_behind;
    // The last frame composed, which its destination holds unless something else wrote it.
    Composition m_composed;
    bool m_hasComposed = false;
    std::unique_ptr<Crew> m_crew;
    int m_hiredFor = 0; // the most helpers asked for
    int m_helpers = 0; // this frame's
    std::uint64_t m_lastDraws = 0; // the last frame's, which tell how heavy the next will be
};

} // namespace flame
