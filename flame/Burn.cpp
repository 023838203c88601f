// The burn step. It visits the picture column by column, top to bottom, writing straight
// into the fire buffer, so pixels written below or in later columns act again in the same
// frame; its draws, their order and their count are those of RandomUpTo and StepPoint.
//
// The visit runs over a column-major map of cells, one per pixel, that says what the
// pixel is to the burn step: empty, a flame of a given gradient position, or a flame of a
// colour in no entry, and whether it lies on the burning area. The map is kept from frame
// to frame beside a copy of the fire buffer as it was left; when the fire buffer, the
// burning surface, the key colour or the gradient are not what the map was made from, it
// is made again. Every write goes to the fire buffer, its copy and the map at once.

#include "flame/BurnCells.h"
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

using flame::Divisor;
using flame::DrawBatch;

std::uint32_t WordOf(COLORREF color) { return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF); }

constexpr std::uint32_t kColorBits = 0x00FFFFFF;

// Strengths past the generator's range draw the same numbers; the cap keeps s + 7 in range.
constexpr int kMaxStrength = 1 << 20;

// First gradient entry of each colour, kept until the gradient's content changes.
class GradientIndex {
public:
    // True when the gradient differs from the one last seen.
    bool Update(const CGradient& gradient)
    {
        const std::size_t count = std::size_t(std::max(0, gradient.m_count));
        if (m_valid && count == m_source.size() && std::equal(m_source.begin(), m_source.end(), gradient.m_colors))
            return false;
        m_valid = true;
        m_source.assign(gradient.m_colors, gradient.m_colors + count);
        m_words.resize(count);
        m_firsts.resize(count);
        std::size_t slots = 16;
        while (slots < 2 * count)
            slots *= 2;
        m_mask = std::uint32_t(slots - 1);
        m_keys.assign(slots, kEmpty);
        m_values.assign(slots, -1);
        for (std::size_t i = 0; i < count; ++i) {
            m_words[i] = WordOf(m_source[i]);
            std::uint32_t slot = Hash(m_words[i]);
            while (m_keys[slot] != kEmpty && m_keys[slot] != m_words[i])
                slot = (slot + 1) & m_mask;
            if (m_keys[slot] == kEmpty) { // a repeated colour keeps its first entry
                m_keys[slot] = m_words[i];
                m_values[slot] = int(i);
            }
        }
        for (std::size_t i = 0; i < count; ++i)
            m_firsts[i] = Find(m_words[i]);
        return true;
    }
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
    const std::uint32_t* Words() const { return m_words.data(); }
    // The first entry of each entry's colour: where a repeated colour is found again.
    const int* Firsts() const { return m_firsts.data(); }
    int Count() const { return int(m_words.size()); }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF; // no pixel word has its top byte set
    std::uint32_t Hash(std::uint32_t word) const { return (word * 2654435761u >> 8) & m_mask; }

    bool m_valid = false;
    std::vector<COLORREF> m_source;
    std::vector<std::uint32_t> m_words;
    std::vector<int> m_firsts;
    std::vector<std::uint32_t> m_keys;
    std::vector<int> m_values;
    std::uint32_t m_mask = 0;
};

// What a cell holds: the gradient position of the pixel's colour (its first entry), or
// one of the two marks below; the top bit says the pixel lies on the burning area.
template <typename Cell>
struct Cells {
    static constexpr Cell kBurning = Cell(Cell(1) << (sizeof(Cell) * 8 - 1));
    static constexpr Cell kEmpty = Cell(kBurning - 1);
    static constexpr Cell kStranger = Cell(kEmpty - 1); // a flame colour in no entry
    // The most gradient entries whose positions fit below the marks.
    static constexpr std::int64_t kMostEntries = kStranger;
};

// A move: the cell offset and the pixel offset in the bottom-up rows, with its steps.
struct Move {
    std::ptrdiff_t m_cell;
    std::ptrdiff_t m_word;
    int m_dx, m_dy;
};

