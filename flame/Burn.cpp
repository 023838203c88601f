// The burn step. It visits the picture column by column, top to bottom, writing straight
// into the fire buffer, so pixels written below or in later columns act again in the same
// frame; its draws, their order and their count are those of RandomUpTo and StepPoint.
//
// The visit runs over a column-major map of cells, one per pixel, that says what the
// pixel is to the burn step: empty, a flame of a given gradient position, or a flame of a
// colour in no entry, and whether it lies on the burning area; beside it, for each pixel,
// which of its neighbours lie inside the picture and which on the burning area. The map
// is kept from frame to frame with a copy of the fire buffer as it was left; when the fire
// buffer, the burning surface, the key colour or the gradient are not what the map was
// made from, it is made again. The visit writes the map, the fire buffer and the copy.
//
// The draws come from a batch worked out ahead (flame/Draws.h), so a pixel never waits
// for the generator. What changes at random from pixel to pixel (whether a pixel ignites
// or cools, whether it is put out) is worked out without branches.

#include "flame/BurnMap.h"
#include "flame/Draws.h"
#include "flame/Flame.h"
#include "flame/Render.h"

#include "platform/kernel/Crt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

using flame::BurnMap;
using flame::Cells;
using flame::Divisor;
using flame::DrawBatch;
using flame::DrawPlan;
using flame::GradientIndex;
using flame::LaneDivisor;
using flame::WordOf;
using flame::kBurningBit;
using flame::kDx;
using flame::kDy;
using flame::kInsideBit;
using flame::kSelf;

// Strengths past the generator's range draw the same numbers; the cap keeps s + 7 in range.
constexpr int kMaxStrength = 1 << 20;

// The neighbour of a directed draw, by the parity of the number drawn (diagonals take
// their horizontal part when it is odd). The centre draws again and never gets here.
int DirectedNeighbour(int direction, bool odd)
{
    const auto neighbour = [](int dx, int dy) {
        for (int k = 0; k < kSelf; ++k)
            if (kDx[k] == dx && kDy[k] == dy)
                return k;
        return kSelf;
    };
    switch (direction) {
    case 0: return odd ? neighbour(-1, 0) : neighbour(0, -1);
    case 1: return neighbour(0, -1);
    case 2: return odd ? neighbour(1, 0) : neighbour(0, -1);
    case 3: return neighbour(-1, 0);
    case 5: return neighbour(1, 0);
    case 6: return odd ? neighbour(-1, 0) : neighbour(0, 1);
    case 7: return neighbour(0, 1);
    case 8: return odd ? neighbour(1, 0) : neighbour(0, 1);
    default: return kSelf;
    }
}

// Everything one frame's visit reads, fixed for the frame; steps are by neighbour.
struct Frame {
    int m_width, m_height, m_count;
    bool m_cools;
    std::uint32_t m_key;
    const std::uint32_t* m_entries;
    const void* m_codes;
    std::array<std::ptrdiff_t, 9> m_cellStep; // in the column-major map
    std::array<std::ptrdiff_t, 9> m_wordStep; // in the bottom-up rows
    Divisor m_cooling;
    const Divisor* m_byU; // remainders by u + 1 for the put-out draw v
};

// The neighbour a centre's directed draw names: draw again among the eight.
constexpr std::uint16_t kDrawAgain = 9;

const std::array<Divisor, 101>& DivisorsByU()
{
    static const auto s_table = [] {
        std::array<Divisor, 101> table{};
        for (int u = 0; u <= 100; ++u)
            table[std::size_t(u)] = Divisor::For(u + 1);
        return table;
    }();
    return s_table;
}

// Whether the eight cells from `cells` are all idle (0).
template <typename Cell>
bool AllIdle(const Cell* cells)
{
    static_assert(Cells<Cell>::kEmpty == 0);
    std::uint64_t any = 0;
    for (std::size_t i = 0; i < 8 * sizeof(Cell); i += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, reinterpret_cast<const char*>(cells) + i, sizeof word);
        any |= word;
    }
    return any == 0;
}

