#include "flame/Behind.h"
#include "flame/BurnMap.h"
#include "flame/Crew.h"
#include "flame/Draws.h"
#include "flame/Flame.h"
#include "flame/Rows.h"
#include "flame/Rules.h"
#include "platform/gdi/DirectAccess.h"
#include "platform/gdi/PixelWord.h"
#include "platform/kernel/Crt.h"
#include "tests/gdi/GdiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Everything a frame reads or writes outside the model.
struct ProcessState {
    int m_frameCount;
    DWORD m_lastFpsTick;
    bool m_lastFpsTickSet;
    bool m_seeded;
    std::uint32_t m_rand;

    static ProcessState Now()
    {
        return {s_frameCount, s_lastFpsTick, s_lastFpsTickSet, s_randomSeeded, crt::RandState()};
    }
    void Restore() const
    {
        s_frameCount = m_frameCount;
        s_lastFpsTick = m_lastFpsTick;
        s_lastFpsTickSet = m_lastFpsTickSet;
        s_randomSeeded = m_seeded;
        crt::RandState() = m_rand;
    }
    bool operator==(const ProcessState&) const = default;
};

struct Case {
    int width, height;
    bool mask;
    int direction, strength, step, count, split;
    bool onlyFlame;
    int transparency;
    DWORD seed;
    int frames;
    bool everywhere = false; // every pixel but the top-left one differs from it, as on a photo
    bool holes = false;      // and yet a few scattered inside do not, so their neighbours lie by ground
};

// A picture with a key-coloured ground, some pixels of the key colour inside its shapes
// and a few of the gradient's own colours, so that every branch of the rules is taken.
std::vector<std::uint32_t> Picture(int width, int height, std::uint32_t seed, bool mask, bool everywhere = false,
                                   bool holes = false)
{
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height), mask ? 0 : 0x00102030);
    std::uint32_t state = seed * 2654435761u + 1;
    auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t r = next();
            const bool shape = (x + y) % 7 < 4 || r % 5 == 0;
            if ((x == 0 && y == 0) || (holes && r % 23 == 0))
                continue;
            if (!shape) {
                if (everywhere) // near the ground's colour, never on it
                    pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 0x00102031 + (r & 0x3F);
                continue;
            }
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                mask ? 0x00FFFFFF : (r % 11 == 0 ? 0x00FFFF00 : r % 13 == 0 ? 0x00FF0000 : (r & 0x00FFFFFF));
        }
    return pixels;
}

// Where a frame goes, the same for both models; `canvas` picks one of each model's two.
struct Destination {
    int canvas = 0;
    int left = -2, top = 1;
    bool onlyFlame;
    int transparency;
};

class EquivalenceTest : public GdiTest {
protected:
    void SetUp() override
    {
        GdiTest::SetUp();
        m_dir = testing_support::TempDir();
    }
    void TearDown() override
    {
        s_randomSeeded = false;
        s_lastFpsTickSet = false;
        s_frameCount = 0;
        flame::s_frameThreads = 0;
        flame::s_joinFirst = false;
        GdiTest::TearDown();
    }

    // `between`, if given, changes both models alike before each frame. The fast step
    // runs on the caller's thread alone, with the draws' helper (as heavy frames do), and
    // with every helper a frame can have.
    using Between = std::function<void(CFlame&, int frame)>;
    // Changes a destination before a frame: `canvas` is the device context it is drawn on.
    using Moves = std::function<void(Destination&, HDC canvas, int frame)>;

    void Run(const Case& c, const std::string& name, const Between& between = nullptr, const Moves& moves = nullptr)
    {
        for (int threads : {1, 2, kAllThreads}) {
            flame::s_frameThreads = threads;
            // With the draws' helper, it composes a share of every frame's rows.
            flame::s_joinFirst = threads == 2;
            Run(c, name, threads, between, moves);
            if (HasFatalFailure() || HasNonfatalFailure())
                return;
        }
    }

    static constexpr int kAllThreads = 3; // the caller's, one for the draws, one composing

