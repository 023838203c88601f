#pragma once
// The random draws of the burn step, made cheap: the generator's states worked out ahead
// in batches, each with what it means in every role a draw can take, so that taking a draw
// is a load. The frame step and its draw-floor benchmark share them.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace flame {

// Exact remainders of a 15-bit draw by any divisor up to 2^16, without a division (the
// draw floor's benchmark makes its remainders so): for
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

    static constexpr LaneDivisor For(std::int64_t divisor)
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
    std::uint16_t Of(std::uint16_t value) const
    {
        const std::uint16_t quotient = std::uint16_t(std::uint16_t((std::uint32_t(value) * m_magic) >> 16) >> m_shift);
        const std::uint16_t remainder = std::uint16_t(value - quotient * m_divisor);
        return std::uint16_t((value & m_keep) | (remainder & m_take));
    }
};

// What the burn step asks of the draws of one frame.
struct DrawPlan {
    LaneDivisor m_cooling; // step + 1
    LaneDivisor m_move;    // strength + 8
    // The neighbour of a move draw of 8 or more, for an even and an odd number; below 8 the
    // neighbour is the number itself. kDrawAgain, the centre's, takes the next draw's
    // remainder by 8 instead.
    std::uint16_t m_evenNeighbour = 0, m_oddNeighbour = 0;

    // How many bytes a draw's roles take (draw::Bits): 1 for a plan whose directed moves
    // both name one of the eight neighbours (no draw again, no staying put) and whose
    // cooling remainders fit 3 bits (a step of 7 or less); 2 where they fit 8 (a step of
    // 255 or less); else 4.
    int RoleBytes() const
    {
        const auto fits = [&](std::uint32_t most) {
            return m_cooling.m_keep == 0 && (m_cooling.m_take == 0 || m_cooling.m_divisor <= most);
        };
        if (fits(8) && m_evenNeighbour < 8 && m_oddNeighbour < 8)
            return 1;
        return fits(256) ? 2 : 4;
    }
};

constexpr std::uint16_t kDrawAgain = 9;

