/*
 * Fills a gradient's colour table by interpolating each segment separately. A rebuild frees the
 * old table first, so a refused count or failed allocation leaves it empty.
 */
#include "flame/Gradient.h"

#include <algorithm>
#include <new>

namespace {

// Entries whose byte size would not fit in 32 bits are refused, as the original sizes were.
constexpr std::int32_t kMaxGradientEntries = 1 << 30;

int Channel(COLORREF color, int shift) { return int((color >> shift) & 0xFF); }

} // namespace

COLORREF LerpColor(const COLORREF& from, const COLORREF& to, std::uint32_t index, std::uint32_t count)
{
    if (from == to || index == 0)
        return from;
    // Index 0 has already returned, so a count of 1 never reaches the division by count - 1.
    if (index >= count - 1)
        return to;
    const double t = double(index) / double(count - 1);
    COLORREF result = 0;
    for (int shift : {0, 8, 16}) {
        const int f = Channel(from, shift);
        const int g = Channel(to, shift);
        const double value = double(g - f) * t + double(f);
        // The cast drops the fraction: 255 to 0 at index 1 of 3 gives 127.5, stored as 127.
        result |= COLORREF(int(value)) << shift;
    }
    return result;
}

CGradient::~CGradient() { Free(); }

void CGradient::Free()
{
    delete[] m_colors;
    m_colors = nullptr;
    m_count = 0;
}

void CGradient::Build(COLORREF hotColor, COLORREF coldColor, COLORREF backColor, std::int32_t count,
                      std::int32_t split)
{
    Free();
    if (count < 0 || count >= kMaxGradientEntries)
        return;
    m_colors = new (std::nothrow) COLORREF[std::size_t(count)];
    if (!m_colors)
        return;
    m_count = count;
    split = std::clamp(split, 0, count);
    for (std::int32_t i = 0; i < split; ++i)
        m_colors[i] = LerpColor(hotColor, coldColor, std::uint32_t(i), std::uint32_t(split));
    const std::int32_t rest = m_count - split;
    // Both segments include their ends, so cold appears twice at the seam: count 5, split 3 gives
    // hot, midway, cold, cold, back.
    for (std::int32_t j = 0; j < rest; ++j)
        m_colors[split + j] = LerpColor(coldColor, backColor, std::uint32_t(j), std::uint32_t(rest));
}
