#include "app/WindowUtilities.h"

#include "platform/dialogs/CommonDialogs.h"

#include <cstring>
#include <new>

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

CString OpenImageDialog(HWND owner)
{
    char filter[256] = {};
    const char description[] = "Windows Bitmap (*.bmp)";
    const char pattern[] = "*.bmp";
    std::memcpy(filter, description, sizeof description);
    std::memcpy(filter + sizeof description, pattern, sizeof pattern);

    char file[kImagePathBuffer] = {};
    char initialDir[kImagePathBuffer] = {};
    GetCurrentDirectoryA(kImagePathBuffer, initialDir);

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