    // The helper threads running in this process, by their names.
    static int HelperThreads()
    {
        int helpers = 0;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            helpers += name.rfind("pyrelux-frame", 0) == 0 ? 1 : 0;
        }
        return helpers;
    }

    void Run(const Case& c, const std::string& name, int threads, const Between& between, const Moves& moves)
    {
        SCOPED_TRACE(name + ", " + std::to_string(threads) + " thread(s)");
        const std::string picture = m_dir + "/" + name + ".bmp";
        const std::string mask = m_dir + "/" + name + "-mask.bmp";
        testing_support::WriteBmp24(picture, c.width, c.height, Picture(c.width, c.height, c.seed, false, c.everywhere, c.holes));
        testing_support::WriteBmp24(mask, c.width * 2 / 3 + 1, c.height * 2 / 3 + 1,
                                    Picture(c.width * 2 / 3 + 1, c.height * 2 / 3 + 1, c.seed + 7, true));
        CFlame oracle, fast;
        const char* maskPath = c.mask ? mask.c_str() : "";
        ASSERT_EQ(oracle.Load(picture.c_str(), maskPath, 0x0000FFFF, 0x000000FF, c.count, c.split, CLR_INVALID), 1);
        ASSERT_EQ(fast.Load(picture.c_str(), maskPath, 0x0000FFFF, 0x000000FF, c.count, c.split, CLR_INVALID), 1);
        // The destination is smaller than the frame and the frame starts left of it, so the
        // clipping is compared as well.
        const int canvasWidth = c.width + 5, canvasHeight = c.height + 3;
        MemoryCanvas oracleCanvases[2] = {{canvasWidth, canvasHeight}, {canvasWidth, canvasHeight}};
        MemoryCanvas fastCanvases[2] = {{canvasWidth, canvasHeight}, {canvasWidth, canvasHeight}};
        Destination oracleTo{.onlyFlame = c.onlyFlame, .transparency = c.transparency}, fastTo = oracleTo;
        platform::FakeClock clock(c.seed);
        s_randomSeeded = false;
        s_lastFpsTickSet = false;
        s_frameCount = 0;
        const std::size_t fireBytes = std::size_t(c.width) * std::size_t(c.height) * 4;
        for (int frame = 0; frame < c.frames; ++frame) {
            if (frame == c.frames / 2) {
                // A gradient rebuilt mid-flame: some flame colours are then in no entry.
                for (CFlame* flame : {&oracle, &fast})
                    flame->m_gradient.Build(0x0000C0FF, 0x00000080, flame->m_keyColor, c.count + 3, c.split / 2);
            }
            if (between) {
                between(oracle, frame);
                between(fast, frame);
            }
            if (moves) {
                moves(oracleTo, oracleCanvases[oracleTo.canvas].Dc(), frame);
                moves(fastTo, fastCanvases[fastTo.canvas].Dc(), frame);
            }
            const MemoryCanvas& oracleCanvas = oracleCanvases[oracleTo.canvas];
            const MemoryCanvas& fastCanvas = fastCanvases[fastTo.canvas];
            const ProcessState before = ProcessState::Now();
            const bool expected = oracle.DrawFrameStraight(c.step, oracleCanvas.Dc(), oracleTo.left, oracleTo.top,
                                                           oracleTo.onlyFlame, oracleTo.transparency, c.direction,
                                                           c.strength);
            const ProcessState oracleAfter = ProcessState::Now();
            before.Restore();
            const bool actual = fast.DrawFrame(c.step, fastCanvas.Dc(), fastTo.left, fastTo.top, fastTo.onlyFlame,
                                               fastTo.transparency, c.direction, c.strength);
            ASSERT_EQ(actual, expected) << "frame " << frame;
            ASSERT_TRUE(ProcessState::Now() == oracleAfter) << "generator or counters differ after frame " << frame;
            ASSERT_EQ(fast.m_fps, oracle.m_fps) << "frame " << frame;
            ASSERT_EQ(std::memcmp(fast.m_fire.m_bits, oracle.m_fire.m_bits, fireBytes), 0)
                << "fire buffers differ after frame " << frame;
            // On a mismatch both frames are written out as pictures, and the run stops there.
            if (!testing_support::ExpectSameImage(PixelsOf(fastCanvas.Dc(), canvasWidth, canvasHeight),
                                                  PixelsOf(oracleCanvas.Dc(), canvasWidth, canvasHeight),
                                                  canvasWidth, canvasHeight, name + "-frame-" + std::to_string(frame)))
                return;
            clock.Advance(37);
        }
    }

    std::string m_dir;
};

} // namespace

