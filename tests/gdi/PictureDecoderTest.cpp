/*
 * Feeds encoded pictures to DecodePicture and compares what comes out with pixels worked out
 * independently. Encoders build the valid files in memory, Decode gathers the decoder's outputs
 * into one value, and ExpectPixels compares them channel by channel, exactly for lossless data and
 * within a tolerance for lossy. Expected pixels are 0x00RRGGBB in rows from the top, with
 * transparency already blended over black. The later tests turn to refusals: oversized headers,
 * unrecognised bytes, and files cut short at each length.
 */
#include "platform/gdi/PictureFormat.h"
#include "tests/gdi/AllocationWatch.h"
#include "tests/support/TestSupport.h"
#include "tools/common/PictureEncoders.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace platform::gdi;
using pyrelux_tools::Bytes;
using Pixels = std::vector<std::uint32_t>;

constexpr int kWidth = 5;
constexpr int kHeight = 3;

// Red sits in the high byte here, the opposite of a COLORREF. Nothing is masked, so each channel
// must already be at most 255.
std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r << 16 | g << 8 | b; }

// Compositing over black, as a person would work it out: each channel scaled by alpha.
std::uint32_t Over(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
{
    // Adding 0.5 before the cut rounds to nearest: 200 at alpha 128 is 100.39, giving 100, and
    // alpha 255 returns the channel unchanged.
    const auto scale = [a](std::uint32_t c) { return std::uint32_t(double(c) * a / 255.0 + 0.5); };
    return Rgb(scale(r), scale(g), scale(b));
}

// Holds the outputs of one decoding call. The format stays kUnknown unless the decoder sets it,
// and the tests compare the picture's pixels only when ok is true.
struct Decoded {
    bool ok = false;
    DecodedBmp picture;
    BmpVerdict verdict;
    PictureFormat format = PictureFormat::kUnknown;
};

Decoded Decode(const Bytes& file)
{
    Decoded d;
    d.ok = DecodePicture(file.data(), file.size(), d.picture, d.verdict, &d.format);
    return d;
}

// The expected list must hold width × height entries, since its length bounds the loop. A failed
// ASSERT leaves only this helper, and the calling test carries on. The tolerance applies to each
// channel separately.
void ExpectPixels(const Decoded& d, int width, int height, const Pixels& expected, int tolerance = 0)
{
    ASSERT_TRUE(d.ok) << DescribePictureVerdict(d.format, d.verdict);
    ASSERT_EQ(d.picture.width, width);
    ASSERT_EQ(d.picture.height, height);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::uint32_t got = d.picture.pixels[i];
        for (int shift : {0, 8, 16}) {
            const int a = int((got >> shift) & 0xFF), b = int((expected[i] >> shift) & 0xFF);
            ASSERT_LE(std::abs(a - b), tolerance)
                << "first differing pixel (" << i % std::size_t(width) << ", " << i / std::size_t(width) << "): got "
                << std::hex << got << ", expected " << expected[i];
        }
        // Alpha is blended away rather than passed on, so the top byte must be zero.
        ASSERT_EQ(got >> 24, 0u);
    }
}

// ---- PNG: every colour type and depth ------------------------------------------------

struct PngCase {
    const char* name;
    int colorType;
    int depth;
    bool interlaced;
};

