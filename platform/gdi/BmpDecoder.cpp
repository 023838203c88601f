#include "platform/gdi/BmpDecoder.h"

// Decoding rules where files are vague or broken:
// - Uncompressed pixel data must be present in full up to the last pixel of the last row
//   (only that row's trailing padding may be missing); a shorter file is refused, since a
//   half picture cannot be told from a whole one by whoever shows it.
// - RLE data that ends early, or runs or deltas that leave the picture, stop decoding and
//   keep what was decoded; runs past the end of a row are clipped to it.
// - Pixels that RLE deltas, early end-of-line or end-of-bitmap codes skip are black, like
//   palette indices past the end of a short palette: one rule for "no colour given".
//   (bmpsuite accepts black, palette colour 0 or transparency for skipped pixels.)
// - Alpha is never read: every output word is 0x00RRGGBB.
// - Bitfield channels of any width are scaled to 8 bits as round(value * 255 / max), so
//   all ones is 255 and none is 0. For 1..4, 7 and 8 bits this equals repeating the bits;
//   for 5 and 6 bits repetition is off by one in a few values (5-bit 3 gives 24, not 25)
//   and bmpsuite's renderings follow the rounded scale.
// - Colour profiles, embedded or linked, are ignored: the pixels are read as plain RGB,
//   like those of every other file.
// - Run-length codes past a row's end, and the clipped part of a run, cost one step each,
//   whatever their count: decoding costs at most the picture's pixels plus the file's bytes.

#include <algorithm>
#include <array>
#include <bit>
#include <new>

