#include "flame/Draws.h"
#include "flame/Crew.h"
#include "flame/Rules.h"
#include "flame/Simd.h"

#include "platform/kernel/Crt.h"
#include "platform/kernel/Kernel.h"

#include <new>

#if PYRELUX_X86_SIMD
#include <immintrin.h>
#endif

namespace flame {

namespace {

constexpr std::uint32_t kMultiplier = crt::kRandMultiplier, kIncrement = crt::kRandIncrement;
// States worked out at once: each from the one kLanes before it, so that several vectors of
// them are under way together instead of each waiting for the multiply of the last.
constexpr int kLanes = int(DrawRoles::kLanes);

} // namespace

bool DrawBatch::Allocate()
{
    if (!m_slots)
        m_slots.reset(new (std::nothrow) DrawRoles[kSlots]);
    return m_slots != nullptr;
}

void DrawBatch::Start(std::uint32_t state, bool seeded, const DrawPlan& plan, bool ahead)
{
    // Alone, the reader makes each batch in the same slot, which stays in its caches.
    m_ring = ahead ? kSlots : 1;
    m_madeAhead = m_producerSlept = 0;
    m_first = state;
    m_seeded = seeded;
    m_plan = plan;
    m_roles = nullptr;
    m_next = m_end = 0;
    m_current = -1;
    m_phase.store(kBeforeFirstDraw, std::memory_order_relaxed);
    m_claimed.store(0, std::memory_order_relaxed);
    m_released.store(0, std::memory_order_relaxed);
    m_producerAsleep.store(false, std::memory_order_relaxed);
    m_readerAsleep.store(false, std::memory_order_relaxed);
    for (std::atomic<std::uint32_t>& ready : m_ready)
        ready.store(0, std::memory_order_relaxed);
}

namespace {

constexpr std::ptrdiff_t kRoom = std::ptrdiff_t(DrawRoles::kRoom);

// The put-out draws u = RandomUpTo(kPutOutRange) and w = RandomUpTo(kPutOutBar).
constexpr LaneDivisor kByPutOutRange = LaneDivisor::For(kPutOutRange + 1), kByPutOutBar = LaneDivisor::For(kPutOutBar + 1);

// The generator `count` steps on from `state`, by squaring its step.
std::uint32_t Advance(std::uint32_t state, std::ptrdiff_t count)
{
    std::uint32_t a = kMultiplier, c = kIncrement;
    for (; count > 0; count >>= 1) {
        if (count & 1)
            state = state * a + c;
        c = c * a + c;
        a *= a;
    }
    return state;
}

// The numbers of draws [from, kRoom) and a little past, the state before draw `from`
// being `state`: kLanes states at once, each from the one kLanes before it.
void FillNumbers(DrawRoles& roles, std::ptrdiff_t from, std::uint32_t state)
{
    std::uint32_t lanes[kLanes];
    for (std::uint32_t& lane : lanes)
        lane = state = state * kMultiplier + kIncrement;
    const std::uint32_t a = Advance(1, kLanes) - Advance(0, kLanes), c = Advance(0, kLanes);
    for (std::ptrdiff_t at = from; at < kRoom; at += kLanes)
        for (int i = 0; i < kLanes; ++i) {
            roles.m_numbers[at + i] = std::uint16_t((lanes[i] >> 16) & crt::kRandMax);
            lanes[i] = lanes[i] * a + c;
        }
}

// The put-out draws' outcome: u, v = RandomUpTo(u) (no draw for u = 0) and w, whether the
// flame is put out (v <= w), and whether they took three draws. For u = 0, v is 0 and the
// flame is put out whatever w is, so w is taken from the number after next either way.
inline std::uint32_t PutOutRole(std::uint16_t number, std::uint16_t next, std::uint16_t after)
{
    const std::uint16_t u = kByPutOutRange.Of(number);
    const std::uint32_t v = next % (std::uint32_t(u) + 1);
    return (u ? draw::kThreeDraws : 0) | (v <= kByPutOutBar.Of(after) ? draw::kPutOut : 0);
}

// The roles of draws [from, to), one by one.
void FillRoles(DrawRoles& roles, std::ptrdiff_t from, std::ptrdiff_t to, const DrawPlan& plan)
{
    const std::uint16_t* numbers = roles.m_numbers;
    const int bytes = plan.RoleBytes();
    for (std::ptrdiff_t i = from; i < to; ++i) {
        const std::uint16_t number = numbers[i], next = numbers[i + 1], after = numbers[i + 2];
        const std::uint16_t r = plan.m_move.Of(number);
        const std::uint16_t named = r < 8 ? r : (r & 1) ? plan.m_oddNeighbour : plan.m_evenNeighbour;
        const std::uint32_t move = named == kDrawAgain ? draw::kTwoMoves | std::uint32_t(next & 7) << draw::kNeighbourShift
                                                       : std::uint32_t(named) << draw::kNeighbourShift;
        const std::uint32_t role = plan.m_cooling.Of(number) | move | PutOutRole(number, next, after);
        if (bytes == 1)
            roles.m_byteRoles[i] = draw::Packed<std::uint8_t>(role);
        else if (bytes == 2)
            roles.m_shortRoles[i] = draw::Packed<std::uint16_t>(role);
        else
            roles.m_roles[i] = role;
    }
}

#if PYRELUX_X86_SIMD

[[gnu::target("avx2")]] void FillNumbersWide(DrawRoles& roles, std::ptrdiff_t from, std::uint32_t state)
{
    alignas(32) std::uint32_t first[kLanes];
    for (std::uint32_t& lane : first)
        lane = state = state * kMultiplier + kIncrement;
    static_assert(kLanes == 32);
    __m256i lanes[4];
    for (int k = 0; k < 4; ++k)
        lanes[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(first + 8 * k));
    const __m256i a = _mm256_set1_epi32(int(Advance(1, kLanes) - Advance(0, kLanes)));
    const __m256i c = _mm256_set1_epi32(int(Advance(0, kLanes)));
    const __m256i bits = _mm256_set1_epi32(crt::kRandMax);
    for (std::ptrdiff_t at = from; at < kRoom; at += kLanes) {
        for (int k = 0; k < 4; k += 2) {
            const __m256i low = _mm256_and_si256(_mm256_srli_epi32(lanes[k], 16), bits);
            const __m256i high = _mm256_and_si256(_mm256_srli_epi32(lanes[k + 1], 16), bits);
            const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), 0xD8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(&roles.m_numbers[at + 8 * k]), packed);
        }
        for (__m256i& lane : lanes)
            lane = _mm256_add_epi32(_mm256_mullo_epi32(lane, a), c);
    }
}

