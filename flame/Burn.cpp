// The burn step. It visits the picture column by column, top to bottom, so pixels written
// below or in later columns act again in the same frame; its draws, their order and their
// count are those of RandomUpTo and StepPoint.
//
// The visit runs over a column-major map of cells, one per pixel, that says what the
// pixel is to the burn step: empty, a flame of a given gradient position, or a flame of a
// colour in no entry, and whether it lies on the burning area; beside it, for each pixel,
// which of its neighbours lie inside the picture and which on the burning area. The map
// is kept from frame to frame; when the fire buffer (by its version), the burning surface,
// the key colour or the gradient are not what the map was made from, it is made again.
// The visit writes the cells and the pixel words of the fire buffer; where a helper
// thread composes behind the visit (Behind.h), it reads the words the visit wrote.
//
// The draws come from batches worked out ahead (flame/Draws.h), on another thread where
// there is one, so a pixel never waits for the generator. What changes at random from
// pixel to pixel (whether a pixel ignites or cools, whether it is put out) is worked out
// without branches.

#include "flame/FastStep.h"
#include "flame/Flame.h"

#include "platform/kernel/Crt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>

namespace flame {

namespace {

// Everything one frame's visit reads, fixed for the frame.
struct Scan {
    int m_width, m_height, m_count;
    const std::uint64_t* m_passes; // by entry, what it writes (GradientIndex::Passes)
    std::uint32_t* m_fire; // the fire buffer's words, rows bottom-up
    std::uint8_t* m_marks; // the groups' (BurnMap.h)
    // Most pixels lie away from the edges of the picture and of the burning area
    // (BurnMap::MostlySurrounded): groups of them are worth looking for.
    bool m_surrounded;
    // By a pixel's row in its group and by neighbour, what the neighbour is from the
    // group's first pixel: all three from one entry, each at a fixed place in it.
    struct Steps {
        std::int32_t m_cell; // from the pixel's spot in the column-major map
        std::int32_t m_word; // from the group's first word in the bottom-up rows
        std::int32_t m_mark; // from the group's mark to that of the neighbour's group
        std::int32_t m_unused;
    };
    std::array<Steps, mark::kRows * (kSelf + 1)> m_steps;
};

// The eight spots from `spots` as words, folded by `fold` from `from`.
template <typename Cell, typename Fold>
std::uint64_t Folded(const Spot<Cell>* spots, std::uint64_t from, Fold fold)
{
    for (std::size_t i = 0; i < 8 * sizeof(Spot<Cell>); i += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, reinterpret_cast<const char*>(spots) + i, sizeof word);
        from = fold(from, word);
    }
    return from;
}

// Whether the eight spots from `spots` are all idle (cell 0).
template <typename Cell>
bool AllIdle(const Spot<Cell>* spots)
{
    static_assert(Cells<Cell>::kEmpty == 0 && sizeof(Spot<Cell>) == 2 * sizeof(Cell));
    constexpr std::uint64_t kCellBits = sizeof(Cell) == 2 ? 0x0000FFFF0000FFFFu : 0x00000000FFFFFFFFu;
    return (Folded(spots, 0, std::bit_or<>()) & kCellBits) == 0;
}

// Whether every neighbour of each of the eight spots from `spots` lies inside the picture
// and on the burning area.
template <typename Cell>
bool AllSurrounded(const Spot<Cell>* spots)
{
    using S = Spot<Cell>;
    // Both sets of eight neighbours of each spot in a word.
    constexpr std::uint64_t kOne = (std::uint64_t(0xFF) << S::kInsideShift) | (std::uint64_t(0xFF) << S::kBurningShift);
    constexpr std::uint64_t kAround = sizeof(Cell) == 2 ? kOne | kOne << 32 : kOne;
    return (Folded(spots, ~std::uint64_t(0), std::bit_and<>()) & kAround) == kAround;
}

// The visit of every pixel. Centre is the centre direction, whose directed draws draw
// again among the eight; Cooling is a step of 1 or more, which draws the cooling.
template <typename Cell, typename Role, bool Centre, bool Cooling>
[[gnu::noinline]] void Visit(const Scan& f, Spot<Cell>* spots, DrawBatch& draws, Behind& behind)
{
    using R = draw::Bits<Role>;
    static_assert(!Centre || R::kTwoMovesBit, "a plan that draws again has no roles in bytes");
    using C = Cells<Cell>;
    using S = Spot<Cell>;
    const int width = f.m_width, height = f.m_height;
    const std::uint32_t count = std::uint32_t(f.m_count);
    const std::uint64_t* const passes = f.m_passes;
    const auto steps = f.m_steps;
    std::uint32_t* const fire = f.m_fire;
    const bool surrounded = f.m_surrounded;
    // The read position is kept here, as a pointer in a register, and handed back to the
    // batch for refills.
    const Role* roles = nullptr;
    const Role* next = nullptr;
    const Role* end = nullptr;
    const auto taken = [&] { return roles ? (next - roles) - draws.Next() : 0; };
    const auto reserve = [&](std::ptrdiff_t wanted) {
        if (end - next < wanted) [[unlikely]] {
            draws.Take(taken());
            draws.Reserve(std::size_t(wanted));
            roles = draws.Roles().template Of<Role>();
            next = roles + draws.Next();
            end = roles + draws.End();
        }
    };
    // The pixel's spot, by address, and the word of its group's first pixel in the fire
    // buffer: the neighbour's spot, word and mark are a fixed step away by the pixel's row
    // in the group (`row`), so one table serves the unrolled rows. The spot comes in a
    // register: the pixel above may have written its cell, which it then writes into
    // `below` as well, so that no pixel waits for the last one's store. `mark` is the
    // pixel's group's.
    constexpr std::uint32_t kBelow = 4; // the neighbour (0, 1)
    static_assert(kNeighbours[kBelow].dx == 0 && kNeighbours[kBelow].dy == 1);
    using Word = typename S::Word;
    constexpr Word kCellMask = Word(Cell(~Cell(0)));
    // Surrounded: every neighbour of the pixel lies inside the picture and burns, so the
    // pixel need not ask where its neighbour lies.
    const auto visit = [&]<bool Surrounded>(S* spotAt, std::uint32_t* groupWord, Word spot, Word& below,
                                            std::uint8_t* mark, int row) {
        const Cell cell = Cell(spot);
        if (cell == C::kEmpty)
            return; // empty and not burning: no draw
        // A flame cools by 1 + RandomUpTo(step); any other pixel passes its position on.
        std::uint32_t index = std::uint32_t(spot & C::kPosition);
        if constexpr (Cooling) {
            const std::uint32_t cools = std::uint32_t(spot >> C::kCoolsShift) & 1;
            index += (*next & R::kCoolingBits) * cools;
            next += cools;
        }
        const std::uint32_t move = *next++;
        std::uint32_t neighbour = (move >> R::kUpper) & R::kNeighbourBits;
        if constexpr (Centre) {
            next += (move & R::kTwoMovesBit) ? 1 : 0;
            neighbour &= 7;
        }
        // Outside the picture, or cooled past the end (or no entry at all): nothing passes on.
        if ((!Surrounded && !((spot >> (S::kInsideShift + neighbour)) & 1)) || index >= count)
            return;
        const Scan::Steps& step = steps[std::size_t(row) * (kSelf + 1) + neighbour];
        // Over the burning area the flame is put out more than half of the time. Whether the
        // neighbour burns is a branch, mostly the same for pixels near each other; whether
        // the flame is put out, a coin toss, picks one of the entry's passes by its mark.
        const std::uint64_t* const entry = passes + std::size_t(index) * kPassesAnEntry;
        std::uint64_t pass;
        if (Surrounded || ((spot >> (S::kBurningShift + neighbour)) & 1)) {
            const std::uint32_t putOut = *next;
            next += 2 + std::ptrdiff_t((putOut >> R::kThreeDrawsAt) & 1);
            pass = entry[kPassOntoBurning + ((putOut >> R::kPutOutAt) & 1)];
        } else {
            pass = entry[kPassOnto];
        }
        const Cell written = Cell(pass >> 32);
        spotAt[step.m_cell].m_cell = written;
        if (neighbour == kBelow)
            below = (below & ~kCellMask) | Word(written);
        mark[step.m_mark] = mark::kWritten;
        groupWord[step.m_word] = std::uint32_t(pass);
    };
    static_assert(mark::kRows == 8);
    const std::uintptr_t nextColumn = std::uintptr_t(height) * sizeof(S);
    const std::uintptr_t groupRows = std::uintptr_t(mark::kRows) * std::uintptr_t(width) * sizeof(std::uint32_t);
    for (int x = 0; x < width; ++x) {
        S* spotAt = spots + std::ptrdiff_t(x) * height;
        // The word of (x, 0), rows up. Held as an address, as it moves one group past the
        // last row: it becomes a pointer only for the rows of the picture.
        std::uintptr_t word = reinterpret_cast<std::uintptr_t>(fire + (std::ptrdiff_t(height - 1) * width + x));
        const auto wordAt = [](std::uintptr_t at) { return reinterpret_cast<std::uint32_t*>(at); };
        std::uint8_t* mark = f.m_marks + x;
        int y = 0;
        // A group at a time: one that may not be active is passed over unread, and one
        // found idle is passed over at once. Only the visit of a cell in the group could
        // change a later one, and idle cells change nothing.
        for (; y + 8 <= height; y += 8, spotAt += 8, word -= groupRows, mark += width) {
            if (!(*mark & mark::kActive))
                continue;
            // The same group of the next column, asked for a column ahead: its spots are
            // read and written then, and a frame's first touch of them misses every cache
            // on a machine whose caches are emptied between ticks. An address, as the
            // last column has none.
            __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(spotAt) + nextColumn), 1);
            if (AllIdle(spotAt)) {
                *mark = std::uint8_t(*mark & ~mark::kActive);
                continue;
            }
            reserve(kMostDrawsAhead);
            // Each pixel reads the spot below before its own writes, which may change that
            // cell (and then `below` too); no pixel above it reaches it. Two spots in
            // registers, not eight, leave the visit's own in theirs. The last pixel's spot
            // below is the next group's, read when that group is. Inside the burning area,
            // away from its edges and the picture's, no pixel asks where its neighbour is.
            const auto pixels = [&]<bool Surrounded>() {
                Word spot = S::Load(spotAt);
#pragma GCC unroll 8
                for (int i = 0; i < 8; ++i) {
                    Word below = i < 7 ? S::Load(spotAt + i + 1) : 0;
                    visit.template operator()<Surrounded>(spotAt + i, wordAt(word), spot, below, mark, i);
                    spot = below;
                }
            };
            surrounded && AllSurrounded(spotAt) ? pixels.template operator()<true>() : pixels.template operator()<false>();
        }
        // A shorter last group, one by one.
        if (y < height && (*mark & mark::kActive)) {
            if (std::all_of(spotAt, spotAt + (height - y), [](const S& s) { return s.m_cell == C::kEmpty; })) {
                *mark = std::uint8_t(*mark & ~mark::kActive);
            } else {
                // The generator is seeded at the first draw: no batch for a tail of idle cells.
                reserve(kMostDrawsAhead);
                for (int row = 0; y < height; ++y, ++row, ++spotAt) {
                    Word below = 0;
                    visit.template operator()<false>(spotAt, wordAt(word), S::Load(spotAt), below, mark, row);
                }
            }
        }
        behind.Visited(x + 1);
    }
    draws.Take(taken());
}

} // namespace

