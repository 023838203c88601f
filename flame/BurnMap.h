#pragma once
// What the burn step keeps between frames: the first gradient entry of each colour, and a
// column-major map of the picture that says what each pixel is to the burn step, made
// from the fire buffer, the burning surface, the key colour and the gradient, and made
// again whenever one of them is not what it was made from.

#include "flame/Flame.h"
#include "flame/Rules.h"
#include "platform/gdi/PixelWord.h"
#include "platform/kernel/Pages.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace flame {

// What a cell holds, so that the burn step reads a pixel's gradient position off it: a
// flame of a colour whose first entry is i holds i + 1 and the mark that it cools on from
// there; any other pixel holds the position it passes on without cooling: 0 when empty (it
// ignites if it burns), the last entry for a colour in no entry. The mark is the top bit, so
// that shifting it down gives the number of cooling draws; the bit below says the pixel
// lies on the burning area, so an idle pixel (empty, not burning) is 0. Narrow cells (16
// bits) serve gradients of up to kMostEntries entries, wide ones the rest.
template <typename Cell>
struct Cells {
    static constexpr int kCoolsShift = sizeof(Cell) * 8 - 1;
    static constexpr Cell kCools = Cell(Cell(1) << kCoolsShift);
    static constexpr Cell kBurning = Cell(Cell(1) << (kCoolsShift - 1));
    static constexpr Cell kPosition = Cell(kBurning - 1);
    static constexpr Cell kEmpty = 0;
    static constexpr std::int64_t kMostEntries = kPosition;
};

// The cell a pixel gets when the visit writes a colour there: empty for the key colour,
// else a flame of the colour's first entry.
template <typename Cell>
constexpr Cell PassedCell(bool empty, int firstEntry)
{
    using C = Cells<Cell>;
    return empty ? C::kEmpty : Cell(Cell(firstEntry + 1) | C::kCools);
}

// The passes of a gradient entry, by where they go (GradientIndex::Passes).
constexpr std::size_t kPassOnto = 0, kPassOntoBurning = 1, kPassPutOut = 2, kPassesAnEntry = 3;
static_assert(kPassPutOut == kPassOntoBurning + 1, "the put-out's mark picks between the two");

// The neighbours, numbered as the random moves by the number drawn; kSelf is the pixel
// itself, where a directed draw of an unknown direction leaves the point.
constexpr int kSelf = 8;
constexpr auto kNeighbours = [] {
    std::array<Move, kSelf + 1> neighbours{};
    for (int k = 0; k < kSelf; ++k)
        neighbours[std::size_t(k)] = kRandomMoves[k];
    neighbours[kSelf] = {0, 0};
    return neighbours;
}();

// A pixel of the map: its cell, and which of its eight neighbours lie inside the picture
// and which inside and on the burning area (bit k for neighbour k), so that one load
// brings all the burn step asks of a pixel.
template <typename Cell>
struct Spot {
    using Near = std::conditional_t<sizeof(Cell) == 2, std::uint8_t, std::uint16_t>;
    using Word = std::conditional_t<sizeof(Cell) == 2, std::uint32_t, std::uint64_t>;
    static constexpr int kInsideShift = sizeof(Cell) * 8;
    static constexpr int kBurningShift = kInsideShift + sizeof(Near) * 8;

    Cell m_cell;
    Near m_inside;
    Near m_burning;

    // The spot as one word: the cell in the low bits, then the two sets of neighbours.
    static Word Load(const Spot* spot)
    {
        Word word;
        std::memcpy(&word, spot, sizeof word);
        return word;
    }
};