[[gnu::target("avx2")]] inline __m256i Load(const std::uint16_t* from)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

// A batch made for another thread's reading goes past this core's caches, so that the
// reader's copies of the slot's last batch need not be taken back line by line.
// 32 or 16 bytes, by the vector's width.
template <bool kStream, typename Vector>
[[gnu::target("avx2")]] inline void Store(void* to, Vector value)
{
    auto* at = static_cast<Vector*>(to);
    if constexpr (sizeof(Vector) == 32)
        kStream ? _mm256_stream_si256(at, value) : _mm256_storeu_si256(at, value);
    else
        kStream ? _mm_stream_si128(at, value) : _mm_storeu_si128(at, value);
}

// The remainders of 16 numbers by a divisor from 2 to 2^15 - 1.
[[gnu::target("avx2")]] inline __m256i Remainders(__m256i numbers, const LaneDivisor& d)
{
    const __m256i high = _mm256_mulhi_epu16(numbers, _mm256_set1_epi16(std::int16_t(d.m_magic)));
    const __m256i quotient = _mm256_srl_epi16(high, _mm_cvtsi32_si128(d.m_shift));
    return _mm256_sub_epi16(numbers, _mm256_mullo_epi16(quotient, _mm256_set1_epi16(std::int16_t(d.m_divisor))));
}

// The same for any divisor: 1 leaves 0, 2^15 and more leave the number.
[[gnu::target("avx2")]] inline __m256i AnyRemainders(__m256i numbers, const LaneDivisor& d)
{
    const __m256i keep = _mm256_set1_epi16(std::int16_t(d.m_keep)), take = _mm256_set1_epi16(std::int16_t(d.m_take));
    return _mm256_or_si256(_mm256_and_si256(numbers, keep), _mm256_and_si256(Remainders(numbers, d), take));
}

