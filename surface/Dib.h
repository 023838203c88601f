#pragma once
// CDib: a 32-bit DIB section whose pixels the flame engine reads and writes directly.
// Rows are stored bottom-up, so pixel (x, y) is word (height - 1 - y) * width + x; each
// word holds the bytes blue, green, red, 0.

#include "platform/gdi/Gdi.h"
#include "platform/gdi/PixelWord.h"
#include "platform/gdi/SurfaceVersion.h"

#include <cstdint>

class CDib {
public:
    CDib() = default;
    CDib(int width, int height, COLORREF color);
    ~CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    void Destroy();
    int CreateFromDC(HDC hdc);
    int CreateFromBitmap(HBITMAP bitmap);
    int LoadFromFile(const char* path);
    int CopyFrom(const CDib& other);
    int CreateSolid(int width, int height, COLORREF color);

    COLORREF GetPixelUnchecked(int x, int y) const
    {
        return platform::gdi::WordToColor(Words()[WordIndex(x, y)]);
    }
    void SetPixelUnchecked(int x, int y, COLORREF color)
    {
        Words()[WordIndex(x, y)] = platform::gdi::ColorToWord(color);
        ++m_writes;
    }
    COLORREF GetPixel(int x, int y) const
    {
        return Inside(x, y) ? GetPixelUnchecked(x, y) : CLR_INVALID;
    }
    int SetPixel(int x, int y, COLORREF color)
    {
        if (!Inside(x, y))
            return 0;
        SetPixelUnchecked(x, y, color);
        return 1;
    }

    int Draw(HDC hdc, RECT dest, int srcX, int srcY, DWORD rop) const;

    // Changes whenever the pixels may have changed: through SetPixel, through any drawing on
    // a context holding m_hBitmap, and when the bitmap is made or let go. It only rises, so
    // compare it with this CDib's own earlier values.
    std::uint64_t Version() const { return platform::gdi::SurfaceVersion(m_hBitmap) + m_writes; }
    void MarkChanged();

    HBITMAP m_hBitmap = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    // Writing the pixels here directly is not seen by Version(): call MarkChanged() after.
    BYTE* m_bits = nullptr;

private:
    bool Inside(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < m_width && y < m_height && m_bits != nullptr;
    }
    std::ptrdiff_t WordIndex(int x, int y) const
    {
        return std::ptrdiff_t(m_height - 1 - y) * m_width + x;
    }
    std::uint32_t* Words() const { return reinterpret_cast<std::uint32_t*>(m_bits); }

    // Our own pixel writes, which the drawing library cannot see; never reset.
    std::uint64_t m_writes = 0;
};
