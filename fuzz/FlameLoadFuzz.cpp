// A picture and a mask from the fuzzer's bytes, loaded into a flame model, then a few
// frames in each output mode. The model must stay whole and leave no GDI object behind.

#include "flame/Flame.h"
#include "platform/gdi/GdiObjects.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string WriteTemp(const char* name, const std::uint8_t* data, std::size_t size)
{
    static const std::string s_dir = [] {
        char pattern[] = "/tmp/pyrelux-fuzz-XXXXXX";
        const char* dir = mkdtemp(pattern);
        return std::string(dir ? dir : "/tmp");
    }();
    const std::string path = s_dir + "/" + name;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    // The first two bytes say where the picture ends and the mask begins.
    const std::size_t split = std::min<std::size_t>(size - 2, (std::size_t(data[0]) << 8 | data[1]) + 2);
    const std::string picture = WriteTemp("picture.bmp", data + 2, split - 2);
    const std::string mask = WriteTemp("mask.bmp", data + split, size - split);

    GetStockObject(WHITE_BRUSH);
    const int live = platform::gdi::LiveObjectCount();
    {
        CFlame flame;
        const int count = 10 + data[1] % 50;
        if (flame.Load(picture.c_str(), mask.c_str(), 0x0000FFFF, 0x000000FF, count, data[0] % (count + 1),
                       (data[1] & 1) ? CLR_INVALID : 0x00000000) == 1) {
            const CDib& image = flame.m_image;
            if (flame.m_fire.m_width != image.m_width || flame.m_burning.m_height != image.m_height)
                std::abort();
            // Frames are only affordable for small pictures.
            if (std::int64_t(image.m_width) * image.m_height <= 64 * 64) {
                HDC screen = GetDC(nullptr);
                HDC target = CreateCompatibleDC(screen);
                HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 80);
                ReleaseDC(nullptr, screen);
                HGDIOBJ old = SelectObject(target, bitmap);
                for (int frame = 0; frame < 3; ++frame) {
                    flame.DrawFrame(data[0] % 11, target, 2, 2, true, -1, data[1] % 9, 30);
                    flame.DrawFrame(4, target, 2, 2, false, -1, 1, data[0] % 101);
                    flame.DrawFrame(4, target, -3, 5, false, data[1] % 120 - 10, 7, 30);
                }
                SelectObject(target, old);
                DeleteObject(bitmap);
                DeleteDC(target);
            }
        }
    }
    if (platform::gdi::LiveObjectCount() != live)
        std::abort();
    return 0;
}
