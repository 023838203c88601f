/*
 * Builds what the burn step keeps between frames: a hash table from colour to first gradient
 * entry, and a column-major map of cells filled from the fire buffer and the burning surface.
 * Filling the map looks colours up in the table, so GradientIndex::Update has to run before
 * BurnMap::Prepare, and its result belongs in gradientChanged. Both hold on to what they were
 * built from and return early while it still matches.
 */
#include "flame/BurnMap.h"

#include <algorithm>
#include <cstring>

namespace flame {

// Looked at only when Prepare needs new memory, so setting it while a map of fitting size and
// width is held changes nothing.
bool s_refuseBurnMap = false;

using platform::gdi::ColorToWord;
using platform::gdi::kColorBits;

// Compares content, not addresses, so a gradient edited in place is noticed. The key counts too,
// because the passes built here contain it.
bool GradientIndex::Update(const CGradient& gradient, std::uint32_t key)
{
    const std::size_t count = std::size_t(std::max(0, gradient.m_count));
    if (m_valid && key == m_key && count == m_source.size() &&
        std::equal(m_source.begin(), m_source.end(), gradient.m_colors))
        return false;
    m_valid = true;
    m_key = key;
    m_source.assign(gradient.m_colors, gradient.m_colors + count);
    m_words.resize(count);
    std::size_t slots = 16;
    // At least twice as many slots as entries leaves empty ones, which is what ends the probing in
    // Find for an absent colour. The power of two lets m_mask wrap the slot: 100 entries give 256
    // slots and mask 255.
    while (slots < 2 * count)
        slots *= 2;
    // Must be set before the loop below, since Hash reads it.
    m_mask = std::uint32_t(slots - 1);
    m_keys.assign(slots, kEmpty);
    m_values.assign(slots, -1);
    for (std::size_t i = 0; i < count; ++i) {
        m_words[i] = ColorToWord(m_source[i]);
        std::uint32_t slot = Hash(m_words[i]);
        while (m_keys[slot] != kEmpty && m_keys[slot] != m_words[i])
            slot = (slot + 1) & m_mask;
        if (m_keys[slot] == kEmpty) { // a repeated colour keeps its first entry
            m_keys[slot] = m_words[i];
            m_values[slot] = int(i);
        }
    }
    // What a cell holds once an entry is written there; only the cells' width that serves
    // this many entries.
    const bool narrow = std::int64_t(count) <= Cells<std::uint16_t>::kMostEntries;
    // Swapping with an empty vector frees the passes of the width not in use.
    std::vector<std::uint64_t>().swap(narrow ? m_widePasses : m_narrowPasses);
    const auto fill = [&]<typename Cell>(std::vector<std::uint64_t>& passes) {
        using C = Cells<Cell>;
        const auto pass = [](Cell cell, std::uint32_t word) { return std::uint64_t(cell) << 32 | word; };
        passes.assign(count * kPassesAnEntry, 0);
        for (std::size_t i = 0; i < count; ++i) {
            // Find returns the first entry of a repeated colour: if entries 3 and 7 match, both
            // passes hold position 4.
            const Cell cell = PassedCell<Cell>(m_words[i] == key, Find(m_words[i]));
            std::uint64_t* entry = passes.data() + i * kPassesAnEntry;
            entry[kPassOnto] = pass(cell, m_words[i]);
            entry[kPassOntoBurning] = pass(Cell(cell | C::kBurning), m_words[i]);
            entry[kPassPutOut] = pass(C::kBurning, key);
        }
    };
    if (narrow)
        fill.template operator()<std::uint16_t>(m_narrowPasses);
    else
        fill.template operator()<std::uint32_t>(m_widePasses);
    return true;
}

// The zeroed sizes make Prepare allocate again for a picture with pixels, and the null m_fire
// makes it refill the map.
void BurnMap::Release()
{
    m_marks.Reset();
    m_narrowSpots.Reset();
    m_wideSpots.Reset();
    m_pixels = m_markBytes = 0;
    m_fire = nullptr;
}

// Surfaces store rows bottom-up: row y is stored row height - 1 - y. The map is
// column-major, so blocks of rows and columns go through the cache together.
template <typename Cell>
std::size_t BurnMap::Make(Spot<Cell>* spots, const CFlame& flame, const GradientIndex& gradient, std::uint32_t key)
{
    using C = Cells<Cell>;
    constexpr int kBlock = 16;
    const int width = flame.m_fire.m_width, height = flame.m_fire.m_height;
    const auto* fire = reinterpret_cast<const std::uint32_t*>(flame.m_fire.m_bits);
    const auto* burning = reinterpret_cast<const std::uint32_t*>(flame.m_burning.m_bits);
    // Clamped so that an empty gradient gives position 0 instead of -1.
    const Cell stranger = Cell(std::max(0, gradient.Count() - 1));
    for (int y0 = 0; y0 < height; y0 += kBlock) {
        const int y1 = std::min(height, y0 + kBlock);
        for (int x0 = 0; x0 < width; x0 += kBlock) {
            const int x1 = std::min(width, x0 + kBlock);
            for (int y = y0; y < y1; ++y) {
                const std::ptrdiff_t row = std::ptrdiff_t(height - 1 - y) * width;
                for (int x = x0; x < x1; ++x) {
                    const std::uint32_t flameWord = fire[row + x] & kColorBits;
                    Cell kind = C::kEmpty;
                    if (flameWord != key) {
                        const int found = gradient.Find(flameWord);
                        // In narrow cells a colour first found at entry 4 becomes 0x8005, and
                        // 0xC005 once the burning bit is added below.
                        kind = found >= 0 ? Cell(Cell(found + 1) | C::kCools) : stranger;
                    }
                    const bool burns = (burning[row + x] & kColorBits) != key;
                    spots[std::ptrdiff_t(x) * height + y].m_cell = Cell(kind | (burns ? C::kBurning : 0));
                }
            }
        }
    }
    // A second pass, because a pixel's neighbours include cells the first one reaches later.
    std::size_t surrounded = 0;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            Spot<Cell>& spot = spots[std::ptrdiff_t(x) * height + y];
            spot.m_inside = spot.m_burning = 0;
            for (int k = 0; k < kSelf; ++k) {
                const int qx = x + kNeighbours[std::size_t(k)].dx, qy = y + kNeighbours[std::size_t(k)].dy;
                if (qx < 0 || qy < 0 || qx >= width || qy >= height)
                    continue;
                spot.m_inside = typename Spot<Cell>::Near(spot.m_inside | 1u << k);
                if (spots[std::ptrdiff_t(qx) * height + qy].m_cell & C::kBurning)
                    spot.m_burning = typename Spot<Cell>::Near(spot.m_burning | 1u << k);
            }
            // A burning bit is set only for a neighbour inside the picture, so 0xFF also means
            // that none is missing; border pixels never count.
            surrounded += spot.m_burning == 0xFF;
        }
    return surrounded;
}

