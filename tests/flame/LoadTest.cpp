/*
 * Loads small bitmaps from a temporary directory into a CFlame and checks what Load returns and
 * what it leaves in the model. The mask, if it can be read, decides which picture pixels reach the
 * burning surface; the others hold the key colour there. The fire surface starts out filled with
 * that key. Several tests load into the same model more than once, because an empty path keeps the
 * earlier picture while an unreadable one drops it.
 */
#include "flame/Flame.h"
#include "tests/gdi/GdiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <string>
#include <vector>

using testing_support::WriteBmp24;

namespace {

constexpr COLORREF kHot = 0x0000FFFF;
constexpr COLORREF kCold = 0x000000FF;

// Pictures in 0x00RRGGBB words; the model speaks COLORREF (0x00BBGGRR).
constexpr std::uint32_t kRedWord = 0x00FF0000, kGreenWord = 0x0000FF00, kBlueWord = 0x000000FF;

class LoadTest : public GdiTest {
protected:
    void SetUp() override
    {
        GdiTest::SetUp();
        m_dir = testing_support::TempDir();
        // 3 × 2 picture whose top-left pixel is 0x00112233 as a COLORREF.
        WriteBmp24(Path("picture.bmp"), 3, 2, {0x00332211, kRedWord, kGreenWord, kBlueWord, kRedWord, kGreenWord});
        // 2 × 1 mask: its top-left colour (blue) does not burn, anything else does.
        WriteBmp24(Path("mask.bmp"), 2, 1, {kBlueWord, kRedWord});
        WriteBmp24(Path("plain.bmp"), 4, 4, std::vector<std::uint32_t>(16, kGreenWord));
        // Three bytes fall short of the 14-byte BMP file header, so this cannot be read as a
        // bitmap.
        testing_support::WriteBytes(Path("junk.bmp"), {'n', 'o', 't'});
    }
    std::string Path(const char* name) const { return m_dir + "/" + name; }

    std::string m_dir;
};

// ASSERT_EQ leaves only this helper, so a wrong surface gives one report, not one per pixel, and
// the calling test goes on.
void ExpectAll(const CDib& dib, COLORREF color)
{
    for (int y = 0; y < dib.m_height; ++y)
        for (int x = 0; x < dib.m_width; ++x)
            ASSERT_EQ(dib.GetPixel(x, y), color) << x << "," << y;
}

} // namespace

TEST_F(LoadTest, KeyColourFromThePictureOrAsGiven)
{
    CFlame flame;
    // CLR_INVALID asks for the picture's top-left pixel as the key; any other value is itself the
    // key.
    ASSERT_EQ(flame.Load(Path("picture.bmp").c_str(), "", kHot, kCold, 80, 40, CLR_INVALID), 1);
    EXPECT_EQ(flame.m_keyColor, 0x00112233u);
    // The size is checked before the pixels, since ExpectAll compares nothing on an empty surface
    // and would pass.
    EXPECT_EQ(flame.m_fire.m_width, 3);
    EXPECT_EQ(flame.m_fire.m_height, 2);
    ExpectAll(flame.m_fire, 0x00112233);
    EXPECT_EQ(flame.m_gradient.m_count, 80);
    // Split 40 leaves entries 40 to 79 for the fade from cold to the background, so the last entry
    // is the key itself.
    EXPECT_EQ(flame.m_gradient.m_colors[79], 0x00112233u);
    EXPECT_EQ(flame.m_gradient.m_colors[0], kHot);
    EXPECT_EQ(flame.m_fps, 0);

    // Any other background, black included, becomes the key.
    ASSERT_EQ(flame.Load(Path("picture.bmp").c_str(), "", kHot, kCold, 80, 40, 0x00000000), 1);
    EXPECT_EQ(flame.m_keyColor, 0x00000000u);
    ExpectAll(flame.m_fire, 0);
}

