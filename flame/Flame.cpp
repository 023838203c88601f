#include "flame/Flame.h"

#include "surface/Bitmaps.h"

namespace {

bool HasSize(const CDib& dib, const CDib& like)
{
    return dib.m_bits && dib.m_width == like.m_width && dib.m_height == like.m_height;
}

} // namespace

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
