#include "flame/Draws.h"

#include "platform/kernel/Kernel.h"

#include <new>

#include <immintrin.h>

namespace flame {

namespace {

constexpr std::uint32_t kMultiplier = 214013u, kIncrement = 2531011u;
// States worked out at once: each from the one kLanes before it, so that several vectors of
// them are under way together instead of each waiting for the multiply of the last.
constexpr int kLanes = int(DrawRoles::kLanes);

} // namespace

bool DrawBatch::Allocate()
{
    if (!m_roles)
        m_roles.reset(new (std::nothrow) DrawRoles);
    return m_roles != nullptr;
}

void DrawBatch::Start(std::uint32_t state, bool seeded, const DrawPlan& plan)
{
    m_before = state;
    m_seeded = seeded;
    m_plan = plan;
    m_next = m_end = m_filled = 0;
}

namespace {

constexpr std::ptrdiff_t kRoom = std::ptrdiff_t(DrawRoles::kRoom);

constexpr LaneDivisor kHundred = LaneDivisor::For(101), kFifty = LaneDivisor::For(51);

// Works out states [from + kLanes, kRoom) from the ones kLanes before them, and the numbers
// of states [from, kRoom). Written for the compiler to run many lanes at once.
[[gnu::always_inline]] inline void FillNumbers(DrawRoles& roles, std::ptrdiff_t from)
{
    std::uint32_t aLanes = 1, cLanes = 0;
    for (int i = 0; i < kLanes; ++i) {
        cLanes = cLanes * kMultiplier + kIncrement;
        aLanes *= kMultiplier;
    }
    std::uint32_t* states = roles.m_states;
    for (std::ptrdiff_t i = from + kLanes; i < kRoom; ++i)
        states[i] = states[i - kLanes] * aLanes + cLanes;
    std::uint16_t* numbers = roles.m_numbers;
    for (std::ptrdiff_t i = from; i < kRoom; ++i)
        numbers[i] = std::uint16_t((states[i] >> 16) & 0x7FFF);
}

// The roles of draws [from, to), one by one.
void FillRoles(DrawRoles& roles, std::ptrdiff_t from, std::ptrdiff_t to, const DrawPlan& plan)
{
    const std::uint16_t* numbers = roles.m_numbers;
    for (std::ptrdiff_t i = from; i < to; ++i) {
        const std::uint16_t number = numbers[i], next = numbers[i + 1], after = numbers[i + 2];
        roles.m_coolings[i] = plan.m_cooling.Of(number);
        const std::uint16_t r = plan.m_move.Of(number);
        const std::uint16_t named = r < 8 ? r : (r & 1) ? plan.m_oddNeighbour : plan.m_evenNeighbour;
        roles.m_moves[i] = named == kDrawAgain ? std::uint16_t(draw::kTwoMoves | (next & 7)) : named;
        const std::uint16_t u = kHundred.Of(number);
        const std::uint16_t w = u ? kFifty.Of(after) : kFifty.Of(next);
        roles.m_putOuts[i] = std::uint16_t((u ? 3 : 2) | u << draw::kUShift | w << draw::kWShift);
    }
}

[[gnu::target("avx2")]] inline __m256i Load(const std::uint16_t* from)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

[[gnu::target("avx2")]] inline void Store(std::uint16_t* to, __m256i value)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), value);
}

// The remainders of 16 numbers by a divisor from 2 to 2^15 - 1.
[[gnu::target("avx2")]] inline __m256i Remainders(__m256i numbers, const LaneDivisor& d)
{
    const __m256i high = _mm256_mulhi_epu16(numbers, _mm256_set1_epi16(std::int16_t(d.m_magic)));
    const __m256i quotient = _mm256_srl_epi16(high, _mm_cvtsi32_si128(d.m_shift));
    return _mm256_sub_epi16(numbers, _mm256_mullo_epi16(quotient, _mm256_set1_epi16(std::int16_t(d.m_divisor))));
}