DrawPlan PlanFor(int step, int direction, int strength)
{
    // The neighbour of a directed draw, by the parity of the number drawn; the centre
    // draws again instead.
    const auto directed = [direction](bool odd) {
        if (direction == kCentre)
            return kDrawAgain;
        const Move move = kDirectedMoves[direction][odd ? 1 : 0];
        for (int k = 0; k < kSelf; ++k)
            if (kNeighbours[std::size_t(k)].dx == move.dx && kNeighbours[std::size_t(k)].dy == move.dy)
                return std::uint16_t(k);
        return std::uint16_t(kSelf);
    };
    DrawPlan plan;
    plan.m_cooling = LaneDivisor::For(std::int64_t(step) + 1);
    plan.m_move = LaneDivisor::For(std::int64_t(std::clamp(strength, 0, kMaxStrength)) + 8);
    plan.m_evenNeighbour = directed(false);
    plan.m_oddNeighbour = directed(true);
    return plan;
}

// What one thread does in a frame's worth of the frame timer (10 ms), with room for the
// painting around it: about four million draws (a full-HD photo takes nine), or the
// composition of a 4K picture.
constexpr std::uint64_t kHeavyDraws = 4'000'000;
constexpr std::int64_t kHeavyPixels = 3840 * 2160;

int FastStep::Hire(int wanted)
{
    // Asked once for each larger number, so that a system that refuses threads is not
    // asked again every frame.
    if (wanted > m_hiredFor) {
        m_hiredFor = wanted;
        m_crew.reset();
        m_crew.reset(new (std::nothrow) Crew(wanted));
    }
    return std::min(wanted, m_crew ? m_crew->Helpers() : 0);
}