// The visit of every pixel. Centre is the centre direction, whose directed draws draw
// again among the eight.
template <typename Cell, bool Centre>
[[gnu::noinline]] void Visit(const Frame& f, Cell* cells, const std::uint32_t* around, std::uint32_t* fire, std::uint32_t* shadow,
           DrawBatch& draws)
{
    using C = Cells<Cell>;
    const int width = f.m_width, height = f.m_height;
    const unsigned count = unsigned(f.m_count);
    const Cell* codes = static_cast<const Cell*>(f.m_codes);
    const Cell coolsAtAll = f.m_cools ? 1 : 0;
    // The put-out draws' divisors are always these: known here, they cost no loads.
    constexpr Divisor kHundred = Divisor::For(101), kFifty = Divisor::For(51);
    // A pixel's word in the bottom-up rows, from the word of the first pixel of its eight.
    std::ptrdiff_t rowsDown[8];
    for (int i = 0; i < 8; ++i)
        rowsDown[i] = std::ptrdiff_t(i) * width;
    // The read position is kept here, in registers, and handed back to the batch for refills.
    const std::uint16_t* values = draws.Values();
    const std::uint16_t* neighbours = draws.Neighbours();
    std::ptrdiff_t taken = 0, ready = draws.Ready();
    const auto reserve = [&](std::ptrdiff_t wanted) {
        if (ready - taken < wanted) [[unlikely]] {
            draws.Take(taken);
            draws.Reserve(std::size_t(wanted));
            values = draws.Values();
            neighbours = draws.Neighbours();
            ready = draws.Ready();
            taken = 0;
        }
    };
    // `word` is the pixel's word in the fire buffer and its copy.
    const auto visit = [&](std::ptrdiff_t at, std::ptrdiff_t word) {
        const Cell cell = cells[at];
        if (cell == C::kEmpty)
            return; // empty and not burning: no draw
        // A flame cools by 1 + RandomUpTo(step); any other pixel passes its position on.
        const int cools = int((cell >> C::kCoolsShift) & coolsAtAll);
        const int index = int(cell & C::kPosition) + (int(f.m_cooling.Of(values[taken])) & -cools);
        std::uint32_t neighbour = neighbours[taken + cools];
        int first = cools + 1;
        if constexpr (Centre) {
            if (neighbour == kDrawAgain) {
                neighbour = values[taken + first] & 7; // the remainder by 8
                ++first;
            }
        }
        const std::uint32_t near = around[at];
        // Outside the picture, or cooled past the end (or no entry at all): nothing passes on.
        if (!((near >> (kInsideBit + neighbour)) & 1) || unsigned(index) >= count) {
            taken += first;
            return;
        }
        const bool burningThere = (near >> (kBurningBit + neighbour)) & 1;
        Cell code = codes[index];
        std::uint32_t passed = f.m_entries[index];
        if (burningThere) {
            // Over the burning area the flame is put out more than half of the time; v is
            // u mod 1 = 0, without a draw, when u is 0.
            const std::uint32_t u = kHundred.Of(values[taken + first]);
            const std::uint32_t v = f.m_byU[u].Of(values[taken + first + 1]);
            // A branch, not arithmetic: u is 0 once in 101 draws, and the next pixel's draws
            // need not wait for u to be known.
            int vDraws = 1;
            if (u == 0) [[unlikely]] {
                vDraws = 0;
                asm volatile("" : "+r"(vDraws)); // keeps the compiler from making this arithmetic
            }
            first += 1 + vDraws;
            const std::uint32_t w = kFifty.Of(values[taken + first++]);
            // Put out or not is a coin toss: masks, not a branch.
            const std::uint32_t keep = std::uint32_t(v <= w) - 1;
            code = Cell(code & keep);
            passed = (passed & keep) | (f.m_key & ~keep);
        }
        taken += first;
        cells[at + f.m_cellStep[neighbour]] = Cell(code | (burningThere ? C::kBurning : 0));
        fire[word + f.m_wordStep[neighbour]] = passed;
        shadow[word + f.m_wordStep[neighbour]] = passed;
    };
    constexpr std::ptrdiff_t kBlockDraws = 8 * DrawBatch::kMostPerPixel;
    for (int x = 0; x < width; ++x) {
        const std::ptrdiff_t column = std::ptrdiff_t(x) * height;
        const std::ptrdiff_t top = std::ptrdiff_t(height - 1) * width + x; // the word of (x, 0)
        int y = 0;
        // Eight at a time: a run of idle cells is passed over at once. Only the visit of a
        // cell in the run could change a later one, and idle cells change nothing.
        for (; y + 8 <= height; y += 8) {
            if (AllIdle(cells + column + y))
                continue;
            reserve(kBlockDraws);
            const std::ptrdiff_t word = top - std::ptrdiff_t(y) * width;
            for (int i = 0; i < 8; ++i)
                visit(column + y + i, word - rowsDown[i]);
        }
        // The generator is seeded at the first draw: no batch for a tail of idle cells.
        if (!std::all_of(cells + column + y, cells + column + height, [](Cell c) { return c == C::kEmpty; }))
            reserve(kBlockDraws);
        for (; y < height; ++y)
            visit(column + y, top - std::ptrdiff_t(y) * width);
    }
    draws.Take(taken);
}

} // namespace