// First gradient entry of each colour, kept until the gradient's content changes.
class GradientIndex {
public:
    // True when the gradient or the key colour differs from the one last seen.
    bool Update(const CGradient& gradient, std::uint32_t key);
    // The first entry of a pixel word, or -1.
    int Find(std::uint32_t word) const
    {
        for (std::uint32_t slot = Hash(word);; slot = (slot + 1) & m_mask) {
            if (m_keys[slot] == word)
                return m_values[slot];
            if (m_keys[slot] == kEmpty)
                return -1;
        }
    }
    // What passing entry i on writes, kPassesAnEntry words from i * kPassesAnEntry: onto a
    // pixel off the burning area (kPassOnto), onto one on it (kPassOntoBurning), and onto
    // one on it when the flame is put out (kPassPutOut). Each is a pixel word, and above it
    // the cell it makes: a flame of the first entry of its colour, or empty for the key
    // colour, with the mark that the pixel burns where it does; the put-out writes the key.
    // One load brings both.
    template <typename Cell>
    const std::uint64_t* Passes() const
    {
        if constexpr (sizeof(Cell) == 2)
            return m_narrowPasses.data();
        else
            return m_widePasses.data();
    }
    int Count() const { return int(m_words.size()); }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF; // no pixel word has its top byte set
    std::uint32_t Hash(std::uint32_t word) const { return (word * 2654435761u >> 8) & m_mask; }

    bool m_valid = false;
    std::uint32_t m_key = 0;
    std::vector<COLORREF> m_source;
    std::vector<std::uint32_t> m_words;
    std::vector<std::uint64_t> m_narrowPasses, m_widePasses;
    std::vector<std::uint32_t> m_keys;
    std::vector<int> m_values;
    std::uint32_t m_mask = 0;
};

// What the map keeps of each group of eight cells of a column (a column's last group may
// be shorter): a byte by band of eight rows, then by column, so that a row of groups lies
// together. kActive while a cell of the group may be other than idle; kChanged while a pixel
// word of the group may differ from what was last composed. The burn step sets both on
// every cell it writes, clears kActive where it finds the group idle, and the composition
// clears kChanged.
namespace mark {
constexpr int kRows = 8;
constexpr std::uint8_t kActive = 1, kChanged = 2, kWritten = kActive | kChanged;
} // namespace mark

// The map of spots, and the versions of the fire buffer and the burning surface it was
// made from; the burn step writes the cells.
class BurnMap {
public:
    // Makes the map again unless it still describes these surfaces and this gradient.
    // False when its memory cannot be had.
    bool Prepare(const CFlame& flame, const GradientIndex& gradient, bool gradientChanged, bool wide);
    // The groups' marks (see mark::), all set when the map is made.
    std::uint8_t* Marks() { return m_marks.get(); }
    // Whether at least half of the pixels have every neighbour inside the picture and on
    // the burning area, as on a photo, where nearly every pixel burns.
    bool MostlySurrounded() const { return m_surrounded * 2 >= m_pixels; }
    template <typename Cell>
    Spot<Cell>* SpotsOf()
    {
        if constexpr (sizeof(Cell) == 2)
            return m_narrowSpots.get();
        else
            return m_wideSpots.get();
    }

private:
    void Release();
    // Makes the map and says how many pixels have every neighbour inside and burning.
    template <typename Cell>
    std::size_t Make(Spot<Cell>* spots, const CFlame& flame, const GradientIndex& gradient, std::uint32_t key);

    platform::PageArray<std::uint8_t> m_marks;
    platform::PageArray<Spot<std::uint16_t>> m_narrowSpots;
    platform::PageArray<Spot<std::uint32_t>> m_wideSpots;
    std::size_t m_pixels = 0, m_markBytes = 0;
    std::size_t m_surrounded = 0; // pixels with every neighbour inside and burning
    bool m_wide = false;
    HBITMAP m_fire = nullptr;
    // The versions of the fire buffer and the burning surface the map describes.
    std::uint64_t m_fireVersion = 0, m_burningVersion = 0;
    HBITMAP m_burning = nullptr;
    int m_width = 0, m_height = 0;
    std::uint32_t m_key = 0;
};

// Test hook: while set, the map's memory cannot be had, as when memory runs out, and the
// burn step works straight on the surfaces.
extern bool s_refuseBurnMap;

} // namespace flame
