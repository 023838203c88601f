#include "flame/Flame.h"
#include "flame/Render.h"

#include "platform/kernel/Crt.h"
#include "surface/Bitmaps.h"

#include "platform/gdi/DirectAccess.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

int s_frameCount = 0;
DWORD s_lastFpsTick = 0;
bool s_lastFpsTickSet = false;
bool s_randomSeeded = false;

int RandomUpTo(int n)
{
    if (n < 1)
        return 0;
    if (!s_randomSeeded) {
        crt::srand(GetTickCount());
        s_randomSeeded = true;
    }
    // Past the generator's range the modulo changes nothing; this keeps n + 1 from overflowing.
    const int value = crt::rand();
    return n >= crt::kRandMax ? value : value % (n + 1);
}

namespace {

struct Move {
    int dx, dy;
};

// The eight random moves, by the number drawn.
constexpr Move kRandomMoves[8] = {{0, -1}, {-1, -1}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, -1}};

// A directed move; diagonals take their horizontal part for odd r, the vertical for even.
bool DirectedMove(int direction, int r, Move& move)
{
    const bool odd = (r & 1) != 0;
    switch (direction) {
    case 0: move = odd ? Move{-1, 0} : Move{0, -1}; return true;
    case 1: move = {0, -1}; return true;
    case 2: move = odd ? Move{1, 0} : Move{0, -1}; return true;
    case 3: move = {-1, 0}; return true;
    case 5: move = {1, 0}; return true;
    case 6: move = odd ? Move{-1, 0} : Move{0, 1}; return true;
    case 7: move = {0, 1}; return true;
    case 8: move = odd ? Move{1, 0} : Move{0, 1}; return true;
    default: move = {0, 0}; return false;
    }
}

// Strengths past the generator's range draw the same numbers; the cap keeps s + 7 in range.
constexpr int kMaxStrength = 1 << 20;

} // namespace

void StepPoint(POINT& point, int direction, int strength)
{
    int s = std::clamp(strength, 0, kMaxStrength);
    for (;;) {
        const int r = RandomUpTo(s + 7);
        Move move;
        if (r <= 7) {
            move = kRandomMoves[r];
        } else if (direction == 4) {
            s = 0; // the centre: draw again among the eight
            continue;
        } else {
            DirectedMove(direction, r, move);
        }
        point.x += move.dx;
        point.y += move.dy;
        return;
    }
}

bool DrawKeyed(HDC hdc, HBITMAP bitmap, int x, int y, int width, int height, int srcWidth, int srcHeight,
               COLORREF key)
{
    // Without the mask the three transfers would leave the bitmap xor-ed over hdc.
    HBITMAP mask = CreateKeyMask(bitmap, key);
    if (!mask)
        return false;
    const COLORREF oldBack = SetBkColor(hdc, 0x00FFFFFF);
    const COLORREF oldText = SetTextColor(hdc, 0x00000000);
    HDC memory = CreateCompatibleDC(nullptr);
    // (D xor S) and not M, xor S: the bitmap where the mask is white, D where it is black.
    HGDIOBJ old = SelectObject(memory, bitmap);
    StretchBlt(hdc, x, y, width, height, memory, 0, 0, srcWidth, srcHeight, SRCINVERT);
    SelectObject(memory, mask);
    StretchBlt(hdc, x, y, width, height, memory, 0, 0, srcWidth, srcHeight, 0x00220326);
    SelectObject(memory, bitmap);
    StretchBlt(hdc, x, y, width, height, memory, 0, 0, srcWidth, srcHeight, SRCINVERT);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(mask);
    SetBkColor(hdc, oldBack);
    SetTextColor(hdc, oldText);
    return true;
}

namespace {

// Exact remainders of a 15-bit draw by a divisor fixed for the frame, without a division:
// for numbers and divisors up to 2^16, ((M × r mod 2^32) × d) >> 32 with M = 2^32 / d + 1
// is r mod d. Divisors past the draws' range act as 2^16, which leaves every draw as it is.
struct Divisor {
    std::uint32_t m_multiplier = 0;
    std::uint32_t m_divisor = 1;

