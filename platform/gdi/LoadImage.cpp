#include "platform/gdi/BmpDecoder.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace platform::gdi {

namespace {

// More than the largest picture the decoder accepts can occupy, with room for padding.
constexpr long kMaxBmpFileBytes = 1l << 30;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& bytes)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file.get());
    if (size < 0 || size > kMaxBmpFileBytes || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    try {
        bytes.resize(std::size_t(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

HBITMAP LoadBitmapFile(const char* path)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    DecodedBmp decoded;
    if (!DecodeBmp(bytes.data(), bytes.size(), decoded)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    bytes = {};
    auto bitmap = Bitmap::Create(decoded.width, decoded.height, false, false, false);
    if (!bitmap) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    for (int y = 0; y < decoded.height; ++y)
        std::copy_n(decoded.pixels.begin() + std::ptrdiff_t(y) * decoded.width, decoded.width, bitmap->Row(y));
    return static_cast<HBITMAP>(AddObject(ObjectKind::Bitmap, std::move(bitmap)));
}

} // namespace

} // namespace platform::gdi

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT flags)
{
    // Only bitmap files are loaded here; resources belong to the window layer.
    if (instance || !name || type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return platform::gdi::LoadBitmapFile(name);
}
