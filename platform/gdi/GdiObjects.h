#pragma once
// Inside the drawing library: the object table and the objects behind the handles.
// Every bitmap keeps its pixels as 32-bit words 0x00RRGGBB (bytes blue, green, red, 0),
// monochrome ones included (0 or 0x00FFFFFF), so one set of raster primitives serves all.

#include "platform/gdi/Gdi.h"
#include "platform/gdi/PixelWord.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::gdi {

enum class ObjectKind : std::uint8_t { Free, Bitmap, Brush, Pen, Font, Dc };

struct Object {
    virtual ~Object() = default;
    bool m_stock = false;
    HDC m_selectedInto = nullptr; // bitmaps only: the memory context holding it
    int m_selectCount = 0;        // brushes, pens, fonts: contexts holding it
};

constexpr std::uint32_t kWhiteWord = 0x00FFFFFF;

// The nearest of black and white, for colours put into a monochrome bitmap directly.
inline std::uint32_t ColorToMonoWord(COLORREF c)
{
    const unsigned sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
    return sum >= 384 ? kWhiteWord : 0;
}

// A fresh number from the one counter behind every bitmap's version.
std::uint64_t NewSurfaceVersion();

class Bitmap : public Object {
public:
    // Allocates width × height pixels of zero; null when the size is refused or memory is short.
    // Bottom-up bitmaps store the last row first, as a DIB section with positive height does.
    static std::unique_ptr<Bitmap> Create(int width, int height, bool monochrome, bool bottomUp, bool dibSection,
                                          bool failureHook = true);
    ~Bitmap() override;

    int m_width = 0;
    int m_height = 0;
    bool m_monochrome = false;
    bool m_dibSection = false;
    std::uint8_t* m_memory = nullptr; // pixel memory as allocated (first stored row first)
    std::size_t m_mapped = 0;         // bytes mapped for large bitmaps, else 0 (allocated)
    std::uint32_t* m_row0 = nullptr;  // top row
    std::ptrdiff_t m_stride = 0;      // words from one row to the next one down
    std::uint64_t m_version = NewSurfaceVersion(); // renewed by every call that may write the pixels

    const std::uint32_t* Row(int y) const { return m_row0 + m_stride * y; }
    std::uint32_t* Row(int y) { return m_row0 + m_stride * y; }
};

class Brush : public Object {
public:
    COLORREF m_color = 0;
    bool m_null = false;
};

class Pen : public Object {
public:
    COLORREF m_color = 0;
    int m_style = PS_SOLID;
    int m_width = 1;
};

class Font : public Object {
public:
    int m_height = -11; // like the Windows LOGFONT height: negative is the em size in pixels
    int m_weight = FW_NORMAL;
    bool m_italic = false;
    bool m_underline = false;
    std::string m_face;
};

enum class DcKind : std::uint8_t { Memory, Screen, Window };

class DeviceContext : public Object {
public:
    DcKind m_kind = DcKind::Memory;
    HBITMAP m_bitmap = nullptr; // memory contexts: the selected bitmap
    POINT m_origin{0, 0};       // device position of logical (0, 0)
    RECT m_clip{0, 0, 0, 0};    // device rectangle drawing may touch, within the target
    bool m_clipToTarget = true; // memory contexts clip to the whole selected bitmap
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0x00FFFFFF;
    int m_bkMode = OPAQUE;
    int m_stretchMode = BLACKONWHITE;
    HBRUSH m_brush = nullptr;
    HPEN m_pen = nullptr;
    HFONT m_font = nullptr;
    POINT m_penPos{0, 0};
    HWND m_window = nullptr;

    // The rectangle of the target that drawing may touch, in device coordinates.
    RECT DeviceClip() const;

    // Where drawing goes: the selected bitmap or a window's surface. Every call that may
    // change its pixels takes it through DrawingTarget(), which gives it a new version, so
    // that a reader of the version misses no write; everything else reads through Target().
    const Bitmap* Target() const { return m_target; }
    Bitmap& DrawingTarget()
    {
        m_target->m_version = NewSurfaceVersion();
        return *m_target;
    }
    void SetTarget(Bitmap* target) { m_target = target; }

private:
    Bitmap* m_target = nullptr;
};

// Object table.
HGDIOBJ AddObject(ObjectKind kind, std::unique_ptr<Object> object);
Object* Lookup(HGDIOBJ handle, ObjectKind kind);
ObjectKind KindOf(HGDIOBJ handle);
void RemoveObject(HGDIOBJ handle);
Bitmap* LookupBitmap(HGDIOBJ handle);
DeviceContext* LookupDc(HDC hdc);
Brush* LookupBrush(HGDIOBJ handle);
Pen* LookupPen(HGDIOBJ handle);
Font* LookupFont(HGDIOBJ handle);

// Live objects and contexts, stock objects not counted.
int LiveObjectCount();

// Test hook: the n-th pixel allocation from now fails (1 = the next one); 0 turns it off.
void FailPixelAllocationAfter(int n);

// Contexts that draw onto a surface the window layer owns (a window's backing surface).
HDC CreateTargetDC(Bitmap* target, HWND window, POINT origin, RECT clip);
void DestroyTargetDC(HDC hdc);

// The window layer answers GetDC, GetWindowDC and ReleaseDC for windows.
struct WindowDcProvider {
    std::function<HDC(HWND, bool wholeWindow)> get;
    std::function<int(HWND, HDC)> release;
};
void SetWindowDcProvider(WindowDcProvider provider);

// Text: drawing glyphs into a context; implemented by the text renderer.
void ResetFontCache();

} // namespace platform::gdi
