#pragma once
// Small helpers for the drawing-layer tests: a memory context holding a fresh bitmap,
// and a check that a test leaves no GDI object behind.

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Every test of the fixture must end with the live object count it began with.
class GdiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetStockObject(WHITE_BRUSH); // make the stock objects before counting
        m_liveAtStart = platform::gdi::LiveObjectCount();
    }
    void TearDown() override { EXPECT_EQ(platform::gdi::LiveObjectCount(), m_liveAtStart) << "GDI objects leaked"; }

private:
    int m_liveAtStart = 0;
};

// A memory context with its own bitmap selected; both deleted at the end of the scope.
class MemoryCanvas {
public:
    MemoryCanvas(int width, int height, bool monochrome = false)
    {
        m_dc = CreateCompatibleDC(nullptr);
        if (monochrome) {
            m_bitmap = CreateBitmap(width, height, 1, 1, nullptr);
        } else {
            HDC screen = GetDC(nullptr);
            m_bitmap = CreateCompatibleBitmap(screen, width, height);
            ReleaseDC(nullptr, screen);
        }
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~MemoryCanvas()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    HDC Dc() const { return m_dc; }
    HBITMAP Bitmap() const { return m_bitmap; }
    void Fill(COLORREF color, int width, int height)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                SetPixel(m_dc, x, y, color);
    }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

// A colour as the pictures of the image comparison hold it: 0x00RRGGBB.
inline std::uint32_t ImageWordOf(COLORREF c)
{
    return std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

// A device context's pixels over (0, 0, width, height), top row first, for the image
// comparison.
inline std::vector<std::uint32_t> PixelsOf(HDC dc, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(ImageWordOf(GetPixel(dc, x, y)));
    return pixels;
}
