#include "app/res/Resources.h"

#include <cstring>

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

} // namespace

std::vector<platform::display::IconImage> MainIconImages()
{
    return {ImageOf(kIcon32, 32), ImageOf(kIcon16, 16)};
}
