// GIF through giflib: the first frame, placed on the logical screen, whose other pixels
// and the frame's transparent ones are black.

#include "platform/gdi/PictureFormat.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace platform::gdi {

namespace {

struct GifSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

int ReadFromMemory(GifFileType* file, GifByteType* target, int length)
{
    auto* source = static_cast<GifSource*>(file->UserData);
    const std::size_t count = std::min(std::size_t(std::max(length, 0)), source->size - source->at);
    std::memcpy(target, source->data + source->at, count);
    source->at += count;
    return int(count);
}

class GifFile {
public:
    explicit GifFile(GifSource& source)
    {
        int error = 0;
        m_file = DGifOpen(&source, &ReadFromMemory, &error);
    }
    ~GifFile()
    {
        if (m_file)
            DGifCloseFile(m_file, nullptr);
    }
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;
    GifFileType* Get() const { return m_file; }

private:
    GifFileType* m_file = nullptr;
};

// Skips extensions up to the first image descriptor, noting the transparent index.
// False when the file ends or breaks first.
bool FindFirstFrame(GifFileType* file, int& transparent)
{
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(file, &type) != GIF_OK || type == TERMINATE_RECORD_TYPE)
            return false;
        if (type == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(file) == GIF_OK;
        if (type != EXTENSION_RECORD_TYPE)
            continue;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(file, &code, &block) != GIF_OK)
            return false;
        if (code == GRAPHICS_EXT_FUNC_CODE && block) {
            GraphicsControlBlock control{};
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
        }
        while (block) {
            if (DGifGetExtensionNext(file, &block) != GIF_OK)
                return false;
        }
    }
}

// The frame's rows in the order they are stored: interlaced ones come in four passes.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            rows.push_back(y);
    return rows;
}

} // namespace

bool DecodeGif(const std::uint8_t* data, std::size_t size, DecodedBmp& out, BmpVerdict& verdict)
{
    // Signature (6), then the logical screen: width (2), height (2), little-endian.
    if (size < 13)
        return picture::Refuse(verdict, BmpFault::kDamaged, "no header");
    if (!picture::CheckSides(picture::Little16(data + 6), picture::Little16(data + 8), verdict))
        return false;
    GifSource source{data, size, 0};
    const GifFile file(source);
    GifFileType* gif = file.Get();
    if (!gif)
        return picture::Refuse(verdict, BmpFault::kDamaged, "no header");
    int transparent = NO_TRANSPARENT_COLOR;
    if (!FindFirstFrame(gif, transparent))
        return picture::Refuse(verdict, BmpFault::kDamaged, "no picture in it");
    const GifImageDesc& frame = gif->Image;
    // The frame itself is decoded whole, so it is held to the limits too.
    if (!picture::CheckSides(frame.Width, frame.Height, verdict))
        return false;
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours || !colours->Colors)
        return picture::Refuse(verdict, BmpFault::kDamaged, "no colour table");
    std::vector<GifPixelType> line;
    std::vector<int> rows;
    try {
        line.resize(std::size_t(frame.Width));
        rows = RowOrder(frame.Height, frame.Interlace);
    } catch (const std::bad_alloc&) {
        return picture::Refuse(verdict, BmpFault::kOutOfMemory);
    }
    if (!picture::Allocate(out, gif->SWidth, gif->SHeight, verdict))
        return false;
    // A file that ends early keeps the rows read so far.
    for (int row : rows) {
        if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK)
            break;
        const std::int64_t y = std::int64_t(frame.Top) + row;
        if (y >= out.height)
            continue;
        for (int x = 0; x < frame.Width; ++x) {
            const std::int64_t toX = std::int64_t(frame.Left) + x;
            const int index = line[std::size_t(x)];
            if (toX >= out.width || index == transparent || index >= colours->ColorCount)
                continue;
            const GifColorType& c = colours->Colors[index];
            out.pixels[std::size_t(y) * std::size_t(out.width) + std::size_t(toX)] =
                picture::OverBlack(c.Red, c.Green, c.Blue, 255);
        }
    }
    return true;
}

} // namespace platform::gdi