void CFlame::BurnStep(int step, int direction, int strength)
{
    static GradientIndex s_gradient;
    static BurnMap s_map;
    static DrawBatch s_draws;
    const std::uint32_t key = WordOf(m_keyColor);
    const bool gradientChanged = s_gradient.Update(m_gradient, key);
    const int width = m_image.m_width, height = m_image.m_height;
    const int count = s_gradient.Count();
    const bool wide = count > Cells<std::uint16_t>::kMostEntries;
    if (!s_draws.Allocate(8 * DrawBatch::kMostPerPixel) ||
        !s_map.Prepare(*this, s_gradient, gradientChanged, wide)) {
        BurnDirect(step, direction, strength);
        return;
    }

    Frame f{};
    f.m_width = width;
    f.m_height = height;
    f.m_count = count;
    f.m_cools = step >= 1;
    f.m_key = key;
    f.m_entries = s_gradient.Words();
    f.m_codes = wide ? static_cast<const void*>(s_gradient.Codes<std::uint32_t>())
                     : static_cast<const void*>(s_gradient.Codes<std::uint16_t>());
    for (std::size_t k = 0; k <= kSelf; ++k) {
        f.m_cellStep[k] = std::ptrdiff_t(kDx[k]) * height + kDy[k];
        f.m_wordStep[k] = std::ptrdiff_t(kDx[k]) - std::ptrdiff_t(kDy[k]) * width;
    }
    f.m_byU = DivisorsByU().data();
    const bool centre = direction == 4;
    DrawPlan plan;
    f.m_cooling = Divisor::For(std::int64_t(step) + 1);
    plan.m_move = LaneDivisor::For(std::int64_t(std::clamp(strength, 0, kMaxStrength)) + 8);
    plan.m_evenNeighbour = centre ? kDrawAgain : std::uint16_t(DirectedNeighbour(direction, false));
    plan.m_oddNeighbour = centre ? kDrawAgain : std::uint16_t(DirectedNeighbour(direction, true));
    DrawBatch& draws = s_draws;
    draws.Start(crt::RandState(), s_randomSeeded, plan);

    // Every write goes to the fire buffer and to the copy the next frame compares it with.
    std::uint32_t* fire = reinterpret_cast<std::uint32_t*>(m_fire.m_bits);
    std::uint32_t* shadow = s_map.Shadow();
    if (wide)
        centre ? Visit<std::uint32_t, true>(f, s_map.CellsOf<std::uint32_t>(), s_map.Around(), fire, shadow, draws)
               : Visit<std::uint32_t, false>(f, s_map.CellsOf<std::uint32_t>(), s_map.Around(), fire, shadow, draws);
    else
        centre ? Visit<std::uint16_t, true>(f, s_map.CellsOf<std::uint16_t>(), s_map.Around(), fire, shadow, draws)
               : Visit<std::uint16_t, false>(f, s_map.CellsOf<std::uint16_t>(), s_map.Around(), fire, shadow, draws);
    crt::RandState() = draws.State();
    s_randomSeeded = draws.Seeded();
}

// Without memory for the map: the same visit straight over the surfaces.
void CFlame::BurnDirect(int step, int direction, int strength)
{
    const int width = m_image.m_width, height = m_image.m_height;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const COLORREF flame = m_fire.GetPixelUnchecked(x, y);
            int index;
            if (flame == m_keyColor) {
                if (m_burning.GetPixelUnchecked(x, y) == m_keyColor)
                    continue;
                index = 0;
            } else {
                COLORREF* end = m_gradient.m_colors + std::max(0, m_gradient.m_count);
                COLORREF* found = std::find(m_gradient.m_colors, end, flame);
                index = found != end ? int(found - m_gradient.m_colors) + 1 + RandomUpTo(step) : m_gradient.m_count - 1;
            }
            POINT q{x, y};
            StepPoint(q, direction, strength);
            const COLORREF below = m_burning.GetPixel(q.x, q.y);
            if (below == CLR_INVALID || index >= m_gradient.m_count || index < 0)
                continue;
            if (below != m_keyColor) {
                const int u = RandomUpTo(100);
                const int v = RandomUpTo(u);
                if (v <= RandomUpTo(50)) {
                    m_fire.SetPixelUnchecked(q.x, q.y, m_keyColor);
                    continue;
                }
            }
            m_fire.SetPixelUnchecked(q.x, q.y, m_gradient.m_colors[index]);
        }
    }
}