// The remainders of 8 whole numbers n < 2^15 by divisors d <= 101, in single precision,
// exact: n / d rounded is never pulled across a whole number, which lies at least 1 / d
// away, and the quotient times d is whole and at most n, so taking it off rounds nothing.
// The fused multiply-add only makes that one instruction.
[[gnu::target("avx2,fma")]] inline __m256i WordRemainders(__m256i n32, __m256i d32)
{
    const __m256 n = _mm256_cvtepi32_ps(n32), d = _mm256_cvtepi32_ps(d32);
    const __m256 quotient = _mm256_round_ps(_mm256_div_ps(n, d), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    return _mm256_cvttps_epi32(_mm256_fnmadd_ps(quotient, d, n));
}

// v = RandomUpTo(u) of the put-out draws for 16 numbers: their remainders by u + 1, which
// is 1 (remainder 0) for u = 0.
[[gnu::target("avx2,fma")]] inline __m256i PutOutRemainders(__m256i numbers, __m256i u)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i divisors = _mm256_add_epi16(u, _mm256_set1_epi16(1));
    // Each half of each 128 bits widened in place; packing them again restores the order.
    return _mm256_packus_epi32(WordRemainders(_mm256_unpacklo_epi16(numbers, zero), _mm256_unpacklo_epi16(divisors, zero)),
                               WordRemainders(_mm256_unpackhi_epi16(numbers, zero), _mm256_unpackhi_epi16(divisors, zero)));
}

// The same roles, 16 at a time, up to the last whole sixteen, in the form of Role; the
// lane remainders by the cooling and move divisors, and the centre's draw again, only where
// the plan needs them.
template <bool kAnyDivisor, bool kCentre, bool kStream, typename Role>
[[gnu::target("avx2,fma")]] std::ptrdiff_t RolesWide(DrawRoles& roles, std::ptrdiff_t i, const DrawPlan& plan)
{
    using B = draw::Bits<Role>;
    static_assert(!kCentre || B::kTwoMovesBit, "a plan that draws again has no roles in bytes");
    // Byte roles have their upper fields put in place as they are worked out; wider ones
    // are moved up at the end, as the neighbour's table holds bytes.
    constexpr int kAhead = sizeof(Role) == 1 ? B::kUpper : 0;
    const __m256i eight = _mm256_set1_epi16(8), one = _mm256_set1_epi16(1), seven = _mm256_set1_epi16(7);
    // The neighbour a move names, by min(r, 8 + r % 2): r itself below 8, else the even or
    // the odd number's; the high byte of each word indexes the table's first, a 0.
    const auto at = [](int neighbour) { return char(neighbour << kAhead); };
    const __m256i neighbours = _mm256_setr_epi8(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7),
                                                at(plan.m_evenNeighbour), at(plan.m_oddNeighbour), 0, 0, 0, 0, 0, 0,
                                                at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7),
                                                at(plan.m_evenNeighbour), at(plan.m_oddNeighbour), 0, 0, 0, 0, 0, 0);
    // The fields above the cooling's, moved down by kUpper - kAhead: to bit 0 for wider
    // roles, where the neighbour is their low bits, and not at all for byte roles.
    const __m256i two = _mm256_set1_epi16(std::int16_t(B::kTwoMovesBit >> B::kUpper));
    const __m256i three = _mm256_set1_epi16(std::int16_t(1u << (B::kThreeDrawsAt - B::kUpper + kAhead)));
    const __m256i putOut = _mm256_set1_epi16(std::int16_t(1u << (B::kPutOutAt - B::kUpper + kAhead)));
    // Copies, so that the stores of the roles, which might alias the plan, do not bring
    // the divisors back from memory for every sixteen.
    const LaneDivisor byCooling = plan.m_cooling, byMove = plan.m_move;
    LaneDivisor byBar = kByPutOutBar;
    // Held opaque: a known divisor's multiply would be made a chain of shifts and adds.
    asm("" : "+m"(byBar));
    for (; i + 16 + draw::kLookahead <= kRoom; i += 16) {
        const __m256i number = Load(&roles.m_numbers[i]), next = Load(&roles.m_numbers[i + 1]),
                      after = Load(&roles.m_numbers[i + 2]);
        const __m256i cooling = kAnyDivisor ? AnyRemainders(number, byCooling) : Remainders(number, byCooling);
        const __m256i r = kAnyDivisor ? AnyRemainders(number, byMove) : Remainders(number, byMove);
        // The centre names a neighbour below 8 itself and draws again at 8 or more.
        const __m256i move = kCentre ? _mm256_blendv_epi8(_mm256_or_si256(two, _mm256_and_si256(next, seven)), r,
                                                          _mm256_cmpgt_epi16(eight, r))
                                     : _mm256_shuffle_epi8(neighbours, _mm256_min_epu16(r, _mm256_or_si256(eight, _mm256_and_si256(r, one))));
        const __m256i u = Remainders(number, kByPutOutRange);
        const __m256i uIsZero = _mm256_cmpeq_epi16(u, _mm256_setzero_si256());
        // For u = 0, v is 0 and the flame is put out whatever w is (PutOutRole).
        const __m256i w = Remainders(after, byBar);
        const __m256i v = PutOutRemainders(next, u);
        const __m256i upper = _mm256_or_si256(_mm256_or_si256(move, _mm256_andnot_si256(uIsZero, three)),
                                              _mm256_andnot_si256(_mm256_cmpgt_epi16(v, w), putOut));
        if constexpr (sizeof(Role) == 1) {
            // 16 words of at most 8 bits into 16 bytes: each half's into its low 8, then those together.
            const __m256i role = _mm256_or_si256(cooling, upper);
            const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(role, role), 0x08);
            Store<kStream>(&roles.m_byteRoles[i], _mm256_castsi256_si128(packed));
        } else if constexpr (sizeof(Role) == 2) {
            const __m256i role = _mm256_or_si256(cooling, _mm256_slli_epi16(upper, B::kUpper));
            Store<kStream>(&roles.m_shortRoles[i], role);
        } else {
            // Low and upper halves into words, in order: unpacking works within each 128 bits.
            const __m256i low = _mm256_unpacklo_epi16(cooling, upper), high = _mm256_unpackhi_epi16(cooling, upper);
            Store<kStream>(&roles.m_roles[i], _mm256_permute2x128_si256(low, high, 0x20));
            Store<kStream>(&roles.m_roles[i + 8], _mm256_permute2x128_si256(low, high, 0x31));
        }
    }
    return i;
}

