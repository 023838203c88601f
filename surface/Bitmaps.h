#pragma once
// Whole-bitmap helpers around the pixel surface.

#include "platform/gdi/Gdi.h"

// Width and height of a bitmap; (0, 0) when they cannot be had.
SIZE GetBitmapSize(HBITMAP bitmap);
// Size of the bitmap selected into a device context; (0, 0) when there is none.
SIZE GetSelectedBitmapSize(HDC hdc);
// A new display-compatible bitmap; the caller deletes it.
HBITMAP CreateScreenBitmap(int width, int height);
BOOL BlitWhole(HDC dest, const SIZE& size, HDC source, DWORD rop);
// A new monochrome mask: black where the bitmap's pixel equals key, white elsewhere.
// key -1 means the bitmap's top-left pixel. The caller deletes it.
HBITMAP CreateKeyMask(HBITMAP bitmap, COLORREF key);
