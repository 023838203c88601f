#include "app/WindowUtilities.h"

#include "platform/dialogs/CommonDialogs.h"

#include <cstring>
#include <filesystem>
#include <new>
#include <string>

RECT GetWindowRectOf(HWND window)
{
    RECT rect{};
    if (!GetWindowRect(window, &rect))
        return {0, 0, 0, 0};
    return rect;
}

SIZE GetWindowSizeOf(HWND window)
{
    const RECT rect = GetWindowRectOf(window);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

CString GetWindowTextOf(HWND window)
{
    // Large enough for any window text here; doubling past it would overflow.
    constexpr int kLargestBuffer = 1 << 30;
    int size = 2;
    for (;;) {
        char* buffer = new (std::nothrow) char[std::size_t(size)];
        if (!buffer) {
            SetLastError(ERROR_OUTOFMEMORY);
            return CString();
        }
        buffer[0] = 0;
        SetLastError(ERROR_SUCCESS);
        const int length = GetWindowTextA(window, buffer, size);
        const DWORD error = GetLastError();
        // A text of exactly size - 1 characters may have been cut: try a larger buffer.
        if (length == 0 || length < size - 1) {
            CString result(buffer);
            delete[] buffer;
            SetLastError(error);
            return result;
        }
        delete[] buffer;
        if (size >= kLargestBuffer) {
            SetLastError(ERROR_OUTOFMEMORY);
            return CString();
        }
        size *= 2;
    }
}

namespace {

// Where the next "Open Image" starts instead of the current folder, once.
std::string& NextImageFolder()
{
    static std::string s_folder;
    return s_folder;
}

} // namespace

void SetNextImageFolder(const char* picturePath)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(picturePath, error);
    NextImageFolder() = error ? std::string() : absolute.parent_path().string();
}

CString OpenImageDialog(HWND owner)
{
    // Pairs of description and patterns, each ended by a zero, the list by another. The
    // patterns name the formats LoadImage reads; it tells them apart by their bytes.
    static const char kFilter[] = "All pictures\0*.bmp;*.dib;*.png;*.jpg;*.jpeg;*.jpe;*.webp;*.gif\0"
                                  "Windows Bitmap (*.bmp)\0*.bmp;*.dib\0"
                                  "PNG (*.png)\0*.png\0"
                                  "JPEG (*.jpg, *.jpeg)\0*.jpg;*.jpeg;*.jpe\0"
                                  "WebP (*.webp)\0*.webp\0"
                                  "GIF (*.gif)\0*.gif\0";
    char filter[sizeof kFilter + 1] = {};
    std::memcpy(filter, kFilter, sizeof kFilter);

    char file[kImagePathBuffer] = {};
    char initialDir[kImagePathBuffer] = {};
    if (NextImageFolder().empty() || NextImageFolder().size() >= kImagePathBuffer)
        GetCurrentDirectoryA(kImagePathBuffer, initialDir);
    else
        std::memcpy(initialDir, NextImageFolder().c_str(), NextImageFolder().size() + 1);
    NextImageFolder().clear();

    OPENFILENAMEA request{};
    request.lStructSize = kOpenFileNameSizeOriginal;
    request.hwndOwner = owner;
    request.hInstance = nullptr;
    request.lpstrFilter = filter;
    request.nFilterIndex = 0;
    request.lpstrFile = file;
    request.nMaxFile = kImagePathBuffer;
    request.lpstrInitialDir = initialDir;
    request.lpstrTitle = "Open Image";
    request.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES;
    if (!GetOpenFileNameA(&request))
        return CString();
    return CString(file);
}
