// What a model keeps for its fast step is its own: two models burning side by side draw
// what each draws alone, and a destroyed model gives its memory back.

#include "flame/Flame.h"
#include "flame/Rules.h"
#include "platform/kernel/Crt.h"
#include "tests/gdi/GdiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <malloc.h>

#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define PYRELUX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PYRELUX_ASAN 1
#endif
#endif
#if defined(PYRELUX_ASAN)
// The sanitizer runtime's own count; its header does not come with every compiler.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes of the heap in use: the sanitizer's count under it, else the C library's.
std::size_t HeapInUse()
{
#if defined(PYRELUX_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

struct Setting {
    int width, height;
    bool onlyFlame;
    int transparency, direction, strength, step;
};

// What one frame leaves: the fire buffer and the destination's pixels.
using Record = std::vector<std::uint32_t>;

class ModelStateTest : public GdiTest {
protected:
    void SetUp() override
    {
        GdiTest::SetUp();
        s_frameCount = 0;
        s_lastFpsTickSet = false;
        m_dir = testing_support::TempDir();
    }
    void TearDown() override
    {
        s_randomSeeded = false;
        GdiTest::TearDown();
    }

    // A striped picture whose stripes differ by `seed`, with a key-coloured ground.
    std::string Picture(const Setting& s, std::uint32_t seed)
    {
        std::vector<std::uint32_t> pixels(std::size_t(s.width) * std::size_t(s.height), 0x00102030);
        for (int y = 0; y < s.height; ++y)
            for (int x = 1; x < s.width; ++x)
                if ((x * 3 + y + int(seed)) % 5 < 2)
                    pixels[std::size_t(y) * std::size_t(s.width) + std::size_t(x)] = 0x00C08040 + seed * 0x010203;
        const std::string path = m_dir + "/picture" + std::to_string(seed) + ".bmp";
        testing_support::WriteBmp24(path, s.width, s.height, pixels);
        return path;
    }

    // One frame from a fixed generator state, so that the frame depends on the model alone.
    static Record Frame(CFlame& flame, const MemoryCanvas& canvas, const Setting& s, std::uint32_t seed)
    {
        crt::srand(seed);
        s_randomSeeded = true;
        EXPECT_TRUE(flame.DrawFrame(s.step, canvas.Dc(), 0, 0, s.onlyFlame, s.transparency, s.direction, s.strength));
        const auto* fire = reinterpret_cast<const std::uint32_t*>(flame.m_fire.m_bits);
        Record record(fire, fire + std::size_t(s.width) * std::size_t(s.height));
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                record.push_back(GetPixel(canvas.Dc(), x, y));
        return record;
    }

    std::string m_dir;
};

} // namespace

TEST_F(ModelStateTest, TwoModelsSideBySideDrawWhatEachDrawsAlone)
{
    // The same size, so that nothing of one model's map could pass for the other's by its
    // size; different pictures, modes, directions and transparencies.
    const Setting settings[2] = {{31, 22, false, -1, 1, 30, 4}, {31, 22, false, 40, 4, 10, 2}};
    constexpr int kFrames = 30;
    std::vector<Record> alone[2];
    for (int m = 0; m < 2; ++m) {
        CFlame flame;
        ASSERT_EQ(flame.Load(Picture(settings[m], std::uint32_t(m)).c_str(), "", 0x0000FFFF, 0x000000FF, 40, 20,
                             CLR_INVALID),
                  1);
        MemoryCanvas canvas(settings[m].width, settings[m].height);
        for (int frame = 0; frame < kFrames; ++frame)
            alone[m].push_back(Frame(flame, canvas, settings[m], 100u + std::uint32_t(frame * 2 + m)));
    }
    ASSERT_NE(alone[0].back(), alone[1].back()) << "the two models should burn differently";

    CFlame flames[2];
    for (int m = 0; m < 2; ++m)
        ASSERT_EQ(flames[m].Load(Picture(settings[m], std::uint32_t(m)).c_str(), "", 0x0000FFFF, 0x000000FF, 40, 20,
                                 CLR_INVALID),
                  1);
    MemoryCanvas canvases[2] = {{settings[0].width, settings[0].height}, {settings[1].width, settings[1].height}};
    for (int frame = 0; frame < kFrames; ++frame)
        for (int m = 0; m < 2; ++m)
            ASSERT_EQ(Frame(flames[m], canvases[m], settings[m], 100u + std::uint32_t(frame * 2 + m)), alone[m][frame])
                << "model " << m << " frame " << frame;
}

