#pragma once
// Window helpers the dialog's handlers share.

#include "platform/framework/String.h"
#include "platform/user/User.h"

// The window's rectangle on the screen; all zeros when it cannot be read.
RECT GetWindowRectOf(HWND window);
// Width and height of GetWindowRectOf; 0 × 0 on failure.
SIZE GetWindowSizeOf(HWND window);
// The window's whole text, read into a buffer that doubles until the text fits. The
// thread's last error tells an empty text (0) from a failure.
CString GetWindowTextOf(HWND window);
// Asks for a picture file in the "Open Image" dialog; the full path, or empty.
CString OpenImageDialog(HWND owner);
// The next "Open Image" starts in the folder of this picture instead of the current one.
void SetNextImageFolder(const char* picturePath);

// Path buffers of the "Open Image" request: the longest path of this platform.
constexpr DWORD kImagePathBuffer = 4096;
