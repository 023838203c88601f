/*
 * Turns a frame's fire and picture words into destination pixels, and shares that work between the
 * visit's thread and a helper. A Composition fixes the geometry, mode and sources of one frame;
 * its column and band methods clip, skip what has not changed and end in Compose. Behind decides
 * who calls them and when: in blocks while the visit runs, or in bands once it is over. The
 * threads meet only in a few atomic counters: m_visited says what may be read, and m_taken and
 * m_bandsTaken hand out each piece once.
 */
#include "flame/Behind.h"
#include "flame/Crew.h"
#include "flame/Flame.h"

#include "platform/gdi/PixelWord.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace flame {

bool s_joinFirst = false;

bool Composition::For(const CFlame& flame, HDC hdc, int left, int top, bool onlyFlame, int transparency,
                      BlendMixture& mixture)
{
    if (!platform::gdi::AccessPixels(hdc, m_target))
        return false;
    m_width = flame.m_image.m_width;
    m_height = flame.m_image.m_height;
    // Clipped in 64 bits as the transfers are, so no origin or size can wrap.
    m_originX = std::int64_t(left) + m_target.m_origin.x;
    m_originY = std::int64_t(top) + m_target.m_origin.y;
    // With the origin at -10, a width of 100 and a clip of 0 to 50, this gives target columns 0 to
    // 50, which Clipped turns into picture columns 10 to 60. A picture wholly outside the clip
    // leaves an empty or reversed range, which the callers of Compose test for.
    m_x0 = std::max<std::int64_t>(m_originX, m_target.m_clip.left);
    m_x1 = std::min<std::int64_t>(m_originX + m_width, m_target.m_clip.right);
    m_y0 = std::max<std::int64_t>(m_originY, m_target.m_clip.top);
    m_y1 = std::min<std::int64_t>(m_originY + m_height, m_target.m_clip.bottom);
    m_onlyFlame = onlyFlame;
    m_blend = !onlyFlame && transparency != -1;
    if (m_blend)
        mixture.For(transparency);
    m_transparency = transparency;
    // Only the address is kept, so the mixture must outlive the composing. It is filled in above
    // only when blending, the one mode that reads it.
    m_mixture = &mixture;
    m_key = platform::gdi::ColorToWord(flame.m_keyColor);
    m_fire = reinterpret_cast<const std::uint32_t*>(flame.m_fire.m_bits);
    m_image = reinterpret_cast<const std::uint32_t*>(flame.m_image.m_bits);
    m_imageVersion = flame.m_image.Version();
    return true;
}

bool Composition::Continues(const Composition& last, std::uint64_t before) const
{
    // The fire buffer is compared by address alone: its contents change every frame, and the marks
    // tell where. The clip has to match too, since marks are cleared even for columns the clip
    // hides. Transparency matters only when blending.
    return before != 0 && before == last.m_target.m_version && m_target.m_row0 == last.m_target.m_row0 &&
           m_target.m_stride == last.m_target.m_stride && m_originX == last.m_originX &&
           m_originY == last.m_originY && m_x0 == last.m_x0 && m_x1 == last.m_x1 && m_y0 == last.m_y0 &&
           m_y1 == last.m_y1 && m_onlyFlame == last.m_onlyFlame && m_blend == last.m_blend &&
           (!m_blend || m_transparency == last.m_transparency) && m_key == last.m_key && m_fire == last.m_fire &&
           m_image == last.m_image && m_imageVersion == last.m_imageVersion && m_width == last.m_width &&
           m_height == last.m_height;
}

void Composition::Compose(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1) const
{
    // Source rows are stored bottom-up; column col of the target shows x = col - originX.
    const std::ptrdiff_t count = std::ptrdiff_t(x1 - x0);
    for (std::int64_t y = y0; y < y1; ++y) {
        // In a picture 10 wide and 4 high, row 0 from column 3 starts at word 3 * 10 + 3 = 33.
        const std::ptrdiff_t sourceRow = std::ptrdiff_t(m_height - 1 - y) * m_width + std::ptrdiff_t(x0);
        const std::uint32_t* flameRow = m_fire + sourceRow;
        const std::uint32_t* pictureRow = m_image + sourceRow;
        std::uint32_t* out = m_target.m_row0 + m_target.m_stride * (y + m_originY) + (x0 + m_originX);
        if (m_onlyFlame)
            CopyRow(flameRow, out, count);
        else if (!m_blend)
            OverlayRow(flameRow, pictureRow, out, count, m_key);
        else
            BlendRow(*m_mixture, flameRow, pictureRow, out, count, m_key);
    }
}

