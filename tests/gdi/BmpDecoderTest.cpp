/*
 * Checks a BMP decoder against files built byte by byte in memory and against the bmpsuite
 * collection on disk. Small builders write headers, palettes, masks and pixels, and BmpFile joins
 * them; tables of named cases then pair such a file with the pixels, or the reason for refusal, it
 * must give. Decoded cases are compared top row first as 0x00RRGGBB. Refused ones are also run
 * under AllocationWatch, which is scoped to the decode call so that the tests' own allocations are
 * not counted. Further tests cut files at each length, bound the work of run-length streams, and
 * compare suite files with reference PNGs.
 */
#include "platform/gdi/BmpDecoder.h"
#include "tests/gdi/AllocationWatch.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::gdi::DecodeBmp;
using testing_support::AllocationWatch;
using platform::gdi::DecodedBmp;
using testing_support::PutU16;
using testing_support::PutU32;
using Bytes = std::vector<std::uint8_t>;
using Pixels = std::vector<std::uint32_t>;

// ---- Building files ------------------------------------------------------------------

// BITMAPFILEHEADER: "BM", u32 file size, two u16 reserved, u32 offset of the pixel data.
constexpr std::size_t kFileHeaderBytes = 2 + 4 + 2 + 2 + 4;
// Each header size is summed field by field and pinned by an assert, because the builders below
// write these same fields in this order. A field dropped from or added to a sum stops the build
// instead of shifting every later offset.
static_assert(kFileHeaderBytes == 14);
// BITMAPINFOHEADER: u32 size, i32 width, i32 height (negative: top-down), u16 planes,
// u16 bits per pixel, u32 compression, u32 image bytes, i32 x and y pixels per metre,
// u32 colours used, u32 colours important.
constexpr std::size_t kInfoHeaderBytes = 4 + 4 + 4 + 2 + 2 + 4 + 4 + 4 + 4 + 4 + 4;
static_assert(kInfoHeaderBytes == 40);
// V5 adds u32 red, green, blue and alpha masks, u32 colour space type, 36 bytes of end
// points, three u32 gammas, u32 intent, u32 profile offset and size, u32 reserved.
constexpr std::size_t kV5HeaderBytes = kInfoHeaderBytes + 4 * 4 + 4 + 36 + 3 * 4 + 4 + 4 + 4 + 4;
// 40 bytes of info header, 16 of masks, 4 of colour space, 36 of end points, 12 of gammas and four
// closing words of 4 give 40 + 16 + 4 + 36 + 12 + 16 = 124.
static_assert(kV5HeaderBytes == 124);
// OS/2 1.x core header: u32 size, u16 width, u16 height, u16 planes, u16 bits per pixel.
constexpr std::size_t kCoreHeaderBytes = 4 + 2 + 2 + 2 + 2;
static_assert(kCoreHeaderBytes == 12);

// Field offsets from the start of a file with a 40-byte (or longer) header.
constexpr std::size_t kAtPixelOffset = 10;
// The second header begins right after the 14-byte file header and its first field is its own
// size. The offsets below are 14 plus the field's place in it: width 14 + 4 = 18, height 22,
// planes 26, bit count 28, compression 30. They do not hold for the 12-byte core header, whose
// sides are only 16 bits wide.
constexpr std::size_t kAtHeaderSize = 14;
constexpr std::size_t kAtWidth = 18;
constexpr std::size_t kAtHeight = 22;
constexpr std::size_t kAtPlanes = 26;
constexpr std::size_t kAtBitCount = 28;
constexpr std::size_t kAtCompression = 30;
// The colour space follows the 40 bytes of the info header and four masks of 4 bytes, so it lies
// at 14 + 56 = 70. Patch it only in a file whose header is long enough to hold it, as the V5 one
// is; with a 40-byte header this offset falls in the palette or the pixels.
constexpr std::size_t kAtColourSpace = kFileHeaderBytes + 56;

// Values of the compression field. What 3 means depends on the header: after a 40-byte header it
// announces colour masks, while with the 64-byte OS/2 header the refusal cases expect it to be
// reported as Huffman 1D.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;

// Colours are written 0x00RRGGBB, the layout the decoder's output is compared in. The file stores
// the bytes the other way round, blue first, which Palette takes care of.
constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00,
                        kBlue = 0x0000FF;
// Palette index 0 of the RLE fixtures, so that pixels left black by a skip stand out.
constexpr std::uint32_t kPurple = 0x800080;

// The defaults describe a 1 x 1 uncompressed 8-bit picture with a 40-byte header, so a case names
// only what differs. Designated initialisers must follow the order of declaration, so moving a
// member here breaks the cases that name it together with its neighbours.
struct HeaderFields {
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bitsPerPixel = 8;
    std::uint32_t compression = kRgb;
    std::uint32_t coloursUsed = 0;
    std::uint32_t size = kInfoHeaderBytes;
    std::array<std::uint32_t, 4> masks{}; // written when the header has room (52, 56, V4, V5)
};

// Builds a header of exactly f.size bytes, with the same number in its size field. The first 40
// bytes are written whatever the size; masks and zero filling take up the rest. Nothing is checked
// for sense, so a caller can also describe pictures that must be refused.
Bytes InfoHeader(const HeaderFields& f)
{
    Bytes h;
    PutU32(h, f.size);
    // The cast keeps the bit pattern of a negative number: a height of -2 is stored as 0xFFFFFFFE,
    // which reads back as -2 and marks rows stored top-down.
    PutU32(h, static_cast<std::uint32_t>(f.width));
    PutU32(h, static_cast<std::uint32_t>(f.height));
    PutU16(h, 1);
    PutU16(h, f.bitsPerPixel);
    PutU32(h, f.compression);
    PutU32(h, 0);    // image bytes
    PutU32(h, 2835); // 72 dpi
    PutU32(h, 2835);
    PutU32(h, f.coloursUsed);
    PutU32(h, 0);
    // 40 bytes are written by now, so the size decides how many masks fit: none for 40, three
    // (red, green, blue) for 52, and all four from 56 on. With a 40-byte header the masks are not
    // part of the header, and the cases pass them to BmpFile as the table after it.
    for (std::size_t i = 0; i < 4 && h.size() + 4 <= f.size; ++i)
        PutU32(h, f.masks[i]);
    // Fills the fields after the masks with zeros. In a 124-byte header that is 124 - 56 = 68
    // bytes, the colour space among them, which two cases then patch.
    h.resize(f.size, 0);
    return h;
}

// This header has no compression, colours-used or mask fields. The length of the palette therefore
// has to come from the bit depth and from where the pixels start, and a negative height cannot be
// expressed.
Bytes CoreHeader(std::uint16_t width, std::uint16_t height, std::uint16_t bitsPerPixel)
{
    Bytes h;
    PutU32(h, kCoreHeaderBytes);
    PutU16(h, width);
    PutU16(h, height);
    PutU16(h, 1);
    PutU16(h, bitsPerPixel);
    return h;
}

// Palette entries: blue, green, red and (unless core) a reserved byte.
Bytes Palette(std::initializer_list<std::uint32_t> colours, bool core = false)
{
    Bytes p;
    for (std::uint32_t c : colours) {
        // Takes 0xRRGGBB apart from the low byte up: kRed, 0xFF0000, is stored as 00 00 FF. The
        // narrowing casts drop the higher bits.
        p.insert(p.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16)});
        if (!core)
            p.push_back(0);
    }
    return p;
}