TEST_F(EquivalenceTest, EveryFrameMatchesTheRulesOverManySettings)
{
    const int strengths[] = {0, 1, 30, 100};
    const int steps[] = {1, 4, 10, 0};
    const int transparencies[] = {-1, 50, 10, 33, 46, 0, 100, 150, -5, 4};
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {7, 5}, {33, 17}, {16, 40}, {2, 9}};
    int index = 0;
    for (int direction = 0; direction <= 9; ++direction) {
        for (int variant = 0; variant < 4; ++variant, ++index) {
            const int count = 10 + (index * 7) % 60;
            const Case c{.width = sizes[index % 5].width,
                         .height = sizes[index % 5].height,
                         .mask = index % 3 == 1,
                         .direction = direction,
                         .strength = strengths[(variant + direction) % 4],
                         .step = steps[variant],
                         .count = count,
                         .split = variant == 3 ? count : (index * 13) % (count + 1), // split = count included
                         .onlyFlame = index % 5 == 4,
                         .transparency = transparencies[index % 10],
                         .seed = 1000u + std::uint32_t(index) * 7919u,
                         .frames = 40};
            Run(c, "case" + std::to_string(index));
        }
    }
}

TEST_F(EquivalenceTest, FullSizePictureInEveryMode)
{
    const struct {
        bool onlyFlame;
        int transparency;
    } modes[] = {{true, -1}, {false, -1}, {false, 50}, {false, 23}};
    int index = 0;
    for (const auto& mode : modes) {
        const Case c{.width = 640, .height = 480, .mask = index % 2 == 1, .direction = 1, .strength = 30, .step = 4,
                     .count = 80, .split = 40, .onlyFlame = mode.onlyFlame, .transparency = mode.transparency,
                     .seed = 42u + std::uint32_t(index), .frames = 6};
        Run(c, "full" + std::to_string(index++));
    }
}

TEST_F(EquivalenceTest, PicturesWhereEveryPixelBurnsInEveryMode)
{
    // As on a photo: every pixel burns, flames reach everywhere, and about half of the
    // pixels are written in each frame; the gradient is rebuilt halfway (Run).
    const struct {
        bool onlyFlame;
        int transparency;
        int direction;
    } modes[] = {{true, -1, 1}, {false, -1, 4}, {false, 50, 7}, {false, 0, 2}};
    int index = 0;
    for (const auto& mode : modes) {
        const Case c{.width = 211, .height = 97, .mask = false, .direction = mode.direction, .strength = 30,
                     .step = index, .count = 60, .split = 30, .onlyFlame = mode.onlyFlame,
                     .transparency = mode.transparency, .seed = 500u + std::uint32_t(index), .frames = 24,
                     .everywhere = true};
        Run(c, "everywhere" + std::to_string(index++));
    }
    // Most pixels burn with all their neighbours, but not those beside a hole: groups away
    // from the holes and the edges are visited as surrounded, the others ask of each neighbour.
    const Case c{.width = 203, .height = 89, .mask = false, .direction = 1, .strength = 30, .step = 4, .count = 60,
                 .split = 30, .onlyFlame = false, .transparency = -1, .seed = 520u, .frames = 24, .everywhere = true,
                 .holes = true};
    Run(c, "everywhere with holes");
}

