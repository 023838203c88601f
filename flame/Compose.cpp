// The composition of the fast step on its own, after a straight burn step: straight into
// the destination's pixels, row by row through flame/Rows.h.

#include "flame/FastStep.h"
#include "flame/Flame.h"

namespace flame {

bool FastStep::Compose(const CFlame& flame, const Output& output)
{
    m_hasComposed = false; // the straight step has written the fire buffer
    Composition composition;
    if (!composition.For(flame, output.m_hdc, output.m_left, output.m_top, output.m_onlyFlame,
                         output.m_transparency, m_mixture))
        return false;
    composition.Columns(0, flame.m_image.m_width);
    return true;
}

} // namespace flame
