// The composition of the fast step: straight into the destination's pixels, row by row
// through flame/Rows.h.

#include "flame/FastStep.h"
#include "flame/Flame.h"

#include "platform/gdi/DirectAccess.h"
#include "platform/gdi/PixelWord.h"

#include <algorithm>
#include <cstdint>

namespace flame {

bool FastStep::Compose(const CFlame& flame, HDC hdc, int left, int top, bool onlyFlame, int transparency)
{
    platform::gdi::PixelTarget target;
    if (!platform::gdi::AccessPixels(hdc, target))
        return false;
    const int width = flame.m_image.m_width;
    const int height = flame.m_image.m_height;
    // Clipped in 64 bits as the transfers are, so no origin or size can wrap.
    const std::int64_t originX = std::int64_t(left) + target.m_origin.x;
    const std::int64_t originY = std::int64_t(top) + target.m_origin.y;
    const std::int64_t x0 = std::max<std::int64_t>(originX, target.m_clip.left);
    const std::int64_t x1 = std::min<std::int64_t>(originX + width, target.m_clip.right);
    const std::int64_t y0 = std::max<std::int64_t>(originY, target.m_clip.top);
    const std::int64_t y1 = std::min<std::int64_t>(originY + height, target.m_clip.bottom);
    if (x0 >= x1 || y0 >= y1)
        return true; // nothing of the frame falls inside the clip
    const bool blend = !onlyFlame && transparency != -1;
    if (blend)
        m_mixture.For(transparency);
    const std::uint32_t key = platform::gdi::ColorToWord(flame.m_keyColor);
    const auto* fireWords = reinterpret_cast<const std::uint32_t*>(flame.m_fire.m_bits);
    const auto* imageWords = reinterpret_cast<const std::uint32_t*>(flame.m_image.m_bits);
    for (std::int64_t row = y0; row < y1; ++row) {
        // Source rows are stored bottom-up; column col of the target shows x = col - originX.
        const std::ptrdiff_t first = std::ptrdiff_t(x0 - originX), count = std::ptrdiff_t(x1 - x0);
        const std::ptrdiff_t sourceRow = std::ptrdiff_t(height - 1 - (row - originY)) * width + first;
        const std::uint32_t* flameRow = fireWords + sourceRow;
        const std::uint32_t* pictureRow = imageWords + sourceRow;
        std::uint32_t* out = target.m_row0 + target.m_stride * row + x0;
        if (onlyFlame)
            CopyRow(flameRow, out, count);
        else if (!blend)
            OverlayRow(flameRow, pictureRow, out, count, key);
        else
            BlendRow(m_mixture, flameRow, pictureRow, out, count, key);
    }
    return true;
}

} // namespace flame