// Samples at the case's depth and the 8-bit colour each must decode to.
void MakePngPicture(const PngCase& c, pyrelux_tools::PngImage& image, Pixels& expected)
{
    image = {};
    image.width = kWidth;
    image.height = kHeight;
    image.colorType = c.colorType;
    image.depth = c.depth;
    image.interlaced = c.interlaced;
    // The largest sample the depth can hold: 3 for 2 bits, 65535 for 16.
    const std::uint32_t top = (1u << c.depth) - 1;
    expected.clear();
    if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
        // One-bit indexes can name only two colours; deeper pictures use all four.
        const std::uint32_t used = std::min<std::uint32_t>(4, top + 1);
        image.palette = {Rgb(200, 10, 30), Rgb(0, 90, 250), Rgb(255, 255, 255), Rgb(40, 40, 40)};
        image.palette.resize(used);
        // Alpha runs opaque, half, clear; with four colours the last has no entry, and PNG takes a
        // missing entry as opaque. Colour 1, (0, 90, 250) at 128, comes out as (0, 45, 125).
        image.paletteAlpha = {255, 128, 0};
        image.paletteAlpha.resize(std::min<std::size_t>(3, used));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Diagonal stripes bring every used index into the picture.
                const std::uint32_t index = std::uint32_t(x + y) % used;
                image.samples.push_back(std::uint16_t(index));
                const std::uint32_t colour = image.palette[index];
                const std::uint32_t alpha = index < image.paletteAlpha.size() ? image.paletteAlpha[index] : 255;
                expected.push_back(Over(colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF, alpha));
            }
        return;
    }
    // PNG colour types are bit flags. Palette pictures carry the colour bit as well, so they must
    // have returned before this point.
    const bool grey = !(c.colorType & PNG_COLOR_MASK_COLOR);
    const bool alpha = c.colorType & PNG_COLOR_MASK_ALPHA;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // 8-bit values; a 16-bit sample v * 257 stands for exactly v.
            std::uint32_t channels[4] = {std::uint32_t(x * 50), std::uint32_t(y * 100), std::uint32_t(x * 20 + y * 30),
                                         std::uint32_t((x * 60 + y * 70) % 256)};
            if (grey) {
                // Grey levels count in units of the depth and wrap at its maximum. At 2 bits,
                // level 2 is expected as 2 × 255 / 3 = 170; 1, 3 and 15 all divide 255, so no
                // rounding creeps in. From 8 bits up, the factor 37 spreads the small levels
                // apart.
                const std::uint32_t level = std::uint32_t(x + 2 * y) % (std::min(top, 255u) + 1);
                channels[0] = c.depth >= 8 ? (level * 37) % 256 : level * 255 / top;
                channels[1] = channels[2] = channels[0];
            }
            const std::uint32_t a = alpha ? channels[3] : 255;
            // Turns an 8-bit value back into a sample. At 16 bits, 50 becomes 12850, or 0x3232,
            // the byte repeated; below 8 bits, 170 at depth 2 returns to 170 × 3 / 255 = 2. Only
            // the first channel is levelled, as just grey reaches those depths here.
            const auto put = [&](std::uint32_t value8, bool levelled) {
                if (c.depth == 16)
                    image.samples.push_back(std::uint16_t(value8 * 257));
                else if (levelled && c.depth < 8)
                    image.samples.push_back(std::uint16_t(value8 * top / 255));
                else
                    image.samples.push_back(std::uint16_t(value8));
            };
            put(channels[0], true);
            if (!grey) {
                put(channels[1], false);
                put(channels[2], false);
            }
            if (alpha)
                put(a, false);
            expected.push_back(Over(channels[0], channels[1], channels[2], a));
        }
}

TEST(PictureDecoder, PngOfEveryColourTypeAndDepth)
{
    // Depths below 8 appear only with grey and palette, the types PNG allows them for. The last
    // three repeat earlier kinds in interlaced form.
    const PngCase cases[] = {
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false},       {"grey 2", PNG_COLOR_TYPE_GRAY, 2, false},
        {"grey 4", PNG_COLOR_TYPE_GRAY, 4, false},       {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false},     {"grey alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
        {"grey alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
        {"RGB 8", PNG_COLOR_TYPE_RGB, 8, false},         {"RGB 16", PNG_COLOR_TYPE_RGB, 16, false},
        {"RGBA 8", PNG_COLOR_TYPE_RGBA, 8, false},       {"RGBA 16", PNG_COLOR_TYPE_RGBA, 16, false},
        {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, false}, {"palette 2", PNG_COLOR_TYPE_PALETTE, 2, false},
        {"palette 4", PNG_COLOR_TYPE_PALETTE, 4, false}, {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false},
        {"RGBA 8 interlaced", PNG_COLOR_TYPE_RGBA, 8, true},
        {"palette 2 interlaced", PNG_COLOR_TYPE_PALETTE, 2, true},
        {"grey 16 interlaced", PNG_COLOR_TYPE_GRAY, 16, true},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        pyrelux_tools::PngImage image;
        Pixels expected;
        MakePngPicture(c, image, expected);
        const Decoded d = Decode(pyrelux_tools::EncodePng(image));
        EXPECT_EQ(d.format, PictureFormat::kPng);
        ExpectPixels(d, kWidth, kHeight, expected);
    }
}

// ---- JPEG: kinds of file and the orientations ----------------------------------------

// 24 × 16 in 8 × 8 blocks of flat colour, which JPEG keeps within a step or two.
constexpr int kJpegWidth = 24;
constexpr int kJpegHeight = 16;
// The four corner blocks differ in colour, so a turned or mirrored picture can be told from the
// stored one.
const std::uint32_t kBlocks[2][3] = {{Rgb(220, 30, 30), Rgb(128, 128, 128), Rgb(30, 200, 40)},
                                     {Rgb(30, 40, 210), Rgb(128, 128, 128), Rgb(240, 230, 20)}};

// Valid for x below 24 and y below 16: (17, 9) falls in row 1, column 2.
std::uint32_t BlockAt(int x, int y) { return kBlocks[y / 8][x / 8]; }

std::vector<std::uint8_t> RgbSamples()
{
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < kJpegHeight; ++y)
        for (int x = 0; x < kJpegWidth; ++x)
            for (int shift : {16, 8, 0})
                samples.push_back(std::uint8_t(BlockAt(x, y) >> shift));
    return samples;
}