    static Divisor For(std::int64_t divisor)
    {
        Divisor d;
        d.m_divisor = std::uint32_t(std::clamp<std::int64_t>(divisor, 1, 0x10000));
        d.m_multiplier = std::uint32_t(0xFFFFFFFFu / d.m_divisor + 1); // 0 for 1: every remainder is 0
        return d;
    }
    std::uint32_t Of(std::uint32_t value) const
    {
        const std::uint32_t low = m_multiplier * value;
        return std::uint32_t((std::uint64_t(low) * m_divisor) >> 32);
    }
};

// The program's generator, held in registers for the frame and written back after it;
// seeded at the first draw, as RandomUpTo does.
struct Generator {
    std::uint32_t m_state;
    bool m_seeded;

    std::uint32_t Next()
    {
        if (!m_seeded) [[unlikely]] {
            m_state = GetTickCount();
            m_seeded = true;
        }
        m_state = m_state * 214013u + 2531011u;
        return (m_state >> 16) & 0x7FFF;
    }
    int Draw(const Divisor& divisor) { return int(divisor.Of(Next())); }
};

std::uint32_t WordOf(COLORREF color) { return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF); }

constexpr std::uint32_t kColorBits = 0x00FFFFFF;

// First gradient entry of each colour, kept until the gradient's content changes.
class GradientIndex {
public:
    void Update(const CGradient& gradient)
    {
        const std::size_t count = std::size_t(std::max(0, gradient.m_count));
        if (count == m_source.size() && std::equal(m_source.begin(), m_source.end(), gradient.m_colors))
            return;
        m_source.assign(gradient.m_colors, gradient.m_colors + count);
        m_words.resize(count);
        std::size_t slots = 16;
        while (slots < 2 * count)
            slots *= 2;
        m_mask = std::uint32_t(slots - 1);
        m_keys.assign(slots, kEmpty);
        m_values.assign(slots, -1);
        for (std::size_t i = 0; i < count; ++i) {
            m_words[i] = WordOf(m_source[i]);
            std::uint32_t slot = Hash(m_words[i]);
            while (m_keys[slot] != kEmpty && m_keys[slot] != m_words[i])
                slot = (slot + 1) & m_mask;
            if (m_keys[slot] == kEmpty) { // a repeated colour keeps its first entry
                m_keys[slot] = m_words[i];
                m_values[slot] = int(i);
            }
        }
    }
    int Find(std::uint32_t word) const
    {
        for (std::uint32_t slot = Hash(word);; slot = (slot + 1) & m_mask) {
            if (m_keys[slot] == word)
                return m_values[slot];
            if (m_keys[slot] == kEmpty)
                return -1;
        }
    }
    const std::uint32_t* Words() const { return m_words.data(); }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF; // no pixel word has its top byte set
    std::uint32_t Hash(std::uint32_t word) const { return (word * 2654435761u >> 8) & m_mask; }

    std::vector<COLORREF> m_source;
    std::vector<std::uint32_t> m_words;
    std::vector<std::uint32_t> m_keys;
    std::vector<int> m_values;
    std::uint32_t m_mask = 0;
};

GradientIndex& TheGradientIndex()
{
    static GradientIndex s_index;
    return s_index;
}

// The random moves by the number drawn, as offsets.
constexpr int kRandomDx[8] = {0, -1, 1, -1, 0, 1, -1, 1};
constexpr int kRandomDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

} // namespace