TEST_F(EquivalenceTest, FramesSwitchingBetweenOneThreadAndAllMatch)
{
    // A model's frames may go from its own thread to its helpers and back, as heavy frames
    // come and go: the words written back behind the visit and those the visit writes
    // itself must meet.
    for (int direction : {1, 4}) {
        const Case c{.width = 90, .height = 61, .mask = direction == 4, .direction = direction, .strength = 30,
                     .step = 3, .count = 50, .split = 25, .onlyFlame = false, .transparency = direction == 4 ? 40 : -1,
                     .seed = 700u + std::uint32_t(direction), .frames = 30, .everywhere = direction == 1};
        Run(c, "switching" + std::to_string(direction), [](CFlame&, int frame) {
            // Frames 3 and 4 of every five had every helper: they are there for the next ones.
            if (frame > 4 && frame % 5 < 3) {
                EXPECT_EQ(HelperThreads(), 2) << "frame " << frame;
            }
            flame::s_frameThreads = frame % 5 < 2 ? 1 : frame % 5 == 2 ? 2 : kAllThreads;
        });
    }
}

TEST_F(EquivalenceTest, HundredsOfFramesOnHelpers)
{
    // A long flame on helpers, with a frame on one thread now and then: whatever the visit
    // leaves for the helper must be gone by the next frame, however many come.
    const Case c{.width = 40, .height = 31, .mask = true, .direction = 7, .strength = 60, .step = 2, .count = 30,
                 .split = 10, .onlyFlame = false, .transparency = -1, .seed = 900u, .frames = 600, .everywhere = true};
    Run(c, "hundreds", [](CFlame&, int frame) { flame::s_frameThreads = frame % 97 == 50 ? 1 : kAllThreads; });
}

TEST_F(EquivalenceTest, WithoutAvx2EveryModeStillMatches)
{
    // The draws and the rows have a way for processors without AVX2; here it is taken on
    // purpose, on an odd size so that every row has a tail, and at full size.
    const bool draws = flame::s_drawsWithoutAvx2, rows = flame::s_rowsWithoutAvx2;
    flame::s_drawsWithoutAvx2 = flame::s_rowsWithoutAvx2 = true;
    const int transparencies[] = {-1, -1, 50, 10};
    for (int index = 0; index < 4; ++index) {
        const Case c{.width = 37, .height = 29, .mask = index == 1, .direction = 1 + 3 * index, .strength = 30,
                     .step = 4, .count = 40, .split = 20, .onlyFlame = index == 0,
                     .transparency = transparencies[index], .seed = 91u + std::uint32_t(index), .frames = 20};
        Run(c, "narrow" + std::to_string(index));
    }
    Run(Case{.width = 640, .height = 480, .mask = true, .direction = 1, .strength = 30, .step = 4, .count = 80,
             .split = 40, .onlyFlame = false, .transparency = 50, .seed = 17u, .frames = 4}, "narrow full");
    flame::s_drawsWithoutAvx2 = draws;
    flame::s_rowsWithoutAvx2 = rows;
}

TEST_F(EquivalenceTest, ChangesBetweenFramesAreSeen)
{
    // The fast step keeps what it knows of the fire buffer and the gradient from frame to
    // frame; whatever else changes them in between must show in the next frame: the fire
    // buffer through CDib, through a device context and through its memory.
    const auto poke = [](CFlame& flame, int frame) {
        const int w = flame.m_fire.m_width, h = flame.m_fire.m_height;
        if (frame % 7 == 3) { // pixels of a gradient colour, of no entry's colour, and emptied
            flame.m_fire.SetPixelUnchecked(frame % w, (frame * 3) % h, flame.m_gradient.m_colors[2]);
            flame.m_fire.SetPixelUnchecked((frame * 5) % w, frame % h, 0x00ABCDEF);
            flame.m_fire.SetPixelUnchecked((frame * 2) % w, (frame * 7) % h, flame.m_keyColor);
        }
        if (frame % 7 == 5) { // through a device context holding the fire buffer's bitmap
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, flame.m_fire.m_hBitmap);
            HBRUSH brush = CreateSolidBrush(frame % 2 ? flame.m_keyColor : flame.m_gradient.m_colors[1]);
            const RECT block{frame % w, frame % h, frame % w + 3, frame % h + 2};
            FillRect(dc, &block, brush);
            DeleteObject(brush);
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (frame % 7 == 6) { // through its memory, said so
            auto* words = reinterpret_cast<std::uint32_t*>(flame.m_fire.m_bits);
            words[std::size_t(frame * 11 % (w * h))] = 0x00ABCDEF;
            words[std::size_t(frame * 13 % (w * h))] = platform::gdi::ColorToWord(flame.m_keyColor);
            flame.m_fire.MarkChanged();
        }
        if (frame == 12) // an entry changed in place, and a repeated one: the first wins
            flame.m_gradient.m_colors[1] = flame.m_gradient.m_colors[0];
        if (frame == 20)
            flame.m_gradient.m_colors[flame.m_gradient.m_count - 1] = 0x00FEDCBA;
    };
    for (int direction : {1, 4, 7}) {
        const Case c{.width = 23, .height = 19, .mask = direction == 4, .direction = direction, .strength = 30,
                     .step = 4, .count = 40, .split = 20, .onlyFlame = false, .transparency = 50,
                     .seed = 77u + std::uint32_t(direction), .frames = 30};
        Run(c, "poked" + std::to_string(direction), poke);
    }
}

