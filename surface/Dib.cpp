/*
 * Fills and draws CDib, a picture held in a 32-bit section with directly reachable pixels. The
 * ways of loading one all end in CreateFromDC, which replaces the present section with a copy of
 * whatever bitmap a context holds. They return 1 on success and 0 on failure.
 */
#include "surface/Dib.h"

#include "surface/Bitmaps.h"

CDib::CDib(int width, int height, COLORREF color) { CreateSolid(width, height, color); }

CDib::~CDib() { Destroy(); }

// With a surface version of 5 and m_writes at 3, Version() goes from 8 to 3 + 5 + 1 = 9, so
// letting the bitmap go also counts as a change.
void CDib::Destroy()
{
    // Without a bitmap Version() is m_writes alone: lift it past every value it has had.
    m_writes += platform::gdi::SurfaceVersion(m_hBitmap) + 1;
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    m_width = 0;
    m_height = 0;
    m_bits = nullptr;
}

// The context must not hold this object's own bitmap, because Destroy runs before the copy.
// CreateFromBitmap turns that case away first.
int CDib::CreateFromDC(HDC hdc)
{
    Destroy();
    const SIZE size = GetSelectedBitmapSize(hdc);
    if (size.cx <= 0 || size.cy <= 0)
        return 0;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = size.cy; // positive: rows bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!section)
        return 0; // no section: stay empty rather than claim pixels we lack
    m_hBitmap = section;
    m_width = size.cx;
    m_height = size.cy;
    // The pixel memory belongs to the section and goes with it, so m_bits is not freed separately.
    m_bits = static_cast<BYTE*>(bits);

    HDC memory = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(memory, m_hBitmap);
    BitBlt(memory, 0, 0, m_width, m_height, hdc, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    return 1;
}

int CDib::CreateFromBitmap(HBITMAP bitmap)
{
    if (bitmap && bitmap == m_hBitmap)
        return 1; // a copy of itself is itself
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = bitmap ? SelectObject(memory, bitmap) : nullptr;
    int result = 0;
    if (old && old != HGDI_ERROR) {
        result = CreateFromDC(memory);
        SelectObject(memory, old);
    } else {
        Destroy();
    }
    DeleteDC(memory);
    return result;
}

// A null or empty path leaves the present picture alone, whereas a file that fails to load empties
// it.
int CDib::LoadFromFile(const char* path)
{
    if (!path || !*path)
        return 0;
    auto loaded = static_cast<HBITMAP>(LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    const int result = CreateFromBitmap(loaded);
    if (loaded)
        DeleteObject(loaded);
    return result;
}

int CDib::CopyFrom(const CDib& other) { return CreateFromBitmap(other.m_hBitmap); }

int CDib::CreateSolid(int width, int height, COLORREF color)
{
    if (width < 1 || height < 1) {
        Destroy();
        return 0;
    }
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateScreenBitmap(width, height);
    if (!bitmap) {
        // Without the bitmap the context would measure its 1 × 1 placeholder instead.
        Destroy();
        DeleteDC(memory);
        return 0;
    }
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ oldBrush = SelectObject(memory, brush);
    PatBlt(memory, 0, 0, width, height, PATCOPY);
    const int result = CreateFromDC(memory);
    // The old brush and bitmap go back first, so that neither new object is deleted while still
    // selected.
    SelectObject(memory, oldBrush);
    DeleteObject(brush);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return result;
}

// Raises the drawing library's count for this bitmap and leaves m_writes alone; Version() adds the
// two.
void CDib::MarkChanged() { platform::gdi::NoteDirectWrite(m_hBitmap); }

int CDib::Draw(HDC hdc, RECT dest, int srcX, int srcY, DWORD rop) const
{
    if (srcX >= m_width || srcY >= m_height)
        return 0;
    HDC memory = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(memory, m_hBitmap);
    const BOOL result =
        BitBlt(hdc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, memory, srcX, srcY, rop);
    SelectObject(memory, old);
    DeleteDC(memory);
    return result;
}