// Grey output repeats the red channel, matching the grey samples the JPEG test takes from the same
// bytes.
Pixels Blocks(bool grey)
{
    Pixels pixels;
    for (int y = 0; y < kJpegHeight; ++y)
        for (int x = 0; x < kJpegWidth; ++x) {
            const std::uint32_t c = BlockAt(x, y);
            pixels.push_back(grey ? Rgb((c >> 16) & 0xFF, (c >> 16) & 0xFF, (c >> 16) & 0xFF) : c);
        }
    return pixels;
}

TEST(PictureDecoder, JpegBaselineProgressiveGreyAndCmyk)
{
    const std::vector<std::uint8_t> rgb = RgbSamples();
    std::vector<std::uint8_t> grey, cmyk;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        grey.push_back(rgb[i]);
        // Adobe's inverted CMYK without black ink: each of C, M, Y stores what is left of R, G, B.
        for (std::size_t k = 0; k < 3; ++k)
            cmyk.push_back(rgb[i + k]);
        // In the inverted form 255 means no black ink, so the colour survives unchanged.
        cmyk.push_back(255);
    }
    const struct {
        const char* name;
        Bytes file;
        bool grey;
    } cases[] = {
        {"baseline", pyrelux_tools::EncodeJpeg(kJpegWidth, kJpegHeight, 3, rgb, false), false},
        {"progressive", pyrelux_tools::EncodeJpeg(kJpegWidth, kJpegHeight, 3, rgb, true), false},
        {"grey", pyrelux_tools::EncodeJpeg(kJpegWidth, kJpegHeight, 1, grey, false), true},
        {"CMYK", pyrelux_tools::EncodeJpeg(kJpegWidth, kJpegHeight, 4, cmyk, false), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // JPEG is lossy, so each channel may be off by up to 4.
        ExpectPixels(Decode(c.file), kJpegWidth, kJpegHeight, Blocks(c.grey), 4);
    }
}

TEST(PictureDecoder, JpegTurnsAsItsOrientationSays)
{
    enum Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };
    // Where the stored top-left, top-right and bottom-left blocks are seen, by the EXIF
    // meaning of each value: 2 mirrored, 3 half a turn, 6 a quarter turn clockwise, ...
    const struct {
        int orientation;
        Corner topLeft, topRight, bottomLeft;
    } cases[] = {
        {1, kTopLeft, kTopRight, kBottomLeft},     {2, kTopRight, kTopLeft, kBottomRight},
        {3, kBottomRight, kBottomLeft, kTopRight}, {4, kBottomLeft, kBottomRight, kTopLeft},
        {5, kTopLeft, kBottomLeft, kTopRight},     {6, kTopRight, kBottomRight, kTopLeft},
        {7, kBottomRight, kTopRight, kBottomLeft}, {8, kBottomLeft, kTopLeft, kBottomRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        const Decoded d = Decode(pyrelux_tools::EncodeJpeg(kJpegWidth, kJpegHeight, 3, RgbSamples(), false,
                                                           c.orientation));
        ASSERT_TRUE(d.ok);
        // Values 5 to 8 exchange the axes, so the 24 × 16 picture comes out as 16 × 24.
        const bool swapped = c.orientation >= 5;
        const int width = swapped ? kJpegHeight : kJpegWidth, height = swapped ? kJpegWidth : kJpegHeight;
        ASSERT_EQ(d.picture.width, width);
        ASSERT_EQ(d.picture.height, height);
        // Samples two pixels in from the edges, well within a corner block: x is 2 or 21 at width
        // 24, and 2 or 13 at width 16.
        const auto at = [&](Corner corner) {
            const int x = corner == kTopLeft || corner == kBottomLeft ? 2 : width - 3;
            const int y = corner == kTopLeft || corner == kTopRight ? 2 : height - 3;
            return d.picture.pixels[std::size_t(y * width + x)];
        };
        const auto near = [](std::uint32_t a, std::uint32_t b) {
            for (int shift : {0, 8, 16})
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 4)
                    return false;
            return true;
        };
        // Three corners settle the orientation: no two of the eight cases place all three alike.
        EXPECT_TRUE(near(at(c.topLeft), kBlocks[0][0])) << std::hex << at(c.topLeft);
        EXPECT_TRUE(near(at(c.topRight), kBlocks[0][2])) << std::hex << at(c.topRight);
        EXPECT_TRUE(near(at(c.bottomLeft), kBlocks[1][0])) << std::hex << at(c.bottomLeft);
    }
}

