#pragma once
// Small helpers for the drawing-layer tests: a memory context holding a fresh bitmap,
// and a check that a test leaves no GDI object behind.

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"

#include <gtest/gtest.h>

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
