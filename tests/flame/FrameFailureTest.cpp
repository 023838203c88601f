// Allocation failures during a frame: whichever pixel allocation of a frame fails, the
// frame may go undrawn (DrawFrame false), but a frame reported drawn is the right one, the
// model keeps its surfaces, its fire buffer is what the burn step made, nothing leaks, and
// the next frame draws as on a model that never saw the failure.

#include "flame/Flame.h"
#include "flame/Rules.h"
#include "platform/kernel/Crt.h"
#include "tests/gdi/GdiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using testing_support::WriteBmp24;

namespace {

constexpr int kWidth = 12, kHeight = 9;
constexpr COLORREF kKey = 0x00102030;
// White is what a monochrome destination keeps of a colour frame: a white-hot flame and white
// in the picture make frames there differ where they should.
constexpr COLORREF kHot = 0x00FFFFFF, kCold = 0x000000FF;
// Far more than any frame allocates; the sweep ends at the first n the frame never reaches.
constexpr int kMaxAllocations = 64;

struct Mode {
    const char* name;
    bool onlyFlame;
    int transparency;
};
const Mode kModes[] = {{"flame only", true, -1}, {"overlay", false, -1}, {"blend", false, 40}};

// A colour context is written directly; a monochrome one takes the way through bitmaps.
struct Target {
    const char* name;
    bool monochrome;
};
const Target kTargets[] = {{"colour context", false}, {"monochrome context", true}};

// What a frame must leave as it was: each surface's handle, pixel memory and size.
struct Surface {
    HBITMAP bitmap;
    BYTE* bits;
    int width, height;
    bool operator==(const Surface&) const = default;
};
std::vector<Surface> SurfacesOf(const CFlame& flame)
{
    std::vector<Surface> surfaces;
    for (const CDib* dib : {&flame.m_image, &flame.m_mask, &flame.m_burning, &flame.m_fire})
        surfaces.push_back({dib->m_hBitmap, dib->m_bits, dib->m_width, dib->m_height});
    return surfaces;
}

std::vector<COLORREF> PixelsOf(const CDib& dib)
{
    std::vector<COLORREF> pixels;
    for (int y = 0; y < dib.m_height; ++y)
        for (int x = 0; x < dib.m_width; ++x)
            pixels.push_back(dib.GetPixel(x, y));
    return pixels;
}

// After a call made with the n-th allocation armed to fail: whether that failure came during
// the call. If it did not, one of n probe allocations meets it.
bool ArmedFailureCame(int n)
{
    bool came = true;
    for (int i = 0; i < n && came; ++i) {
        HBITMAP probe = CreateBitmap(1, 1, 1, 32, nullptr);
        came = probe != nullptr;
        DeleteObject(probe);
    }
    platform::gdi::FailPixelAllocationAfter(0);
    return came;
}

class FrameFailureTest : public GdiTest {
protected:
    void SetUp() override
    {
        GdiTest::SetUp();
        s_frameCount = 0;
        s_lastFpsTickSet = false;
        const std::string dir = testing_support::TempDir();
        std::vector<std::uint32_t> picture(kWidth * kHeight, 0x00302010); // kKey as a word
        std::vector<std::uint32_t> mask(kWidth * kHeight, 0);
        for (int y = 2; y < 7; ++y)
            for (int x = 3; x < 10; ++x) {
                picture[std::size_t(y * kWidth + x)] = x % 3 ? 0x00C08040 : 0x00FFFFFF;
                mask[std::size_t(y * kWidth + x)] = x < 7 ? 0x00FFFFFF : 0;
            }
        m_picture = dir + "/picture.bmp";
        m_mask = dir + "/mask.bmp";
        WriteBmp24(m_picture, kWidth, kHeight, picture);
        WriteBmp24(m_mask, kWidth, kHeight, mask);
    }