// The random moves by the number drawn.
constexpr int kRandomDx[8] = {0, -1, 1, -1, 0, 1, -1, 1};
constexpr int kRandomDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// A directed move by the parity of the number drawn (diagonals: horizontal when odd).
void DirectedSteps(int direction, bool odd, int& dx, int& dy)
{
    dx = dy = 0;
    switch (direction) {
    case 0: (odd ? dx : dy) = -1; break;
    case 1: dy = -1; break;
    case 2: odd ? dx = 1 : dy = -1; break;
    case 3: dx = -1; break;
    case 5: dx = 1; break;
    case 6: odd ? dx = -1 : dy = 1; break;
    case 7: dy = 1; break;
    case 8: (odd ? dx : dy) = 1; break;
    default: break; // the centre draws again; any other direction stays put
    }
}

// Everything one frame's visit reads, fixed for the frame.
struct Frame {
    int m_width, m_height, m_count;
    bool m_cools;
    std::uint32_t m_key;
    const std::uint32_t* m_entries;
    const int* m_firsts;
    std::uint32_t* m_fireTop;   // the fire buffer's word of (0, 0): rows are stored bottom-up
    std::uint32_t* m_shadowTop; // the same word of the copy
    std::array<Move, 10> m_moves; // the eight random moves, then directed even and odd
    std::array<Move, 8> m_again;  // the centre's second draw
    Divisor m_cooling, m_moveDraw, m_eight, m_hundred, m_fifty;
    const Divisor* m_byU; // remainders by u + 1 for the put-out draw v
};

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

// Whether the eight cells from `cells` are all empty and off the burning area.
template <typename Cell>
bool AllIdle(const Cell* cells)
{
    constexpr int kWords = int(8 * sizeof(Cell) / sizeof(std::uint64_t));
    std::uint64_t pattern = 0;
    for (std::size_t i = 0; i < sizeof(std::uint64_t) / sizeof(Cell); ++i)
        pattern = (pattern << (8 * sizeof(Cell))) | Cells<Cell>::kEmpty;
    std::uint64_t differ = 0;
    for (int i = 0; i < kWords; ++i) {
        std::uint64_t word;
        std::memcpy(&word, reinterpret_cast<const char*>(cells) + i * 8, 8);
        differ |= word ^ pattern;
    }
    return differ == 0;
}

// One pixel's visit; Centre is the centre direction, whose directed draws draw again.
template <typename Cell, bool Centre>
inline void Visit(const Frame& f, Cell* cells, std::ptrdiff_t at, int x, int y, DrawBatch& draws)
{
    using C = Cells<Cell>;
    const Cell cell = cells[at];
    if (cell == C::kEmpty)
        return; // empty and not burning: no draw
    draws.Reserve(DrawBatch::kMostPerPixel);
    const Cell kind = Cell(cell & ~C::kBurning);
    int taken = 0;
    int index;
    if (kind == C::kEmpty) {
        index = 0; // burning area without flame: ignite
    } else if (kind == C::kStranger) {
        index = f.m_count - 1;
    } else {
        index = int(kind) + 1;
        if (f.m_cools) {
            index += int(f.m_cooling.Of(draws.Peek(0)));
            taken = 1;
        }
    }
    const std::uint32_t r = f.m_moveDraw.Of(draws.Peek(taken++));
    const Move* move = &f.m_moves[r < 8 ? r : 8 + (r & 1)];
    if constexpr (Centre) {
        if (r >= 8)
            move = &f.m_again[f.m_eight.Of(draws.Peek(taken++))];
    }
    // Outside the picture, or cooled past the end (or no entry at all): nothing passes on.
    if (unsigned(x + move->m_dx) >= unsigned(f.m_width) || unsigned(y + move->m_dy) >= unsigned(f.m_height) ||
        unsigned(index) >= unsigned(f.m_count)) {
        draws.Take(taken);
        return;
    }
    Cell* target = cells + at + move->m_cell;
    const Cell old = *target;
    std::uint32_t passed = f.m_entries[index];
    Cell code = passed == f.m_key ? C::kEmpty : Cell(f.m_firsts[index]);
    if (old & C::kBurning) {
        // Over the burning area the flame is put out more than half of the time. v is
        // u mod 1 = 0 without a draw when u is 0.
        const std::uint32_t u = f.m_hundred.Of(draws.Peek(taken));
        const std::uint32_t v = f.m_byU[u].Of(draws.Peek(taken + 1));
        taken += 1 + (u != 0);
        const std::uint32_t w = f.m_fifty.Of(draws.Peek(taken++));
        if (v <= w) {
            passed = f.m_key;
            code = C::kEmpty;
        }
    }
    draws.Take(taken);
    *target = Cell((old & C::kBurning) | code);
    const std::ptrdiff_t word = std::ptrdiff_t(x) - std::ptrdiff_t(y) * f.m_width + move->m_word;
    f.m_fireTop[word] = passed;
    f.m_shadowTop[word] = passed;
}

