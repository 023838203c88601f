/*
 * Loads a picture into a flame, burns it for a while and then gives the benchmarks frames to draw
 * and their random draws to replay. A scene joins the flame to a bitmap big enough for the picture
 * at the fixed place where DrawOne puts it. SharedScene keeps the last scene built, so frames
 * drawn by one case carry on into the next. A scene must pass Ready before it is drawn, because
 * DrawOne uses the flame without checking it.
 */
#include "bench/Scene.h"

#include "flame/Draws.h"
#include "flame/Rules.h"
#include "platform/kernel/Crt.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

namespace bench {

namespace {

// The move draw's divisor at the benchmarks' strength of 30.
constexpr std::uint32_t kMoveDivisor = 30 + 8;

} // namespace

std::string PicturePath(int width, int height, Picture picture)
{
    static std::map<std::tuple<int, int, Picture>, std::string> s_paths;
    auto& path = s_paths[{width, height, picture}];
    // An empty entry is one just made by the lookup: the picture has still to be written in this
    // run.
    if (!path.empty())
        return path;
    const std::string name = std::string(picture == Picture::Ring ? "pyrelux-bench-" : "pyrelux-bench-photo-") +
                             std::to_string(width) + "x" + std::to_string(height) + ".bmp";
    path = (std::filesystem::temp_directory_path() / name).string();
    pyrelux_tools::WriteBenchPicture(path, width, height, picture);
    return path;
}

Target::Target(int width, int height)
{
    HDC screen = GetDC(nullptr);
    m_dc = CreateCompatibleDC(screen);
    // Made from the screen's DC, as a new memory DC still holds a monochrome bitmap and would give
    // another. A 100 x 50 picture drawn at (8, 160) gets 116 x 220 pixels.
    m_bitmap = CreateCompatibleBitmap(screen, width + 16, height + 170);
    ReleaseDC(nullptr, screen);
    m_old = SelectObject(m_dc, m_bitmap);
}

Target::~Target()
{
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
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
    // A fixed seed, flagged as done so that the first draw does not seed again: the burn-in starts
    // from the same state for each scene.
    crt::srand(1);
    s_randomSeeded = true;
    for (int i = 0; i < 200; ++i)
        DrawOne(*this, Kernel::Fast, false, -1);
}

namespace {

std::unique_ptr<Scene> s_sharedScene;
std::tuple<int, int, Picture> s_sharedKey;

} // namespace

Scene& SharedScene(int width, int height, Picture picture)
{
    const std::tuple<int, int, Picture> key{width, height, picture};
    if (!s_sharedScene || key != s_sharedKey) {
        // Freed before the next is built, so two large scenes never stand together. References
        // returned earlier die here.
        s_sharedScene.reset();
        s_sharedScene = std::make_unique<Scene>(width, height, picture);
        s_sharedKey = key;
    }
    return *s_sharedScene;
}

void ReleaseSharedScene() { s_sharedScene.reset(); }

bool Scene::Ready(benchmark::State& state) const
{
    if (!m_flame)
        state.SkipWithError("cannot load the picture");
    return m_flame != nullptr;
}

bool DrawOne(Scene& scene, Kernel kernel, bool onlyFlame, int transparency)
{
    HDC hdc = scene.m_target.m_dc;
    return kernel == Kernel::Fast
               ? scene.m_flame->DrawFrame(kStep, hdc, 8, 160, onlyFlame, transparency, kDirection, kStrength)
               : scene.m_flame->DrawFrameStraight(kStep, hdc, 8, 160, onlyFlame, transparency, kDirection, kStrength);
}

std::vector<std::uint32_t> FrameDraws(Scene& scene)
{
    std::vector<std::uint32_t> divisors;
    // Recording covers one straight frame and is switched off before the vector leaves. The frame
    // is really burnt, so the scene moves on by one.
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
        // Each iteration replays the same numbers from its own generator, leaving the CRT's state
        // alone.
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
    // Cooling draws divide by kStep + 1 = 5, so they do not count as moves.
    state.counters["moves"] = double(std::count(divisors.begin(), divisors.end(), kMoveDivisor));
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

} // namespace bench