// Helper 0 works the draws out ahead, and then, unless helper 1 composes behind the visit,
// composes a share of the rows after it.
void FastStep::Help(void* step, int helper)
{
    FastStep& self = *static_cast<FastStep*>(step);
    if (helper >= self.m_helpers)
        return; // not needed this frame
    if (helper == 0) {
        self.m_draws.Produce(); // returns once the visit is over
        self.m_behind.Join();
    } else if (helper == 1) {
        self.m_behind.Serve();
    }
}

FastStep::Made FastStep::Frame(CFlame& flame, int step, int direction, int strength, const Output& output)
{
    const std::uint32_t key = platform::gdi::ColorToWord(flame.m_keyColor);
    const bool gradientChanged = m_gradient.Update(flame.m_gradient, key);
    const int width = flame.m_image.m_width, height = flame.m_image.m_height;
    const int count = m_gradient.Count();
    const bool wide = count > Cells<std::uint16_t>::kMostEntries;
    // A direction outside the nine leaves a directed draw where it is, which the map's
    // eight neighbours do not hold: the straight step serves it.
    if (direction < 0 || direction >= kDirections || !m_draws.Allocate() ||
        !m_map.Prepare(flame, m_gradient, gradientChanged, wide))
        return Made::Nothing;

    Scan f{};
    f.m_width = width;
    f.m_height = height;
    f.m_count = count;
    f.m_passes = wide ? m_gradient.Passes<std::uint32_t>() : m_gradient.Passes<std::uint16_t>();
    for (std::size_t k = 0; k <= kSelf; ++k) {
        const std::int32_t cellStep = kNeighbours[k].dx * height + kNeighbours[k].dy;
        const std::int32_t wordStep = kNeighbours[k].dx - kNeighbours[k].dy * width;
        for (int row = 0; row < mark::kRows; ++row) {
            const int band = row + kNeighbours[k].dy < 0 ? -1 : row + kNeighbours[k].dy >= mark::kRows ? 1 : 0;
            Scan::Steps& steps = f.m_steps[std::size_t(row) * (kSelf + 1) + k];
            steps.m_cell = cellStep;
            // In 64 bits: the rows a short picture lacks are never visited, and their steps
            // may not fit; those of its rows do, as they stay inside the buffer.
            steps.m_word = std::int32_t(std::int64_t(wordStep) - std::int64_t(row) * width);
            steps.m_mark = kNeighbours[k].dx + band * width;
        }
    }
    const bool centre = direction == kCentre, cools = step >= 1;
    const DrawPlan plan = PlanFor(step, direction, strength);
    // Helpers save the visit's thread work but cost more in all, moving the draws and the
    // fire buffer's words from core to core: the draws' helper serves frames too heavy for
    // one thread to keep up with the frame timer, unless told to serve every frame. The
    // composing helper reads on its core the words the visit has just written on another,
    // which costs more than composing them after the visit: it serves only when asked for.
    const bool heavy = m_lastDraws >= kHeavyDraws || std::int64_t(width) * height >= kHeavyPixels;
    const int helpers = Hire((FrameThreadsForced() || heavy) ? FrameThreads() - 1 : 0);
    m_helpers = helpers;
    const bool producer = helpers >= 1, composer = helpers >= 2;
    DrawBatch& draws = m_draws;
    draws.Start(crt::RandState(), s_randomSeeded, plan, producer);

    Composition composition;
    const std::uint64_t before = platform::gdi::TargetVersion(output.m_hdc);
    const bool composes = composition.For(flame, output.m_hdc, output.m_left, output.m_top, output.m_onlyFlame,
                                          output.m_transparency, m_mixture);
    const bool onlyChanged = composes && m_hasComposed && composition.Continues(m_composed, before);
    void* spots = wide ? static_cast<void*>(m_map.SpotsOf<std::uint32_t>())
                       : static_cast<void*>(m_map.SpotsOf<std::uint16_t>());
    auto* fire = reinterpret_cast<std::uint32_t*>(flame.m_fire.m_bits);
    f.m_fire = fire;
    f.m_marks = m_map.Marks();
    f.m_surrounded = m_map.MostlySurrounded();
    m_behind.Start(width, composes ? &composition : nullptr, m_map.Marks(), onlyChanged, composer, producer);
    if (helpers > 0)
        m_crew->Start(&FastStep::Help, this);

    const auto visit = [&](auto* cells) {
        using Cell = std::remove_pointer_t<decltype(cells)>;
        auto* at = reinterpret_cast<Spot<Cell>*>(spots);
        const auto words = [&]<bool Centre, bool Cooling>() {
            const auto as = [&]<typename Role>() { Visit<Cell, Role, Centre, Cooling>(f, at, draws, m_behind); };
            const int bytes = plan.RoleBytes();
            if constexpr (!Centre)
                if (bytes == 1)
                    return as.template operator()<std::uint8_t>();
            bytes == 2 ? as.template operator()<std::uint16_t>() : as.template operator()<std::uint32_t>();
        };
        if (centre)
            cools ? words.template operator()<true, true>() : words.template operator()<true, false>();
        else
            cools ? words.template operator()<false, true>() : words.template operator()<false, false>();
    };
    wide ? visit(static_cast<std::uint32_t*>(nullptr)) : visit(static_cast<std::uint16_t*>(nullptr));
    draws.Finish();
    m_behind.Finish();
    if (helpers > 0)
        m_crew->Wait();
    m_lastDraws = draws.Taken();
    crt::RandState() = draws.State();
    s_randomSeeded = draws.Seeded();
    if (composes) {
        m_composed = composition;
        m_hasComposed = true;
    }
    return composes ? Made::Composed : Made::Burnt;
}

} // namespace flame
