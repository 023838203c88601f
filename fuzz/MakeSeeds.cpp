// make-picture-seeds FOLDER: small files of each picture format and kind, made with each
// format's own encoder, to start the picture reader's fuzzing from.

#include "tools/common/PictureEncoders.h"
#include "tools/common/SafeFile.h"

#include <png.h>

#include <cstdio>
#include <string>

namespace {

using namespace pyrelux_tools;

// Each seed is written whole or not at all, and a failure says which file and why.
bool Save(const std::string& path, const Bytes& bytes)
{
    // An encoder that returned no bytes stops here, before WriteFileSafely runs, so an empty seed
    // is never written.
    const bool written = !bytes.empty() && WriteFileSafely(path, [&bytes](std::FILE* file) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
    // LastWriteError is asked only when a write was tried; with no bytes it would have nothing to
    // say about this file.
    if (!written)
        std::fprintf(stderr, "make-picture-seeds: cannot write %s: %s\n", path.c_str(),
                     bytes.empty() ? "the encoder made nothing" : LastWriteError().c_str());
    return written;
}

} // namespace

// Exits with 2 for a wrong command line, 1 if any seed failed and 0 once all are written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    // PNG ties depth to colour type: 1 bit suits grey or palette only, while alpha and RGB need 8
    // or 16.
    const struct {
        const char* name;
        int colorType, depth;
        bool interlaced;
    } pngs[] = {{"grey1", PNG_COLOR_TYPE_GRAY, 1, false},      {"grey16", PNG_COLOR_TYPE_GRAY, 16, true},
                {"greyalpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false}, {"rgb", PNG_COLOR_TYPE_RGB, 8, true},
                {"rgba16", PNG_COLOR_TYPE_RGBA, 16, false},    {"palette4", PNG_COLOR_TYPE_PALETTE, 4, false}};
    for (const auto& c : pngs) {
        PngImage image{6, 5, c.colorType, c.depth, c.interlaced, {}, {}, {}};
        // A palette pixel is a single index, so it counts as one channel like grey.
        const int channels = c.colorType == PNG_COLOR_TYPE_GRAY || c.colorType == PNG_COLOR_TYPE_PALETTE ? 1
                             : c.colorType == PNG_COLOR_TYPE_GRAY_ALPHA                                ? 2
                             : c.colorType == PNG_COLOR_TYPE_RGB                                       ? 3
                                                                                                       : 4;
        // One element per sample, even below 8 bits; the remainder keeps each within its depth. At
        // depth 4 the run starts 0, 5, 10, 15, 4.
        for (int i = 0; i < 6 * 5 * channels; ++i)
            image.samples.push_back(std::uint16_t((i * 37) % (1 << c.depth)));
        // Depth 4 gives indices 0 to 15, so 16 colours cover every sample.
        if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
            for (int i = 0; i < 16; ++i)
                image.palette.push_back(std::uint32_t(i * 0x0F0F0F));
            // PNG lets this table be shorter than the palette; colours past its end are opaque.
            image.paletteAlpha = {0, 128};
        }
        // Save stands left of &&, so later seeds are still tried after a failure.
        ok = Save(dir + "/" + c.name + ".png", EncodePng(image)) && ok;
    }
    std::vector<std::uint8_t> samples;
    // Sized for the largest use, four channels: 1024 bytes. Values wrap at 256, so i = 37 gives
    // 259, stored as 3.
    for (int i = 0; i < 16 * 16 * 4; ++i)
        samples.push_back(std::uint8_t(i * 7));
    ok = Save(dir + "/baseline.jpg", EncodeJpeg(16, 16, 3, samples, false)) && ok;
    ok = Save(dir + "/progressive-turned.jpg", EncodeJpeg(16, 16, 3, samples, true, 6)) && ok;
    ok = Save(dir + "/grey.jpg", EncodeJpeg(16, 16, 1, samples, false)) && ok;
    ok = Save(dir + "/cmyk.jpg", EncodeJpeg(16, 16, 4, samples, false, 3)) && ok;
    ok = Save(dir + "/lossless.webp", EncodeWebp(16, 16, samples, true)) && ok;
    ok = Save(dir + "/lossy.webp", EncodeWebp(16, 16, samples, false)) && ok;
    GifFrame frame{1, 2, 6, 9, true, std::vector<std::uint8_t>(54, 0), 1};
    // Indices 0 to 3 match the four colours handed to EncodeGif.
    for (std::size_t i = 0; i < frame.indices.size(); ++i)
        frame.indices[i] = std::uint8_t(i % 4);
    ok = Save(dir + "/interlaced.gif", EncodeGif(8, 12, {0, 0xFF0000, 0x00FF00, 0x0000FF}, {frame, frame})) && ok;
    if (!ok)
        std::fprintf(stderr, "%s: cannot write every seed in %s\n", argv[0], dir.c_str());
    return ok ? 0 : 1;
}
