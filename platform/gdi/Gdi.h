/*
 * Declares the constants, structures and calls for drawing through opaque handles; GdiObjects.h
 * holds the objects behind them. A caller obtains a device context, selects a bitmap, brush, pen
 * or font into it, sets colours and modes, draws, then selects the earlier objects back before
 * giving the context up. Selections and modes stay in the context between calls, so what a drawing
 * call produces depends on what was set before it.
 */
#pragma once
// The drawing library: device contexts, bitmaps, brushes, block transfers with raster
// operations, pixels, text and the BMP loader, under their Windows names.

#include "platform/kernel/Kernel.h"
#include "platform/kernel/Types.h"

// Raster operations: bits 16..23 are the truth table over pattern, source and destination.
constexpr DWORD SRCCOPY = 0x00CC0020;
// The table byte follows from pattern 0xF0, source 0xCC and destination 0xAA: source OR
// destination is 0xCC | 0xAA = 0xEE, here in bits 16..23.
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
// Pattern OR inverted source OR destination: 0xF0 | 0x33 | 0xAA = 0xFB, so despite its name this
// one needs a source.
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// All bits set, so it differs from null and a null check alone misses it. A reinterpret_cast is
// not a constant expression, hence inline const and not constexpr.
inline const HGDIOBJ HGDI_ERROR = reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1));

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
// Zero, so it cannot be tested with a bitwise AND; it only means that no other flag is asked for.
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;

constexpr int PS_SOLID = 0;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

// Bitmap description filled by GetObject.
struct BITMAP {
    LONG bmType;        // 0
    LONG bmWidth;       // pixels
    LONG bmHeight;      // pixels
    LONG bmWidthBytes;  // bytes per scan line, a multiple of 2
    WORD bmPlanes;      // 1
    WORD bmBitsPixel;   // 1 or 32
    LPVOID bmBits;      // pixel memory of a DIB section, else null
};

#pragma pack(push, 2)
// The fields add up to 40 bytes without padding; packing lowers the alignment to 2, so the header
// may sit at offset 14, right after a BMP file header.
struct BITMAPINFOHEADER {
    DWORD biSize;          // 40
    LONG biWidth;          // pixels
    LONG biHeight;         // pixels; positive: rows bottom-up, negative: top-down
    WORD biPlanes;         // 1
    WORD biBitCount;       // bits per pixel
    DWORD biCompression;   // BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS
    DWORD biSizeImage;     // bytes of pixel data, may be 0 for BI_RGB
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // At 8 bits per pixel, 0 means 1 << 8 = 256 entries, which take 1024 bytes as RGBQUADs.
    DWORD biClrUsed;       // palette entries, 0 = as many as the depth allows
    DWORD biClrImportant;
};
#pragma pack(pop)
// Breaks the build if LONG or DWORD is not 32 bits wide, which would shift every field read from
// BMP data.
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// Blue comes first, whereas a COLORREF has red in its lowest byte; copying one onto the other
// swaps red and blue.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // First entry of a table that runs on past the struct: 256 colours need 40 + 256 * 4 = 1064
    // bytes, not sizeof(BITMAPINFO).
    RGBQUAD bmiColors[1];
};

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// Device contexts. GetDC(nullptr) is the screen; window contexts come from the window layer.
HDC GetDC(HWND hWnd);
// Shares one window layer callback with GetDC; its wholeWindow argument tells the two apart.
HDC GetWindowDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hdc);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);

// Objects.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// The sign of biHeight sets the row order in memory: with height 3 the top row is stored third,
// with -3 first. The bitmap owns the pixels returned through bits, so that pointer dies with it.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
// A negative height is the em size in pixels. Font has fields only for height, weight, italic,
// underline and face name, so the other arguments have no place there.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
HGDIOBJ GetStockObject(int index);
// Keep the returned previous object and select it back before deleting the new one. A bitmap
// records a single holding context, while brushes, pens and fonts count theirs.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
inline int GetObject(HGDIOBJ object, int size, LPVOID buffer) { return GetObjectA(object, size, buffer); }
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
inline HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    return LoadImageA(instance, name, type, cx, cy, flags);
}

// Attributes.
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);

// Pixels and transfers.
COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop);
// There is no source here, so the operation should be one whose table ignores it, such as PATCOPY,
// PATINVERT or DSTINVERT.
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
// Starts at the context's current position, which MoveToEx sets, and leaves the end point itself
// undrawn, as on Windows.
BOOL LineTo(HDC hdc, int x, int y);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);

// Text.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length);
int DrawTextA(HDC hdc, LPCSTR text, int length, RECT* rect, UINT format);
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, SIZE* size);
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics);

// Rectangles.
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL IsRectEmpty(const RECT* rect);
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);
// Left and top edges count as inside, right and bottom do not: in a rectangle from 0 to 10, x = 9
// is in and x = 10 is out.
BOOL PtInRect(const RECT* rect, POINT point);
BOOL EqualRect(const RECT* a, const RECT* b);