// The same roles, 16 at a time. Divisors of 1 or of 2^15 and more, which the lanes do not
// work out, take the one-by-one way.
[[gnu::target("avx2")]] void FillWide(DrawRoles& roles, std::ptrdiff_t from, std::ptrdiff_t rolesFrom,
                                      const DrawPlan& plan)
{
    FillNumbers(roles, from);
    std::ptrdiff_t i = rolesFrom;
    const std::ptrdiff_t to = kRoom - draw::kLookahead;
    if (plan.m_cooling.m_take && plan.m_move.m_take) {
        const __m256i eight = _mm256_set1_epi16(8), one = _mm256_set1_epi16(1), seven = _mm256_set1_epi16(7);
        const __m256i even = _mm256_set1_epi16(std::int16_t(plan.m_evenNeighbour));
        const __m256i odd = _mm256_set1_epi16(std::int16_t(plan.m_oddNeighbour));
        const __m256i again = _mm256_set1_epi16(kDrawAgain), two = _mm256_set1_epi16(draw::kTwoMoves);
        const __m256i three = _mm256_set1_epi16(3);
        for (; i + 16 + draw::kLookahead <= kRoom; i += 16) {
            const __m256i number = Load(&roles.m_numbers[i]), next = Load(&roles.m_numbers[i + 1]),
                          after = Load(&roles.m_numbers[i + 2]);
            Store(&roles.m_coolings[i], Remainders(number, plan.m_cooling));
            const __m256i r = Remainders(number, plan.m_move);
            const __m256i directed = _mm256_blendv_epi8(even, odd, _mm256_cmpeq_epi16(_mm256_and_si256(r, one), one));
            const __m256i named = _mm256_blendv_epi8(directed, r, _mm256_cmpgt_epi16(eight, r));
            const __m256i drawAgain = _mm256_or_si256(two, _mm256_and_si256(next, seven));
            Store(&roles.m_moves[i], _mm256_blendv_epi8(named, drawAgain, _mm256_cmpeq_epi16(named, again)));
            const __m256i u = Remainders(number, kHundred);
            const __m256i uIsZero = _mm256_cmpeq_epi16(u, _mm256_setzero_si256());
            const __m256i w = _mm256_blendv_epi8(Remainders(after, kFifty), Remainders(next, kFifty), uIsZero);
            const __m256i putOut = _mm256_or_si256(_mm256_add_epi16(three, uIsZero),
                                                   _mm256_or_si256(_mm256_slli_epi16(u, draw::kUShift),
                                                                   _mm256_slli_epi16(w, draw::kWShift)));
            Store(&roles.m_putOuts[i], putOut);
        }
    }
    FillRoles(roles, i, to, plan);
}

void FillNarrow(DrawRoles& roles, std::ptrdiff_t from, std::ptrdiff_t rolesFrom, const DrawPlan& plan)
{
    FillNumbers(roles, from);
    FillRoles(roles, rolesFrom, kRoom - draw::kLookahead, plan);
}

} // namespace

bool s_drawsWithoutAvx2 = !__builtin_cpu_supports("avx2");

void DrawBatch::Refill()
{
    if (!m_seeded) {
        m_before = GetTickCount();
        m_seeded = true;
    }
    // What is not yet taken moves to the front: the roles, and the states and numbers past
    // them that those roles read; the new batch follows them.
    DrawRoles& roles = *m_roles;
    const std::ptrdiff_t keptRoles = m_end - m_next, kept = m_filled - m_next;
    m_before = State();
    const auto keep = [&](auto& lanes, std::ptrdiff_t end) { std::copy(&lanes[m_next], &lanes[end], &lanes[0]); };
    keep(roles.m_states, m_filled);
    keep(roles.m_numbers, m_filled);
    keep(roles.m_coolings, m_end);
    keep(roles.m_moves, m_end);
    keep(roles.m_putOuts, m_end);
    // The first kLanes come one by one, the rest from them.
    std::uint32_t previous = kept ? roles.m_states[kept - 1] : m_before;
    for (std::ptrdiff_t i = kept; i < kept + kLanes; ++i)
        roles.m_states[i] = previous = previous * kMultiplier + kIncrement;
    (s_drawsWithoutAvx2 ? FillNarrow : FillWide)(roles, kept, keptRoles, m_plan);
    m_next = 0;
    m_end = kRoom - draw::kLookahead;
    m_filled = kRoom;
}

} // namespace flame
