// A picture and a mask from the fuzzer's bytes, loaded into a flame model, then a few
// frames in each output mode. The model must stay whole and leave no GDI object behind,
// and each frame must be the one a twin draws by the rules written straight.

#include "flame/Flame.h"
#include "flame/Rules.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/kernel/Crt.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

constexpr int kCanvas = 80;

bool SamePixels(HDC a, HDC b)
{
    for (int y = 0; y < kCanvas; ++y)
        for (int x = 0; x < kCanvas; ++x)
            if (GetPixel(a, x, y) != GetPixel(b, x, y))
                return false;
    return true;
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
        CFlame flame, twin;
        const int count = 10 + data[1] % 50;
        const auto load = [&](CFlame& model) {
            return model.Load(picture.c_str(), mask.c_str(), 0x0000FFFF, 0x000000FF, count, data[0] % (count + 1),
                              (data[1] & 1) ? CLR_INVALID : 0x00000000);
        };
        if (load(flame) == 1) {
            const CDib& image = flame.m_image;
            if (flame.m_fire.m_width != image.m_width || flame.m_burning.m_height != image.m_height)
                std::abort();
            // Frames are only affordable for small pictures.
            if (std::int64_t(image.m_width) * image.m_height <= 64 * 64 && load(twin) == 1) {
                // Two destinations, the model's and the twin's.
                HDC targets[2];
                HBITMAP bitmaps[2];
                HGDIOBJ olds[2];
                HDC screen = GetDC(nullptr);
                for (int i = 0; i < 2; ++i) {
                    targets[i] = CreateCompatibleDC(screen);
                    bitmaps[i] = CreateCompatibleBitmap(screen, kCanvas, kCanvas);
                    olds[i] = SelectObject(targets[i], bitmaps[i]);
                }
                ReleaseDC(nullptr, screen);
                const std::size_t fireBytes = std::size_t(image.m_width) * std::size_t(image.m_height) * 4;
                // Both from one generator state; seeded first, so that neither seeds from the clock.
                crt::srand(data[0]);
                s_randomSeeded = true;
                const auto both = [&](int step, int left, int top, bool onlyFlame, int transparency, int direction,
                                      int strength) {
                    const std::uint32_t state = crt::RandState();
                    const bool drawn =
                        flame.DrawFrame(step, targets[0], left, top, onlyFlame, transparency, direction, strength);
                    const std::uint32_t after = crt::RandState();
                    crt::RandState() = state;
                    const bool straight = twin.DrawFrameStraight(step, targets[1], left, top, onlyFlame, transparency,
                                                                 direction, strength);
                    if (drawn != straight || crt::RandState() != after ||
                        std::memcmp(flame.m_fire.m_bits, twin.m_fire.m_bits, fireBytes) != 0 ||
                        !SamePixels(targets[0], targets[1]))
                        std::abort();
                };
                for (int frame = 0; frame < 3; ++frame) {
                    both(data[0] % 11, 2, 2, true, -1, data[1] % 9, 30);
                    both(4, 2, 2, false, -1, 1, data[0] % 101);
                    both(4, -3, 5, false, data[1] % 120 - 10, 7, 30);
                }
                for (int i = 0; i < 2; ++i) {
                    SelectObject(targets[i], olds[i]);
                    DeleteObject(bitmaps[i]);
                    DeleteDC(targets[i]);
                }
            }
        }
    }
    if (platform::gdi::LiveObjectCount() != live)
        std::abort();
    return 0;
}
