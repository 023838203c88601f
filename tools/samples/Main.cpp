// pyrelux-samples FOLDER: makes the sample pictures with our own drawing layer: the name
// set in large letters on a dark ground, and a mask that lets only the letters burn.

#include "platform/gdi/Gdi.h"
#include "tools/common/BmpWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A top-down 32-bit section in a memory context, read back as pixel words.
class Canvas {
public:
    Canvas(int width, int height)
        : m_width(width)
        , m_height(height)
    {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Canvas()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool Ok() const { return m_bits != nullptr; }
    HDC Dc() const { return m_dc; }

    void Fill(const RECT& rect, COLORREF color)
    {
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(m_dc, &rect, brush);
        DeleteObject(brush);
    }

    bool Save(const std::string& path) const
    {
        const auto* words = static_cast<const std::uint32_t*>(m_bits);
        std::vector<std::uint32_t> pixels(words, words + std::size_t(m_width) * std::size_t(m_height));
        for (auto& p : pixels)
            p &= 0x00FFFFFF;
        return pyrelux_tools::WriteBmp24(path, m_width, m_height, pixels);
    }

private:
    int m_width;
    int m_height;
    HBITMAP m_bitmap = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_old = nullptr;
    void* m_bits = nullptr;
};

void DrawName(HDC dc, const RECT& area, int height, COLORREF color)
{
    HFONT font = CreateFontA(-height, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    RECT rect = area;
    DrawTextA(dc, "Pyrelux", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    DeleteObject(font);
}

// The picture: a dark ground shading from navy to plum, the name in pale gold, and a
// few faint stars, so that without the mask the whole ground would burn.
bool MakePicture(const std::string& path, int width, int height, int textHeight)
{
    Canvas canvas(width, height);
    if (!canvas.Ok())
        return false;
    for (int y = 0; y < height; ++y) {
        const int t = y * 255 / (height - 1);
        canvas.Fill({0, y, width, y + 1}, RGB(BYTE(16 + t * 40 / 255), BYTE(12 + t * 8 / 255), BYTE(40 + t * 24 / 255)));
    }
    unsigned seed = 12345;
    for (int i = 0; i < width * height / 900; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int x = int((seed >> 8) % unsigned(width));
        seed = seed * 1103515245u + 12345u;
        const int y = int((seed >> 8) % unsigned(height));
        SetPixel(canvas.Dc(), x, y, RGB(140, 140, 170));
    }
    DrawName(canvas.Dc(), {0, 0, width, height}, textHeight, RGB(255, 214, 140));
    return canvas.Save(path);
}

// The mask: black (its top-left colour: does not burn) with the name in white.
bool MakeMask(const std::string& path, int width, int height, int textHeight)
{
    Canvas canvas(width, height);
    if (!canvas.Ok())
        return false;
    canvas.Fill({0, 0, width, height}, RGB(0, 0, 0));
    DrawName(canvas.Dc(), {0, 0, width, height}, textHeight, RGB(255, 255, 255));
    return canvas.Save(path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pyrelux-samples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto path = [&](const char* name) { return (std::filesystem::path(folder) / name).string(); };
    const bool ok = MakePicture(path("pyrelux.bmp"), 480, 200, 96) && MakeMask(path("pyrelux-mask.bmp"), 480, 200, 96) &&
                    MakePicture(path("pyrelux-640.bmp"), 640, 480, 150) &&
                    MakeMask(path("pyrelux-640-mask.bmp"), 640, 480, 150);
    if (!ok) {
        std::fprintf(stderr, "pyrelux-samples: cannot write the samples into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