template <typename Cell, bool Centre>
void Visit(const Frame& f, Cell* cells, DrawBatch& draws)
{
    const int width = f.m_width, height = f.m_height;
    for (int x = 0; x < width; ++x) {
        const std::ptrdiff_t column = std::ptrdiff_t(x) * height;
        int y = 0;
        // Eight at a time: a run of idle cells is passed over at once. Only the visit of a
        // cell in the run could change a later one, and idle cells change nothing.
        for (; y + 8 <= height; y += 8) {
            if (AllIdle(cells + column + y))
                continue;
            for (int i = 0; i < 8; ++i)
                Visit<Cell, Centre>(f, cells, column + y + i, x, y + i, draws);
        }
        for (; y < height; ++y)
            Visit<Cell, Centre>(f, cells, column + y, x, y, draws);
    }
}

// The map of cells and the copy of the fire buffer it was made beside.
class BurnMap {
public:
    // Makes the map again unless it still describes these surfaces and this gradient.
    // False when its memory cannot be had.
    bool Prepare(const CFlame& flame, const GradientIndex& gradient, bool gradientChanged, bool wide)
    {
        const int width = flame.m_fire.m_width, height = flame.m_fire.m_height;
        const std::size_t pixels = std::size_t(width) * std::size_t(height);
        const std::uint32_t key = WordOf(flame.m_keyColor);
        if (pixels != m_pixels || wide != m_wide) {
            Release();
            if (flame::s_refuseBurnMap)
                return false;
            m_shadow.reset(new (std::nothrow) std::uint32_t[pixels]);
            if (wide)
                m_wideCells.reset(new (std::nothrow) std::uint32_t[pixels]);
            else
                m_narrowCells.reset(new (std::nothrow) std::uint16_t[pixels]);
            if (!m_shadow || (!m_wideCells && !m_narrowCells)) {
                Release();
                return false;
            }
            m_pixels = pixels;
            m_wide = wide;
        }
        const bool same = !gradientChanged && m_fire == flame.m_fire.m_hBitmap &&
                          m_burning == flame.m_burning.m_hBitmap && m_width == width && m_height == height &&
                          m_key == key && std::memcmp(m_shadow.get(), flame.m_fire.m_bits, pixels * 4) == 0;
        if (same)
            return true;
        std::memcpy(m_shadow.get(), flame.m_fire.m_bits, pixels * 4);
        if (wide)
            Make(m_wideCells.get(), flame, gradient, key);
        else
            Make(m_narrowCells.get(), flame, gradient, key);
        m_fire = flame.m_fire.m_hBitmap;
        m_burning = flame.m_burning.m_hBitmap;
        m_width = width;
        m_height = height;
        m_key = key;
        return true;
    }
    std::uint16_t* NarrowCells() { return m_narrowCells.get(); }
    std::uint32_t* WideCells() { return m_wideCells.get(); }
    std::uint32_t* Shadow() { return m_shadow.get(); }

private:
    void Release()
    {
        m_shadow.reset();
        m_narrowCells.reset();
        m_wideCells.reset();
        m_pixels = 0;
        m_fire = nullptr;
    }

