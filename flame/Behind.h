#pragma once
// What is done behind the burn step's visit, a block of columns at a time: column x is
// final once column x + 1 has been visited, as no later pixel writes it. Each final block
// of the fire buffer is composed into the destination, by a helper thread while the visit
// goes on; without one, the visit's own thread composes the frame after the visit, in
// bands of rows, which the draws' helper, its draws done, may share.

#include "flame/BurnMap.h"
#include "flame/Rows.h"
#include "platform/gdi/DirectAccess.h"

#include <atomic>
#include <cstdint>
#include <utility>

class CFlame;

namespace flame {

// Where and how a frame is composed, worked out once for the frame.
class Composition {
public:
    // False when the destination has no colour pixels of its own.
    bool For(const CFlame& flame, HDC hdc, int left, int top, bool onlyFlame, int transparency,
             BlendMixture& mixture);
    // Whether the destination still holds the frame `last` composed, so that only what
    // changed since needs composing: nothing else has written it (its version was still
    // `before` when this composition began), and this frame goes to the same pixels, in
    // the same mode, from the same picture.
    bool Continues(const Composition& last, std::uint64_t before) const;
    // The frame's columns [from, to) composed into the destination, clipped as the
    // transfers clip: all of them, or `onlyChanged` only the groups whose marks (BurnMap.h)
    // say they changed. Either way their kChanged marks are cleared.
    void Columns(int from, int to, std::uint8_t* marks, bool onlyChanged) const;
    // The same without marks.
    void Columns(int from, int to) const;
    // Bands [first, last) of mark::kRows rows, every column, as Columns with marks does.
    void Bands(int first, int last, std::uint8_t* marks, bool onlyChanged) const;
    int BandCount() const { return (m_height + mark::kRows - 1) / mark::kRows; }

private:
    // Columns [from, to) of the picture cut to the clip, in the picture's coordinates.
    std::pair<std::int64_t, std::int64_t> Clipped(int from, int to) const;
    // Rows [y0, y1) of the picture over its columns [x0, x1), inside the clip.
    void Compose(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1) const;
    // One band over the picture's columns [x0, x1) cut to the clip, and the kChanged marks
    // of its columns [from, to) cleared.
    void Band(int band, std::int64_t x0, std::int64_t x1, int from, int to, std::uint8_t* marks,
              bool onlyChanged) const;

    platform::gdi::PixelTarget m_target;
    std::int64_t m_originX = 0, m_originY = 0, m_x0 = 0, m_x1 = 0, m_y0 = 0, m_y1 = 0;
    bool m_onlyFlame = false, m_blend = false;
    int m_transparency = -1;
    const BlendMixture* m_mixture = nullptr;
    std::uint32_t m_key = 0;
    const std::uint32_t* m_fire = nullptr;
    const std::uint32_t* m_image = nullptr;
    std::uint64_t m_imageVersion = 0;
    int m_width = 0, m_height = 0;
};

class Behind {
public:
    static constexpr int kBlock = 64; // columns

    // A frame's work behind the visit of a picture `width` columns wide: the composition,
    // when given, of every group, or `onlyChanged` of those `marks` says changed. It lives
    // until Finish has returned and every helper has finished (Crew::Wait). `helper`: a
    // helper thread will Serve; else the visit's thread composes in Finish, and `joined`,
    // another thread shares it by Join.
    void Start(int width, const Composition* composition, std::uint8_t* marks, bool onlyChanged, bool helper,
               bool joined = false);
    // The visit's thread: columns [0, columns) have been visited. Only a helper is told.
    void Visited(int columns)
    {
        if (columns >= m_nextReady) [[unlikely]]
            Publish(columns);
    }
    // The visit's thread, after the visit: does what is left, with the helper.
    void Finish();
    // A helper's part of the frame: blocks as they become final, until all are done.
    void Serve();
    // Another thread's share of the bands: waits for Finish to say the visit is over,
    // then composes bands beside it; nothing unless joined.
    void Join();

private:
    void Publish(int columns);
    // Takes the next block not yet taken; false when none is left.
    bool Take(int& block);
    void Do(int block) const;
    // Bands a few at a time, taken in turn by whoever composes them, until none is left.
    void ShareBands();

    int m_width = 0, m_blocks = 0;
    const Composition* m_composition = nullptr;
    std::uint8_t* m_marks = nullptr;
    bool m_onlyChanged = false;
    bool m_helper = false;
    bool m_joined = false;
    int m_nextReady = 0; // the visit's thread: columns visited at which the next block is final
    std::atomic<std::uint32_t> m_visited{0}; // columns visited, as far as the other threads know
    std::atomic<std::uint32_t> m_taken{0};
    std::atomic<std::uint32_t> m_wakeAt{0xFFFFFFFF}; // the visited count a sleeping helper needs
    std::atomic<std::uint32_t> m_bandsTaken{0};      // shares of bands taken after the visit
};

// Tests: while set, the visit's thread lets the thread that joins it take the first share
// of the bands before it takes any, so that the joining thread composes in every frame,
// and both do in a frame of more than one share (64 rows).
extern bool s_joinFirst;

} // namespace flame