namespace platform::gdi {
namespace {

// BITMAPFILEHEADER, 14 bytes: "BM", u32 file size (unreliable, ignored), two u16
// reserved/hotspot fields (ignored), u32 offset of the pixel data from the file start.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kPixelOffsetField = 10;

// Sizes of the info header that follows, at offset 14 (its first u32).
// 12: OS/2 1.x core header: u16 width, u16 height, u16 planes, u16 bits per pixel; palette
//     entries are 3 bytes (blue, green, red).
// 16, 64: OS/2 2.x header: the 40-byte layout (16: only up to the bit count, the rest
//     taken as 0) plus OS/2 fields; compression 3 there means Huffman 1D and 4 RLE24
//     (neither supported). Palette entries are 4 bytes.
// 40: BITMAPINFOHEADER: i32 width, i32 height (negative: top-down rows), u16 planes,
//     u16 bits per pixel, u32 compression, u32 image bytes, i32 x and y pixels per metre,
//     u32 colours used, u32 colours important; palette entries are 4 bytes (B, G, R, 0).
//     With BI_BITFIELDS, three u32 masks (red, green, blue) follow it; with
//     BI_ALPHABITFIELDS four (plus alpha).
// 52, 56: the 40-byte header with the red, green, blue (and alpha) masks inside it.
// 108 (V4), 124 (V5): masks at header offset 40..55, colour space type at 56; V5 adds a
//     profile's offset and size.
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kOs2ShortHeaderSize = 16;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kOs2HeaderSize = 64;
constexpr std::uint32_t kV4HeaderSize = 108;
constexpr std::uint32_t kV5HeaderSize = 124;
constexpr std::size_t kMasksOffset = 40;

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitfields = 3;
constexpr std::uint32_t kJpeg = 4;
constexpr std::uint32_t kPng = 5;
constexpr std::uint32_t kAlphaBitfields = 6;
// The same numbers in an OS/2 2.x header.
constexpr std::uint32_t kOs2Huffman = 3;
constexpr std::uint32_t kOs2Rle24 = 4;

// Fills the verdict of a refusal; returns false for the caller to return.
bool Refuse(BmpVerdict& verdict, BmpFault fault, const char* detail = "")
{
    verdict.fault = fault;
    verdict.detail = detail;
    return false;
}

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::int32_t I32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(U32(p));
}

// What the headers say, widened to 64 bits so that no check can overflow.
struct BmpLayout {
    std::int64_t width = 0;
    std::int64_t height = 0; // rows, always positive
    bool topDown = false;
    int bitsPerPixel = 0;
    std::int32_t planes = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t imageBytes = 0;
    std::uint32_t coloursUsed = 0;
    bool os2 = false; // an OS/2 2.x header, whose compression numbers differ
    std::array<std::uint32_t, 3> masks{}; // red, green, blue
    std::uint64_t headersEnd = 0;         // first byte after the headers and masks
    std::uint64_t pixelOffset = 0;
    std::uint64_t paletteEntryBytes = 4;
};

bool IsKnownHeaderSize(std::uint32_t size)
{
    return size == kCoreHeaderSize || size == kOs2ShortHeaderSize || size == kInfoHeaderSize ||
           size == 52 || size == 56 || size == kOs2HeaderSize || size == kV4HeaderSize ||
           size == kV5HeaderSize;
}

void ReadCoreHeader(const std::uint8_t* h, BmpLayout& layout)
{
    layout.width = U16(h + 4);
    layout.height = U16(h + 6);
    layout.planes = U16(h + 8);
    layout.bitsPerPixel = U16(h + 10);
    layout.paletteEntryBytes = 3;
}

void ReadInfoHeader(const std::uint8_t* h, std::uint32_t headerSize, BmpLayout& layout)
{
    layout.width = I32(h + 4);
    const std::int64_t height = I32(h + 8);
    layout.topDown = height < 0;
    layout.height = height < 0 ? -height : height;
    layout.planes = U16(h + 12);
    layout.bitsPerPixel = U16(h + 14);
    if (headerSize < kInfoHeaderSize)
        return; // the short OS/2 2.x header stops after the bit count
    layout.compression = U32(h + 16);
    layout.imageBytes = U32(h + 20);
    layout.coloursUsed = U32(h + 32);
    layout.os2 = headerSize == kOs2HeaderSize;
    if (headerSize >= kMasksOffset + 12)
        for (std::size_t i = 0; i < 3; ++i)
            layout.masks[i] = U32(h + kMasksOffset + 4 * i);
}

// Masks after a 40-byte header; false when the file ends inside them.
bool ReadTrailingMasks(const std::uint8_t* data, std::size_t size, BmpLayout& layout)
{
    const std::uint64_t count = layout.compression == kAlphaBitfields ? 4 : 3;
    if (layout.headersEnd + 4 * count > size)
        return false;
    for (std::size_t i = 0; i < 3; ++i)
        layout.masks[i] = U32(data + layout.headersEnd + 4 * i);
    layout.headersEnd += 4 * count;
    return true;
}

bool ReadLayout(const std::uint8_t* data, std::size_t size, BmpLayout& layout, BmpVerdict& verdict)
{
    if (size < 2 || data[0] != 'B')
        return Refuse(verdict, BmpFault::kNotBmp);
    if (data[1] == 'A')
        return Refuse(verdict, BmpFault::kUnsupportedKind, "OS/2 bitmap array");
    if (data[1] != 'M')
        return Refuse(verdict, BmpFault::kNotBmp);
    if (size < kFileHeaderSize + 4)
        return Refuse(verdict, BmpFault::kDamaged, "the headers are cut short");
    const std::uint32_t headerSize = U32(data + kFileHeaderSize);
    if (!IsKnownHeaderSize(headerSize))
        return Refuse(verdict, BmpFault::kDamaged, "a header size no BMP kind has");
    if (size < kFileHeaderSize + headerSize)
        return Refuse(verdict, BmpFault::kDamaged, "the headers are cut short");
    const std::uint8_t* header = data + kFileHeaderSize;
    if (headerSize == kCoreHeaderSize)
        ReadCoreHeader(header, layout);
    else
        ReadInfoHeader(header, headerSize, layout);
    layout.pixelOffset = U32(data + kPixelOffsetField);
    layout.headersEnd = kFileHeaderSize + headerSize;
    const bool trailingMasks = headerSize == kInfoHeaderSize &&
                               (layout.compression == kBitfields || layout.compression == kAlphaBitfields);
    if (trailingMasks && !ReadTrailingMasks(data, size, layout))
        return Refuse(verdict, BmpFault::kDamaged, "the colour masks are cut short");
    return true;
}

// Kinds that exist but are not read come before combinations no writer makes.
bool CheckFormat(const BmpLayout& layout, BmpVerdict& verdict)
{
    const int bpp = layout.bitsPerPixel;
    const std::uint32_t compression = layout.compression;
    if (layout.os2 && compression == kOs2Huffman)
        return Refuse(verdict, BmpFault::kUnsupportedKind, "Huffman 1D");
    if (layout.os2 && compression == kOs2Rle24)
        return Refuse(verdict, BmpFault::kUnsupportedKind, "RLE24");
    if (layout.os2 && compression > kRle4)
        return Refuse(verdict, BmpFault::kDamaged, "a compression no BMP kind has");
    if (compression == kJpeg)
        return Refuse(verdict, BmpFault::kUnsupportedKind, "JPEG-compressed");
    if (compression == kPng)
        return Refuse(verdict, BmpFault::kUnsupportedKind, "PNG-compressed");
    if (bpp == 64)
        return Refuse(verdict, BmpFault::kUnsupportedKind, "64 bits per pixel");
    bool fits = false;
    switch (compression) {
    case kRgb:
        fits = bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
        break;
    case kRle8:
    case kRle4:
        if (layout.topDown)
            return Refuse(verdict, BmpFault::kDamaged, "top-down rows with run-length data");
        fits = bpp == (compression == kRle8 ? 8 : 4);
        break;
    case kBitfields:
    case kAlphaBitfields:
        fits = bpp == 16 || bpp == 32;
        break;
    default:
        return Refuse(verdict, BmpFault::kDamaged, "a compression no BMP kind has");
    }
    return fits || Refuse(verdict, BmpFault::kDamaged, "a bit count that does not fit the compression");
}

// Bytes per row, padded to 4; at most 65535 * 32 bits, so well inside 64 bits.
std::uint64_t RowStride(const BmpLayout& layout)
{
    return (static_cast<std::uint64_t>(layout.width) * layout.bitsPerPixel + 31) / 32 * 4;
}

bool IsAcceptable(const BmpLayout& layout, std::size_t size, BmpVerdict& verdict)
{
    if (layout.planes != 1)
        return Refuse(verdict, BmpFault::kDamaged, "a plane count other than 1");
    if (layout.width <= 0 || layout.height <= 0)
        return Refuse(verdict, BmpFault::kDamaged, "a width or height of 0 or less");
    if (!CheckFormat(layout, verdict))
        return false;
    if (layout.width > kMaxBmpSide || layout.height > kMaxBmpSide || layout.width * layout.height > kMaxBmpPixels) {
        verdict.width = layout.width;
        verdict.height = layout.height;
        return Refuse(verdict, BmpFault::kTooLarge);
    }
    if (layout.pixelOffset < layout.headersEnd || layout.pixelOffset >= size)
        return Refuse(verdict, BmpFault::kDamaged, "a pixel data offset outside the file's pixel area");
    if (layout.compression == kRle8 || layout.compression == kRle4)
        return true;
    const std::uint64_t lastRowBytes = (static_cast<std::uint64_t>(layout.width) * layout.bitsPerPixel + 7) / 8;
    const std::uint64_t needed = RowStride(layout) * static_cast<std::uint64_t>(layout.height - 1) + lastRowBytes;
    return needed <= size - layout.pixelOffset || Refuse(verdict, BmpFault::kDamaged, "the pixel data is cut short");
}

std::uint32_t Rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return (red << 16) | (green << 8) | blue;
}

