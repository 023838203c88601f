#pragma once
// The random draws of the burn step, made cheap: the generator's states worked out ahead
// in batches, each with its move (the remainder the frame asks of most draws), so that
// taking a draw is a load; other remainders without a division. The frame step and its
// draw-floor benchmark share them.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace flame {

// Exact remainders of a 15-bit draw by any divisor up to 2^16, without a division: for
// numbers and divisors up to 2^16, ((M × r mod 2^32) × d) >> 32 with M = 2^32 / d + 1 is
// r mod d. Divisors past the draws' range act as 2^16, which leaves every draw as it is.
struct Divisor {
    std::uint32_t m_multiplier = 0;
    std::uint32_t m_divisor = 1;

    static constexpr Divisor For(std::int64_t divisor)
    {
        Divisor d;
        d.m_divisor = std::uint32_t(std::clamp<std::int64_t>(divisor, 1, 0x10000));
        d.m_multiplier = std::uint32_t(0xFFFFFFFFu / d.m_divisor + 1); // 0 for 1: every remainder is 0
        return d;
    }
    constexpr std::uint32_t Of(std::uint32_t value) const
    {
        const std::uint32_t low = m_multiplier * value;
        return std::uint32_t((std::uint64_t(low) * m_divisor) >> 32);
    }
};

// The same remainders in 16-bit arithmetic, so that a batch works out many at once: for
// r < 2^15 and 2 <= d < 2^15, with l = ceil(log2 d) and m = ceil(2^(15 + l) / d) < 2^16,
// r / d is (r × m) >> (15 + l). A divisor of 1 leaves 0; one of 2^15 or more leaves r.
struct LaneDivisor {
    std::uint16_t m_magic = 0;
    std::uint16_t m_shift = 0;
    std::uint16_t m_divisor = 1;
    std::uint16_t m_keep = 0;      // all ones where the remainder is the number itself
    std::uint16_t m_take = 0xFFFF; // all ones where it is worked out

    static LaneDivisor For(std::int64_t divisor);
    std::uint16_t Of(std::uint16_t value) const
    {
        const std::uint16_t quotient = std::uint16_t(std::uint16_t((std::uint32_t(value) * m_magic) >> 16) >> m_shift);
        const std::uint16_t remainder = std::uint16_t(value - quotient * m_divisor);
        return std::uint16_t((value & m_keep) | (remainder & m_take));
    }
};

// What the burn step asks of the draws of one frame.
struct DrawPlan {
    LaneDivisor m_move; // strength + 8
    // The neighbour of a move draw of 8 or more, for an even and an odd number; below 8 the
    // neighbour is the number itself.
    std::uint16_t m_evenNeighbour = 0, m_oddNeighbour = 0;
};

// The program's generator (state × 214013 + 2531011, draws are bits 16..30), run ahead:
// each batch works out many states at once, each from one well before it, and for each
// state the neighbour it names as a move draw, so a draw never waits for the arithmetic
// of the draw before it. Seeded from the tick count when the first batch is made, which is when
// the first draw is taken.
class DrawBatch {
public:
    // The most draws one pixel of the burn step takes.
    static constexpr int kMostPerPixel = 6;

    DrawBatch() = default;
    DrawBatch(const DrawBatch&) = delete;
    DrawBatch& operator=(const DrawBatch&) = delete;

    // Room for `ahead` draws past the read position; false when its memory cannot be had.
    bool Allocate(std::size_t ahead);
    // Starts the frame's draws from the generator's state.
    void Start(std::uint32_t state, bool seeded, const DrawPlan& plan);

    // Makes sure `count` (at most the room asked for) draws are ready past the read position.
    void Reserve(std::size_t count)
    {
        if (std::size_t(m_end - m_next) < count) [[unlikely]]
            Refill();
    }
    // The draw `ahead` places past the read position: the number 0..32767 itself, and the
    // neighbour it names as a move draw.
    std::uint32_t Value(std::ptrdiff_t ahead) const { return m_values[m_next + ahead]; }
    std::uint32_t Neighbour(std::ptrdiff_t ahead) const { return m_neighbour[m_next + ahead]; }
    void Take(std::ptrdiff_t count) { m_next += count; }
    // The same, for a loop that keeps its own read position: draws from the read position on.
    const std::uint16_t* Values() const { return &m_values[m_next]; }
    const std::uint16_t* Neighbours() const { return &m_neighbour[m_next]; }
    std::ptrdiff_t Ready() const { return m_end - m_next; }

    // The generator's state after the last draw taken, and whether it has been seeded.
    std::uint32_t State() const { return m_next == 0 ? m_before : m_states[m_next - 1]; }
    bool Seeded() const { return m_seeded; }

private:
    static constexpr std::size_t kBatch = 4096;

    void Refill();

    std::size_t m_room = 0;
    std::unique_ptr<std::uint32_t[]> m_states;
    std::unique_ptr<std::uint16_t[]> m_values, m_neighbour;
    std::ptrdiff_t m_next = 0, m_end = 0;
    std::uint32_t m_before = 0; // the state before m_states[0]
    bool m_seeded = false;
    DrawPlan m_plan;
};

} // namespace flame
