#include "tools/samples/BenchPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

namespace {

using pyrelux_tools::BenchPicture;
using pyrelux_tools::BenchPicturePixels;

struct Size {
    int m_width, m_height;
};
constexpr Size kSizes[] = {{640, 480}, {1920, 1080}, {7, 5}};

// What burns: every pixel whose colour is not the top-left one's.
double BurningShare(const std::vector<std::uint32_t>& pixels)
{
    const auto burning = std::count_if(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return p != pixels[0]; });
    return double(burning) / double(pixels.size());
}

TEST(BenchPicturesTest, PhotoBurnsEveryPixelButTheTopLeft)
{
    for (const Size& size : kSizes) {
        const auto pixels = BenchPicturePixels(size.m_width, size.m_height, BenchPicture::Photo);
        ASSERT_EQ(pixels.size(), std::size_t(size.m_width) * std::size_t(size.m_height));
        EXPECT_EQ(BurningShare(pixels) * double(pixels.size()), double(pixels.size() - 1))
            << size.m_width << " x " << size.m_height;
    }
}

// The ring stands for a picture of which only a part burns.
TEST(BenchPicturesTest, RingBurnsOnlyAPart)
{
    for (const Size& size : {kSizes[0], kSizes[1]}) {
        const auto pixels = BenchPicturePixels(size.m_width, size.m_height, BenchPicture::Ring);
        ASSERT_EQ(pixels.size(), std::size_t(size.m_width) * std::size_t(size.m_height));
        const double share = BurningShare(pixels);
        EXPECT_GT(share, 0.05) << size.m_width << " x " << size.m_height;
        EXPECT_LT(share, 0.2) << size.m_width << " x " << size.m_height;
        EXPECT_EQ(pixels[0], 0x00101828u); // the dark ground, not the ring
    }
}

} // namespace
