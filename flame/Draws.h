#pragma once
// The random draws of the burn step, made cheap: the generator's states worked out ahead
// in batches, and exact remainders without a division. The frame step and its draw-floor
// benchmark share them, so that the floor costs what the frame's draws cost.

#include "platform/kernel/Kernel.h"

#include <algorithm>
#include <cstdint>

namespace flame {

// Exact remainders of a 15-bit draw by a divisor fixed for the frame, without a division:
// for numbers and divisors up to 2^16, ((M × r mod 2^32) × d) >> 32 with M = 2^32 / d + 1
// is r mod d. Divisors past the draws' range act as 2^16, which leaves every draw as it is.
struct Divisor {
    std::uint32_t m_multiplier = 0;
    std::uint32_t m_divisor = 1;

    static Divisor For(std::int64_t divisor)
    {
        Divisor d;
        d.m_divisor = std::uint32_t(std::clamp<std::int64_t>(divisor, 1, 0x10000));
        d.m_multiplier = std::uint32_t(0xFFFFFFFFu / d.m_divisor + 1); // 0 for 1: every remainder is 0
        return d;
    }
    std::uint32_t Of(std::uint32_t value) const
    {
        const std::uint32_t low = m_multiplier * value;
        return std::uint32_t((std::uint64_t(low) * m_divisor) >> 32);
    }
};

// The program's generator (state × 214013 + 2531011, draws are bits 16..30), run ahead:
// each batch works out eight states at a time from the eight before them, so a draw is a
// load and never waits for the multiply of the draw before it. Seeded from the tick count
// when the first batch is made, which is when the first draw is taken.
class DrawBatch {
public:
    // The most draws one pixel of the burn step takes.
    static constexpr int kMostPerPixel = 6;

    DrawBatch(std::uint32_t state, bool seeded) : m_before(state), m_seeded(seeded) {}
    DrawBatch(const DrawBatch&) = delete;
    DrawBatch& operator=(const DrawBatch&) = delete;

    // Makes sure `count` (at most kMostPerPixel) draws are ready past the read position.
    void Reserve(int count)
    {
        if (m_end - m_next < count) [[unlikely]]
            Refill();
    }
    // The draw `ahead` places past the read position, a number 0..32767.
    std::uint32_t Peek(int ahead) const { return (m_next[ahead] >> 16) & 0x7FFF; }
    void Take(int count) { m_next += count; }

    // The generator's state after the last draw taken, and whether it has been seeded.
    std::uint32_t State() const { return m_next == m_states ? m_before : m_next[-1]; }
    bool Seeded() const { return m_seeded; }

private:
    static constexpr int kLanes = 8;
    static constexpr int kBatch = 1024;
    static constexpr std::uint32_t kMultiplier = 214013u, kIncrement = 2531011u;

    void Refill()
    {
        if (!m_seeded) {
            m_before = GetTickCount();
            m_seeded = true;
        }
        // The draws not yet taken move to the front; the new batch follows them.
        const int kept = int(m_end - m_next);
        m_before = State();
        std::copy(m_next, m_end, m_states);
        std::uint32_t* out = m_states + kept;
        std::uint32_t previous = kept ? out[-1] : m_before;
        for (int i = 0; i < kLanes; ++i)
            out[i] = previous = previous * kMultiplier + kIncrement;
        // Eight steps at once: s + 8 = A8 × s + C8.
        std::uint32_t a8 = 1, c8 = 0;
        for (int i = 0; i < kLanes; ++i) {
            c8 = c8 * kMultiplier + kIncrement;
            a8 *= kMultiplier;
        }
        for (int i = kLanes; i < kBatch; ++i)
            out[i] = out[i - kLanes] * a8 + c8;
        m_next = m_states;
        m_end = out + kBatch;
    }

    std::uint32_t m_states[kBatch + kMostPerPixel];
    const std::uint32_t* m_next = m_states;
    const std::uint32_t* m_end = m_states;
    std::uint32_t m_before; // the state before m_states[0]
    bool m_seeded;
};

} // namespace flame