[[gnu::target("avx2,fma")]] void FillWide(DrawRoles& roles, std::ptrdiff_t from, std::uint32_t state,
                                      std::ptrdiff_t rolesFrom, const DrawPlan& plan, bool stream)
{
    FillNumbersWide(roles, from, state);
    const bool any = !plan.m_cooling.m_take || !plan.m_move.m_take;
    const bool evenAgain = plan.m_evenNeighbour == kDrawAgain, oddAgain = plan.m_oddNeighbour == kDrawAgain;
    const bool centre = evenAgain && oddAgain;
    // A plan that draws again for one parity only is not the burn step's; one by one serves it.
    const int bytes = plan.RoleBytes();
    const auto wide = [&]<bool kAnyDivisor, bool kCentre>() {
        const auto as = [&]<typename Role>() {
            return stream ? RolesWide<kAnyDivisor, kCentre, true, Role>(roles, rolesFrom, plan)
                          : RolesWide<kAnyDivisor, kCentre, false, Role>(roles, rolesFrom, plan);
        };
        if constexpr (!kCentre)
            if (bytes == 1)
                return as.template operator()<std::uint8_t>();
        return bytes == 2 ? as.template operator()<std::uint16_t>() : as.template operator()<std::uint32_t>();
    };
    const std::ptrdiff_t i = evenAgain != oddAgain ? rolesFrom
                             : any ? (centre ? wide.template operator()<true, true>() : wide.template operator()<true, false>())
                                   : (centre ? wide.template operator()<false, true>()
                                             : wide.template operator()<false, false>());
    FillRoles(roles, i, kRoom - draw::kLookahead, plan);
    if (stream)
        _mm_sfence(); // the streamed roles are seen before the batch is said to be ready
}

#endif

void FillNarrow(DrawRoles& roles, std::ptrdiff_t from, std::uint32_t state, std::ptrdiff_t rolesFrom,
                const DrawPlan& plan, bool)
{
    FillNumbers(roles, from, state);
    FillRoles(roles, rolesFrom, kRoom - draw::kLookahead, plan);
}

} // namespace

#if PYRELUX_X86_SIMD
bool s_drawsWithoutAvx2 = !__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma");
#else
bool s_drawsWithoutAvx2 = true;
#endif

std::uint32_t DrawBatch::State() const
{
    return m_current < 0 ? m_first : Advance(m_first, std::ptrdiff_t(m_current) * kBatch + m_next);
}

