// pyrelux-icon FOLDER: writes the program's icon for the desktop: pyrelux-N.png at each
// size of the icon theme, and pyrelux.svg drawn from the same outlines.

#include "app/res/Resources.h"
#include "tools/common/Png.h"
#include "tools/common/SafeFile.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>

namespace {

// Enough points that no corner shows at 512 pixels.
constexpr int kOutlinePoints = 96;
// Outline coordinates are multiplied by this and the viewBox has the same size, so 0.5 lands at
// 128.
constexpr int kSvgSize = 256;

bool WriteSvg(const std::string& path)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kSvgSize << "\" height=\"" << kSvgSize
        << "\" viewBox=\"0 0 " << kSvgSize << ' ' << kSvgSize << "\">\n";
    for (const FlameDrop& drop : IconDrops()) {
        // Room for '#', six digits and the terminator; masking the colour to 24 bits keeps it to
        // six digits.
        char color[8];
        std::snprintf(color, sizeof color, "#%06X", unsigned(drop.m_color & 0xFFFFFF));
        out << "  <path fill=\"" << color << "\" d=\"M";
        for (int i = 0; i < kOutlinePoints; ++i) {
            // The full turn is divided evenly, so i = 24 is a quarter turn. The last point stops
            // one step short of the first, and Z closes the gap.
            const FlameDrop::Point p = drop.At(2 * std::numbers::pi * i / kOutlinePoints);
            char point[48];
            // The first point follows the M directly and later ones get an L: (0.5, 0.25) gives "M
            // 128.00 64.00" at the start and " L 128.00 64.00" afterwards.
            std::snprintf(point, sizeof point, "%s%.2f %.2f", i ? " L" : " ", p.m_x * kSvgSize, p.m_y * kSvgSize);
            out << point;
        }
        out << " Z\"/>\n";
    }
    out << "</svg>\n";
    const std::string text = out.str();
    return pyrelux_tools::WriteFileSafely(
        path, [&text](std::FILE* file) { return std::fwrite(text.data(), 1, text.size(), file) == text.size(); });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pyrelux-icon FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The first failure ends the run, and images already written stay in the folder. File names
    // use the width alone, so two images of equal width would overwrite each other.
    for (const auto& image : DesktopIconImages()) {
        const std::string path = folder + "/pyrelux-" + std::to_string(image.m_width) + ".png";
        if (!pyrelux_tools::WritePngWithAlpha(path, image.m_width, image.m_height, image.m_pixels)) {
            std::fprintf(stderr, "pyrelux-icon: cannot write %s: %s\n", path.c_str(),
                         pyrelux_tools::LastWriteError().c_str());
            return 1;
        }
    }
    if (!WriteSvg(folder + "/pyrelux.svg")) {
        std::fprintf(stderr, "pyrelux-icon: cannot write %s/pyrelux.svg\n", folder.c_str());
        return 1;
    }
    return 0;
}