// ---- WebP and GIF ---------------------------------------------------------------------

TEST(PictureDecoder, WebpLosslessAndLossyWithAlphaOverBlack)
{
    // Lossless keeps every pixel; lossy keeps one flat colour close, and its alpha exact.
    for (bool lossless : {true, false}) {
        SCOPED_TRACE(lossless ? "lossless" : "lossy");
        std::vector<std::uint8_t> rgba;
        Pixels expected;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const std::uint32_t r = lossless ? std::uint32_t(x * 15) : 240, g = lossless ? std::uint32_t(y * 13) : 200;
                // Alpha differs by quadrant: 255 and 128 above, 0 and 64 below. At 64 the flat
                // colour (240, 200, 100) becomes (60, 50, 25).
                const std::uint32_t b = 100, a = x < 8 ? (y < 8 ? 255 : 0) : (y < 8 ? 128 : 64);
                rgba.insert(rgba.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)});
                expected.push_back(Over(r, g, b, a));
            }
        ExpectPixels(Decode(pyrelux_tools::EncodeWebp(16, 16, rgba, lossless)), 16, 16, expected, lossless ? 0 : 6);
    }
}

TEST(PictureDecoder, GifFirstFrameOnItsScreenWithTransparencyBlack)
{
    const std::vector<std::uint32_t> palette = {Rgb(10, 20, 30), Rgb(250, 0, 0), Rgb(0, 250, 0), Rgb(0, 0, 250)};
    // The frame is 4 × 9 at (1, 1), so it leaves the screen's top row and both side columns bare;
    // index 2 is transparent.
    pyrelux_tools::GifFrame first{1, 1, 4, 9, false, {}, 2};
    for (int i = 0; i < 4 * 9; ++i)
        first.indices.push_back(std::uint8_t(i % 4));
    // Covers the whole screen in opaque red, so its pixels would show at once if decoding went
    // past the first frame.
    pyrelux_tools::GifFrame second{0, 0, 6, 10, false, std::vector<std::uint8_t>(60, 1), -1};
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "progressive rows");
        first.interlaced = interlaced;
        Pixels expected(6 * 10, 0);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 4; ++x) {
                const int index = (y * 4 + x) % 4;
                // The frame's (0, 0) lands on screen offset 1 × 6 + 1 = 7. The index works out to
                // x, so screen column 3 is the transparent one.
                expected[std::size_t((y + 1) * 6 + x + 1)] = index == 2 ? 0 : palette[std::size_t(index)];
            }
        ExpectPixels(Decode(pyrelux_tools::EncodeGif(6, 10, palette, {first, second})), 6, 10, expected);
    }
}

// ---- Refusals -------------------------------------------------------------------------

// Crafted headers claiming huge pictures; each is refused from its sides alone.
Bytes HugePng()
{
    // Signature, IHDR length 13, "IHDR", width 100000, height 100000, 8-bit RGB, CRC (unchecked).
    return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 1, 0x86, 0xA0,
            0, 1, 0x86, 0xA0, 8, 2, 0, 0, 0, 0, 0, 0, 0};
}

// The bytes 0x5F 0xEA 0x00 read as 59999, one less than the side. Nothing follows the chunk, so
// there is no image data.
Bytes HugeWebp()
{
    // RIFF, size, WEBP, "VP8X" chunk of 10: flags (4), canvas width - 1 and height - 1
    // (3 each, little-endian): 60000 × 60000, as large as the format's own reader lets pass.
    return {'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0,
            0, 0, 0, 0, 0x5F, 0xEA, 0x00, 0x5F, 0xEA, 0x00};
}

// JPEG stores its sizes high byte first, height before width. The data ends with the frame header.
Bytes HugeJpeg()
{
    // SOI, SOF0 of length 17: precision 8, height 65535, width 65535, three components.
    return {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0xFF, 0xFF, 0xFF, 0xFF, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1};
}

