#include "flame/Flame.h"
#include "flame/FastStep.h"
#include "flame/Rules.h"

#include "surface/Bitmaps.h"

#include <new>

namespace {

bool HasSize(const CDib& dib, const CDib& like)
{
    return dib.m_bits && dib.m_width == like.m_width && dib.m_height == like.m_height;
}

} // namespace

CFlame::CFlame() = default;
CFlame::~CFlame() = default;

int CFlame::Load(const char* imagePath, const char* maskPath, COLORREF hotColor, COLORREF coldColor,
                 std::int32_t count, std::int32_t split, COLORREF backColor)
{
    m_mask.Destroy();
    m_burning.Destroy();
    m_image.LoadFromFile(imagePath);
    if (m_image.m_width == 0)
        return 0;

    m_keyColor = backColor == CLR_INVALID ? m_image.GetPixelUnchecked(0, 0) : backColor;
    if (maskPath && *maskPath) {
        m_mask.LoadFromFile(maskPath);
        if (m_mask.m_width != 0)
            ApplyMask();
    }
    if (m_burning.m_width == 0)
        m_burning.CopyFrom(m_image); // no usable mask: the whole picture burns
    m_gradient.Build(hotColor, coldColor, m_keyColor, count, split);
    m_fire.CreateSolid(m_image.m_width, m_image.m_height, m_keyColor);

    // The frame step reads the burning surface and the fire buffer at the picture's size;
    // a model where either could not be made must not draw at all.
    if (!HasSize(m_burning, m_image) || !HasSize(m_fire, m_image)) {
        m_image.Destroy();
        m_mask.Destroy();
        m_burning.Destroy();
        m_fire.Destroy();
        return 0;
    }
    return 1;
}

// Turns the mask picture into black (its top-left colour) and white (any other colour),
// and lets only the picture's pixels under white, or beyond the mask, burn.
void CFlame::ApplyMask()
{
    const COLORREF maskKey = m_mask.GetPixel(0, 0);
    HBITMAP monochrome = CreateKeyMask(m_mask.m_hBitmap, maskKey);
    m_mask.CreateFromBitmap(monochrome);
    if (monochrome)
        DeleteObject(monochrome);

    m_burning.CreateSolid(m_image.m_width, m_image.m_height, m_keyColor);
    for (int x = 0; x < m_image.m_width; ++x) {
        for (int y = 0; y < m_image.m_height; ++y) {
            const COLORREF mask = m_mask.GetPixel(x, y);
            if (mask == 0x00FFFFFF || mask == CLR_INVALID)
                m_burning.SetPixel(x, y, m_image.GetPixelUnchecked(x, y));
        }
    }
}

bool CFlame::DrawFrame(int step, HDC hdc, int left, int top, bool onlyFlame, int transparency, int direction,
                       int strength)
{
    return Draw(true, step, hdc, left, top, onlyFlame, transparency, direction, strength);
}

bool CFlame::DrawFrameStraight(int step, HDC hdc, int left, int top, bool onlyFlame, int transparency,
                               int direction, int strength)
{
    return Draw(false, step, hdc, left, top, onlyFlame, transparency, direction, strength);
}

bool CFlame::Draw(bool fast, int step, HDC hdc, int left, int top, bool onlyFlame, int transparency, int direction,
                  int strength)
{
    // The burn step reads the burning surface and the fire buffer at the picture's size: a
    // caller that made either anew at another size gets no frame rather than stray writes.
    if (m_image.m_width == 0 || !HasSize(m_fire, m_image) || !HasSize(m_burning, m_image))
        return false;
    flame::StartFrameClock();
    if (fast && !m_fast)
        m_fast.reset(new (std::nothrow) flame::FastStep);
    flame::FastStep* fastStep = fast ? m_fast.get() : nullptr;
    const flame::Output output{hdc, left, top, onlyFlame, transparency};
    using Made = flame::FastStep::Made;
    const Made made = fastStep ? fastStep->Frame(*this, step, direction, strength, output) : Made::Nothing;
    if (made == Made::Nothing)
        flame::BurnStraight(*this, step, direction, strength);
    // A destination without colour pixels of its own takes the way through bitmaps.
    const bool result = made == Made::Composed || (made == Made::Nothing && fastStep && fastStep->Compose(*this, output)) ||
                        flame::ComposeStraight(*this, hdc, left, top, onlyFlame, transparency);
    flame::CountFrame(*this);
    return result;
}
