/*
 * Measures, creates and copies whole bitmaps and builds monochrome masks from a key colour. The
 * size helpers report failure as (0, 0), which CreateKeyMask and CDib test before they allocate
 * anything.
 */
#include "surface/Bitmaps.h"

SIZE GetBitmapSize(HBITMAP bitmap)
{
    if (!bitmap)
        return {0, 0};
    BITMAP record{};
    // Anything but a full record means the handle was not a usable bitmap, so the fields are not
    // trusted.
    if (GetObject(bitmap, sizeof record, &record) != int(sizeof record))
        return {0, 0};
    return {record.bmWidth, record.bmHeight};
}

SIZE GetSelectedBitmapSize(HDC hdc)
{
    // Selecting a placeholder hands back what was selected; it goes straight back in.
    HBITMAP placeholder = CreateCompatibleBitmap(hdc, 0, 0);
    HGDIOBJ selected = SelectObject(hdc, placeholder);
    SIZE size{0, 0};
    if (selected && selected != HGDI_ERROR) {
        size = GetBitmapSize(static_cast<HBITMAP>(selected));
        // Must come before DeleteObject, because a bitmap should not be deleted while it is
        // selected.
        SelectObject(hdc, selected);
    }
    DeleteObject(placeholder);
    return size;
}

HBITMAP CreateScreenBitmap(int width, int height)
{
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

BOOL BlitWhole(HDC dest, const SIZE& size, HDC source, DWORD rop)
{
    return BitBlt(dest, 0, 0, size.cx, size.cy, source, 0, 0, rop);
}

HBITMAP CreateKeyMask(HBITMAP bitmap, COLORREF key)
{
    const SIZE size = GetBitmapSize(bitmap);
    if (size.cx == 0 || size.cy == 0)
        return nullptr;
    HBITMAP mask = CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
    if (!mask)
        return nullptr;
    HDC maskDc = CreateCompatibleDC(nullptr);
    HDC sourceDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(sourceDc, bitmap);
    if (!oldSource || oldSource == HGDI_ERROR) {
        DeleteObject(mask);
        DeleteDC(maskDc);
        DeleteDC(sourceDc);
        SetLastError(ERROR_INVALID_OPERATION);
        return nullptr;
    }
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    // Has to wait until the bitmap is selected, since GetPixel reads through sourceDc.
    if (key == CLR_INVALID)
        key = GetPixel(sourceDc, 0, 0);
    // Colour to monochrome makes the background colour 1; inverted, the key becomes black.
    const COLORREF oldBack = SetBkColor(sourceDc, key);
    BlitWhole(maskDc, size, sourceDc, NOTSRCCOPY);
    SetBkColor(sourceDc, oldBack);
    // Both bitmaps leave their contexts before these are deleted, so the caller can select the
    // mask elsewhere.
    SelectObject(sourceDc, oldSource);
    SelectObject(maskDc, oldMask);
    DeleteDC(sourceDc);
    DeleteDC(maskDc);
    SetLastError(ERROR_SUCCESS);
    return mask;
}
