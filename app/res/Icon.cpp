#include "app/res/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// The icon: a flame in four colours of the 16-colour palette, drawn row by row.
// '.' transparent, 'r' dark red, 'R' red, 'Y' yellow, 'W' white.
const char* const kIcon32[32] = {
    "................................",
    "................................",
    "................R...............",
    "................Y...............",
    "...............rYR..............",
    "...............RYRr.............",
    "..............rRYRR.............",
    "..............rRYYRr............",
    "..............RRYYRR............",
    ".............rRRYYRRr...........",
    "............rRRRYYRRRr..........",
    "............rRRYYYYRRr..........",
    "...........rRRRYYWYRRRr.........",
    "...........rRRRYWWYRRRrr........",
    "..........rRRRYYWWYYRRRr........",
    ".........rrRRRYYWWYYRRRrr.......",
    "........rrRRRYYWWWWYYRRRrr......",
    "........rRRRYYYWWWWYYRRRrr......",
    ".......rrRRRYYWWWWWYYYRRRrr.....",
    "......rrRRRYYYWWWWWWYYYRRRr.....",
    ".....rrRRRYYYWWWWWWWYYYRRRrr....",
    "....rrRRRYYYWWWWWWWWWYYYRRRrr...",
    "....rrRRRYYYWWWWWWWWWYYYRRRrr...",
    "....rrRRRYYYWWWWWWWWWYYYRRrrr...",
    "....rrRRRYYYWWWWWWWWWYYYRRrr....",
    ".....rrRRYYYWWWWWWWWYYYRRRrr....",
    ".....rrRRYYYWWWWWWWWYYYRRrr.....",
    "......rrRRYYWWWWWWWWYYYRRr......",
    ".......rRRYYYWWWWWWYYYRRr.......",
    "........rRRYYWWWWWWYYRRr........",
    "..........rRYYWWWWYYRrr.........",
    "................................",
};

const char* const kIcon16[16] = {
    "................",
    "........R.......",
    "........R.......",
    ".......RYR......",
    ".......RYR......",
    "......rRWRR.....",
    ".....rRYWYRr....",
    ".....RRYWYRR....",
    "....rRYYWYYRr...",
    "...rRRYWWWYRRr..",
    "..rRRYWWWWYYRr..",
    "..rRYYWWWWYYRr..",
    "..rRYYWWWWYYRr..",
    "...rRYWWWWYRr...",
    "....RYWWWWYR....",
    ".....rYWWYr.....",
};

std::uint32_t PaletteColor(char c)
{
    switch (c) {
    case 'r': return 0xFF800000;
    case 'R': return 0xFFFF0000;
    case 'Y': return 0xFFFFFF00;
    case 'W': return 0xFFFFFFFF;
    default: return 0x00000000;
    }
}

platform::display::IconImage ImageOf(const char* const* rows, int size)
{
    platform::display::IconImage image;
    image.m_width = size;
    image.m_height = size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.m_pixels.push_back(PaletteColor(rows[y][x]));
    return image;
}

// The drop's profile across its height: a point at t = 0, round at t = pi; the power
// draws the point out into a tongue.
double Profile(double t) { return std::sin(t) * std::pow(std::sin(t / 2), 1.8); }

// The profile's largest value, which scales a drop to its half width.
const double kDropWidest = [] {
    double widest = 0;
    for (int i = 0; i <= 1000; ++i)
        widest = std::max(widest, Profile(std::numbers::pi * i / 1000));
    return widest;
}();

// The four colours of the drawn icon as drops: one per palette colour, outside in.
const FlameDrop kDrops[] = {
    {0xFF800000, 0.03, 0.97, 0.42, 0.08},
    {0xFFFF0000, 0.12, 0.945, 0.35, 0.07},
    {0xFFFFFF00, 0.29, 0.92, 0.26, 0.05},
    {0xFFFFFFFF, 0.48, 0.895, 0.16, 0.03},
};