    // One frame of each model from the same generator state, so both burn alike.
    static bool Frame(CFlame& flame, HDC dc, const Mode& mode, std::uint32_t seed)
    {
        crt::srand(seed);
        s_randomSeeded = true;
        return flame.DrawFrame(2, dc, 0, 0, mode.onlyFlame, mode.transparency, 1, 30);
    }

    int Sweep(const Target& target, const Mode& mode);

    std::string m_picture, m_mask;
};

} // namespace

// Fails each pixel allocation of one frame in turn; returns how many the frame makes.
int FrameFailureTest::Sweep(const Target& target, const Mode& mode)
{
    CFlame flame, twin;
    EXPECT_EQ(flame.Load(m_picture.c_str(), m_mask.c_str(), kHot, kCold, 40, 20, kKey), 1);
    EXPECT_EQ(twin.Load(m_picture.c_str(), m_mask.c_str(), kHot, kCold, 40, 20, kKey), 1);
    MemoryCanvas canvas(kWidth, kHeight, target.monochrome), twinCanvas(kWidth, kHeight, target.monochrome);
    for (std::uint32_t warm = 1; warm <= 20; ++warm) { // a flame well under way
        EXPECT_TRUE(Frame(flame, canvas.Dc(), mode, warm));
        EXPECT_TRUE(Frame(twin, twinCanvas.Dc(), mode, warm));
    }
    const std::vector<Surface> surfaces = SurfacesOf(flame);
    const int live = platform::gdi::LiveObjectCount();
    int allocations = -1, undrawn = 0;
    for (int n = 1; n <= kMaxAllocations && allocations < 0; ++n) {
        const std::uint32_t seed = 1000u + std::uint32_t(n);
        platform::gdi::FailPixelAllocationAfter(n);
        const bool drawn = Frame(flame, canvas.Dc(), mode, seed);
        if (!ArmedFailureCame(n))
            allocations = n - 1;
        EXPECT_TRUE(Frame(twin, twinCanvas.Dc(), mode, seed));
        undrawn += !drawn;
        EXPECT_EQ(SurfacesOf(flame), surfaces) << "allocation " << n;
        EXPECT_EQ(platform::gdi::LiveObjectCount(), live) << "allocation " << n;
        EXPECT_EQ(PixelsOf(flame.m_fire), PixelsOf(twin.m_fire)) << "allocation " << n;
        // Drawn means drawn right: a failure the frame does not report must not show.
        if (drawn) {
            EXPECT_EQ(PixelsOf(canvas.Dc(), kWidth, kHeight), PixelsOf(twinCanvas.Dc(), kWidth, kHeight))
                << "allocation " << n << " armed: the frame says it was drawn, but not as it should be";
        }
        const std::uint32_t next = 5000u + std::uint32_t(n);
        EXPECT_TRUE(Frame(flame, canvas.Dc(), mode, next)) << "the frame after allocation " << n;
        EXPECT_TRUE(Frame(twin, twinCanvas.Dc(), mode, next));
        EXPECT_EQ(PixelsOf(canvas.Dc(), kWidth, kHeight), PixelsOf(twinCanvas.Dc(), kWidth, kHeight))
            << "the frame after allocation " << n;
    }
    EXPECT_GE(allocations, 0) << "a frame made more than " << kMaxAllocations << " pixel allocations";
    std::printf("[ frame    ] %s into a %s: %d pixel allocations, %d of whose failures left it undrawn\n", mode.name,
                target.name, allocations, undrawn);
    return allocations;
}

TEST_F(FrameFailureTest, EveryPixelAllocationOfAFrameFailsOnceInEachMode)
{
    int swept = 0;
    for (const Target& target : kTargets) {
        for (const Mode& mode : kModes) {
            SCOPED_TRACE(std::string(mode.name) + " into a " + target.name);
            swept += std::max(0, Sweep(target, mode));
        }
    }
    EXPECT_GT(swept, 0) << "no frame allocated anything: the sweep failed nothing";
}