TEST_F(EquivalenceTest, DestinationsChangedBetweenFramesGetWholeFrames)
{
    // Into a destination that still holds the last frame, only what changed is composed
    // again. Anything else makes the next frame whole: the destination written through a
    // device context or through its pixels, the frame moved, another mode or transparency,
    // another destination in between, or a picture changed in place.
    // Only the left third burns, so most of the frame stays as it was from frame to frame
    // and the changes below fall where nothing else would compose again.
    const Moves moves = [](Destination& to, HDC canvas, int frame) {
        switch (frame % 10) {
        case 1: { // across the frame, through a device context
            const RECT block{0, 2 + frame % 5, 80, 6 + frame % 5};
            FillRect(canvas, &block, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            break;
        }
        case 3: { // through its pixels, by another writer that asked for them
            platform::gdi::PixelTarget target;
            ASSERT_TRUE(platform::gdi::AccessPixels(canvas, target));
            target.m_row0[target.m_stride * (4 + frame % 20) + 50 + frame % 15] = 0x00123456;
            break;
        }
        case 4: to.left = to.left == -2 ? 3 : -2; break;
        case 5: to.top = to.top == 1 ? -1 : 1; break;
        case 6: to.transparency = to.transparency == -1 ? 40 : to.transparency == 40 ? 41 : -1; break;
        case 7: to.canvas = 1 - to.canvas; break; // and back at the next frame
        case 8: to.canvas = 1 - to.canvas; break;
        case 9: to.onlyFlame = !to.onlyFlame; break;
        default: break;
        }
    };
    const Between picture = [](CFlame& flame, int frame) {
        const int w = flame.m_image.m_width, h = flame.m_image.m_height;
        if (frame == 0)
            for (int y = 0; y < h; ++y)
                for (int x = w / 3; x < w; ++x) {
                    flame.m_burning.SetPixelUnchecked(x, y, flame.m_keyColor);
                    flame.m_fire.SetPixelUnchecked(x, y, flame.m_keyColor);
                }
        if (frame % 10 == 2) // the picture under the flame
            flame.m_image.SetPixelUnchecked(w / 2 + frame % (w / 2), 3 + frame % 30, 0x00808080 + COLORREF(frame));
    };
    for (const bool everywhere : {false, true}) {
        const Case c{.width = 70, .height = 37, .mask = !everywhere, .direction = everywhere ? 4 : 1, .strength = 30,
                     .step = 3, .count = 40, .split = 20, .onlyFlame = false, .transparency = -1,
                     .seed = 610u + std::uint32_t(everywhere), .frames = 60, .everywhere = everywhere};
        Run(c, everywhere ? "moved everywhere" : "moved", picture, moves);
    }
}

TEST_F(EquivalenceTest, TheBurningAreaChangedInPlaceIsSeen)
{
    // The fast step keeps which pixels burn from frame to frame. The burning surface changed
    // in place, its bitmap the same, in each way a caller has: through CDib, through a device
    // context holding the bitmap, and through its pixel memory, said so (MarkChanged);
    // each change starts some pixels burning and stops others.
    const auto burn = [](CFlame& flame, int frame) {
        CDib& burning = flame.m_burning;
        const int w = burning.m_width, h = burning.m_height;
        const COLORREF colour = 0x00406080 + COLORREF(frame);
        switch (frame % 6) {
        case 1:
            burning.SetPixelUnchecked(frame % w, (frame * 3) % h, flame.m_keyColor);
            burning.SetPixelUnchecked((frame * 5) % w, (frame * 2) % h, colour);
            break;
        case 3: {
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, burning.m_hBitmap);
            HBRUSH brush = CreateSolidBrush(frame % 4 == 1 ? flame.m_keyColor : colour);
            const RECT block{frame % w, frame % h, frame % w + 4, frame % h + 3};
            FillRect(dc, &block, brush);
            DeleteObject(brush);
            SelectObject(dc, old);
            DeleteDC(dc);
            break;
        }
        case 5: {
            auto* words = reinterpret_cast<std::uint32_t*>(burning.m_bits);
            words[std::size_t(frame * 7 % (w * h))] = platform::gdi::ColorToWord(flame.m_keyColor);
            words[std::size_t(frame * 11 % (w * h))] = platform::gdi::ColorToWord(colour);
            burning.MarkChanged();
            break;
        }
        default: break;
        }
    };
    for (int direction : {1, 4, 6}) {
        const Case c{.width = 23, .height = 19, .mask = true, .direction = direction, .strength = 30, .step = 4,
                     .count = 40, .split = 20, .onlyFlame = direction == 6, .transparency = direction == 4 ? 50 : -1,
                     .seed = 300u + std::uint32_t(direction), .frames = 36};
        Run(c, "burning" + std::to_string(direction), burn);
    }
}