TEST_F(LoadTest, WithoutAMaskTheWholePictureBurns)
{
    CFlame flame;
    ASSERT_EQ(flame.Load(Path("picture.bmp").c_str(), "", kHot, kCold, 10, 5, CLR_INVALID), 1);
    EXPECT_EQ(flame.m_mask.m_hBitmap, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(flame.m_burning.GetPixel(x, y), flame.m_image.GetPixel(x, y));
    // The pixels are equal but the bitmap is a separate one: the burning surface is a copy, not a
    // second handle to the picture.
    EXPECT_NE(flame.m_burning.m_hBitmap, flame.m_image.m_hBitmap);

    // An unreadable mask is no mask.
    ASSERT_EQ(flame.Load(Path("picture.bmp").c_str(), Path("junk.bmp").c_str(), kHot, kCold, 10, 5, 0x00ABCDEF), 1);
    EXPECT_EQ(flame.m_mask.m_width, 0);
    EXPECT_EQ(flame.m_burning.GetPixel(1, 0), RGB(0xFF, 0, 0));
}

TEST_F(LoadTest, MaskSmallerThanThePicture)
{
    CFlame flame;
    ASSERT_EQ(flame.Load(Path("picture.bmp").c_str(), Path("mask.bmp").c_str(), kHot, kCold, 10, 5, 0x00ABCDEF), 1);
    ASSERT_EQ(flame.m_mask.m_width, 2);
    // Loading reduces the mask to two values: its top-left colour, here blue, becomes black and
    // the red pixel becomes white.
    EXPECT_EQ(flame.m_mask.GetPixel(0, 0), 0x00000000u); // the mask's own key colour
    EXPECT_EQ(flame.m_mask.GetPixel(1, 0), 0x00FFFFFFu);
    // Only (0, 0) lies under the mask's key; everything right of or below the mask burns.
    EXPECT_EQ(flame.m_burning.GetPixel(0, 0), 0x00ABCDEFu);
    EXPECT_EQ(flame.m_burning.GetPixel(1, 0), flame.m_image.GetPixel(1, 0));
    EXPECT_EQ(flame.m_burning.GetPixel(2, 0), flame.m_image.GetPixel(2, 0));
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(flame.m_burning.GetPixel(x, 1), flame.m_image.GetPixel(x, 1));

    // A new background colour fills the parts outside the mask.
    ASSERT_EQ(flame.Load(Path("picture.bmp").c_str(), Path("mask.bmp").c_str(), kHot, kCold, 10, 5, 0x00010101), 1);
    // This pixel held 0x00ABCDEF after the first load, so the burning surface is rebuilt with the
    // new key.
    EXPECT_EQ(flame.m_burning.GetPixel(0, 0), 0x00010101u);
}

TEST_F(LoadTest, OneColourMaskBurnsNothing)
{
    CFlame flame;
    // The 4 × 4 mask covers the whole 3 × 2 picture, so no pixel burns for lying outside it.
    ASSERT_EQ(flame.Load(Path("picture.bmp").c_str(), Path("plain.bmp").c_str(), kHot, kCold, 10, 5, CLR_INVALID), 1);
    ExpectAll(flame.m_mask, 0);
    ExpectAll(flame.m_burning, flame.m_keyColor);
}

TEST_F(LoadTest, EmptyAndFailedPicturePaths)
{
    CFlame flame;
    EXPECT_EQ(flame.Load("", "", kHot, kCold, 10, 5, CLR_INVALID), 0);
    EXPECT_EQ(flame.Load(nullptr, nullptr, kHot, kCold, 10, 5, CLR_INVALID), 0);
    // A load that returns 0 for want of any picture has not built the gradient either.
    EXPECT_EQ(flame.m_gradient.m_count, 0);

    ASSERT_EQ(flame.Load(Path("picture.bmp").c_str(), "", kHot, kCold, 30, 15, CLR_INVALID), 1);
    // An empty path keeps the earlier picture.
    ASSERT_EQ(flame.Load("", "", kHot, kCold, 20, 10, 0x00000000), 1);
    EXPECT_EQ(flame.m_image.m_width, 3);
    EXPECT_EQ(flame.m_keyColor, 0x00000000u);
    // Only the picture is kept: the gradient and the key follow the new arguments.
    EXPECT_EQ(flame.m_gradient.m_count, 20);

    // A picture that cannot be read: 0, picture, mask and burning surface gone, the
    // rest as the last load left it.
    ASSERT_EQ(flame.Load(Path("picture.bmp").c_str(), Path("mask.bmp").c_str(), kHot, kCold, 40, 20, 0x00050505), 1);
    // Set by hand as a marker. Like the 40 entries and the key 0x00050505, it differs from what
    // the failing load could bring, so a change would show.
    flame.m_fps = 17;
    EXPECT_EQ(flame.Load(Path("junk.bmp").c_str(), Path("mask.bmp").c_str(), kHot, kCold, 60, 30, 0), 0);
    EXPECT_EQ(flame.m_image.m_width, 0);
    // The mask file itself is readable; the mask goes because the picture failed.
    EXPECT_EQ(flame.m_mask.m_width, 0);
    EXPECT_EQ(flame.m_burning.m_width, 0);
    EXPECT_EQ(flame.m_gradient.m_count, 40);
    EXPECT_EQ(flame.m_keyColor, 0x00050505u);
    EXPECT_EQ(flame.m_fire.m_width, 3);
    EXPECT_EQ(flame.m_fps, 17);
}

TEST_F(LoadTest, SplitEndsAndEmptyGradient)
{
    CFlame flame;
    // Split 0 leaves no hot-to-cold run, so the table starts at cold; split 10 of 10 leaves no
    // fade to the background, so it ends at cold.
    ASSERT_EQ(flame.Load(Path("picture.bmp").c_str(), "", kHot, kCold, 10, 0, 0x00000000), 1);
    EXPECT_EQ(flame.m_gradient.m_colors[0], kCold);
    EXPECT_EQ(flame.m_gradient.m_colors[9], 0x00000000u);
    ASSERT_EQ(flame.Load(Path("picture.bmp").c_str(), "", kHot, kCold, 10, 10, 0x00000000), 1);
    EXPECT_EQ(flame.m_gradient.m_colors[0], kHot);
    EXPECT_EQ(flame.m_gradient.m_colors[9], kCold);
    // A gradient without entries is no failure: the load still returns 1.
    ASSERT_EQ(flame.Load(Path("picture.bmp").c_str(), "", kHot, kCold, 0, 0, 0x00000000), 1);
    EXPECT_EQ(flame.m_gradient.m_count, 0);
}

// Whichever allocation fails, the model is either whole or has no picture, and the next
// load works.
TEST_F(LoadTest, EveryAllocationFailureLeavesAWholeModelOrNone)
{
    // n picks the allocation that fails. Once n exceeds what a load makes, the load simply
    // succeeds.
    for (int n = 1; n <= 12; ++n) {
        // A fresh model for each n, so surfaces from an earlier load cannot hide a failure.
        CFlame flame;
        platform::gdi::FailPixelAllocationAfter(n);
        const int result =
            flame.Load(Path("picture.bmp").c_str(), Path("mask.bmp").c_str(), kHot, kCold, 10, 5, CLR_INVALID);
        // Disarms the failure if the load never reached it; otherwise it could strike the load at
        // the end of this round.
        platform::gdi::FailPixelAllocationAfter(0);
        if (result == 1) {
            EXPECT_EQ(flame.m_burning.m_width, 3) << n;
            EXPECT_EQ(flame.m_fire.m_width, 3) << n;
            EXPECT_EQ(flame.m_fire.m_height, 2) << n;
            EXPECT_NE(flame.m_fire.m_bits, nullptr) << n;
        } else {
            EXPECT_EQ(flame.m_image.m_width, 0) << n;
            EXPECT_EQ(flame.m_image.m_bits, nullptr) << n;
        }
        // Reuses the model that met the failure, so whatever it left behind must not hinder a new
        // load.
        EXPECT_EQ(flame.Load(Path("picture.bmp").c_str(), "", kHot, kCold, 10, 5, CLR_INVALID), 1) << n;
    }
}