    // Surfaces store rows bottom-up: row y is stored row height - 1 - y. The map is
    // column-major, so blocks of rows and columns go through the cache together.
    template <typename Cell>
    static void Make(Cell* cells, const CFlame& flame, const GradientIndex& gradient, std::uint32_t key)
    {
        using C = Cells<Cell>;
        constexpr int kBlock = 16;
        const int width = flame.m_fire.m_width, height = flame.m_fire.m_height;
        const auto* fire = reinterpret_cast<const std::uint32_t*>(flame.m_fire.m_bits);
        const auto* burning = reinterpret_cast<const std::uint32_t*>(flame.m_burning.m_bits);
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
                            kind = found >= 0 ? Cell(found) : C::kStranger;
                        }
                        const bool burns = (burning[row + x] & kColorBits) != key;
                        cells[std::ptrdiff_t(x) * height + y] = Cell(kind | (burns ? C::kBurning : 0));
                    }
                }
            }
        }
    }

    std::unique_ptr<std::uint32_t[]> m_shadow;
    std::unique_ptr<std::uint16_t[]> m_narrowCells;
    std::unique_ptr<std::uint32_t[]> m_wideCells;
    std::size_t m_pixels = 0;
    bool m_wide = false;
    HBITMAP m_fire = nullptr;
    HBITMAP m_burning = nullptr;
    int m_width = 0, m_height = 0;
    std::uint32_t m_key = 0;
};

} // namespace

namespace flame {
bool s_refuseBurnMap = false;
} // namespace flame

void CFlame::BurnStep(int step, int direction, int strength)
{
    static GradientIndex s_gradient;
    static BurnMap s_map;
    const bool gradientChanged = s_gradient.Update(m_gradient);
    const int width = m_image.m_width, height = m_image.m_height;
    const int count = s_gradient.Count();
    const bool wide = count > Cells<std::uint16_t>::kMostEntries;
    if (!s_map.Prepare(*this, s_gradient, gradientChanged, wide)) {
        BurnDirect(step, direction, strength);
        return;
    }

    Frame f{};
    f.m_width = width;
    f.m_height = height;
    f.m_count = count;
    f.m_cools = step >= 1;
    f.m_key = WordOf(m_keyColor);
    f.m_entries = s_gradient.Words();
    f.m_firsts = s_gradient.Firsts();
    f.m_fireTop = reinterpret_cast<std::uint32_t*>(m_fire.m_bits) + std::ptrdiff_t(height - 1) * width;
    f.m_shadowTop = s_map.Shadow() + std::ptrdiff_t(height - 1) * width;
    const auto moveOf = [&](int dx, int dy) {
        return Move{std::ptrdiff_t(dx) * height + dy, std::ptrdiff_t(dx) - std::ptrdiff_t(dy) * width, dx, dy};
    };
    for (int r = 0; r < 8; ++r)
        f.m_again[std::size_t(r)] = f.m_moves[std::size_t(r)] = moveOf(kRandomDx[r], kRandomDy[r]);
    for (int parity = 0; parity < 2; ++parity) {
        int dx, dy;
        DirectedSteps(direction, parity != 0, dx, dy);
        f.m_moves[std::size_t(8 + parity)] = moveOf(dx, dy);
    }
    f.m_cooling = Divisor::For(std::int64_t(step) + 1);
    f.m_moveDraw = Divisor::For(std::int64_t(std::clamp(strength, 0, kMaxStrength)) + 8);
    f.m_eight = Divisor::For(8);
    f.m_hundred = Divisor::For(101);
    f.m_fifty = Divisor::For(51);
    f.m_byU = DivisorsByU().data();

    DrawBatch draws(crt::RandState(), s_randomSeeded);
    const bool centre = direction == 4;
    if (wide)
        centre ? Visit<std::uint32_t, true>(f, s_map.WideCells(), draws)
               : Visit<std::uint32_t, false>(f, s_map.WideCells(), draws);
    else
        centre ? Visit<std::uint16_t, true>(f, s_map.NarrowCells(), draws)
               : Visit<std::uint16_t, false>(f, s_map.NarrowCells(), draws);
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
