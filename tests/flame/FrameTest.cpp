#include "flame/Flame.h"
#include "flame/Rules.h"
#include "platform/kernel/Crt.h"
#include "tests/gdi/GdiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <string>
#include <vector>

using testing_support::ExpectSameImage;
using testing_support::WriteBmp24;

namespace {

constexpr COLORREF kHot = 0x0000FFFF;
constexpr COLORREF kCold = 0x000000FF;
constexpr COLORREF kKey = 0x00010203; // in none of the pictures below

std::uint32_t AdvanceLcg(std::uint32_t state, int steps)
{
    for (int i = 0; i < steps; ++i)
        state = state * 214013u + 2531011u;
    return state;
}

// Each test starts the process-wide frame state afresh and seeds through a fake clock.
class FrameTest : public GdiTest {
protected:
    void SetUp() override
    {
        GdiTest::SetUp();
        s_frameCount = 0;
        s_lastFpsTick = 0;
        s_lastFpsTickSet = false;
        s_randomSeeded = false;
        m_dir = testing_support::TempDir();
    }
    std::string Picture(const char* name, int width, int height, std::uint32_t word)
    {
        const std::string path = m_dir + "/" + name;
        WriteBmp24(path, width, height, std::vector<std::uint32_t>(std::size_t(width) * height, word));
        return path;
    }

    std::string m_dir;
};

} // namespace

TEST_F(FrameTest, NoPictureDrawsAndCountsNothing)
{
    platform::FakeClock clock(5000);
    CFlame flame;
    MemoryCanvas canvas(4, 4);
    s_frameCount = 3;
    EXPECT_FALSE(flame.DrawFrame(4, canvas.Dc(), 0, 0, false, -1, 1, 30));
    EXPECT_EQ(s_frameCount, 3);
    EXPECT_FALSE(s_lastFpsTickSet);
    EXPECT_FALSE(s_randomSeeded);
    EXPECT_EQ(flame.m_fps, 0);
}

// Worked from the rules with the generator seeded by the tick 1087. A 1 × 2 picture that
// burns everywhere, step 1, direction down, strength 0 (every move random):
// (0,0) ignites; r = 4: down to (0,1), on the burning area; u 74, v 68, w' 42: v > w', so
//   entry 0 goes to (0,1).
// (0,1), written in this same frame, is visited next with entry 0: cooling 1 → index 2;
//   r = 0: up to (0,0); u 32, v 24, w' 2: entry 2 goes to (0,0).
// Nine draws in all.
TEST_F(FrameTest, FirstFrameFollowsTheScanOrderAndTheDraws)
{
    CFlame flame;
    ASSERT_EQ(flame.Load(Picture("column.bmp", 1, 2, 0x00808080).c_str(), "", kHot, kCold, 10, 5, kKey), 1);
    platform::FakeClock clock(1087);
    MemoryCanvas canvas(1, 2);
    EXPECT_TRUE(flame.DrawFrame(1, canvas.Dc(), 0, 0, true, -1, 7, 0));
    EXPECT_EQ(flame.m_fire.GetPixel(0, 1), flame.m_gradient.m_colors[0]);
    EXPECT_EQ(flame.m_fire.GetPixel(0, 0), flame.m_gradient.m_colors[2]);
    EXPECT_EQ(crt::RandState(), AdvanceLcg(1087, 9));
    EXPECT_EQ(GetPixel(canvas.Dc(), 0, 0), flame.m_gradient.m_colors[2]);
    EXPECT_EQ(s_frameCount, 1);
}

TEST_F(FrameTest, NeighbourOutsideThePictureWritesNothing)
{
    // A 1 × 1 picture: every move leaves it. One draw per frame, whatever the strength;
    // the centre costs a second draw whenever the first one is directed.
    struct Case {
        int direction, strength;
    };
    for (const Case c : {Case{1, 30}, Case{4, 0}, Case{4, 100}, Case{7, 0}}) {
        CFlame flame;
        ASSERT_EQ(flame.Load(Picture("dot.bmp", 1, 1, 0x00808080).c_str(), "", kHot, kCold, 10, 5, kKey), 1);
        crt::srand(77);
        s_randomSeeded = true;
        MemoryCanvas canvas(1, 1);
        std::uint32_t expected = 77;
        for (int frame = 0; frame < 20; ++frame) {
            std::uint32_t probe = AdvanceLcg(expected, 1);
            expected = probe;
            const int s = c.strength;
            if (c.direction == 4 && int((probe >> 16) & 0x7FFF) % (s + 8) > 7)
                expected = AdvanceLcg(expected, 1);
            flame.DrawFrame(4, canvas.Dc(), 0, 0, true, -1, c.direction, c.strength);
            ASSERT_EQ(crt::RandState(), expected) << c.direction << "/" << c.strength << " frame " << frame;
            ASSERT_EQ(flame.m_fire.GetPixel(0, 0), kKey);
        }
    }
}