namespace {

// The burn step visits the picture column by column, but surfaces keep rows: it works on
// column-major copies, so that its visit runs straight through memory. The burning
// surface's copy is kept while the surface stays the same one (only a load replaces it);
// the fire buffer is copied in and back at every frame, so the surfaces stay the truth.
class ColumnCopies {
public:
    void Prepare(const CDib& fire, const CDib& burning)
    {
        const int width = fire.m_width, height = fire.m_height;
        const std::size_t size = std::size_t(width) * std::size_t(height);
        if (m_fire.size() != size) {
            m_fire.resize(size);
            m_burning.resize(size);
            m_burningSource = nullptr;
        }
        if (m_burningSource != burning.m_hBitmap || m_width != width || m_height != height) {
            ToColumns(reinterpret_cast<const std::uint32_t*>(burning.m_bits), m_burning.data(), width, height);
            m_burningSource = burning.m_hBitmap;
            m_width = width;
            m_height = height;
        }
        ToColumns(reinterpret_cast<const std::uint32_t*>(fire.m_bits), m_fire.data(), width, height);
    }
    void WriteBack(CDib& fire) const
    {
        ToRows(m_fire.data(), reinterpret_cast<std::uint32_t*>(fire.m_bits), fire.m_width, fire.m_height);
    }
    std::uint32_t* Fire() { return m_fire.data(); }
    const std::uint32_t* Burning() const { return m_burning.data(); }

private:
    static constexpr int kBlock = 16; // a block of rows and columns stays in the cache

    // Surfaces store rows bottom-up: row y of the picture is stored row height - 1 - y.
    // Each block of kBlock × kBlock pixels goes through the cache once.
    template <bool IntoColumns>
    static void Transpose(std::uint32_t* columns, std::uint32_t* rows, int width, int height)
    {
        for (int y0 = 0; y0 < height; y0 += kBlock) {
            const int y1 = std::min(height, y0 + kBlock);
            for (int x0 = 0; x0 < width; x0 += kBlock) {
                const int x1 = std::min(width, x0 + kBlock);
                for (int y = y0; y < y1; ++y) {
                    std::uint32_t* row = rows + std::ptrdiff_t(height - 1 - y) * width;
                    std::uint32_t* column = columns + y;
                    for (int x = x0; x < x1; ++x) {
                        if constexpr (IntoColumns)
                            column[std::ptrdiff_t(x) * height] = row[x] & kColorBits;
                        else
                            row[x] = column[std::ptrdiff_t(x) * height];
                    }
                }
            }
        }
    }
    static void ToColumns(const std::uint32_t* rows, std::uint32_t* columns, int width, int height)
    {
        Transpose<true>(columns, const_cast<std::uint32_t*>(rows), width, height);
    }
    static void ToRows(const std::uint32_t* columns, std::uint32_t* rows, int width, int height)
    {
        Transpose<false>(const_cast<std::uint32_t*>(columns), rows, width, height);
    }

    std::vector<std::uint32_t> m_fire;
    std::vector<std::uint32_t> m_burning;
    HBITMAP m_burningSource = nullptr;
    int m_width = 0;
    int m_height = 0;
};

ColumnCopies& TheColumnCopies()
{
    static ColumnCopies s_copies;
    return s_copies;
}

} // namespace

namespace {

// One frame's burn over the column-major copies; the centre direction, which draws a
// second time, gets its own loop so that the common one has no test for it.
struct BurnKernel {
    int m_width, m_height, m_count, m_step;
    std::uint32_t m_key;
    const std::uint32_t* m_entries;
    const GradientIndex* m_gradient;
    std::uint32_t* m_fire;
    const std::uint32_t* m_burning;
    const Move* m_moves;
    Divisor m_cooling, m_moveDraw, m_randomMoves, m_hundred, m_fifty;
    const Divisor* m_byU;
    Generator m_generator;