// Writes 32-bit little-endian words. Some 32-bit cases use it for their pixel data too, since a
// pixel there is just such a word.
Bytes Masks(std::initializer_list<std::uint32_t> masks)
{
    Bytes m;
    for (std::uint32_t mask : masks)
        PutU32(m, mask);
    return m;
}

// The file header, then the header, palette or masks, and pixels; the pixels start right after.
Bytes BmpFile(const Bytes& header, const Bytes& tables, const Bytes& pixels)
{
    // The size and offset fields are computed from the parts, so a file built here is consistent
    // until a case patches it. For OneBitFile the parts are 14 + 40 + 8 + 8 bytes, which gives a
    // file size of 70 and a pixel offset of 62.
    Bytes file = {'B', 'M'};
    PutU32(file, static_cast<std::uint32_t>(kFileHeaderBytes + header.size() + tables.size() + pixels.size()));
    PutU32(file, 0); // reserved
    PutU32(file, static_cast<std::uint32_t>(kFileHeaderBytes + header.size() + tables.size()));
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), tables.begin(), tables.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// Overwrites four bytes, lowest first, in its own copy of the file, so one valid fixture can serve
// many damaged cases and calls can be nested to change two fields. The position is not checked: at
// + 4 must not pass the end of the file.
Bytes Patched32(Bytes file, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return file;
}

// The low byte goes first, so 'B' | ('A' << 8) written at 0 puts the letters B, A at the start of
// the file. As with Patched32, the caller's file is left as it was and both bytes must lie inside
// it.
Bytes Patched16(Bytes file, std::size_t at, std::uint16_t value)
{
    file[at] = static_cast<std::uint8_t>(value);
    file[at + 1] = static_cast<std::uint8_t>(value >> 8);
    return file;
}

// A complete picture of zero pixels, so only its size can be wrong with it.
Bytes BlankFile(std::int32_t width, std::int32_t height, std::uint16_t bitsPerPixel)
{
    // Widened to 64 bits before the sign is changed, because the most negative 32-bit height has
    // no positive counterpart in 32 bits.
    const std::int64_t rows = height < 0 ? -std::int64_t(height) : height;
    // A row is rounded up to whole 32-bit words. One 24-bit pixel gives (24 + 31) / 32 * 4 = 4
    // bytes, one of them padding; 16384 pixels of 1 bit give 2048 bytes. The width has to be
    // positive for this to be a size.
    const std::int64_t stride = (std::int64_t(width) * bitsPerPixel + 31) / 32 * 4;
    // Depths up to 8 bits need a palette before the pixels. Two entries are enough, since each
    // pixel is index 0.
    return BmpFile(InfoHeader({.width = width, .height = height, .bitsPerPixel = bitsPerPixel}),
                   bitsPerPixel <= 8 ? Palette({kBlack, kWhite}) : Bytes{}, Bytes(std::size_t(stride * rows), 0));
}

// Turns pixels into text so that a failed comparison prints both pictures in hexadecimal instead
// of as decimal numbers. A word takes eight digits, a space and the closing zero, which is 10
// characters.
std::string Hex(const Pixels& pixels)
{
    std::string text;
    char word[10];
    for (std::uint32_t p : pixels) {
        std::snprintf(word, sizeof word, "%08x ", p);
        text += word;
    }
    return text;
}

// The state a failed decode has to leave: both sides 0 and no pixels. Tests hand in an output that
// already holds a picture, so this also shows that the old contents were cleared.
bool IsEmpty(const DecodedBmp& out)
{
    return out.width == 0 && out.height == 0 && out.pixels.empty();
}

// ---- Crafted files that decode -------------------------------------------------------

struct PixelCase {
    const char* name;
    Bytes file;
    int width;
    int height;
    Pixels pixels; // top row first
};

// Runs one case and names it in any failure. The ASSERT returns from this helper only, so the loop
// in the calling test goes on with the remaining cases; it also keeps the comparisons below from
// looking at a picture that was not decoded.
void ExpectDecodes(const PixelCase& c)
{
    SCOPED_TRACE(c.name);
    DecodedBmp out;
    ASSERT_TRUE(DecodeBmp(c.file.data(), c.file.size(), out));
    EXPECT_EQ(out.width, c.width);
    EXPECT_EQ(out.height, c.height);
    EXPECT_EQ(Hex(out.pixels), Hex(c.pixels));
}

// Puts the little-endian offset together again. Each byte is widened to an unsigned 32-bit number
// first, because shifting a promoted int left by 24 could run into its sign bit.
std::uint32_t PixelOffset(const Bytes& file)
{
    return std::uint32_t(file[kAtPixelOffset]) | (std::uint32_t(file[kAtPixelOffset + 1]) << 8) |
           (std::uint32_t(file[kAtPixelOffset + 2]) << 16) | (std::uint32_t(file[kAtPixelOffset + 3]) << 24);
}