TEST_F(FrameTest, StepPointMoves)
{
    s_randomSeeded = true;
    // Strength 1 and a diagonal: the only directed draw is 8, even, so the move is vertical.
    const int diagonal[] = {0, 2, 6, 8};
    const POINT vertical[] = {{0, -1}, {0, -1}, {0, 1}, {0, 1}};
    for (int d = 0; d < 4; ++d) {
        for (std::uint32_t seed = 0; seed < 200; ++seed) {
            crt::srand(seed);
            const int r = int((AdvanceLcg(seed, 1) >> 16) & 0x7FFF) % 9;
            POINT p{10, 10};
            StepPoint(p, diagonal[d], 1);
            if (r == 8) {
                EXPECT_EQ(p.x - 10, vertical[d].x);
                EXPECT_EQ(p.y - 10, vertical[d].y);
            }
            EXPECT_EQ(std::abs(p.x - 10) + std::abs(p.y - 10) >= 1, true);
            EXPECT_LE(std::abs(p.x - 10), 1);
            EXPECT_LE(std::abs(p.y - 10), 1);
        }
    }
    // The random table, and a direction outside 0..8 that stays put on a directed draw.
    const POINT table[8] = {{0, -1}, {-1, -1}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, -1}};
    int directedSeen = 0;
    for (std::uint32_t seed = 0; seed < 400; ++seed) {
        crt::srand(seed);
        const int r = int((AdvanceLcg(seed, 1) >> 16) & 0x7FFF) % 38;
        POINT p{0, 0};
        StepPoint(p, 12, 30);
        if (r <= 7) {
            EXPECT_EQ(p.x, table[r].x);
            EXPECT_EQ(p.y, table[r].y);
        } else {
            EXPECT_EQ(p.x, 0);
            EXPECT_EQ(p.y, 0);
            ++directedSeen;
        }
    }
    EXPECT_GT(directedSeen, 200);
    // Odd directed draws take the horizontal part of a diagonal.
    crt::srand(0);
    for (int i = 0; i < 200; ++i) {
        const std::uint32_t before = crt::RandState();
        const int r = int((AdvanceLcg(before, 1) >> 16) & 0x7FFF) % 108;
        POINT p{0, 0};
        StepPoint(p, 8, 100);
        if (r > 7) {
            EXPECT_EQ(p.x == 1 && p.y == 0, r % 2 == 1) << r;
        }
    }
}

TEST_F(FrameTest, RandomUpToDrawsOnlyForPositiveLimits)
{
    platform::FakeClock clock(42);
    EXPECT_EQ(RandomUpTo(0), 0);
    EXPECT_EQ(RandomUpTo(-5), 0);
    EXPECT_FALSE(s_randomSeeded);
    const int first = RandomUpTo(100);
    EXPECT_TRUE(s_randomSeeded);
    EXPECT_EQ(first, int((AdvanceLcg(42, 1) >> 16) & 0x7FFF) % 101);
    clock.Set(99); // seeded once only
    EXPECT_EQ(RandomUpTo(0x7FFFFFFF), int((AdvanceLcg(42, 2) >> 16) & 0x7FFF));
}