    template <bool Centre>
    void Run()
    {
        const int width = m_width, height = m_height, count = m_count;
        const std::uint32_t key = m_key;
        std::uint32_t* const fire = m_fire;
        const std::uint32_t* const burning = m_burning;
        Generator generator = m_generator;
        const std::ptrdiff_t total = std::ptrdiff_t(width) * height;
        // Pixel (x, y) is at x × height + y, so the visit is one pass through memory.
        int x = 0, y = 0;
        for (std::ptrdiff_t at = 0; at < total; ++at, ++y) {
            if (y == height) {
                y = 0;
                ++x;
            }
            const std::uint32_t flame = fire[at];
            int index;
            if (flame == key) {
                if (burning[at] == key)
                    continue;
                index = 0; // burning area without flame: ignite
            } else {
                const int found = m_gradient->Find(flame);
                index = found >= 0 ? found + 1 + (m_step >= 1 ? generator.Draw(m_cooling) : 0) : count - 1;
            }
            const int r = generator.Draw(m_moveDraw);
            int dx = m_moves[r].dx, dy = m_moves[r].dy;
            if constexpr (Centre) {
                if (r > 7) {
                    const int again = generator.Draw(m_randomMoves);
                    dx = kRandomDx[again];
                    dy = kRandomDy[again];
                }
            }
            const int qx = x + dx, qy = y + dy;
            if (unsigned(qx) >= unsigned(width) || unsigned(qy) >= unsigned(height))
                continue; // the neighbour lies outside: flames are cut at the edges
            if (index >= count || index < 0)
                continue; // cooled past the end, or no entry to pass on
            const std::ptrdiff_t target = at + std::ptrdiff_t(dx) * height + dy;
            std::uint32_t passed = m_entries[index];
            if (burning[target] != key) {
                const int u = generator.Draw(m_hundred);
                const int v = u ? generator.Draw(m_byU[u]) : 0;
                const int w = generator.Draw(m_fifty);
                passed = v <= w ? key : passed; // put out over the burning area, without a branch
            }
            fire[target] = passed;
        }
        m_generator = generator;
    }
};

} // namespace

// Visits the picture column by column, top to bottom, writing straight into the fire
// buffer: pixels written below or in later columns act again in this same frame. The
// draws, their order and their count are those of RandomUpTo and StepPoint.
void CFlame::BurnStep(int step, int direction, int strength)
{
    const int width = m_image.m_width;
    const int height = m_image.m_height;
    GradientIndex& gradient = TheGradientIndex();
    gradient.Update(m_gradient);
    const int count = m_gradient.m_count;
    const std::uint32_t* entries = gradient.Words();
    const std::uint32_t key = WordOf(m_keyColor);
    ColumnCopies& copies = TheColumnCopies();
    copies.Prepare(m_fire, m_burning);
    std::uint32_t* const fire = copies.Fire();
    const std::uint32_t* const burning = copies.Burning();

    const Divisor cooling = Divisor::For(std::int64_t(step) + 1);
    const Divisor moves = Divisor::For(std::int64_t(std::clamp(strength, 0, kMaxStrength)) + 8);
    const Divisor randomMoves = Divisor::For(8);
    const Divisor hundred = Divisor::For(101);
    const Divisor fifty = Divisor::For(51);
    static const auto s_byU = [] {
        std::array<Divisor, 101> table{};
        for (int u = 0; u <= 100; ++u)
            table[std::size_t(u)] = Divisor::For(u + 1);
        return table;
    }();
    // The move for every number the move draw can give: random below 8, directed above
    // (by parity for diagonals); the centre draws again among the eight.
    const bool centre = direction == 4;
    const int moveCount = int(std::min<std::int64_t>(std::int64_t(std::clamp(strength, 0, kMaxStrength)) + 8, 0x8000));
    static std::vector<Move> s_moves;
    s_moves.resize(std::size_t(moveCount));
    for (int r = 0; r < moveCount; ++r) {
        if (r <= 7)
            s_moves[std::size_t(r)] = {kRandomDx[r], kRandomDy[r]};
        else
            DirectedMove(direction, r, s_moves[std::size_t(r)]);
    }
    const Move* moveTable = s_moves.data();

    BurnKernel kernel{width,    height,   count,      step,       key,         entries, &gradient, fire,
                      burning,  moveTable, cooling, moves,      randomMoves, hundred, fifty,     s_byU.data(),
                      {crt::RandState(), s_randomSeeded}};
    if (centre)
        kernel.Run<true>();
    else
        kernel.Run<false>();
    Generator& generator = kernel.m_generator;
    crt::RandState() = generator.m_state;
    s_randomSeeded = generator.m_seeded;
    copies.WriteBack(m_fire);
}

