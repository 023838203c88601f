/*
 * Creates bitmaps, fills them from caller bits and reports their shape. The three creation calls
 * check their arguments, let Bitmap::Create reserve the pixel pages and pass the finished object
 * to AddObject for a handle. Each pixel, even a monochrome one, takes a 32-bit word, so packed
 * bits exist only in what callers pass in or are told. m_row0 and m_stride carry the row
 * direction, while m_memory stays the start of the block for freeing and for DIB sections.
 */
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Stock.h"

#include "platform/kernel/Pages.h"

#include <cstring>

namespace platform::gdi {

namespace {

// Larger than any picture the loader accepts; keeps a wild size from reaching the allocator.
constexpr std::int64_t kMaxBitmapBytes = std::int64_t(1) << 31;

int s_failAllocationIn = 0;

bool AllocationHookFails()
{
    if (s_failAllocationIn <= 0)
        return false;
    // With a count of 3, two calls return false (3 to 2, 2 to 1) and the third returns true. The
    // counter then rests at 0, so the hook stays off until it is set again.
    return --s_failAllocationIn == 0;
}

} // namespace

void FailPixelAllocationAfter(int n) { s_failAllocationIn = n < 0 ? 0 : n; }

std::unique_ptr<Bitmap> Bitmap::Create(int width, int height, bool monochrome, bool bottomUp, bool dibSection,
                                       bool failureHook)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    const std::int64_t bytes = std::int64_t(width) * std::int64_t(height) * 4;
    // A size of exactly 2^31 bytes, such as 16384 by 32768, still passes. The hook is asked last,
    // so a request refused for its size does not use up a count.
    if (bytes > kMaxBitmapBytes || (failureHook && AllocationHookFails()))
        return nullptr;
    std::size_t mapped = 0;
    auto* memory = static_cast<std::uint8_t*>(AllocatePages(std::size_t(bytes), mapped));
    if (!memory)
        return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->m_mapped = mapped;
    bitmap->m_width = width;
    bitmap->m_height = height;
    bitmap->m_monochrome = monochrome;
    bitmap->m_dibSection = dibSection;
    bitmap->m_memory = memory;
    auto* words = reinterpret_cast<std::uint32_t*>(memory);
    if (bottomUp) {
        // Row 0 of a bottom-up bitmap is the last one in memory. With width 4 and height 3, m_row0
        // is word 8 and the stride is -4, which puts row 2 at word 0.
        bitmap->m_row0 = words + std::ptrdiff_t(height - 1) * width;
        bitmap->m_stride = -std::ptrdiff_t(width);
    } else {
        bitmap->m_row0 = words;
        bitmap->m_stride = width;
    }
    return bitmap;
}

Bitmap::~Bitmap()
{
    FreePages(m_memory, m_mapped);
}

} // namespace platform::gdi

using namespace platform::gdi;

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc || width < 0 || height < 0)
        return nullptr;
    if (width == 0 || height == 0)
        return DefaultBitmap(); // a placeholder that can be selected and "deleted" freely
    // A memory context makes bitmaps like the one selected into it: monochrome until a
    // colour bitmap is selected.
    const bool monochrome = dc->m_kind == DcKind::Memory && dc->Target() && dc->Target()->m_monochrome;
    auto bitmap = Bitmap::Create(width, height, monochrome, false, false);
    return static_cast<HBITMAP>(AddObject(ObjectKind::Bitmap, std::move(bitmap)));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32) || width < 0 || height < 0)
        return nullptr;
    if (width == 0 || height == 0)
        return DefaultBitmap();
    const bool monochrome = bitsPerPixel == 1;
    auto bitmap = Bitmap::Create(width, height, monochrome, false, false);
    if (!bitmap)
        return nullptr;
    if (bits) {
        const auto* source = static_cast<const std::uint8_t*>(bits);
        // Monochrome rows are padded to 16 bits, the most significant bit leftmost; 1 is white.
        const std::size_t rowBytes = monochrome ? std::size_t((width + 15) / 16) * 2 : std::size_t(width) * 4;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = source + rowBytes * std::size_t(y);
            std::uint32_t* out = bitmap->Row(y);
            for (int x = 0; x < width; ++x) {
                // Pixel 10 of a monochrome row is bit 0x20 of byte 1. Colour pixels are copied
                // bytewise because the caller's bits need not be aligned, and their top byte is
                // cleared to keep words in 0x00RRGGBB form.
                if (monochrome)
                    out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? kWhiteWord : 0;
                else
                    std::memcpy(&out[x], row + std::size_t(x) * 4, 4), out[x] &= 0x00FFFFFF;
            }
        }
    }
    return static_cast<HBITMAP>(AddObject(ObjectKind::Bitmap, std::move(bitmap)));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset)
{
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section || offset)
        return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // INT32_MIN is refused because its negation below would not fit in 32 bits.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 32 ||
        header.biCompression != BI_RGB || header.biWidth <= 0 || header.biHeight == 0 ||
        header.biHeight == INT32_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool bottomUp = header.biHeight > 0;
    const int height = bottomUp ? header.biHeight : -header.biHeight;
    auto bitmap = Bitmap::Create(header.biWidth, height, false, bottomUp, true);
    if (!bitmap) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Taken before the move empties the pointer. It is the block's lowest address, so in a
    // bottom-up section the caller's bits begin with the bottom row.
    void* memory = bitmap->m_memory;
    auto handle = static_cast<HBITMAP>(AddObject(ObjectKind::Bitmap, std::move(bitmap)));
    if (handle && bits)
        *bits = memory;
    return handle;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer)
{
    Bitmap* bitmap = LookupBitmap(object);
    if (!bitmap)
        return 0;
    if (!buffer)
        return sizeof(BITMAP);
    if (size < int(sizeof(BITMAP)))
        return 0;
    BITMAP record{};
    record.bmType = 0;
    record.bmWidth = bitmap->m_width;
    record.bmHeight = bitmap->m_height;
    // This is the packed row size, not the stored one: a monochrome width of 17 reports 4 bytes,
    // although the row occupies 17 words.
    record.bmWidthBytes = bitmap->m_monochrome ? ((bitmap->m_width + 15) / 16) * 2 : bitmap->m_width * 4;
    record.bmPlanes = 1;
    record.bmBitsPixel = bitmap->m_monochrome ? 1 : 32;
    record.bmBits = bitmap->m_dibSection ? bitmap->m_memory : nullptr;
    std::memcpy(buffer, &record, sizeof record);
    return sizeof(BITMAP);
}
