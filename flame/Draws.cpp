#include "flame/Draws.h"

#include "platform/kernel/Kernel.h"

#include <new>

namespace flame {

namespace {

constexpr std::uint32_t kMultiplier = 214013u, kIncrement = 2531011u;
// States worked out at once: each from the one kLanes before it, so that several vectors of
// them are under way together instead of each waiting for the multiply of the last.
constexpr int kLanes = 32;

} // namespace

LaneDivisor LaneDivisor::For(std::int64_t divisor)
{
    LaneDivisor d;
    if (divisor <= 1) {
        d.m_take = 0;
    } else if (divisor >= 0x8000) {
        d.m_keep = 0xFFFF;
        d.m_take = 0;
    } else {
        int l = 0;
        while ((std::int64_t(1) << l) < divisor)
            ++l;
        d.m_magic = std::uint16_t(((std::int64_t(1) << (15 + l)) + divisor - 1) / divisor);
        d.m_shift = std::uint16_t(l - 1);
        d.m_divisor = std::uint16_t(divisor);
    }
    return d;
}

bool DrawBatch::Allocate(std::size_t ahead)
{
    const std::size_t room = ahead + kLanes + kBatch;
    if (room == m_room)
        return true;
    m_room = 0;
    m_states.reset(new (std::nothrow) std::uint32_t[room]);
    m_values.reset(new (std::nothrow) std::uint16_t[room]);
    m_neighbour.reset(new (std::nothrow) std::uint16_t[room]);
    if (!m_states || !m_values || !m_neighbour)
        return false;
    m_room = room;
    return true;
}

void DrawBatch::Start(std::uint32_t state, bool seeded, const DrawPlan& plan)
{
    m_before = state;
    m_seeded = seeded;
    m_plan = plan;
    m_next = m_end = 0;
}

namespace {

struct Lanes {
    std::uint32_t* states;
    std::uint16_t *values, *neighbour;
};

// Works out states [from + kLanes, to) from the ones kLanes before them, and the draws of states
// [from, to). Written for the compiler to run many lanes at once.
[[gnu::always_inline]] inline void Fill(const Lanes& lanes, std::ptrdiff_t from, std::ptrdiff_t to,
                                        const DrawPlan& plan)
{
    std::uint32_t aLanes = 1, cLanes = 0;
    for (int i = 0; i < kLanes; ++i) {
        cLanes = cLanes * kMultiplier + kIncrement;
        aLanes *= kMultiplier;
    }
    std::uint32_t* states = lanes.states;
    for (std::ptrdiff_t i = from + kLanes; i < to; ++i)
        states[i] = states[i - kLanes] * aLanes + cLanes;
    const LaneDivisor move = plan.m_move;
    const std::uint16_t even = plan.m_evenNeighbour, odd = plan.m_oddNeighbour;
    for (std::ptrdiff_t i = from; i < to; ++i) {
        const std::uint16_t value = std::uint16_t((states[i] >> 16) & 0x7FFF);
        lanes.values[i] = value;
        const std::uint16_t r = move.Of(value);
        const std::uint16_t directed = (r & 1) ? odd : even;
        lanes.neighbour[i] = r < 8 ? r : directed;
    }
}

[[gnu::target("avx2")]] void FillWide(const Lanes& lanes, std::ptrdiff_t from, std::ptrdiff_t to,
                                      const DrawPlan& plan)
{
    Fill(lanes, from, to, plan);
}

void FillNarrow(const Lanes& lanes, std::ptrdiff_t from, std::ptrdiff_t to, const DrawPlan& plan)
{
    Fill(lanes, from, to, plan);
}

const bool s_wide = __builtin_cpu_supports("avx2");

} // namespace

void DrawBatch::Refill()
{
    if (!m_seeded) {
        m_before = GetTickCount();
        m_seeded = true;
    }
    // The draws not yet taken move to the front; the new batch follows them.
    const std::ptrdiff_t kept = m_end - m_next;
    m_before = State();
    const auto keep = [&](auto& lanes) { std::copy(&lanes[m_next], &lanes[m_end], &lanes[0]); };
    keep(m_states);
    keep(m_values);
    keep(m_neighbour);
    // The first kLanes come one by one, the rest from them.
    const std::ptrdiff_t end = std::ptrdiff_t(m_room);
    std::uint32_t previous = kept ? m_states[kept - 1] : m_before;
    for (std::ptrdiff_t i = kept; i < kept + kLanes; ++i)
        m_states[i] = previous = previous * kMultiplier + kIncrement;
    const Lanes lanes{m_states.get(), m_values.get(), m_neighbour.get()};
    (s_wide ? FillWide : FillNarrow)(lanes, kept, end, m_plan);
    m_next = 0;
    m_end = end;
}

} // namespace flame