bool CFlame::DrawOverlay(HDC memory, HDC hdc, int left, int top)
{
    const int width = m_image.m_width;
    const int height = m_image.m_height;
    const int picture = m_image.Draw(memory, {0, 0, width, height}, 0, 0, SRCCOPY);
    const bool keyed = DrawKeyed(memory, m_fire.m_hBitmap, 0, 0, width, height, width, height, m_keyColor);
    const BOOL copied = BitBlt(hdc, left, top, width, height, memory, 0, 0, SRCCOPY);
    return picture && keyed && copied;
}

namespace {

COLORREF Mix(COLORREF picture, COLORREF fire, float pictureWeight, float fireWeight)
{
    COLORREF result = 0;
    for (int shift : {0, 8, 16}) {
        const double p = double((picture >> shift) & 0xFF);
        const double f = double((fire >> shift) & 0xFF);
        result |= COLORREF(int(p * double(pictureWeight) + f * double(fireWeight))) << shift;
    }
    return result;
}

} // namespace

bool CFlame::DrawBlend(HDC hdc, int left, int top, int transparency)
{
    const int width = m_image.m_width;
    const int height = m_image.m_height;
    CDib scratch(width, height, m_keyColor);
    // Single-precision weights: their sum can fall just short of 1.
    const int t = std::clamp(transparency, 0, 100);
    const float u = float(double(t) / 100.0);
    const float v = float(1.0 - double(u));
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const COLORREF picture = m_image.GetPixel(x, y);
            const COLORREF fire = m_fire.GetPixel(x, y);
            COLORREF result;
            if (picture == m_keyColor)
                result = fire;
            else if (fire == m_keyColor || fire == picture)
                result = picture;
            else
                result = Mix(picture, fire, v, u);
            scratch.SetPixel(x, y, result);
        }
    }
    return scratch.Draw(hdc, {left, top, left + width, top + height}, 0, 0, SRCCOPY) != 0;
}

void CFlame::CountFrame()
{
    s_frameCount = int(unsigned(s_frameCount) + 1u);
    const DWORD now = GetTickCount();
    if (DWORD(now - s_lastFpsTick) >= 1000) { // unsigned: the tick count may wrap between
        s_lastFpsTick = now;
        m_fps = s_frameCount;
        s_frameCount = 0;
    }
}

namespace {

// One channel of the blend for every pair of picture and flame values at one
// transparency: the same single-precision weights and double-precision sums as the
// per-pixel rule, looked up instead of worked out.
class BlendTable {
public:
    const std::uint8_t* For(int transparency)
    {
        const int t = std::clamp(transparency, 0, 100);
        if (t != m_transparency) {
            const float u = float(double(t) / 100.0);
            const float v = float(1.0 - double(u));
            for (int p = 0; p < 256; ++p)
                for (int f = 0; f < 256; ++f)
                    m_values[std::size_t(p) * 256 + std::size_t(f)] =
                        std::uint8_t(int(double(p) * double(v) + double(f) * double(u)));
            m_transparency = t;
        }
        return m_values.data();
    }

private:
    int m_transparency = -1;
    std::array<std::uint8_t, 256 * 256> m_values{};
};

enum class Output { FlameOnly, Overlay, Blend };

} // namespace