TEST_F(FrameTest, CoolingStepAndGradientLookup)
{
    // A flame pixel of entry i moves on by 1 + RandomUpTo(step): with step 0, exactly 1 and
    // no draw. A 2 × 1 picture where nothing burns; (0,0) carries the flame.
    CFlame flame;
    ASSERT_EQ(flame.Load(Picture("pair.bmp", 2, 1, 0x00808080).c_str(), "", kHot, kCold, 10, 5, 0x00808080), 1);
    s_randomSeeded = true;
    MemoryCanvas canvas(2, 1);
    for (std::uint32_t seed = 0; seed < 100; ++seed) {
        flame.m_fire.SetPixelUnchecked(0, 0, flame.m_gradient.m_colors[3]);
        flame.m_fire.SetPixelUnchecked(1, 0, 0x00808080);
        crt::srand(seed);
        const int r = int((AdvanceLcg(seed, 1) >> 16) & 0x7FFF) % 8;
        flame.DrawFrame(0, canvas.Dc(), 0, 0, true, -1, 1, 0);
        if (r == 2) { // moved right, onto (1,0): entry 4 lands there
            EXPECT_EQ(flame.m_fire.GetPixel(1, 0), flame.m_gradient.m_colors[4]);
        }
        // (1,0) then acts in the same column pass only if it now holds flame.
        EXPECT_EQ(flame.m_fire.GetPixel(0, 0) == flame.m_gradient.m_colors[3] ||
                      flame.m_fire.GetPixel(0, 0) == flame.m_gradient.m_colors[5],
                  true);
    }

    // Two equal entries: the first wins. A colour in no entry passes the last entry on.
    flame.m_gradient.m_colors[1] = flame.m_gradient.m_colors[0];
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        for (COLORREF start : {flame.m_gradient.m_colors[0], COLORREF(0x00ABCDEF)}) {
            flame.m_fire.SetPixelUnchecked(0, 0, start);
            flame.m_fire.SetPixelUnchecked(1, 0, 0x00808080);
            crt::srand(seed);
            const int r = int((AdvanceLcg(seed, 1) >> 16) & 0x7FFF) % 8;
            flame.DrawFrame(0, canvas.Dc(), 0, 0, true, -1, 1, 0);
            if (r == 2) {
                const COLORREF expected = start == 0x00ABCDEF ? flame.m_gradient.m_colors[9] : flame.m_gradient.m_colors[1];
                EXPECT_EQ(flame.m_fire.GetPixel(1, 0), expected);
            }
        }
    }
}

namespace {

// Draws one frame of a 1 × 1 picture whose fire pixel is given: it lies in no gradient
// entry and its neighbour is always outside, so the burn step leaves it as it is.
COLORREF BlendOne(CFlame& flame, COLORREF fire, int transparency)
{
    flame.m_fire.SetPixelUnchecked(0, 0, fire);
    MemoryCanvas canvas(1, 1);
    flame.DrawFrame(4, canvas.Dc(), 0, 0, false, transparency, 1, 30);
    return GetPixel(canvas.Dc(), 0, 0);
}

} // namespace

TEST_F(FrameTest, BlendWeightsInSinglePrecision)
{
    CFlame flame;
    // Picture pixel: red 200, green 100, blue 0 (COLORREF 0x000064C8).
    ASSERT_EQ(flame.Load(Picture("one.bmp", 1, 1, 0x00C86400).c_str(), "", kHot, kCold, 10, 5, kKey), 1);
    s_randomSeeded = true;
    // Where picture and flame differ but share red 200: 199 at 10 %, 200 at 20 %.
    EXPECT_EQ(BlendOne(flame, 0x00FF00C8, 10) & 0xFF, 199u);
    EXPECT_EQ(BlendOne(flame, 0x00FF00C8, 20) & 0xFF, 200u);

    // A channel equal in both comes out one less exactly for these transparencies.
    const std::vector<int> lower = {4, 5, 6, 9, 10, 11, 12, 17, 22, 23, 24, 33, 34, 35, 46, 47, 48};
    for (int t = 0; t <= 100; ++t) {
        const bool drops = std::find(lower.begin(), lower.end(), t) != lower.end();
        EXPECT_EQ(BlendOne(flame, 0x00FF00C8, t) & 0xFF, drops ? 199u : 200u) << t;
    }
    // Clamps: 150 as 100, -5 as 0.
    EXPECT_EQ(BlendOne(flame, 0x00FF00C8, 150), BlendOne(flame, 0x00FF00C8, 100));
    EXPECT_EQ(BlendOne(flame, 0x00FF00C8, -5), BlendOne(flame, 0x00FF00C8, 0));
    EXPECT_EQ(BlendOne(flame, 0x00FF00C8, 0), 0x000064C8u);
    EXPECT_EQ(BlendOne(flame, 0x00FF00C8, 100), 0x00FF00C8u);
    // The key colour in the fire shows the picture; a fire pixel equal to the picture too.
    EXPECT_EQ(BlendOne(flame, kKey, 50), 0x000064C8u);
    EXPECT_EQ(BlendOne(flame, 0x000064C8, 37), 0x000064C8u);
    // Mixture by channel: red 200 * v + 255 * u at 50 %: floor(227.5) = 227.
    EXPECT_EQ(BlendOne(flame, 0x000000FF, 50) & 0xFF, 227u);
}