// What a draw means to the burn step in each role it can take, worked out with the batch
// into one word, so that a draw in any role is one load.
namespace draw {
// As a cooling: the remainder by step + 1.
constexpr std::uint32_t kCooling = 0xFFFF;
// As a move: the neighbour it names (0..7, or 8 for the pixel itself); for the centre's
// draw again, the next draw's remainder by 8 and the mark that the move took two draws.
constexpr int kNeighbourShift = 16;
constexpr std::uint32_t kNeighbour = 0xF;
constexpr std::uint32_t kTwoMoves = 1u << 20;
// As the first of the put-out draws u, v = RandomUpTo(u) and w (flame/Rules.h): whether
// they are three (else two: u is 0 and v is not drawn), and whether the flame is put out
// (v <= w). The count is the top field: in a byte or 16 bits, the visit reads it with a
// shift alone, on the way to the next pixel's draws.
constexpr int kThreeDrawsShift = 22;
constexpr std::uint32_t kThreeDraws = 1u << kThreeDrawsShift;
constexpr int kPutOutShift = 21;
constexpr std::uint32_t kPutOut = 1u << kPutOutShift;
// How many draws past a draw its meaning reads.
constexpr int kLookahead = 2;

// The same in 16 bits, where the cooling's remainders fit 8 (a step of 255 or less): the
// upper half's fields from bit 8 on. In 8 bits, for a plan that never draws again and whose
// cooling remainders fit 3: the remainder, the neighbour in 3 bits from bit 3, and the two
// put-out marks above it, with no mark of two moves. Fewer bytes to make, hand over and read.
template <typename Role>
struct Bits {
    static constexpr bool kByte = sizeof(Role) == 1;
    static constexpr int kUpper = kByte ? 3 : sizeof(Role) == 2 ? 8 : draw::kNeighbourShift;
    static constexpr int kDown = draw::kNeighbourShift - kUpper; // how far the upper fields move
    static constexpr int kNarrower = kByte ? 2 : 0;               // and the marks further still
    static constexpr std::uint32_t kCoolingBits = kByte ? 0x7 : sizeof(Role) == 2 ? 0xFF : draw::kCooling;
    static constexpr std::uint32_t kNeighbourBits = kByte ? 0x7 : draw::kNeighbour;
    static constexpr std::uint32_t kTwoMovesBit = kByte ? 0 : draw::kTwoMoves >> kDown;
    static constexpr int kThreeDrawsAt = draw::kThreeDrawsShift - kDown - kNarrower;
    static constexpr int kPutOutAt = draw::kPutOutShift - kDown - kNarrower;
};

// A role word in the form of Role.
template <typename Role>
constexpr Role Packed(std::uint32_t role)
{
    using B = Bits<Role>;
    if constexpr (sizeof(Role) == 4)
        return role;
    else
        return Role((role & B::kCoolingBits) | ((role >> kNeighbourShift) & B::kNeighbourBits) << B::kUpper |
                    (role & kTwoMoves ? B::kTwoMovesBit : 0) | ((role >> kThreeDrawsShift) & 1) << B::kThreeDrawsAt |
                    ((role >> kPutOutShift) & 1) << B::kPutOutAt);
}
static_assert(Packed<std::uint16_t>(0xFF | 0xF << kNeighbourShift | kTwoMoves | kThreeDraws | kPutOut) == 0x7FFF);
static_assert(Packed<std::uint8_t>(0x7 | 0x7 << kNeighbourShift | kThreeDraws | kPutOut) == 0xFF);
static_assert(Packed<std::uint8_t>(5) == 5 && Packed<std::uint8_t>(5u << kNeighbourShift) == 5 << 3 &&
              Packed<std::uint8_t>(kThreeDraws) == 1 << 7 && Packed<std::uint8_t>(kPutOut) == 1 << 6);
static_assert(Packed<std::uint16_t>(9u << kNeighbourShift) == 9 << 8 && Packed<std::uint16_t>(kTwoMoves) == 1 << 12 &&
              Packed<std::uint16_t>(kThreeDraws) == 1 << 14 && Packed<std::uint16_t>(kPutOut) == 1 << 13);
} // namespace draw

// The most draws one pixel of the burn step takes, and the most a reader may ask for ahead.
constexpr int kMostDrawsPerPixel = 6;
constexpr int kMostDrawsAhead = 8 * kMostDrawsPerPixel;

// A batch of draws: the roles of draw i at index i.
struct DrawRoles {
    static constexpr std::size_t kLanes = 32;
    static constexpr std::size_t kRoom = 4096 + kLanes + kMostDrawsAhead + draw::kLookahead;

    // In the form the plan's roles take (DrawPlan::RoleBytes).
    union {
        alignas(64) std::uint32_t m_roles[kRoom];
        std::uint16_t m_shortRoles[kRoom];
        std::uint8_t m_byteRoles[kRoom];
    };
    // The numbers 0..32767 themselves; the lanes past the room are scratch for the last lanes.
    std::uint16_t m_numbers[kRoom + kLanes];

    template <typename Role>
    const Role* Of() const
    {
        if constexpr (sizeof(Role) == 1)
            return m_byteRoles;
        else if constexpr (sizeof(Role) == 2)
            return m_shortRoles;
        else
            return m_roles;
    }
};

// The program's generator (state × 214013 + 2531011, draws are bits 16..30), run ahead:
// each batch works out many states at once, each from one well before it, and for each
// draw its roles (see draw::), so a draw never waits for the arithmetic of the draw
// before it. Seeded from the tick count when the first batch is made, which is when
// the first draw is taken.
//
// The batches of a frame are a ring: batch k holds draws k × kBatch on, and a little past
// the next batch's start, so that a reader never meets an edge inside what it reserved.
// Another thread may work batches out ahead (Produce) while the reader takes them; the
// reader makes a batch itself when none is ahead of it. Either way batch k is the same,
// worked out from the frame's first state alone.
class DrawBatch {
public:
    static constexpr std::uint32_t kBatch = 4096;
    // A producer that has filled the ring sleeps until the reader has taken half of it: a
    // long ring wakes it seldom, and each wake-up costs both threads a system call and a
    // switch (a full-HD photo's frame takes some 2200 batches).
    static constexpr std::uint32_t kSlots = 64;