// Every possible index has a colour: entries the file does not give stay black.
using Palette = std::array<std::uint32_t, 256>;

Palette ReadPalette(const std::uint8_t* data, std::size_t size, const BmpLayout& layout)
{
    Palette palette{};
    if (layout.bitsPerPixel > 8)
        return palette;
    const std::uint64_t depthLimit = std::uint64_t(1) << layout.bitsPerPixel;
    std::uint64_t count = layout.coloursUsed == 0 ? depthLimit : std::min<std::uint64_t>(layout.coloursUsed, depthLimit);
    // The palette cannot reach into the pixel data (this also sizes short OS/2 1.x palettes).
    const std::uint64_t end = std::min<std::uint64_t>(layout.pixelOffset, size);
    count = std::min(count, (end - layout.headersEnd) / layout.paletteEntryBytes);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = data + layout.headersEnd + i * layout.paletteEntryBytes;
        palette[i] = Rgb(entry[2], entry[1], entry[0]);
    }
    return palette;
}

// One colour channel of a bitfield pixel, scaled to 8 bits as round(value * 255 / max).
class Channel {
public:
    explicit Channel(std::uint32_t mask)
        : m_mask(mask), m_shift(mask ? std::countr_zero(mask) : 0), m_bits(std::popcount(mask)),
          m_contiguous(IsRun(mask >> m_shift))
    {
        if (m_bits <= 8)
            for (std::uint32_t v = 0; v < (1u << m_bits); ++v)
                m_narrow[v] = static_cast<std::uint8_t>(Scale(v));
    }