TEST_F(FrameTest, OverlayEqualsTransparency100AndFlameOnlyShowsTheFire)
{
    const std::string path = m_dir + "/scene.bmp";
    std::vector<std::uint32_t> pixels(20 * 12, 0x00000000);
    for (int x = 5; x < 15; ++x)
        for (int y = 6; y < 10; ++y)
            pixels[std::size_t(y) * 20 + x] = 0x00C0A040;
    WriteBmp24(path, 20, 12, pixels);
    CFlame a, b;
    ASSERT_EQ(a.Load(path.c_str(), "", kHot, kCold, 30, 15, CLR_INVALID), 1);
    ASSERT_EQ(b.Load(path.c_str(), "", kHot, kCold, 30, 15, CLR_INVALID), 1);
    s_randomSeeded = true;
    MemoryCanvas overlay(20, 12), blend(20, 12), flameOnly(20, 12);
    for (int frame = 0; frame < 30; ++frame) {
        const std::uint32_t state = crt::RandState();
        EXPECT_TRUE(a.DrawFrame(4, overlay.Dc(), 0, 0, false, -1, 1, 30));
        crt::srand(state);
        EXPECT_TRUE(b.DrawFrame(4, blend.Dc(), 0, 0, false, 100, 1, 30));
    }
    EXPECT_TRUE(a.DrawFrame(4, flameOnly.Dc(), 0, 0, true, -1, 1, 30));
    ExpectSameImage(PixelsOf(overlay.Dc(), 20, 12), PixelsOf(blend.Dc(), 20, 12), 20, 12, "overlay-against-blend-100");
    std::vector<std::uint32_t> fire;
    int flamePixels = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
            fire.push_back(ImageWordOf(a.m_fire.GetPixel(x, y)));
            flamePixels += a.m_fire.GetPixel(x, y) != a.m_keyColor;
        }
    ExpectSameImage(PixelsOf(flameOnly.Dc(), 20, 12), fire, 20, 12, "flame-only-against-fire");
    EXPECT_GT(flamePixels, 20); // something burnt
}

TEST_F(FrameTest, FrameCounterClosesPeriodsAndSurvivesWrapAround)
{
    CFlame flame;
    ASSERT_EQ(flame.Load(Picture("dot.bmp", 1, 1, 0x00808080).c_str(), "", kHot, kCold, 10, 5, kKey), 1);
    platform::FakeClock clock(0xFFFFFE00u); // wraps 512 ms in
    MemoryCanvas canvas(1, 1);
    // 50 frames a second: m_fps stays 0 until a full second has passed.
    for (int i = 0; i < 50; ++i) {
        flame.DrawFrame(4, canvas.Dc(), 0, 0, true, -1, 1, 30);
        EXPECT_EQ(flame.m_fps, 0) << i;
        clock.Advance(20);
    }
    flame.DrawFrame(4, canvas.Dc(), 0, 0, true, -1, 1, 30); // at 1000 ms: closes with 51 frames
    EXPECT_EQ(flame.m_fps, 51);
    EXPECT_EQ(s_frameCount, 0);
    EXPECT_EQ(s_lastFpsTick, 0xFFFFFE00u + 1000u);
    // A pause: the first frame after it closes the period at once.
    clock.Advance(5000);
    flame.DrawFrame(4, canvas.Dc(), 0, 0, true, -1, 1, 30);
    EXPECT_EQ(flame.m_fps, 1);
    // A new load leaves m_fps and the counters alone.
    ASSERT_EQ(flame.Load(Picture("dot.bmp", 1, 1, 0x00808080).c_str(), "", kHot, kCold, 10, 5, kKey), 1);
    EXPECT_EQ(flame.m_fps, 1);
}

TEST_F(FrameTest, ThousandsOfFramesLeaveNoObjectBehind)
{
    const std::string path = Picture("block.bmp", 16, 16, 0x00FF8000);
    CFlame flame;
    ASSERT_EQ(flame.Load(path.c_str(), "", kHot, kCold, 20, 10, 0x00000000), 1);
    MemoryCanvas canvas(32, 32);
    const int live = platform::gdi::LiveObjectCount();
    const struct {
        bool onlyFlame;
        int transparency;
    } modes[] = {{true, -1}, {false, -1}, {false, 50}};
    for (const auto& mode : modes)
        for (int frame = 0; frame < 1000; ++frame) {
            flame.DrawFrame(4, canvas.Dc(), 8, 8, mode.onlyFlame, mode.transparency, 1, 30);
            ASSERT_EQ(platform::gdi::LiveObjectCount(), live) << frame;
        }
}