    DrawBatch() = default;
    DrawBatch(const DrawBatch&) = delete;
    DrawBatch& operator=(const DrawBatch&) = delete;

    // False when its memory cannot be had.
    bool Allocate();
    // Starts the frame's draws from the generator's state; `ahead`: a producer will run.
    // No producer may be running.
    void Start(std::uint32_t state, bool seeded, const DrawPlan& plan, bool ahead = false);
    // Ends the frame's draws: a producer returns from Produce soon after.
    void Finish();
    // A helper's part of the frame: works batches out ahead of the reader from the first
    // draw on, asleep while the ring is full, until Finish.
    void Produce();

    // Makes sure `count` (at most kMostDrawsAhead) draws are ready past the read position.
    void Reserve(std::size_t count)
    {
        if (std::size_t(m_end - m_next) < count) [[unlikely]]
            Refill();
    }
    void Take(std::ptrdiff_t count) { m_next += count; }
    // The batch and the read position in it, for a loop that keeps its own; the draws are
    // ready up to End().
    const DrawRoles& Roles() const { return *m_roles; }
    std::ptrdiff_t Next() const { return m_next; }
    std::ptrdiff_t End() const { return m_end; }

    // The generator's state after the last draw taken, and whether it has been seeded.
    std::uint32_t State() const;
    // How many draws the frame has taken.
    std::uint64_t Taken() const { return m_current < 0 ? 0 : std::uint64_t(m_current) * kBatch + std::uint64_t(m_next); }
    bool Seeded() const { return m_seeded; }
    // What the last producer did: batches made ahead, and how often it slept on a full
    // ring. Read once it has returned.
    std::uint32_t MadeAhead() const { return m_madeAhead; }
    std::uint32_t ProducerSlept() const { return m_producerSlept; }

private:
    enum Phase : std::uint32_t { kBeforeFirstDraw, kDrawing, kFinished };

    void Refill();
    // The batch into its slot; `index` must be claimed by the caller. `ahead`: made for
    // the reader on another thread.
    void Fill(std::uint32_t index, bool ahead = false);
    // Claims the next batch to work out, if it is `index`.
    bool Claim(std::uint32_t index);
    // The reader: waits for a producer to finish the batch it claimed.
    void AwaitBatch(std::uint32_t index);

    std::unique_ptr<DrawRoles[]> m_slots;
    const DrawRoles* m_roles = nullptr;
    // The read position in the current batch, and how far its roles are ready.
    std::ptrdiff_t m_next = 0, m_end = 0;
    std::int64_t m_current = -1; // the batch being read; -1 before the first draw
    std::uint32_t m_first = 0;   // the state before the frame's first draw
    bool m_seeded = false;
    DrawPlan m_plan;
    std::uint32_t m_ring = kSlots; // slots in use
    std::uint32_t m_madeAhead = 0, m_producerSlept = 0; // the producer's own
    // Shared with a producer.
    std::atomic<std::uint32_t> m_phase{kBeforeFirstDraw};
    std::atomic<std::uint32_t> m_claimed{0};  // batches claimed to be worked out
    std::atomic<std::uint32_t> m_released{0}; // batches the reader is done with
    std::atomic<bool> m_producerAsleep{false};
    std::atomic<bool> m_readerAsleep{false};
    std::atomic<std::uint32_t> m_ready[kSlots] = {}; // by slot: 1 + the batch it holds
};

// Whether batches are worked out without AVX2: when the processor lacks it or FMA, or in tests.
extern bool s_drawsWithoutAvx2;

} // namespace flame
