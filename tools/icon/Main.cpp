// pyrelux-icon FOLDER: writes the program's icon images as PNG files for the desktop.

#include "app/res/Resources.h"
#include "tools/common/Png.h"
#include "tools/common/SafeFile.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pyrelux-icon FOLDER\n");
        return 2;
    }
    for (const auto& image : MainIconImages()) {
        const std::string path = std::string(argv[1]) + "/pyrelux-" + std::to_string(image.m_width) + ".png";
        if (!pyrelux_tools::WritePngWithAlpha(path, image.m_width, image.m_height, image.m_pixels)) {
            std::fprintf(stderr, "pyrelux-icon: cannot write %s: %s\n", path.c_str(),
                         pyrelux_tools::LastWriteError().c_str());
            return 1;
        }
    }
    return 0;
}