// Samples per pixel side: enough for smooth edges at 24 pixels, cheap at 256.
constexpr int kSamples = 8;

// Sums of the samples that fall on one pixel.
struct Coverage {
    std::uint32_t m_red = 0, m_green = 0, m_blue = 0, m_count = 0;

    void Add(std::uint32_t color)
    {
        m_red += (color >> 16) & 0xFF;
        m_green += (color >> 8) & 0xFF;
        m_blue += color & 0xFF;
        ++m_count;
    }
    // The covered part as alpha, the covering colours averaged.
    std::uint32_t Pixel() const
    {
        if (m_count == 0)
            return 0;
        const std::uint32_t n = m_count, half = n / 2, all = kSamples * kSamples;
        const std::uint32_t alpha = (n * 255 + all / 2) / all;
        return (alpha << 24) | ((m_red + half) / n << 16) | ((m_green + half) / n << 8) | ((m_blue + half) / n);
    }
};

} // namespace

std::vector<platform::display::IconImage> MainIconImages()
{
    return {ImageOf(kIcon32, 32), ImageOf(kIcon16, 16)};
}

std::vector<FlameDrop> IconDrops() { return {std::begin(kDrops), std::end(kDrops)}; }

bool FlameDrop::Span(double y, double& left, double& right) const
{
    if (y < m_top || y > m_bottom)
        return false;
    const double c = 1.0 - 2.0 * (y - m_top) / (m_bottom - m_top);
    const double t = std::acos(std::clamp(c, -1.0, 1.0));
    const double half = m_halfWidth * Profile(t) / kDropWidest;
    const double centre = 0.5 + m_lean * std::pow((1.0 + c) / 2, 3);
    left = centre - half;
    right = centre + half;
    return true;
}

FlameDrop::Point FlameDrop::At(double t) const
{
    const double c = std::cos(t);
    return {0.5 + m_halfWidth * Profile(t) / kDropWidest + m_lean * std::pow((1.0 + c) / 2, 3),
            m_top + (m_bottom - m_top) * (1.0 - c) / 2};
}

platform::display::IconImage DrawnIcon(int size)
{
    platform::display::IconImage image;
    image.m_width = size;
    image.m_height = size;
    image.m_pixels.assign(std::size_t(size) * std::size_t(size), 0);
    constexpr std::size_t kDropCount = std::size(kDrops);
    double lefts[kDropCount], rights[kDropCount];
    bool inRow[kDropCount];
    for (int y = 0; y < size; ++y) {
        std::vector<Coverage> row(std::size_t(size), Coverage{});
        for (int sy = 0; sy < kSamples; ++sy) {
            const double fy = (y + (sy + 0.5) / kSamples) / size;
            for (std::size_t d = 0; d < kDropCount; ++d)
                inRow[d] = kDrops[d].Span(fy, lefts[d], rights[d]);
            for (int x = 0; x < size; ++x)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double fx = (x + (sx + 0.5) / kSamples) / size;
                    // The innermost drop over the sample gives its colour.
                    for (std::size_t d = kDropCount; d-- > 0;)
                        if (inRow[d] && fx >= lefts[d] && fx <= rights[d]) {
                            row[std::size_t(x)].Add(kDrops[d].m_color);
                            break;
                        }
                }
        }
        for (int x = 0; x < size; ++x)
            image.m_pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)] = row[std::size_t(x)].Pixel();
    }
    return image;
}

std::vector<platform::display::IconImage> DesktopIconImages()
{
    // The small sizes keep their drawn pixels: at 16 and 32 a hand-placed pixel reads better
    // than a smooth edge.
    const auto main = MainIconImages();
    std::vector<platform::display::IconImage> images;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const auto same = std::find_if(main.begin(), main.end(), [&](const auto& image) { return image.m_width == size; });
        images.push_back(same != main.end() ? *same : DrawnIcon(size));
    }
    return images;
}