Bytes HugeGif()
{
    // GIF89a, screen 65535 × 65535, no palette, background 0, aspect 0, then the trailer.
    return {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x3B};
}

TEST(PictureDecoder, HugeHeadersAreRefusedBeforeAnythingIsAllocated)
{
    // PNG exceeds both limits. The others keep within 65535 per side and fall on the pixel count:
    // 60000 × 60000 is 3600000000.
    const struct {
        const char* name;
        Bytes file;
        const char* reason;
    } cases[] = {
        {"PNG", HugePng(), "too large: 100000 × 100000; the limit is 65535 per side and 33554432 pixels"},
        {"WebP", HugeWebp(), "too large: 60000 × 60000; the limit is 65535 per side and 33554432 pixels"},
        {"JPEG", HugeJpeg(), "too large: 65535 × 65535; the limit is 65535 per side and 33554432 pixels"},
        {"GIF", HugeGif(), "too large: 65535 × 65535; the limit is 65535 per side and 33554432 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d;
        std::size_t allocations = 0;
        {
            // The watch lives just around the decoder call, and its count is copied out before the
            // checks, which may allocate memory of their own.
            testing_support::AllocationWatch watch;
            d.ok = DecodePicture(c.file.data(), c.file.size(), d.picture, d.verdict, &d.format);
            allocations = watch.Count();
        }
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(d.verdict.fault, BmpFault::kTooLarge);
        EXPECT_EQ(DescribePictureVerdict(d.format, d.verdict), c.reason);
        EXPECT_TRUE(d.picture.pixels.empty());
    }
}

TEST(PictureDecoder, UnknownBytesAreNotAPictureAndBmpStaysWithItsOwnReader)
{
    // Starts with GIF but lacks the version digits, so three matching letters must not be enough.
    const std::string text = "GIF is a word, not a file";
    const Decoded d = Decode(Bytes(text.begin(), text.end()));
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(DescribePictureVerdict(d.format, d.verdict), "not a picture file");
    // A PNG signature inside a file named .bmp, or a BMP of any name: the bytes decide.
    const Bytes bmp = testing_support::MakeBmp24(2, 1, {Rgb(1, 2, 3), Rgb(4, 5, 6)});
    const Decoded b = Decode(bmp);
    EXPECT_EQ(b.format, PictureFormat::kBmp);
    ExpectPixels(b, 2, 1, {Rgb(1, 2, 3), Rgb(4, 5, 6)});
}

// Every prefix of a small file of each format, from a buffer of exactly that size: each
// is refused or read as far as it goes, and a picture read describes exactly its pixels.
TEST(PictureDecoder, TruncatedFilesAreRefusedOrReadAsFarAsTheyGo)
{
    pyrelux_tools::PngImage image;
    Pixels ignored;
    MakePngPicture({"", PNG_COLOR_TYPE_RGBA, 8, true}, image, ignored);
    std::vector<std::uint8_t> rgba(16 * 16 * 4, 0x80);
    pyrelux_tools::GifFrame frame{0, 0, 6, 10, true, std::vector<std::uint8_t>(60, 1), 0};
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"PNG", pyrelux_tools::EncodePng(image)},
        {"JPEG", pyrelux_tools::EncodeJpeg(kJpegWidth, kJpegHeight, 3, RgbSamples(), true, 6)},
        {"WebP lossless", pyrelux_tools::EncodeWebp(16, 16, rgba, true)},
        {"WebP lossy", pyrelux_tools::EncodeWebp(16, 16, rgba, false)},
        {"GIF", pyrelux_tools::EncodeGif(6, 10, {0, Rgb(9, 9, 9)}, {frame})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An encoder that failed and returned nothing would otherwise let the loop pass without
        // testing anything.
        ASSERT_GT(c.file.size(), 20u);
        for (std::size_t size = 0; size < c.file.size(); ++size) {
            // A copy, not a shorter length over the full file, because there the bytes past the
            // cut would still be readable and an overrun could go unnoticed.
            const Bytes prefix(c.file.begin(), c.file.begin() + std::ptrdiff_t(size));
            const Decoded d = Decode(prefix);
            // A refusal must leave no partial pixels behind.
            if (d.ok)
                EXPECT_EQ(d.picture.pixels.size(), std::size_t(d.picture.width) * std::size_t(d.picture.height));
            else
                EXPECT_TRUE(d.picture.pixels.empty()) << size;
        }
    }
}

} // namespace