// The caller must pass wide for a gradient beyond the narrow kMostEntries, or positions would run
// into the flag bits.
bool BurnMap::Prepare(const CFlame& flame, const GradientIndex& gradient, bool gradientChanged, bool wide)
{
    const int width = flame.m_fire.m_width, height = flame.m_fire.m_height;
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    const std::uint32_t key = ColorToWord(flame.m_keyColor);
    // Rounded up for a short last band: 20 rows by 100 columns make 3 bands, 300 groups and 400
    // mark bytes.
    const std::size_t groups = std::size_t((height + mark::kRows - 1) / mark::kRows) * std::size_t(width);
    // The marks have a band more than the groups: the visit's mark of a column steps one
    // band past the last group before it stops.
    const std::size_t markBytes = groups + std::size_t(width);
    if (pixels != m_pixels || markBytes != m_markBytes || wide != m_wide) {
        Release();
        if (s_refuseBurnMap)
            return false;
        const bool spots = wide ? m_wideSpots.Allocate(pixels) : m_narrowSpots.Allocate(pixels);
        // If either allocation fails, Release drops the other, so no half-made map stays behind.
        if (!m_marks.Allocate(markBytes) || !spots) {
            Release();
            return false;
        }
        m_pixels = pixels;
        m_markBytes = markBytes;
        m_wide = wide;
    }
    // The fire buffer is written only by the burn step and the burning surface not at all,
    // unless their versions say otherwise.
    const std::uint64_t fireVersion = flame.m_fire.Version(), burningVersion = flame.m_burning.Version();
    // The cell width needs no test here, as changing it went through Release, which cleared
    // m_fire.
    const bool same = !gradientChanged && m_fire == flame.m_fire.m_hBitmap &&
                      m_burning == flame.m_burning.m_hBitmap && m_width == width && m_height == height &&
                      m_key == key && m_fireVersion == fireVersion && m_burningVersion == burningVersion;
    if (same)
        return true;
    m_fireVersion = fireVersion;
    m_burningVersion = burningVersion;
    m_surrounded = wide ? Make(m_wideSpots.get(), flame, gradient, key) : Make(m_narrowSpots.get(), flame, gradient, key);
    // New cells may all be active and their pixels not yet composed, so every group gets both
    // marks; the extra band is left out.
    std::memset(m_marks.get(), mark::kWritten, groups);
    m_fire = flame.m_fire.m_hBitmap;
    m_burning = flame.m_burning.m_hBitmap;
    m_width = width;
    m_height = height;
    m_key = key;
    return true;
}

} // namespace flame