// 3 x 2: each row's one byte is followed by 3 bytes of padding.
Bytes OneBitFile()
{
    // The leftmost pixel is the highest bit, and set bits pick blue, entry 1. The bottom row, 0 1
    // 0, reads red, blue, red; the top row, 1 1 0, reads blue, blue, red and comes first in the
    // expected pixels although it is stored last.
    return BmpFile(InfoHeader({.width = 3, .height = 2, .bitsPerPixel = 1}), Palette({kRed, kBlue}),
                   {0b0100'0000, 0, 0, 0,   // bottom row: 0 1 0
                    0b1100'0000, 0, 0, 0}); // top row: 1 1 0
}

// 2 x 1 with 2 bytes of row padding.
Bytes CoreHeaderFile()
{
    // The 12-byte header and two 3-byte palette entries put the pixels at 14 + 12 + 6 = 32.
    // Indices 1 and 0 give blue, then red. Read as 4-byte entries, the palette would run into the
    // pixels and the second colour would be wrong.
    return BmpFile(CoreHeader(2, 1, 8), Palette({kRed, kBlue}, true), {1, 0, 0, 0});
}

// One case for each index depth and row order, then those for where a palette ends: at the
// colours-used count, at the start of the pixels, or at the number of colours the depth allows. An
// index beyond that end must come out black. In the 2-bit case 0b11011000 holds the indices 3, 1,
// 2 and one unused pair of bits, which gives white, green, blue.
std::vector<PixelCase> PaletteCases()
{
    return {
        {"1 bit: leftmost pixel in the high bit, rows bottom-up and padded to 4 bytes", OneBitFile(), 3, 2,
         {kBlue, kBlue, kRed, kRed, kBlue, kRed}},
        {"2 bit",
         BmpFile(InfoHeader({.width = 3, .bitsPerPixel = 2}), Palette({kRed, kGreen, kBlue, kWhite}),
                 {0b11'01'10'00, 0, 0, 0}),
         3, 1, {kWhite, kGreen, kBlue}},
        {"4 bit: high nibble first",
         BmpFile(InfoHeader({.width = 3, .bitsPerPixel = 4}), Palette({kBlack, kRed, kGreen, kBlue}),
                 {0x12, 0x30, 0, 0}),
         3, 1, {kRed, kGreen, kBlue}},
        {"8 bit: padded rows, bottom-up",
         BmpFile(InfoHeader({.width = 3, .height = 2}), Palette({kRed, kGreen, kBlue}),
                 {2, 1, 0, 0,   // bottom row and its padding byte
                  0, 0, 1, 0}), // top row
         3, 2, {kRed, kRed, kGreen, kBlue, kGreen, kRed}},
        {"8 bit: negative height stores the top row first",
         BmpFile(InfoHeader({.width = 2, .height = -2}), Palette({kRed, kGreen}), {0, 1, 0, 0, 1, 1, 0, 0}), 2, 2,
         {kRed, kGreen, kGreen, kGreen}},
        {"8 bit: colours used ends the palette even with more entries in the file",
         BmpFile(InfoHeader({.width = 3, .coloursUsed = 2}), Palette({kRed, kGreen, kBlue}), {0, 1, 2, 0}), 3, 1,
         {kRed, kGreen, kBlack}},
        {"8 bit: a palette cut short by the pixels leaves later indices black, pixels not read as colours",
         BmpFile(InfoHeader({.width = 4}), Palette({kRed, kGreen}), {0, 1, 2, 255}), 4, 1,
         {kRed, kGreen, kBlack, kBlack}},
        {"1 bit: an absurd colours-used count is clamped to the depth",
         BmpFile(InfoHeader({.width = 2, .bitsPerPixel = 1, .coloursUsed = 0xFFFFFFFF}), Palette({kRed, kGreen}),
                 {0b0100'0000, 0, 0, 0}),
         2, 1, {kRed, kGreen}},
        {"OS/2 core header: 16-bit sizes, 3-byte palette entries, palette ends where the pixels start",
         CoreHeaderFile(), 2, 1, {kBlue, kRed}},
    };
}

std::vector<PixelCase> DirectColourCases()
{
    // Places the masks after a 40-byte header, as a table between header and pixels. The pixel
    // bytes must include the padding up to a multiple of 4.
    const auto bitfields16 = [](std::initializer_list<std::uint32_t> masks, Bytes pixels, int width) {
        return BmpFile(InfoHeader({.width = width, .bitsPerPixel = 16, .compression = kBitfields}), Masks(masks),
                       pixels);
    };
    // Places the masks inside a 124-byte header, so there is no table and the pixels follow the
    // header at once. The pixel data needs no padding, as a 32-bit pixel fills a word.
    const auto v5Bitfields32 = [](std::array<std::uint32_t, 4> masks, Bytes pixels, int width) {
        return BmpFile(InfoHeader({.width = width,
                                   .bitsPerPixel = 32,
                                   .compression = kBitfields,
                                   .size = kV5HeaderBytes,
                                   .masks = masks}),
                       {}, pixels);
    };
    // A channel is the masked bits packed together and scaled so that all ones give 255. Five-bit
    // 3 is 3 * 255 / 31 = 24.7, expected as 25 (0x19); six-bit 1 is 4.05, expected as 4. Mask
    // 0x000A has two bits, so 0x0008 is 2 of 3, or 170 (0xAA). With a full 32-bit mask 0x80000000
    // comes to just over 127.5 and must give 128; the product with 255 does not fit in 32 bits, so
    // that case also catches arithmetic that is too narrow.
    return {
        {"16 bit default 5-5-5: top bit unused, 5-bit 3 scales to 25, all ones to 255",
         BmpFile(InfoHeader({.width = 4, .bitsPerPixel = 16}), {},
                 {0xFF, 0x7F, 0x00, 0x7C, 0x03, 0x00, 0x00, 0x80}), // 7FFF 7C00 0003 8000
         4, 1, {kWhite, kRed, 0x000019, kBlack}},
        {"16 bit 5-6-5 bitfields after the info header",
         bitfields16({0xF800, 0x07E0, 0x001F}, {0xFF, 0xFF, 0xE0, 0x07, 0x20, 0x00, 0x1F, 0x00}, 4), 4, 1,
         {kWhite, kGreen, 0x000400, kBlue}},
        {"16 bit: a zero mask gives a black channel", bitfields16({0xFF00, 0x00FF, 0}, {0x34, 0x12, 0, 0}, 1), 1, 1,
         {0x123400}},
        {"16 bit: all masks zero give black", bitfields16({0, 0, 0}, {0xFF, 0xFF, 0, 0}, 1), 1, 1, {kBlack}},
        {"16 bit: a mask with holes packs its bits (1010 set is white, 1000 is 2 of 3)",
         bitfields16({0x000A, 0, 0}, {0x0A, 0x00, 0x08, 0x00}, 2), 2, 1, {kRed, 0xAA0000}},
        {"24 bit: blue, green, red, rows padded",
         BmpFile(InfoHeader({.width = 1, .height = 2, .bitsPerPixel = 24}), {},
                 {0x30, 0x20, 0x10, 0, 0x03, 0x02, 0x01, 0}),
         1, 2, {0x010203, 0x102030}},
        {"32 bit default: the fourth byte is not alpha and never reaches the output",
         BmpFile(InfoHeader({.width = 2, .bitsPerPixel = 32}), {}, {0x01, 0x02, 0x03, 0xFF, 0x04, 0x05, 0x06, 0x80}),
         2, 1, {0x030201, 0x060504}},
        {"32 bit V5 bitfields in byte order R G B A: alpha mask ignored",
         v5Bitfields32({0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}, {0x11, 0x22, 0x33, 0x44}, 1), 1, 1,
         {0x112233}},
        {"32 bit 10-10-10 bitfields are rounded down to 8 bits (512 of 1023 is 128, 2 is 0)",
         BmpFile(InfoHeader({.width = 1, .bitsPerPixel = 32, .compression = kBitfields}),
                 Masks({0x3FF00000, 0x000FFC00, 0x000003FF}), Masks({(1023u << 20) | (512u << 10) | 2u})),
         1, 1, {0xFF8000}},
        {"32 bit: overlapping full-width masks",
         v5Bitfields32({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0}, Masks({0x80000000, 0xFFFFFFFF}), 2), 2, 1,
         {0x808080, kWhite}},
        {"24 bit V5 with an embedded profile: the profile is ignored",
         Patched32(BmpFile(InfoHeader({.width = 1, .bitsPerPixel = 24, .size = kV5HeaderBytes}), {}, {3, 2, 1, 0}),
                   kAtColourSpace, 0x4D424544 /* 'MBED' */),
         1, 1, {0x010203}},
        {"24 bit V5 with a linked profile: the profile is ignored",
         Patched32(BmpFile(InfoHeader({.width = 1, .bitsPerPixel = 24, .size = kV5HeaderBytes}), {}, {3, 2, 1, 0}),
                   kAtColourSpace, 0x4C494E4B /* 'LINK' */),
         1, 1, {0x010203}},
        {"32 bit: masks inside a 52-byte header",
         BmpFile(InfoHeader({.width = 1,
                             .bitsPerPixel = 32,
                             .compression = kBitfields,
                             .size = 52,
                             .masks = {0x0000FF00, 0x00FF0000, 0xFF000000, 0}}),
                 {}, {0x00, 0x33, 0x22, 0x11}),
         1, 1, {0x332211}},
    };
}

// RLE fixtures: palette 0 purple, 1 red, 2 green, 3 blue. Each stream is (count, index)
// pairs, or 0 then 0 end of line, 1 end of bitmap, 2 dx dy delta, n literal indices.
Bytes RleFile(int width, int height, std::uint32_t compression, Bytes stream)
{
    // The bit depth is derived from the compression, because the two must agree: RLE8 goes with 8
    // bits and RLE4 with 4. Files where they disagree are made by patching, among the refused
    // cases. The stream is taken as given, so it may be cut short or run past the picture.
    return BmpFile(InfoHeader({.width = width,
                               .height = height,
                               .bitsPerPixel = std::uint16_t(compression == kRle8 ? 8 : 4),
                               .compression = compression}),
                   Palette({kPurple, kRed, kGreen, kBlue}), stream);
}

// 4 x 3.
Bytes RleSampleFile()
{
    // The two red pixels leave the position at x 2 of the bottom row; the delta of 1 right and 1
    // up leads to x 3 of the middle row. Two pixels of the bottom row and three of the middle one
    // are never painted and must be black, not the purple of index 0.
    return RleFile(4, 3, kRle8,
                   {2, 1,       // bottom row: two red
                    0, 2, 1, 1, // delta to x 3 of the middle row
                    1, 2,       // one green
                    0, 0,       // end of line: top row
                    4, 3,       // four blue
                    0, 1});     // end of bitmap
}

std::vector<PixelCase> RunLengthCases()
{
    // K stands for black, as B is taken by blue.
    constexpr std::uint32_t K = kBlack, R = kRed, G = kGreen, B = kBlue;
    // Rows are painted from the bottom, but the expected pixels start at the top. In the clipping
    // case a run of 5 on a row of 2 paints two red pixels and drops three; after the end of line
    // one green pixel goes to the top row, giving G K over R R. In the RLE4 case five literal
    // indices need 3 bytes, the last nibble unused, and a fourth byte pads them to a 16-bit word.
    return {
        {"RLE8 runs, delta and end of line; skipped pixels are black", RleSampleFile(), 4, 3,
         {B, B, B, B, K, K, K, G, R, R, K, K}},
        {"RLE8 literal run with its padding byte",
         RleFile(5, 1, kRle8, {0, 3, 1, 2, 3, 0 /* pad */, 2, 1, 0, 1}), 5, 1, {R, G, B, R, R}},
        {"RLE8 end of bitmap stops decoding", RleFile(2, 2, kRle8, {1, 1, 0, 1, 1, 2}), 2, 2, {K, K, R, K}},
        {"RLE8 run past the row end is clipped, not wrapped",
         RleFile(2, 2, kRle8, {5, 1, 0, 0, 1, 2, 0, 1}), 2, 2, {G, K, R, R}},
        {"RLE8 delta past the picture stops decoding",
         RleFile(2, 2, kRle8, {1, 1, 0, 2, 0, 5, 1, 2, 0, 1}), 2, 2, {K, K, R, K}},
        {"RLE8 runs after the last row are dropped", RleFile(2, 1, kRle8, {2, 1, 0, 0, 2, 2, 0, 1}), 2, 1, {R, R}},
        {"RLE8 stream cut inside a pair keeps what was decoded", RleFile(3, 1, kRle8, {1, 1, 2}), 3, 1, {R, K, K}},
        {"RLE8 literal run cut short keeps what was decoded", RleFile(3, 1, kRle8, {0, 3, 2}), 3, 1, {G, K, K}},
        {"RLE4 runs alternate nibbles; literal runs pad to a 16-bit word",
         RleFile(5, 2, kRle4,
                 {5, 0x12,                       // bottom row: 1 2 1 2 1
                  0, 0,                          // end of line
                  0, 5, 0x12, 0x31, 0x20, 0,     // literal 1 2 3 1 2 in 3 bytes, then padding
                  0, 1}),
         5, 2, {R, G, B, R, G, R, G, R, G, R}},
    };
}

TEST(BmpDecoder, DecodesEachPaletteLayout)
{
    for (const PixelCase& c : PaletteCases())
        ExpectDecodes(c);
}

TEST(BmpDecoder, DecodesDirectColoursAndBitfields)
{
    for (const PixelCase& c : DirectColourCases())
        ExpectDecodes(c);
}

TEST(BmpDecoder, DecodesRunLengthStreams)
{
    for (const PixelCase& c : RunLengthCases())
        ExpectDecodes(c);
}

// A run or literal past the row's end, and a delta, cost one step whatever they skip; the
// counted steps are the decoder's loop iterations, so a per-pixel skip shows up as ~128 a pair.
TEST(BmpDecoder, RunLengthCostIsBoundedByPixelsPlusBytes)
{
    // Large enough that wasted work cannot hide. A two-byte run of 255 repeated 262144 times makes
    // a file of about half a million bytes, but walking each clipped pixel would take some 67
    // million steps.
    constexpr std::size_t kRepeats = 256 * 1024;
    // A red first pixel, then the code many times, then the end of the bitmap.
    const auto repeated = [](Bytes code, std::uint8_t red = 1) {
        // The first pair paints a single pixel of index 1. In RLE4 the index sits in the high
        // nibble of the second byte, which is why that case passes 0x10 where RLE8 uses 1.
        Bytes stream = {1, red};
        stream.reserve(code.size() * kRepeats + 4);
        for (std::size_t i = 0; i < kRepeats; ++i)
            stream.insert(stream.end(), code.begin(), code.end());
        stream.insert(stream.end(), {0, 1});
        return stream;
    };
    Bytes literal = {0, 255};
    literal.resize(2 + 256, 2); // 255 indices and the padding byte
    // In the first three cases the row is already full after the first pixel, so each repeated
    // code paints nothing. In the last one each delta moves 255 to the right and no row up, far
    // beyond a row of 3.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"RLE8 runs of 255 on a 1-pixel row", RleFile(1, 1, kRle8, repeated({255, 2}))},
        {"RLE4 runs of 255 on a 1-pixel row", RleFile(1, 1, kRle4, repeated({255, 0x12}, 0x10))},
        {"RLE8 literal runs of 255 on a 1-pixel row", RleFile(1, 1, kRle8, repeated(literal))},
        {"RLE8 deltas along a row", RleFile(3, 1, kRle8, repeated({0, 2, 255, 0}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedBmp out;
        platform::gdi::BmpVerdict verdict;
        ASSERT_TRUE(DecodeBmp(c.file.data(), c.file.size(), out, &verdict));
        // The repeated codes carry other colours, so the first pixel stays red only if what runs
        // past the row end is dropped and does not wrap round to the start.
        EXPECT_EQ(out.pixels[0], kRed);
        // For the RLE8 runs the limit is 1 pixel plus 14 + 40 + 16 + 2 + 524288 + 2 bytes, or
        // 524363. One step per pair stays at about half of that, while a step per skipped pixel
        // goes far over it.
        EXPECT_LE(verdict.steps, out.pixels.size() + c.file.size());
    }

    // A picture painted whole costs a step per pixel: the count is the work, not a constant.
    const Bytes whole = RleFile(255, 2, kRle8, {255, 1, 0, 0, 255, 2, 0, 1});
    DecodedBmp out;
    platform::gdi::BmpVerdict verdict;
    ASSERT_TRUE(DecodeBmp(whole.data(), whole.size(), out, &verdict));
    // Without a lower bound a decoder that reported 0 steps would pass the checks above. Two full
    // rows of 255 must count at least 510.
    EXPECT_GE(verdict.steps, 2u * 255u);
    // The second stored row, painted with index 2, is the top one, so the first output pixel is
    // green.
    EXPECT_EQ(out.pixels[0], kGreen);
}

TEST(BmpDecoder, AcceptsPicturesAtTheLimits)
{
    // The first two sit at the limit of 65535 for one side, the second of them stored top-down.
    // 16384 x 2048 is exactly 33554432 pixels, and the refused cases add a single row to it. At 1
    // bit per pixel that file is only about 4 MiB.
    const struct {
        std::int32_t width, height;
        std::uint16_t bitsPerPixel;
    } limits[] = {{65535, 1, 8}, {1, -65535, 8}, {16384, 2048, 1}, // 16384 * 2048 = 32 Mi
                  {20000, 1000, 1}};                                  // a panorama
    for (const auto& l : limits) {
        SCOPED_TRACE(std::to_string(l.width) + " x " + std::to_string(l.height));
        // The file holds all its rows, so a refusal here could only come from the limits being
        // drawn too tight.
        const Bytes file = BlankFile(l.width, l.height, l.bitsPerPixel);
        DecodedBmp out;
        ASSERT_TRUE(DecodeBmp(file.data(), file.size(), out));
        EXPECT_EQ(out.width, l.width);
        // The output height is positive even if the file stores a negative one; the sign only
        // tells the order of the rows.
        EXPECT_EQ(out.height, std::abs(l.height));
        EXPECT_EQ(out.pixels.size(), std::size_t(out.width) * std::size_t(out.height));
    }
}

// ---- Files that must be refused ------------------------------------------------------

struct RefusedCase {
    const char* name;
    Bytes file;
    std::string reason; // as DescribeBmpVerdict gives it
};

// Refusals fall into three families, told apart by these prefixes: a file that breaks the format,
// a valid kind the decoder does not read, and a picture over the limits. The texts must equal what
// DescribeBmpVerdict returns to the letter, so a change of wording there has to be repeated here
// and in kSuite.
std::string Damaged(const char* what)
{
    return std::string("a damaged BMP file: ") + what;
}

std::string Kind(const char* what)
{
    return std::string("a BMP kind that is not read: ") + what;
}

// The sides are given as absolute values joined by a multiplication sign, not the letter x.
// 33554432 is 32 * 1024 * 1024 pixels.
std::string TooLarge(const char* sides)
{
    return std::string("too large: ") + sides + "; the limit is 65535 per side and 33554432 pixels";
}

std::vector<RefusedCase> RefusedCases()
{
    // 2 x 2, 8 bits: rows of 2 pixels padded to 4 bytes.
    const Bytes valid = BmpFile(InfoHeader({.width = 2, .height = 2}), Palette({kRed, kGreen}), {0, 1, 0, 0, 1, 0, 0, 0});
    // Two 16-bit pixels fill one 4-byte row. The masks take bytes 54 to 65, so a pixel offset of
    // 58, used below, points into the middle of them.
    const Bytes bitfields = BmpFile(InfoHeader({.width = 2, .bitsPerPixel = 16, .compression = kBitfields}),
                                    Masks({0xF800, 0x07E0, 0x001F}), {0, 0, 0, 0});
    // Bottom-up and valid as it stands, so turning its height into -2 leaves the row order as the
    // only thing to refuse.
    const Bytes rle = RleFile(2, 2, kRle8, {2, 1, 0, 1});
    // Valid as it is; with compression 3 it would decode (black) if 3 were taken as bitfields.
    const Bytes os2 = BmpFile(InfoHeader({.width = 2, .bitsPerPixel = 16, .size = 64}), {}, {0xFF, 0x7F, 0, 0});
    // The two stored rows take the last 8 bytes of 70, so the pixels start at 62. Cutting at 62 +
    // 4 + 1 leaves one row whole and one of the two pixels of the last row; a cut that took only
    // padding would be accepted.
    const std::size_t pixelStart = valid.size() - 8;
    const std::string text = "Pictures: a list\n";
    const std::string cut = Damaged("the headers are cut short");
    const std::string headerSize = Damaged("a header size no BMP kind has");
    const std::string bitCount = Damaged("a bit count that does not fit the compression");
    const std::string noSides = Damaged("a width or height of 0 or less");
    const std::string offset = Damaged("a pixel data offset outside the file's pixel area");
    // The expected reasons also fix the order of the checks. Header size 66 would end at byte 80
    // of a 70-byte file, yet the reason is the unknown size and not the cut; 124 is a known size,
    // so there the cut is reported. Sides that are too large are reported before missing pixels,
    // which is why the tiny files with huge sides say "too large". The most negative height must
    // come out as 2147483648, which a negation in 32 bits cannot give.
    return {
        {"empty", {}, "not a BMP file"},
        {"a text file", Bytes(text.begin(), text.end()), "not a BMP file"},
        {"signature alone", {'B', 'M'}, cut},
        {"file header only", Bytes(valid.begin(), valid.begin() + kFileHeaderBytes), cut},
        {"info header cut short", Bytes(valid.begin(), valid.begin() + kFileHeaderBytes + kInfoHeaderBytes - 1), cut},
        {"last pixel byte missing", Bytes(valid.begin(), valid.begin() + pixelStart + 4 + 1),
         Damaged("the pixel data is cut short")},
        {"bitfield masks cut short", Bytes(bitfields.begin(), bitfields.begin() + kFileHeaderBytes + kInfoHeaderBytes + 8),
         Damaged("the colour masks are cut short")},
        {"signature BA", Patched16(valid, 0, 'B' | ('A' << 8)), Kind("OS/2 bitmap array")},
        {"signature MB", Patched16(valid, 0, 'M' | ('B' << 8)), "not a BMP file"},
        {"header size 0", Patched32(valid, kAtHeaderSize, 0), headerSize},
        {"header size 41", Patched32(valid, kAtHeaderSize, 41), headerSize},
        {"header size 66", Patched32(valid, kAtHeaderSize, 66), headerSize},
        {"header size larger than the file", Patched32(valid, kAtHeaderSize, 124), cut},
        {"2 planes", Patched16(valid, kAtPlanes, 2), Damaged("a plane count other than 1")},
        {"0 bits per pixel", Patched16(valid, kAtBitCount, 0), bitCount},
        {"3 bits per pixel", Patched16(valid, kAtBitCount, 3), bitCount},
        {"64 bits per pixel", Patched16(valid, kAtBitCount, 64), Kind("64 bits per pixel")},
        {"JPEG compression", Patched32(valid, kAtCompression, 4), Kind("JPEG-compressed")},
        {"PNG compression", Patched32(valid, kAtCompression, 5), Kind("PNG-compressed")},
        {"unknown compression", Patched32(valid, kAtCompression, 7), Damaged("a compression no BMP kind has")},
        {"RLE4 on an 8-bit picture", Patched32(valid, kAtCompression, kRle4), bitCount},
        {"bitfields on an 8-bit picture", Patched32(valid, kAtCompression, kBitfields), bitCount},
        {"OS/2 2.x Huffman (compression 3 there)", Patched32(os2, kAtCompression, 3), Kind("Huffman 1D")},
        {"OS/2 2.x RLE24 (compression 4 there)", Patched32(os2, kAtCompression, 4), Kind("RLE24")},
        {"top-down RLE", Patched32(rle, kAtHeight, std::uint32_t(-2)),
         Damaged("top-down rows with run-length data")},
        {"width 0", Patched32(valid, kAtWidth, 0), noSides},
        {"negative width", Patched32(valid, kAtWidth, std::uint32_t(-2)), noSides},
        {"height 0", Patched32(valid, kAtHeight, 0), noSides},
        {"most negative height", Patched32(valid, kAtHeight, 0x80000000), TooLarge("2 × 2147483648")},
        {"pixel offset at the end of the file", Patched32(valid, kAtPixelOffset, std::uint32_t(valid.size())), offset},
        {"pixel offset inside the headers", Patched32(valid, kAtPixelOffset, 20), offset},
        {"pixel offset inside the bitfield masks",
         Patched32(bitfields, kAtPixelOffset, std::uint32_t(kFileHeaderBytes + kInfoHeaderBytes + 4)), offset},
        {"huge sides in a tiny file", Patched32(Patched32(valid, kAtWidth, 0x7FFFFFFF), kAtHeight, 0x7FFFFFFF),
         TooLarge("2147483647 × 2147483647")},
        {"3000000 x 2000000 in a tiny file", Patched32(Patched32(valid, kAtWidth, 3000000), kAtHeight, 2000000),
         TooLarge("3000000 × 2000000")},
        // Complete files, so that only the limits can refuse them.
        {"width 65536", BlankFile(65536, 1, 8), TooLarge("65536 × 1")},
        {"height 65536", BlankFile(1, 65536, 8), TooLarge("1 × 65536")},
        {"top-down height 65536", BlankFile(1, -65536, 8), TooLarge("1 × 65536")},
        {"16384 x 2049 is over 32 Mi pixels", BlankFile(16384, 2049, 1), TooLarge("16384 × 2049")},
    };
}

TEST(BmpDecoder, RefusesMalformedFilesWithoutAllocatingSayingWhyAndLeavesOutputEmpty)
{
    for (const RefusedCase& c : RefusedCases()) {
        SCOPED_TRACE(c.name);
        // The output starts with a 3 x 1 picture, so that finding it empty afterwards shows the
        // decoder cleared it.
        DecodedBmp out{3, 1, {1, 2, 3}};
        platform::gdi::BmpVerdict verdict;
        bool decoded = true;
        std::size_t allocations = 0;
        {
            // The watch counts what this thread allocates while it lives. The case, the output and
            // the trace are made before it, and it ends before the checks, which may allocate for
            // their messages. The count is copied out because the watch is gone by then.
            AllocationWatch watch;
            decoded = DecodeBmp(c.file.data(), c.file.size(), out, &verdict);
            allocations = watch.Count();
        }
        EXPECT_FALSE(decoded);
        EXPECT_TRUE(IsEmpty(out));
        // A refusal has to be decided from the headers and the file length alone, so that a tiny
        // file claiming huge sides cannot make the decoder reserve memory for them.
        EXPECT_EQ(allocations, 0u);
        // Called after the watch has ended: the verdict is put into words only here, so building
        // the text is not counted against the decoder.
        EXPECT_EQ(platform::gdi::DescribeBmpVerdict(verdict), c.reason);
    }
}

TEST(BmpDecoder, ReturnsFalseWhenMemoryRunsOut)
{
    const Bytes file = OneBitFile();
    DecodedBmp out{3, 1, {1, 2, 3}};
    bool decoded = true;
    std::size_t allocations = 0;
    {
        // With true, operator new throws bad_alloc on this thread until the block ends. The file
        // and the output are built beforehand, since their own allocations would fail too. The
        // decoder must turn the exception into a false result; if it escaped, the test would fail.
        AllocationWatch watch(true);
        decoded = DecodeBmp(file.data(), file.size(), out);
        allocations = watch.Count();
    }
    // Shows that the decoder really asked for memory. Without this check, a refusal for some other
    // reason would pass as a handled allocation failure.
    EXPECT_GT(allocations, 0u);
    EXPECT_FALSE(decoded);
    EXPECT_TRUE(IsEmpty(out));
}

// Every prefix is decoded from a buffer of exactly its size, so reading past the end is
// caught by the address sanitizer. Uncompressed data may lack only the last row's padding.
TEST(BmpDecoder, RefusesUncompressedDataCutShort)
{
    // The padding is what the last row holds beyond its pixels: 1 byte of bits plus 3, 2 index
    // bytes plus 2, 3 colour bytes plus 1, 6 bytes of 16-bit pixels plus 2. A new case must give
    // its own number, because the shortest length accepted is worked out from it.
    const struct {
        const char* name;
        Bytes file;
        std::size_t lastRowPadding;
    } cases[] = {
        {"1 bit 3 x 2", OneBitFile(), 3},
        {"core header", CoreHeaderFile(), 2},
        {"24 bit 1 x 2", BlankFile(1, 2, 24), 1},
        {"16 bit bitfields 3 x 1",
         BmpFile(InfoHeader({.width = 3, .bitsPerPixel = 16, .compression = kBitfields}),
                 Masks({0xF800, 0x07E0, 0x001F}), {1, 2, 3, 4, 5, 6, 0, 0}),
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedBmp whole;
        ASSERT_TRUE(DecodeBmp(c.file.data(), c.file.size(), whole));
        // For the 1-bit file this is 70 - 3 = 67: prefixes of 0 to 66 bytes must be refused, and
        // those of 67 to 69 must decode to the same pixels as the whole file. The size field in
        // such a prefix still says 70, so the decoder cannot insist that it matches.
        const std::size_t shortest = c.file.size() - c.lastRowPadding;
        for (std::size_t length = 0; length < c.file.size(); ++length) {
            // A fresh copy rather than a shorter length over the same buffer, in which the bytes
            // after the cut would still be readable. At length 0 the data pointer may be null.
            const Bytes prefix(c.file.begin(), c.file.begin() + std::ptrdiff_t(length));
            DecodedBmp out;
            const bool decoded = DecodeBmp(prefix.data(), prefix.size(), out);
            EXPECT_EQ(decoded, length >= shortest) << "length " << length;
            if (decoded) {
                EXPECT_EQ(out.pixels, whole.pixels) << "length " << length;
            }
        }
    }
}

TEST(BmpDecoder, KeepsWhatWasDecodedFromCutRunLengthStreams)
{
    const Bytes file = RleSampleFile();
    // The headers and four palette entries take 14 + 40 + 16 = 70 bytes, and the 14 bytes of the
    // stream follow.
    const std::size_t streamStart = PixelOffset(file);
    DecodedBmp whole;
    ASSERT_TRUE(DecodeBmp(file.data(), file.size(), whole));
    for (std::size_t length = 0; length < file.size(); ++length) {
        const Bytes prefix(file.begin(), file.begin() + std::ptrdiff_t(length));
        DecodedBmp out;
        const bool decoded = DecodeBmp(prefix.data(), prefix.size(), out);
        // Run-length data has no length to check against the picture, so one byte of stream is
        // enough for a decode; here that gives an all-black picture. At exactly 70 bytes the pixel
        // offset equals the file size, which is refused.
        ASSERT_EQ(decoded, length > streamStart) << "length " << length;
        if (!decoded)
            continue;
        // Must hold before the loop below uses one index for both pictures.
        ASSERT_EQ(out.pixels.size(), whole.pixels.size()) << "length " << length;
        // A prefix of the stream paints a subset of the whole picture; the rest stays black.
        for (std::size_t i = 0; i < out.pixels.size(); ++i)
            EXPECT_TRUE(out.pixels[i] == whole.pixels[i] || out.pixels[i] == kBlack) << "length " << length << " pixel " << i;
    }
}

// ---- bmpsuite ------------------------------------------------------------------------

enum class Outcome {
    kMatches, // decodes to the named reference rendering
    // Its red and green are stored swapped for its colour profile to swap them back; read
    // without the profile, it matches the reference with red and green exchanged.
    kMatchesRedGreenSwapped,
    kRefused, // with the named reason
    kDecodes, // decodes harmlessly; not compared (broken files, or no usable reference)
};

// What one file of the suite has to give. Entries may leave out the trailing members: files that
// only have to decode name no rendering, and a tolerance of 0 asks for exact colours.
struct SuiteFile {
    const char* path;
    Outcome outcome;
    // The rendering in html/ (one of those REFERENCE-MAP.tsv accepts), or the reason of a refusal.
    const char* expected = "";
    int tolerance = 0;          // per colour channel
};

// One rendering is chosen where several are accepted: RLE-skipped pixels are black (-b),
// alpha is ignored (rgb24.png rather than fakealpha.png).
const SuiteFile kSuite[] = {
    {"g/pal1.bmp", Outcome::kMatches, "pal1.png"},
    {"g/pal1wb.bmp", Outcome::kMatches, "pal1.png"},
    {"g/pal1bg.bmp", Outcome::kMatches, "pal1bg.png"},
    {"g/pal4.bmp", Outcome::kMatches, "pal4.png"},
    {"g/pal4gs.bmp", Outcome::kMatches, "pal4gs.png"},
    {"g/pal4rle.bmp", Outcome::kMatches, "pal4.png"},
    {"g/pal8.bmp", Outcome::kMatches, "pal8.png"},
    {"g/pal8-0.bmp", Outcome::kMatches, "pal8.png"},
    {"g/pal8gs.bmp", Outcome::kMatches, "pal8gs.png"},
    {"g/pal8rle.bmp", Outcome::kMatches, "pal8.png"},
    {"g/pal8w126.bmp", Outcome::kMatches, "pal8w126.png"},
    {"g/pal8w125.bmp", Outcome::kMatches, "pal8w125.png"},
    {"g/pal8w124.bmp", Outcome::kMatches, "pal8w124.png"},
    {"g/pal8topdown.bmp", Outcome::kMatches, "pal8.png"},
    {"g/pal8nonsquare.bmp", Outcome::kMatches, "pal8nonsquare-e.png"}, // pixels as stored, not stretched
    {"g/pal8os2.bmp", Outcome::kMatches, "pal8.png"},
    {"g/pal8v4.bmp", Outcome::kMatches, "pal8.png"},
    {"g/pal8v5.bmp", Outcome::kMatches, "pal8.png"},
    {"g/rgb16.bmp", Outcome::kMatches, "rgb16.png"},
    {"g/rgb16bfdef.bmp", Outcome::kMatches, "rgb16.png"},
    {"g/rgb16-565.bmp", Outcome::kMatches, "rgb16-565.png"},
    {"g/rgb16-565pal.bmp", Outcome::kMatches, "rgb16-565.png"},
    {"g/rgb24.bmp", Outcome::kMatches, "rgb24.png"},
    {"g/rgb24pal.bmp", Outcome::kMatches, "rgb24.png"},
    {"g/rgb32.bmp", Outcome::kMatches, "rgb24.png"},
    {"g/rgb32bfdef.bmp", Outcome::kMatches, "rgb24.png"},
    {"g/rgb32bf.bmp", Outcome::kMatches, "rgb24.png"},

    {"q/pal1p1.bmp", Outcome::kMatches, "pal1p1.png"},
    {"q/pal2.bmp", Outcome::kMatches, "pal2.png"},
    {"q/pal2color.bmp", Outcome::kMatches, "pal2color.png"},
    {"q/pal4rletrns.bmp", Outcome::kMatches, "pal4rletrns-b.png"},
    {"q/pal4rlecut.bmp", Outcome::kMatches, "pal4rlecut-b.png"},
    {"q/pal8rletrns.bmp", Outcome::kMatches, "pal8rletrns-b.png"},
    {"q/pal8rlecut.bmp", Outcome::kMatches, "pal8rlecut-b.png"},
    {"q/pal8offs.bmp", Outcome::kMatches, "pal8.png"},
    {"q/pal8oversizepal.bmp", Outcome::kMatches, "pal8.png"},
    {"q/pal8os2-sz.bmp", Outcome::kMatches, "pal8.png"},
    {"q/pal8os2-hs.bmp", Outcome::kMatches, "pal8.png"},
    {"q/pal8os2sp.bmp", Outcome::kMatches, "pal8.png"},
    {"q/pal8os2v2.bmp", Outcome::kMatches, "pal8.png"},
    {"q/pal8os2v2-16.bmp", Outcome::kMatches, "pal8.png"},
    {"q/pal8os2v2-sz.bmp", Outcome::kMatches, "pal8.png"},
    {"q/pal8os2v2-40sz.bmp", Outcome::kMatches, "pal8.png"},
    {"q/rgb24rle24.bmp", Outcome::kRefused, "a BMP kind that is not read: RLE24"},
    {"q/pal1huffmsb.bmp", Outcome::kRefused, "a BMP kind that is not read: Huffman 1D"},
    {"q/rgb16faketrns.bmp", Outcome::kMatches, "rgb16.png"},
    {"q/rgb16-231.bmp", Outcome::kMatches, "rgb16-231.png"},
    {"q/rgb16-3103.bmp", Outcome::kMatches, "rgb16-3103.png"},
    {"q/rgba16-4444.bmp", Outcome::kMatches, "rgba16-4444.png"},
    {"q/rgba16-5551.bmp", Outcome::kMatches, "rgba16-5551.png"},
    {"q/rgba16-1924.bmp", Outcome::kMatches, "rgba16-1924.png"},
    {"q/rgb24largepal.bmp", Outcome::kMatches, "rgb24.png"},
    {"q/rgb24prof.bmp", Outcome::kMatches, "rgb24.png"}, // the profile is ignored
    {"q/rgb24prof2.bmp", Outcome::kMatchesRedGreenSwapped, "rgb24.png"},
    {"q/rgb24lprof.bmp", Outcome::kMatches, "rgb24.png"}, // the profile is ignored
    {"q/rgb24jpeg.bmp", Outcome::kRefused, "a BMP kind that is not read: JPEG-compressed"},
    {"q/rgb24png.bmp", Outcome::kRefused, "a BMP kind that is not read: PNG-compressed"},
    {"q/rgb32h52.bmp", Outcome::kMatches, "rgb24.png"},
    {"q/rgb32-xbgr.bmp", Outcome::kMatches, "rgb24.png"},
    {"q/rgb32fakealpha.bmp", Outcome::kMatches, "rgb24.png"},
    // Its 11-bit samples are no exact re-encoding of rgb24.png: 357 stands for 45 (44.47)
    // but 1690 for 210 (210.53), so no rounding rule hits every pixel.
    {"q/rgb32-111110.bmp", Outcome::kMatches, "rgb24.png", 1},
    // The references of these three are 16-bit PNGs, read with their values scaled to 8 bits.
    {"q/rgb32-7187.bmp", Outcome::kMatches, "rgb32-7187.png"},
    {"q/rgba32-1.bmp", Outcome::kMatches, "rgba32.png"},
    {"q/rgba32-2.bmp", Outcome::kMatches, "rgba32.png"},
    {"q/rgba32-1010102.bmp", Outcome::kMatches, "rgba32-1010102.png"},
    {"q/rgba32-81284.bmp", Outcome::kMatches, "rgba32-81284.png"},
    {"q/rgba32-61754.bmp", Outcome::kMatches, "rgba32-61754.png"},
    {"q/rgba32abf.bmp", Outcome::kMatches, "rgba32.png"},
    {"q/rgba32h56.bmp", Outcome::kMatches, "rgba32.png"},
    {"q/rgba64.bmp", Outcome::kRefused, "a BMP kind that is not read: 64 bits per pixel"},

    {"x/ba-bm.bmp", Outcome::kRefused, "a BMP kind that is not read: OS/2 bitmap array"},

    {"b/badbitcount.bmp", Outcome::kRefused, "a damaged BMP file: a bit count that does not fit the compression"},
    {"b/badbitssize.bmp", Outcome::kDecodes},  // the image size field is not needed
    {"b/baddens1.bmp", Outcome::kDecodes},     // density is not used
    {"b/baddens2.bmp", Outcome::kDecodes},
    {"b/badfilesize.bmp", Outcome::kDecodes},  // the file size field is not trusted
    {"b/badheadersize.bmp", Outcome::kRefused, "a damaged BMP file: a header size no BMP kind has"},
    {"b/badpalettesize.bmp", Outcome::kDecodes}, // colours used clamped to 256
    {"b/badplanes.bmp", Outcome::kRefused, "a damaged BMP file: a plane count other than 1"},
    {"b/badrle4.bmp", Outcome::kDecodes}, // the bad RLE files are clipped and stopped
    {"b/badrle4bis.bmp", Outcome::kDecodes},
    {"b/badrle4ter.bmp", Outcome::kDecodes},
    {"b/badrle.bmp", Outcome::kDecodes},
    {"b/badrlebis.bmp", Outcome::kDecodes},
    {"b/badrleter.bmp", Outcome::kDecodes},
    {"b/badwidth.bmp", Outcome::kRefused, "a damaged BMP file: a width or height of 0 or less"},
    {"b/pal8badindex.bmp", Outcome::kDecodes}, // missing palette entries are black
    {"b/reallybig.bmp", Outcome::kRefused,
     "too large: 3000000 × 2000000; the limit is 65535 per side and 33554432 pixels"},
    {"b/rgb16-880.bmp", Outcome::kMatches, "rgb16-880.png"}, // the empty blue mask is black
    {"b/rletopdown.bmp", Outcome::kRefused, "a damaged BMP file: top-down rows with run-length data"},
    {"b/shortfile.bmp", Outcome::kRefused, "a damaged BMP file: the pixel data is cut short"},
};

// REFERENCE-MAP.tsv: a title line, then "file<TAB>reference[,reference...]" ("-" for none).
std::map<std::string, std::set<std::string>> ReadReferenceMap(const std::string& path)
{
    // Gives, for each suite file, the set of renderings accepted for it. A file that cannot be
    // opened gives an empty map rather than an error, and the calling test checks for that.
    std::map<std::string, std::set<std::string>> map;
    std::ifstream in(path);
    std::string line;
    // Throws away the title line, which would otherwise become an entry of its own.
    std::getline(in, line);
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        // The entry is made before the list is read, so a file whose list is just "-" still gets a
        // key with an empty set. The final loop of the suite test depends on this to notice files
        // that kSuite does not name.
        std::set<std::string>& references = map[line.substr(0, tab)];
        std::stringstream list(line.substr(tab + 1));
        for (std::string name; std::getline(list, name, ',');)
            if (name != "-")
                references.insert(name);
    }
    return map;
}

// Colours are compared wherever the reference has any alpha: under partial alpha its
// colours are stored unpremultiplied and match the file's; a pixel of alpha 0 carries no
// colour (references store black, grey or anything there), so it is not compared.
void ExpectMatchesReference(const DecodedBmp& out, const std::string& png, int tolerance)
{
    int width = 0, height = 0;
    Pixels reference;
    std::vector<std::uint8_t> alpha;
    ASSERT_TRUE(testing_support::ReadPng(png, width, height, reference, &alpha)) << png;
    // The sizes must agree before the loop, which walks the reference and uses the same index in
    // the decoded pixels. A mismatch leaves this helper only, and the suite test goes on with the
    // next file.
    ASSERT_EQ(out.width, width);
    ASSERT_EQ(out.height, height);
    std::size_t mismatches = 0, compared = 0, first = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        if (alpha[i] == 0)
            continue;
        ++compared;
        // Shifts of 0, 8 and 16 pick blue, green and red. The top byte is left out, as alpha is
        // not compared.
        for (int shift = 0; shift <= 16; shift += 8) {
            // Both channels become int before the subtraction; as unsigned numbers, 44 - 45 would
            // wrap to a huge value instead of -1.
            const int difference = int((out.pixels[i] >> shift) & 0xFF) - int((reference[i] >> shift) & 0xFF);
            if (std::abs(difference) > tolerance) {
                if (mismatches++ == 0)
                    first = i;
                // Leaves the channel loop, so a pixel counts once however many of its channels are
                // off.
                break;
            }
        }
    }
    EXPECT_GT(compared, reference.size() / 2); // a mostly transparent reference would prove little
    // Gives the place of the first bad pixel: in a picture 100 wide, index 205 is x 5, y 2. The
    // message is built only when the check fails, so first then holds a real mismatch and not its
    // starting value of 0.
    EXPECT_EQ(mismatches, 0u) << "first at x " << first % width << " y " << first / width << ": decoded "
                              << Hex({out.pixels[first]}) << "reference " << Hex({reference[first]});
}

TEST(BmpSuite, DecodesEachFileAsItsReferenceOrRefusesIt)
{
    // The suite lies outside the repository, so its absence skips this test instead of failing it.
    // The tests on crafted files do not need it.
    const std::string data = testing_support::TestDataDir();
    if (data.empty())
        GTEST_SKIP() << "no test data folder (../shared/testdata beside the repository)";
    const std::string suite = data + "/bmpsuite/";
    const auto referenceMap = ReadReferenceMap(suite + "REFERENCE-MAP.tsv");
    ASSERT_FALSE(referenceMap.empty()) << "no REFERENCE-MAP.tsv in " << suite;

    // Collects the paths checked here for the comparison with the map at the end.
    std::set<std::string> listed;
    for (const SuiteFile& file : kSuite) {
        SCOPED_TRACE(file.path);
        listed.insert(file.path);
        const Bytes bytes = testing_support::ReadBytes(suite + file.path);
        // An ASSERT in the test body ends the whole test, so one missing file stops the run and
        // the files after it are not looked at.
        ASSERT_FALSE(bytes.empty());
        DecodedBmp out;
        platform::gdi::BmpVerdict verdict;
        const bool decoded = DecodeBmp(bytes.data(), bytes.size(), out, &verdict);
        if (file.outcome == Outcome::kRefused) {
            EXPECT_FALSE(decoded);
            EXPECT_TRUE(IsEmpty(out));
            // For a refused file the expected text is the reason, not the name of a picture, and
            // the loop moves on before anything is compared.
            EXPECT_EQ(platform::gdi::DescribeBmpVerdict(verdict), file.expected);
            continue;
        }
        ASSERT_TRUE(decoded);
        ASSERT_EQ(out.pixels.size(), std::size_t(out.width) * std::size_t(out.height));
        // The top byte of each output pixel is 0, also for files that carry alpha. The reference
        // check ignores that byte, so it has to be tested here.
        for (std::uint32_t pixel : out.pixels)
            ASSERT_EQ(pixel >> 24, 0u);
        // Exchanges red and green in the decoded picture: 0x112233 becomes 0x221133. It is done
        // after the top-byte check and before the comparison, which then works as for any other
        // file.
        if (file.outcome == Outcome::kMatchesRedGreenSwapped)
            for (std::uint32_t& pixel : out.pixels)
                pixel = ((pixel & 0xFF0000) >> 8) | ((pixel & 0x00FF00) << 8) | (pixel & 0x0000FF);
        // Files marked kDecodes stop here: for them it is enough that they decode to a full set of
        // pixels with clear top bytes.
        if (file.outcome == Outcome::kMatches || file.outcome == Outcome::kMatchesRedGreenSwapped) {
            const auto entry = referenceMap.find(file.path);
            ASSERT_NE(entry, referenceMap.end());
            // Guards the table itself. A rendering named in kSuite must be one the map accepts for
            // that file, so a wrong name cannot pass just because its picture happens to match.
            EXPECT_EQ(entry->second.count(file.expected), 1u) << file.expected << " is not an accepted rendering";
            ExpectMatchesReference(out, suite + "html/" + file.expected, file.tolerance);
        }
    }
    // The check in the other direction: a file that the map names but kSuite does not would
    // otherwise go untested without notice.
    for (const auto& [path, references] : referenceMap)
        EXPECT_EQ(listed.count(path), 1u) << path << " has no expectation in kSuite";
}

} // namespace
