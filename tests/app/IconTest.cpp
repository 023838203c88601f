// The desktop icons: one per size of the icon theme, the small ones IDI_MAIN's own images,
// the drawn ones transparent around a flame whose colours nest from dark red to white.

#include "app/res/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::uint32_t At(const platform::display::IconImage& image, double fx, double fy)
{
    const int x = std::min(image.m_width - 1, int(fx * image.m_width));
    const int y = std::min(image.m_height - 1, int(fy * image.m_height));
    return image.m_pixels[std::size_t(y) * std::size_t(image.m_width) + std::size_t(x)];
}

} // namespace

TEST(IconTest, EverySizeOfTheThemeWithTheMainIconAtItsOwnSizes)
{
    const auto images = DesktopIconImages();
    const auto main = MainIconImages();
    std::vector<int> sizes;
    for (const auto& image : images) {
        sizes.push_back(image.m_width);
        EXPECT_EQ(image.m_height, image.m_width);
        EXPECT_EQ(image.m_pixels.size(), std::size_t(image.m_width) * std::size_t(image.m_height));
        const auto own = std::find_if(main.begin(), main.end(), [&](const auto& m) { return m.m_width == image.m_width; });
        if (own != main.end()) {
            EXPECT_EQ(image.m_pixels, own->m_pixels) << image.m_width;
        }
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
}

TEST(IconTest, DrawnFlameIsOpaqueInsideAndClearOutside)
{
    for (int size : {24, 48, 256}) {
        SCOPED_TRACE(size);
        const auto image = DrawnIcon(size);
        for (double corner : {0.0, 0.999})
            for (double other : {0.0, 0.999})
                EXPECT_EQ(At(image, corner, other) >> 24, 0u);
        // Across the row two thirds down, outside in: each band between the left edges of
        // two drops has the outer drop's colour, and the core the innermost one's.
        const auto drops = IconDrops();
        ASSERT_EQ(drops.size(), 4u);
        const double row = 0.7;
        std::vector<double> lefts;
        for (const FlameDrop& drop : drops) {
            double left = 0, right = 0;
            ASSERT_TRUE(drop.Span(row, left, right));
            lefts.push_back(left);
        }
        lefts.push_back(0.5);
        // (At 24 pixels the rim is narrower than two pixels, so no pixel is wholly inside it.)
        for (std::size_t d = size < 48 ? 1 : 0; d < drops.size(); ++d)
            EXPECT_EQ(At(image, (lefts[d] + lefts[d + 1]) / 2, row), drops[d].m_color) << "drop " << d;
        EXPECT_EQ(drops.back().m_color, 0xFFFFFFFFu);
        // A smooth edge: some pixels are partly covered.
        const auto partial = std::count_if(image.m_pixels.begin(), image.m_pixels.end(), [](std::uint32_t p) {
            return (p >> 24) != 0 && (p >> 24) != 0xFF;
        });
        EXPECT_GT(partial, size / 2);
    }
}