    std::uint32_t Extract(std::uint32_t pixel) const
    {
        const std::uint32_t value = m_contiguous ? (pixel & m_mask) >> m_shift : Gather(pixel);
        return m_bits <= 8 ? m_narrow[value] : Scale(value);
    }

private:
    // True for 0...01...1.
    static bool IsRun(std::uint32_t bits) { return (bits & (bits + 1)) == 0; }

    std::uint32_t Scale(std::uint32_t value) const
    {
        if (m_bits == 0)
            return 0;
        const std::uint64_t max = (std::uint64_t(1) << m_bits) - 1;
        return static_cast<std::uint32_t>((value * std::uint64_t(255) + max / 2) / max);
    }

    // A mask with holes: its bits, packed in their order, make the value.
    std::uint32_t Gather(std::uint32_t pixel) const
    {
        std::uint32_t value = 0;
        int next = 0;
        for (int bit = m_shift; bit < 32; ++bit) {
            if ((m_mask >> bit) & 1u)
                value |= ((pixel >> bit) & 1u) << next++;
        }
        return value;
    }

    std::uint32_t m_mask;
    int m_shift;
    int m_bits;
    bool m_contiguous;
    std::array<std::uint8_t, 256> m_narrow{};
};

std::array<std::uint32_t, 3> DirectMasks(const BmpLayout& layout)
{
    if (layout.compression == kBitfields || layout.compression == kAlphaBitfields)
        return layout.masks;
    if (layout.bitsPerPixel == 16)
        return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

std::uint32_t* OutputRow(DecodedBmp& out, const BmpLayout& layout, std::int64_t fileRow)
{
    const std::int64_t row = layout.topDown ? fileRow : layout.height - 1 - fileRow;
    return out.pixels.data() + row * layout.width;
}

void DecodeIndexedRows(const std::uint8_t* pixels, const BmpLayout& layout, const Palette& palette, DecodedBmp& out)
{
    const int bpp = layout.bitsPerPixel;
    const unsigned indexMask = (1u << bpp) - 1;
    const std::uint64_t stride = RowStride(layout);
    for (std::int64_t y = 0; y < layout.height; ++y) {
        const std::uint8_t* row = pixels + y * stride;
        std::uint32_t* target = OutputRow(out, layout, y);
        for (std::int64_t x = 0; x < layout.width; ++x) {
            const std::int64_t bit = x * bpp;
            const int shift = 8 - bpp - static_cast<int>(bit % 8); // leftmost pixel in the high bits
            target[x] = palette[(row[bit / 8] >> shift) & indexMask];
        }
    }
}

std::uint32_t ReadDirectPixel(const std::uint8_t* p, int bpp)
{
    if (bpp == 16)
        return U16(p);
    if (bpp == 24)
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
    return U32(p);
}

void DecodeDirectRows(const std::uint8_t* pixels, const BmpLayout& layout, DecodedBmp& out)
{
    const std::array<std::uint32_t, 3> masks = DirectMasks(layout);
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    const int bytesPerPixel = layout.bitsPerPixel / 8;
    const std::uint64_t stride = RowStride(layout);
    for (std::int64_t y = 0; y < layout.height; ++y) {
        const std::uint8_t* row = pixels + y * stride;
        std::uint32_t* target = OutputRow(out, layout, y);
        for (std::int64_t x = 0; x < layout.width; ++x) {
            const std::uint32_t value = ReadDirectPixel(row + x * bytesPerPixel, layout.bitsPerPixel);
            target[x] = Rgb(red.Extract(value), green.Extract(value), blue.Extract(value));
        }
    }
}

// Walks an RLE8 or RLE4 stream: pairs of (count, index) runs, or 0 followed by
// 0 (end of line), 1 (end of bitmap), 2 dx dy (delta) or n >= 3 (n literal indices,
// padded to a 16-bit boundary). Rows go bottom-up; row 0 is the picture's last.
// The column never passes the row's end, so whatever lies beyond it is skipped in one step.
class RleDecoder {
public:
    RleDecoder(const std::uint8_t* begin, const std::uint8_t* end, const BmpLayout& layout,
               const Palette& palette, DecodedBmp& out, std::uint64_t& steps)
        : m_pos(begin), m_end(end), m_layout(layout), m_palette(palette), m_out(out), m_steps(steps),
          m_nibbles(layout.compression == kRle4)
    {
    }

    void Run()
    {
        std::uint8_t count = 0, value = 0;
        while (m_y < m_layout.height && Next(count) && Next(value)) {
            if (count > 0) {
                Repeat(count, value);
                continue;
            }
            if (value == 0) {
                EndLine();
                continue;
            }
            if (value == 1)
                return; // end of bitmap
            if (!(value == 2 ? Delta() : Literal(value)))
                return;
        }
    }

private:
    bool Next(std::uint8_t& value)
    {
        if (m_pos == m_end)
            return false;
        ++m_steps;
        value = *m_pos++;
        return true;
    }

    // The high nibble holds the left pixel of each pair.
    static std::uint8_t Nibble(std::uint8_t value, std::int64_t position)
    {
        return static_cast<std::uint8_t>(position % 2 == 0 ? value >> 4 : value & 0x0F);
    }

    // Of `count` pixels from the current column, those that fit in the row.
    std::int64_t Visible(std::int64_t count) const { return std::min(count, m_layout.width - m_x); }

    std::uint32_t* Row() { return OutputRow(m_out, m_layout, m_y) + m_x; }

    void Repeat(int count, std::uint8_t value)
    {
        const std::int64_t visible = Visible(count);
        std::uint32_t* row = Row();
        for (std::int64_t i = 0; i < visible; ++i)
            row[i] = m_palette[m_nibbles ? Nibble(value, i) : value];
        m_x += visible;
        m_steps += std::uint64_t(visible);
    }

    void EndLine()
    {
        m_x = 0;
        ++m_y;
    }

    bool Delta()
    {
        std::uint8_t dx = 0, dy = 0;
        if (!Next(dx) || !Next(dy))
            return false;
        m_x = std::min<std::int64_t>(m_x + dx, m_layout.width);
        m_y += dy;
        return true;
    }

    // A literal cut short paints the indices present, then ends the stream.
    bool Literal(int count)
    {
        const std::int64_t bytes = m_nibbles ? (count + 1) / 2 : count;
        const std::int64_t present = std::min<std::int64_t>(bytes, m_end - m_pos);
        const std::int64_t visible = Visible(std::min<std::int64_t>(m_nibbles ? 2 * present : present, count));
        std::uint32_t* row = Row();
        for (std::int64_t i = 0; i < visible; ++i)
            row[i] = m_palette[m_nibbles ? Nibble(m_pos[i / 2], i) : m_pos[i]];
        m_x += visible;
        m_steps += std::uint64_t(visible) + 1;
        if (present < bytes)
            return false;
        m_pos += bytes;
        std::uint8_t padding = 0;
        return bytes % 2 == 0 || Next(padding);
    }

    const std::uint8_t* m_pos;
    const std::uint8_t* m_end;
    const BmpLayout& m_layout;
    const Palette& m_palette;
    DecodedBmp& m_out;
    std::uint64_t& m_steps;
    bool m_nibbles;
    std::int64_t m_x = 0;
    std::int64_t m_y = 0;
};

void DecodePixels(const std::uint8_t* data, std::size_t size, const BmpLayout& layout, DecodedBmp& out,
                  std::uint64_t& steps)
{
    const std::uint8_t* pixels = data + layout.pixelOffset;
    if (layout.compression == kRle8 || layout.compression == kRle4) {
        // The image size, when given, keeps whatever follows the stream (a profile) out of it.
        const std::uint64_t available = size - layout.pixelOffset;
        const std::uint64_t length = layout.imageBytes != 0 ? std::min<std::uint64_t>(layout.imageBytes, available) : available;
        RleDecoder(pixels, pixels + length, layout, ReadPalette(data, size, layout), out, steps).Run();
        return;
    }
    if (layout.bitsPerPixel <= 8)
        DecodeIndexedRows(pixels, layout, ReadPalette(data, size, layout), out);
    else
        DecodeDirectRows(pixels, layout, out);
    steps += std::uint64_t(layout.width * layout.height);
}

} // namespace