TEST_F(ModelStateTest, ADestroyedModelGivesItsMemoryBack)
{
    // Small enough that every buffer comes from the heap (large ones are mapped pages).
    const Setting big{160, 120, false, 50, 1, 30, 4};
    const Setting dot{1, 1, false, 50, 1, 30, 4};
    const std::string bigPicture = Picture(big, 7), dotPicture = Picture(dot, 8);
    MemoryCanvas canvas(big.width, big.height);
    {
        // Whatever the first model of the process makes once, a tiny one makes here.
        CFlame flame;
        ASSERT_EQ(flame.Load(dotPicture.c_str(), "", 0x0000FFFF, 0x000000FF, 40, 20, CLR_INVALID), 1);
        Frame(flame, canvas, dot, 1);
    }
    const std::size_t before = HeapInUse();
    std::size_t during = 0;
    {
        CFlame flame;
        ASSERT_EQ(flame.Load(bigPicture.c_str(), "", 0x0000FFFF, 0x000000FF, 40, 20, CLR_INVALID), 1);
        for (std::uint32_t frame = 0; frame < 5; ++frame)
            Frame(flame, canvas, big, frame);
        during = HeapInUse();
    }
    const std::size_t after = HeapInUse();
    const std::size_t pixels = std::size_t(big.width) * std::size_t(big.height);
    // While it lives the model holds its surfaces and its fast step: well over 8 bytes a pixel.
    EXPECT_GT(during, before + 8 * pixels);
    EXPECT_LE(after, before + 4096) << "the destroyed model kept " << (after - before) << " bytes";
}

TEST_F(ModelStateTest, SurfacesMadeAnewAtAnotherSizeGiveNoFrame)
{
    const Setting s{12, 9, false, -1, 1, 30, 4};
    const std::string picture = Picture(s, 3);
    MemoryCanvas canvas(s.width, s.height);
    // Each case remakes one surface at a size that is not the picture's; the frame must not
    // read or write past it (the sanitizer build sees any stray access), nor be counted.
    const struct {
        const char* what;
        void (*change)(CFlame&);
    } cases[] = {
        {"a smaller fire buffer", [](CFlame& f) { f.m_fire.CreateSolid(3, 2, f.m_keyColor); }},
        {"a larger fire buffer", [](CFlame& f) { f.m_fire.CreateSolid(40, 30, f.m_keyColor); }},
        {"a smaller burning surface", [](CFlame& f) { f.m_burning.CreateSolid(5, 9, 0x00FFFFFF); }},
        {"a larger picture", [](CFlame& f) { f.m_image.CreateSolid(40, 30, 0x00FFFFFF); }},
    };
    for (const auto& c : cases) {
        for (bool fast : {true, false}) {
            CFlame flame;
            ASSERT_EQ(flame.Load(picture.c_str(), "", 0x0000FFFF, 0x000000FF, 40, 20, CLR_INVALID), 1);
            Frame(flame, canvas, s, 1); // the fast step has made its map at the picture's size
            c.change(flame);
            const int counted = s_frameCount;
            const bool drawn = fast ? flame.DrawFrame(s.step, canvas.Dc(), 0, 0, false, -1, 1, 30)
                                    : flame.DrawFrameStraight(s.step, canvas.Dc(), 0, 0, false, -1, 1, 30);
            EXPECT_FALSE(drawn) << c.what << (fast ? ", fast" : ", straight");
            EXPECT_EQ(s_frameCount, counted) << c.what;
        }
    }
}