std::pair<std::int64_t, std::int64_t> Composition::Clipped(int from, int to) const
{
    // The pair may come out reversed when the columns lie outside the clip; whoever uses it must
    // check that the first is below the second.
    return {std::max(m_x0 - m_originX, std::int64_t(from)), std::min(m_x1 - m_originX, std::int64_t(to))};
}

void Composition::Columns(int from, int to) const
{
    const auto [x0, x1] = Clipped(from, to);
    if (x0 < x1 && m_y0 < m_y1)
        Compose(x0, x1, m_y0 - m_originY, m_y1 - m_originY);
}

namespace {

constexpr std::uint64_t kEveryChanged = 0x0101010101010101u * mark::kChanged;

// The first column from `x` on, before `end`, whose mark says `changed` (or not).
std::int64_t NextMarked(const std::uint8_t* marks, std::int64_t x, std::int64_t end, bool changed)
{
    // The value of a word that can be passed over whole: no mark set when looking for a changed
    // column, all eight set when looking for an unchanged one. With only column 21 marked, a
    // search from 0 skips two words, stops at 16 and steps on to 21 byte by byte.
    const std::uint64_t wanted = changed ? 0 : kEveryChanged;
    for (; x + 8 <= end; x += 8) {
        std::uint64_t word;
        std::memcpy(&word, marks + x, sizeof word);
        if ((word & kEveryChanged) != wanted)
            break;
    }
    while (x < end && bool(marks[x] & mark::kChanged) != changed)
        ++x;
    return x;
}

} // namespace

void Composition::Band(int band, std::int64_t x0, std::int64_t x1, int from, int to, std::uint8_t* marks,
                       bool onlyChanged) const
{
    // Gaps this narrow are composed along with the runs around them: a row function's
    // start costs more than the few pixels.
    constexpr std::int64_t kGap = 8;
    const std::int64_t y0 = m_y0 - m_originY, y1 = m_y1 - m_originY;
    std::uint8_t* row = marks + std::ptrdiff_t(band) * m_width;
    // With eight rows a band, band 2 is rows 16 to 24, cut to 16 to 20 in a picture 20 high.
    const std::int64_t top = std::max<std::int64_t>(y0, band * mark::kRows);
    const std::int64_t bottom = std::min<std::int64_t>({y1, (band + 1) * mark::kRows, m_height});
    if (top < bottom && x0 < x1) {
        if (!onlyChanged) {
            Compose(x0, x1, top, bottom);
        } else {
            std::int64_t x = NextMarked(row, x0, x1, true);
            while (x < x1) {
                std::int64_t end = NextMarked(row, x, x1, false), next = NextMarked(row, end, x1, true);
                // Runs 10 to 20 and 25 to 40 become one call for 10 to 40; a gap of 8 or more
                // keeps them apart.
                while (next < x1 && next - end < kGap) {
                    end = NextMarked(row, next, x1, false);
                    next = NextMarked(row, end, x1, true);
                }
                Compose(x, end, top, bottom);
                x = next;
            }
        }
    }
    // Only after the marks have been read for composing, and for hidden columns as well. The other
    // bits stay, as the visit uses them to find active groups.
    for (int x = from; x < to; ++x)
        row[x] = std::uint8_t(row[x] & ~mark::kChanged);
}

void Composition::Columns(int from, int to, std::uint8_t* marks, bool onlyChanged) const
{
    const auto [x0, x1] = Clipped(from, to);
    for (int band = 0; band < BandCount(); ++band)
        Band(band, x0, x1, from, to, marks, onlyChanged);
}

// Different bands share neither target rows nor marks, so two threads may each run their own at
// once.
void Composition::Bands(int first, int last, std::uint8_t* marks, bool onlyChanged) const
{
    const auto [x0, x1] = Clipped(0, m_width);
    for (int band = first; band < last; ++band)
        Band(band, x0, x1, 0, m_width, marks, onlyChanged);
}

namespace {

// Above any column count, so Publish finds no one to wake.
constexpr std::uint32_t kNobody = 0xFFFFFFFF;

} // namespace

void Behind::Start(int width, const Composition* composition, std::uint8_t* marks, bool onlyChanged, bool helper,
                   bool joined)
{
    m_marks = marks;
    m_onlyChanged = onlyChanged;
    m_width = width;
    // Rounded up: 130 columns make three blocks, the last of 2 columns.
    m_blocks = (width + kBlock - 1) / kBlock;
    m_composition = composition;
    m_helper = helper;
    m_joined = joined && !helper;
    // Alone, the visit's thread composes after the visit, in whole rows (Finish): a block of
    // columns at a time would go through every row's cache lines and pages once a block.
    m_nextReady = helper ? std::min(kBlock + 1, width) : width + 1;
    // Relaxed is enough: the frame calls Start before it sets the crew going.
    m_visited.store(0, std::memory_order_relaxed);
    m_taken.store(0, std::memory_order_relaxed);
    m_wakeAt.store(kNobody, std::memory_order_relaxed);
    m_bandsTaken.store(0, std::memory_order_relaxed);
}