std::string DescribeBmpVerdict(const BmpVerdict& verdict)
{
    switch (verdict.fault) {
    case BmpFault::kNone:
        return "";
    case BmpFault::kNotBmp:
        return "not a BMP file";
    case BmpFault::kDamaged:
        return std::string("a damaged BMP file: ") + verdict.detail;
    case BmpFault::kUnsupportedKind:
        return std::string("a BMP kind that is not read: ") + verdict.detail;
    case BmpFault::kTooLarge:
        return "too large: " + std::to_string(verdict.width) + " × " + std::to_string(verdict.height) +
               "; the limit is " + std::to_string(kMaxBmpSide) + " per side and " + std::to_string(kMaxBmpPixels) +
               " pixels";
    case BmpFault::kOutOfMemory:
        return "not enough memory";
    }
    return "";
}

bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedBmp& out, BmpVerdict* verdictOut)
{
    out = DecodedBmp{};
    BmpVerdict local;
    BmpVerdict& verdict = verdictOut ? *verdictOut : local;
    verdict = BmpVerdict{};
    BmpLayout layout;
    if (data == nullptr)
        return Refuse(verdict, BmpFault::kNotBmp);
    if (!ReadLayout(data, size, layout, verdict) || !IsAcceptable(layout, size, verdict))
        return false;
    try {
        DecodedBmp decoded;
        decoded.width = static_cast<int>(layout.width);
        decoded.height = static_cast<int>(layout.height);
        decoded.pixels.assign(static_cast<std::size_t>(layout.width * layout.height), 0);
        DecodePixels(data, size, layout, decoded, verdict.steps);
        out = std::move(decoded);
        return true;
    } catch (const std::bad_alloc&) {
        out = DecodedBmp{};
        return Refuse(verdict, BmpFault::kOutOfMemory);
    }
}

} // namespace platform::gdi