TEST_F(EquivalenceTest, WithoutMemoryForTheMapTheStepWorksOnTheSurfaces)
{
    flame::s_refuseBurnMap = true;
    for (int direction : {1, 4, 9}) {
        const Case c{.width = 21, .height = 16, .mask = direction == 1, .direction = direction, .strength = 30,
                     .step = 3, .count = 30, .split = 15, .onlyFlame = direction == 9, .transparency = -1,
                     .seed = 5u + std::uint32_t(direction), .frames = 25};
        Run(c, "direct" + std::to_string(direction));
    }
    flame::s_refuseBurnMap = false;
}

TEST_F(EquivalenceTest, StepsTooLargeForRolesIn16Bits)
{
    // A cooling remainder past 255 takes the roles' long form: on a gradient long enough for
    // such steps to leave flames burning, in both kinds of move.
    for (int direction : {4, 7}) {
        const Case c{.width = 29, .height = 23, .mask = direction == 7, .direction = direction, .strength = 30,
                     .step = 300, .count = 3000, .split = 1500, .onlyFlame = false,
                     .transparency = direction == 4 ? 30 : -1, .seed = 40u + std::uint32_t(direction), .frames = 16};
        Run(c, "long roles" + std::to_string(direction));
    }
}

TEST_F(EquivalenceTest, GradientsTooLongForNarrowCells)
{
    // Gradients of more than 2^14 - 1 entries do not fit narrow cells: the wide cells take over.
    const Case c{.width = 19, .height = 13, .mask = true, .direction = 7, .strength = 30, .step = 10, .count = 40000,
                 .split = 39990, .onlyFlame = false, .transparency = -1, .seed = 9u, .frames = 12};
    const auto farDown = [](CFlame& flame, int frame) {
        if (frame == 0) // flame that starts far down the gradient, so positions past 2^15 occur
            for (int x = 0; x < flame.m_fire.m_width; x += 2)
                flame.m_fire.SetPixelUnchecked(x, 5, flame.m_gradient.m_colors[33000 + x]);
    };
    Run(c, "wide", farDown);
    // The same cells where most pixels burn with all their neighbours.
    Case burning = c;
    burning.width = 67;
    burning.height = 41;
    burning.mask = false;
    burning.everywhere = burning.holes = true;
    Run(burning, "wide everywhere", farDown);
}
