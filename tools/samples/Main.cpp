// pyrelux-samples FOLDER: makes the sample pictures with our own drawing layer: the name
// set in large letters on a dark ground, and a mask that lets only the letters burn.
// pyrelux-samples --bench=KIND --size=WIDTHxHEIGHT FILE: one of the frame benchmarks'
// pictures (KIND ring or photo), for measuring the program on the same fire.

#include "platform/gdi/Gdi.h"
#include "tools/common/BmpWriter.h"
#include "tools/common/SafeFile.h"
#include "tools/samples/BenchPictures.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>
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

// The picture: the name in pale gold on a plain dark ground. The ground is the key
// colour (the top-left pixel), so without a mask the letters burn and the ground does not.
bool MakePicture(const std::string& path, int width, int height, int textHeight)
{
    Canvas canvas(width, height);
    if (!canvas.Ok())
        return false;
    canvas.Fill({0, 0, width, height}, RGB(24, 16, 40));
    DrawName(canvas.Dc(), {0, 0, width, height}, textHeight, RGB(255, 214, 140));
    return canvas.Save(path);
}

// The mask: black (its top-left colour: does not burn) with a white ellipse over the
// middle of the picture, so that only the letters' middle part burns.
bool MakeMask(const std::string& path, int width, int height)
{
    Canvas canvas(width, height);
    if (!canvas.Ok())
        return false;
    canvas.Fill({0, 0, width, height}, RGB(0, 0, 0));
    const double cx = width / 2.0, cy = height / 2.0, rx = width * 0.3, ry = height * 0.42;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0)
                SetPixel(canvas.Dc(), x, y, RGB(255, 255, 255));
        }
    return canvas.Save(path);
}

constexpr char kUsage[] = "usage: pyrelux-samples FOLDER\n"
                          "       pyrelux-samples --bench=ring|photo --size=WIDTHxHEIGHT FILE\n";

// Width and height from "WIDTHxHEIGHT", each 1 to 16384.
bool ParseSize(const char* text, int& width, int& height)
{
    char tail = 0;
    return std::sscanf(text, "%5dx%5d%c", &width, &height, &tail) == 2 && width >= 1 && width <= 16384 &&
           height >= 1 && height <= 16384;
}

int MakeSamples(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto path = [&](const char* name) { return (std::filesystem::path(folder) / name).string(); };
    const bool ok = MakePicture(path("pyrelux.bmp"), 480, 200, 96) && MakeMask(path("pyrelux-mask.bmp"), 480, 200) &&
                    MakePicture(path("pyrelux-640.bmp"), 640, 480, 150) &&
                    MakeMask(path("pyrelux-640-mask.bmp"), 640, 480);
    if (!ok) {
        std::fprintf(stderr, "pyrelux-samples: cannot write the samples into %s: %s\n", folder.c_str(),
                     pyrelux_tools::LastWriteError().c_str());
        return 1;
    }
    return 0;
}

int MakeBenchPicture(const char* kind, const char* size, const std::string& path)
{
    int width = 0, height = 0;
    if (!ParseSize(size, width, height)) {
        std::fprintf(stderr, "pyrelux-samples: size '%s' is not WIDTHxHEIGHT, each 1 to 16384\n", size);
        return 2;
    }
    using pyrelux_tools::BenchPicture;
    const bool ring = std::strcmp(kind, "ring") == 0;
    if (!ring && std::strcmp(kind, "photo") != 0) {
        std::fprintf(stderr, "pyrelux-samples: picture '%s' is neither ring nor photo\n", kind);
        return 2;
    }
    if (!pyrelux_tools::WriteBenchPicture(path, width, height, ring ? BenchPicture::Ring : BenchPicture::Photo)) {
        std::fprintf(stderr, "pyrelux-samples: cannot write %s: %s\n", path.c_str(),
                     pyrelux_tools::LastWriteError().c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    static const option kOptions[] = {
        {"bench", required_argument, nullptr, 'b'}, {"size", required_argument, nullptr, 's'}, {nullptr, 0, nullptr, 0}};
    const char* kind = nullptr;
    const char* size = nullptr;
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, "", kOptions, nullptr)) != -1;) {
        if (c == 'b')
            kind = optarg;
        else if (c == 's')
            size = optarg;
        else {
            std::fprintf(stderr, "pyrelux-samples: unknown option '%s'\n%s", argv[optind - 1], kUsage);
            return 2;
        }
    }
    if (argc - optind != 1 || (kind == nullptr) != (size == nullptr)) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    return kind ? MakeBenchPicture(kind, size, argv[optind]) : MakeSamples(argv[optind]);
}
