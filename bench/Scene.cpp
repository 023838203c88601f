#include "bench/Scene.h"

#include "flame/Draws.h"
#include "flame/Rules.h"
#include "platform/kernel/Crt.h"
#include "tools/common/BmpWriter.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

namespace bench {

namespace {

// The move draw's divisor at the benchmarks' strength of 30.
constexpr std::uint32_t kMoveDivisor = 30 + 8;

std::uint32_t RingPixel(int x, int y, int width, int height)
{
    const int cx = width / 2, cy = height / 2, r = std::min(width, height) / 3;
    const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    const bool ring = d2 < r * r && d2 > (r - r / 6) * (r - r / 6);
    const bool bar = y > height * 3 / 4 && y < height * 3 / 4 + height / 20 && x > width / 8 && x < width * 7 / 8;
    return ring || bar ? 0x00E0C080 + std::uint32_t(x % 7) : 0x00101828;
}

// Smooth shades with some grain, as a photo has; blue never falls to the top-left's zero.
std::uint32_t PhotoPixel(int x, int y, int width, int height)
{
    if (x == 0 && y == 0)
        return 0;
    const auto red = std::uint32_t(x * 255 / width), green = std::uint32_t(y * 255 / height);
    const auto blue = 64 + std::uint32_t((x * 7 + y * 13) % 64);
    return red << 16 | green << 8 | blue;
}

} // namespace

std::string PicturePath(int width, int height, Picture picture)
{
    static std::map<std::tuple<int, int, Picture>, std::string> s_paths;
    auto& path = s_paths[{width, height, picture}];
    if (!path.empty())
        return path;
    const auto pixelAt = picture == Picture::Ring ? RingPixel : PhotoPixel;
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = pixelAt(x, y, width, height);
    const std::string name = std::string(picture == Picture::Ring ? "pyrelux-bench-" : "pyrelux-bench-photo-") +
                             std::to_string(width) + "x" + std::to_string(height) + ".bmp";
    path = (std::filesystem::temp_directory_path() / name).string();
    pyrelux_tools::WriteBmp24(path, width, height, pixels);
    return path;
}

Target::Target(int width, int height)
{
    HDC screen = GetDC(nullptr);
    m_dc = CreateCompatibleDC(screen);
    m_bitmap = CreateCompatibleBitmap(screen, width + 16, height + 170);
    ReleaseDC(nullptr, screen);
    m_old = SelectObject(m_dc, m_bitmap);
}

Target::~Target()
{
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
}

Scene::Scene(int width, int height, Picture picture)
    : m_width(width), m_height(height), m_target(width, height), m_flame(std::make_unique<CFlame>())
{
    if (!m_flame->Load(PicturePath(width, height, picture).c_str(), "", 0x0000FFFF, 0x000000FF, 80, 40,
                       CLR_INVALID)) {
        m_flame.reset();
        return;
    }
    crt::srand(1);
    s_randomSeeded = true;
    for (int i = 0; i < 200; ++i)
        DrawOne(*this, Kernel::Fast, false, -1);
}

bool Scene::Ready(benchmark::State& state) const
{
    if (!m_flame)
        state.SkipWithError("cannot load the picture");
    return m_flame != nullptr;
}

bool DrawOne(Scene& scene, Kernel kernel, bool onlyFlame, int transparency)
{
    HDC hdc = scene.m_target.m_dc;
    return kernel == Kernel::Fast ? scene.m_flame->DrawFrame(4, hdc, 8, 160, onlyFlame, transparency, 1, 30)
                                  : scene.m_flame->DrawFrameStraight(4, hdc, 8, 160, onlyFlame, transparency, 1, 30);
}

std::vector<std::uint32_t> FrameDraws(Scene& scene)
{
    std::vector<std::uint32_t> divisors;
    flame::RecordDraws(&divisors);
    DrawOne(scene, Kernel::Oracle, false, -1);
    flame::RecordDraws(nullptr);
    return divisors;
}

void TimeDraws(benchmark::State& state, const std::vector<std::uint32_t>& divisors)
{
    std::vector<flame::Divisor> prepared;
    for (std::uint32_t d : divisors)
        prepared.push_back(flame::Divisor::For(d));
    for (auto _ : state) {
        std::uint32_t generator = 12345, sum = 0;
        for (const flame::Divisor& d : prepared) {
            generator = generator * crt::kRandMultiplier + crt::kRandIncrement;
            sum += d.Of((generator >> 16) & crt::kRandMax);
        }
        benchmark::DoNotOptimize(sum);
    }
    CountDraws(state, divisors);
}

void CountDraws(benchmark::State& state, const std::vector<std::uint32_t>& divisors)
{
    state.counters["draws"] = double(divisors.size());
    state.counters["moves"] = double(std::count(divisors.begin(), divisors.end(), kMoveDivisor));
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

} // namespace bench