// Block b is final once the column after it has been visited, or the visit is over.
static int FinalAt(int block, int width)
{
    // At width 130 the blocks are final at 65, 129 and 130 columns visited; the last has no column
    // after it to wait for.
    return std::min((block + 1) * Behind::kBlock + 1, width);
}

void Behind::Publish(int columns)
{
    // Stores the count, then reads m_wakeAt, while Serve stores m_wakeAt, then reads the count. In
    // sequentially consistent order at least one sees the other's store, so a sleeper is not
    // missed.
    m_visited.store(std::uint32_t(columns), std::memory_order_seq_cst);
    if (std::uint32_t(columns) >= m_wakeAt.load(std::memory_order_seq_cst))
        Wake(m_visited);
    // At 65 columns visited, 65 / 64 = 1 and the next stop is block 1's, 129. After the last
    // column the threshold lies out of reach.
    m_nextReady = columns >= m_width ? m_width + 1 : FinalAt(columns / kBlock, m_width);
}

bool Behind::Take(int& block)
{
    // The counter may run past the last block; each caller still gets a number of its own, and
    // those too high are refused.
    block = int(m_taken.fetch_add(1, std::memory_order_acq_rel));
    return block < m_blocks;
}

void Behind::Finish()
{
    if (!m_helper && !m_joined) {
        if (m_composition)
            m_composition->Columns(0, m_width, m_marks, m_onlyChanged);
        return;
    }
    // The visit is over, for the helper behind it or the thread that joins it.
    m_visited.store(std::uint32_t(m_width), std::memory_order_seq_cst);
    Wake(m_visited);
    // Every block is final by now, so this thread takes blocks without waiting, beside the helper
    // still serving.
    if (m_helper) {
        for (int block; Take(block);)
            Do(block);
        return;
    }
    // Without a composition nobody takes a band, and this wait would not end.
    if (m_composition && s_joinFirst)
        while (m_bandsTaken.load(std::memory_order_acquire) == 0)
            std::this_thread::yield();
    ShareBands();
}

void Behind::Serve()
{
    for (int block; Take(block);) {
        const std::uint32_t wanted = std::uint32_t(FinalAt(block, m_width));
        for (std::uint32_t seen; (seen = m_visited.load(std::memory_order_acquire)) < wanted;) {
            // Asleep until the visit passes the block: the visit wakes whoever waits there.
            m_wakeAt.store(wanted, std::memory_order_seq_cst);
            // Read again after posting the wanted count: the visit may have passed it between the
            // first look and the post, and would then have woken nobody.
            seen = m_visited.load(std::memory_order_seq_cst);
            if (seen < wanted)
                AwaitChange(m_visited, seen);
            m_wakeAt.store(kNobody, std::memory_order_relaxed);
        }
        Do(block);
    }
}

void Behind::Join()
{
    if (!m_joined)
        return;
    // Visited does not publish in this mode, so the count jumps from 0 to the full width in
    // Finish. The acquiring load makes the visit's words and marks visible before any band is
    // read.
    for (std::uint32_t seen; (seen = m_visited.load(std::memory_order_acquire)) < std::uint32_t(m_width);)
        AwaitChange(m_visited, seen);
    ShareBands();
}

void Behind::ShareBands()
{
    if (!m_composition)
        return;
    // Eight bands (64 rows) a share: few enough takings, and the last ones small enough
    // that neither thread waits long for the other.
    constexpr int kBandsAShare = 8;
    const int bands = m_composition->BandCount();
    for (;;) {
        // Only the uniqueness of the number matters here, so relaxed order will do. With 20 bands
        // the shares are 0 to 8, 8 to 16 and 16 to 20; the next taker gets 24 and leaves.
        const int first = int(m_bandsTaken.fetch_add(1, std::memory_order_relaxed)) * kBandsAShare;
        if (first >= bands)
            return;
        m_composition->Bands(first, std::min(bands, first + kBandsAShare), m_marks, m_onlyChanged);
    }
}

void Behind::Do(int block) const
{
    const int from = block * kBlock, to = std::min(m_width, from + kBlock);
    if (m_composition)
        m_composition->Columns(from, to, m_marks, m_onlyChanged);
}

} // namespace flame