// Composes the frame straight into the destination's pixels: the same pixels the
// temporary bitmaps and raster operations would give, clipped the same way.
bool CFlame::ComposeDirect(HDC hdc, int left, int top, bool onlyFlame, int transparency)
{
    platform::gdi::PixelTarget target;
    if (!platform::gdi::AccessPixels(hdc, target))
        return false;
    const int width = m_image.m_width;
    const int height = m_image.m_height;
    const std::int64_t originX = std::int64_t(left) + target.m_origin.x;
    const std::int64_t originY = std::int64_t(top) + target.m_origin.y;
    const std::int64_t x0 = std::max<std::int64_t>(originX, target.m_clip.left);
    const std::int64_t x1 = std::min<std::int64_t>(originX + width, target.m_clip.right);
    const std::int64_t y0 = std::max<std::int64_t>(originY, target.m_clip.top);
    const std::int64_t y1 = std::min<std::int64_t>(originY + height, target.m_clip.bottom);
    if (x0 >= x1 || y0 >= y1)
        return true; // nothing of the frame falls inside the clip
    const Output output = onlyFlame ? Output::FlameOnly : transparency == -1 ? Output::Overlay : Output::Blend;
    static BlendTable s_blend;
    const std::uint8_t* mix = output == Output::Blend ? s_blend.For(transparency) : nullptr;
    const std::uint32_t key = WordOf(m_keyColor);
    const auto* fireWords = reinterpret_cast<const std::uint32_t*>(m_fire.m_bits);
    const auto* imageWords = reinterpret_cast<const std::uint32_t*>(m_image.m_bits);
    for (std::int64_t row = y0; row < y1; ++row) {
        // Source rows are stored bottom-up; column col of the target shows x = col - originX.
        const std::ptrdiff_t sourceRow = std::ptrdiff_t(height - 1 - (row - originY)) * width;
        const std::uint32_t* flameRow = fireWords + sourceRow;
        const std::uint32_t* pictureRow = imageWords + sourceRow;
        std::uint32_t* out = target.m_row0 + target.m_stride * row + x0;
        const std::ptrdiff_t first = std::ptrdiff_t(x0 - originX), last = std::ptrdiff_t(x1 - originX);
        switch (output) {
        case Output::FlameOnly:
            for (std::ptrdiff_t x = first; x < last; ++x)
                out[x - first] = flameRow[x] & kColorBits;
            break;
        case Output::Overlay:
            for (std::ptrdiff_t x = first; x < last; ++x) {
                // Without branches, so that the loop runs several pixels at a time.
                const std::uint32_t flame = flameRow[x] & kColorBits;
                const std::uint32_t keep = 0u - std::uint32_t(flame != key);
                out[x - first] = (flame & keep) | (pictureRow[x] & kColorBits & ~keep);
            }
            break;
        case Output::Blend:
            for (std::ptrdiff_t x = first; x < last; ++x) {
                const std::uint32_t flame = flameRow[x] & kColorBits;
                const std::uint32_t picture = pictureRow[x] & kColorBits;
                std::uint32_t result;
                if (picture == key)
                    result = flame;
                else if (flame == key || flame == picture)
                    result = picture;
                else
                    result = std::uint32_t(mix[(picture >> 16) * 256 + (flame >> 16)]) << 16 |
                             std::uint32_t(mix[((picture >> 8) & 0xFF) * 256 + ((flame >> 8) & 0xFF)]) << 8 |
                             mix[(picture & 0xFF) * 256 + (flame & 0xFF)];
                out[x - first] = result;
            }
            break;
        }
    }
    return true;
}

bool CFlame::DrawFrame(int step, HDC hdc, int left, int top, bool onlyFlame, int transparency, int direction,
                       int strength)
{
    if (m_image.m_width == 0)
        return false;
    if (!s_lastFpsTickSet) {
        s_lastFpsTick = GetTickCount();
        s_lastFpsTickSet = true;
    }
    const int width = m_image.m_width;
    const int height = m_image.m_height;
    BurnStep(step, direction, strength);

    bool result = true;
    if (!ComposeDirect(hdc, left, top, onlyFlame, transparency)) {
        // A destination without colour pixels of its own: through bitmaps and transfers.
        if (onlyFlame) {
            result = m_fire.Draw(hdc, {left, top, left + width, top + height}, 0, 0, SRCCOPY) != 0;
        } else {
            HDC memory = CreateCompatibleDC(hdc);
            HBITMAP bitmap = CreateScreenBitmap(width, height);
            HGDIOBJ old = SelectObject(memory, bitmap);
            const bool drawn = transparency == -1 ? DrawOverlay(memory, hdc, left, top)
                                                  : DrawBlend(hdc, left, top, transparency);
            SelectObject(memory, old);
            const BOOL bitmapDeleted = DeleteObject(bitmap);
            const BOOL memoryDeleted = DeleteDC(memory);
            result = drawn && bitmapDeleted && memoryDeleted;
        }
    }
    CountFrame();
    return result;
}