bool DrawBatch::Claim(std::uint32_t index)
{
    return m_claimed.compare_exchange_strong(index, index + 1, std::memory_order_acq_rel);
}

void DrawBatch::Fill(std::uint32_t index, bool ahead)
{
    DrawRoles& roles = m_slots[index % m_ring];
    const std::uint32_t state = Advance(m_first, std::ptrdiff_t(index) * kBatch);
#if PYRELUX_X86_SIMD
    (s_drawsWithoutAvx2 ? FillNarrow : FillWide)(roles, 0, state, 0, m_plan, ahead);
#else
    FillNarrow(roles, 0, state, 0, m_plan, ahead);
#endif
    m_ready[index % m_ring].store(index + 1, std::memory_order_seq_cst);
    if (m_readerAsleep.load(std::memory_order_seq_cst))
        Wake(m_ready[index % m_ring]);
}

void DrawBatch::Refill()
{
    static_assert(kBatch + kMostDrawsAhead <= kRoom - draw::kLookahead, "a reservation never reaches a batch's end");
    std::uint32_t index = 0;
    if (m_current < 0) {
        if (!m_seeded) {
            m_first = GetTickCount();
            m_seeded = true;
        }
        // The reader makes the first batch while a producer wakes to make the next ones.
        Claim(0);
        m_phase.store(kDrawing, std::memory_order_release);
        if (m_ring > 1) // a producer waits for it
            Wake(m_phase);
        Fill(0);
    } else {
        // What is left of this batch is also at the start of the next one.
        index = std::uint32_t(m_current + 1);
        m_next -= kBatch;
        m_released.store(index, std::memory_order_seq_cst);
        if (m_producerAsleep.load(std::memory_order_seq_cst) &&
            m_claimed.load(std::memory_order_relaxed) - index <= m_ring / 2)
            Wake(m_released);
        if (m_ready[index % m_ring].load(std::memory_order_acquire) != index + 1) {
            if (Claim(index))
                Fill(index);
            else // a producer is at it
                AwaitBatch(index);
        }
    }
    m_current = index;
    m_roles = &m_slots[index % m_ring];
    m_end = kRoom - draw::kLookahead;
}

void DrawBatch::AwaitBatch(std::uint32_t index)
{
    std::atomic<std::uint32_t>& ready = m_ready[index % m_ring];
    for (int i = 0; i < 64 && ready.load(std::memory_order_acquire) != index + 1; ++i)
        Pause();
    // Asleep until the producer has it; it wakes the reader it sees asleep.
    while (ready.load(std::memory_order_acquire) != index + 1) {
        m_readerAsleep.store(true, std::memory_order_seq_cst);
        const std::uint32_t seen = ready.load(std::memory_order_seq_cst);
        if (seen != index + 1)
            Sleep(ready, seen);
        m_readerAsleep.store(false, std::memory_order_relaxed);
    }
}

void DrawBatch::Finish()
{
    m_phase.store(kFinished, std::memory_order_seq_cst);
    Wake(m_phase);
    // A producer about to sleep on the ring sleeps only while this count is what it saw.
    m_released.fetch_add(1, std::memory_order_seq_cst);
    Wake(m_released);
}

void DrawBatch::Produce()
{
    for (std::uint32_t phase; (phase = m_phase.load(std::memory_order_acquire)) == kBeforeFirstDraw;)
        AwaitChange(m_phase, phase);
    while (m_phase.load(std::memory_order_acquire) == kDrawing) {
        // Released first: the reader releases a batch before it claims the next, so the
        // claimed count read after it is never behind it.
        const std::uint32_t released = m_released.load(std::memory_order_acquire);
        const std::uint32_t index = m_claimed.load(std::memory_order_acquire);
        if (index - released >= m_ring) {
            // The ring is full: asleep until the reader has taken half of it.
            m_producerAsleep.store(true, std::memory_order_seq_cst);
            const std::uint32_t now = m_released.load(std::memory_order_seq_cst);
            if (index - now > m_ring / 2 && m_phase.load(std::memory_order_seq_cst) == kDrawing) {
                ++m_producerSlept;
                Sleep(m_released, now);
            }
            m_producerAsleep.store(false, std::memory_order_relaxed);
            continue;
        }
        if (Claim(index)) {
            Fill(index, true);
            ++m_madeAhead;
        }
    }
}

} // namespace flame
