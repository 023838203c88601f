#pragma once
// The common dialogs: "Open" for a file, the colour dialog, and the message box. Each is a
// modal top-level window owned by its caller, run by a nested modal loop, so the owner's
// timers and painting go on while it is open.

#include "platform/user/User.h"

// Open-file request. The program fills lStructSize with 88, the size of the whole record
// on the platform it was written for; that and this platform's own size are accepted.
struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;       // pairs of zero-terminated description and pattern, ended by an empty one
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;       // 1-based; 0 takes the first filter
    LPSTR lpstrFile;          // receives the full path of the chosen file
    DWORD nMaxFile;           // bytes in lpstrFile, zero included
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;   // null or empty: the current directory
    LPCSTR lpstrTitle;        // null: "Open"
    DWORD Flags;
    WORD nFileOffset;         // offset of the file name in lpstrFile
    WORD nFileExtension;      // offset of the extension in lpstrFile (0 when none)
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
constexpr DWORD kOpenFileNameSizeOriginal = 88;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;

// Colour request. The program fills lStructSize with 36; that and this platform's own size
// are accepted.
struct CHOOSECOLORA {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;       // in: the start colour with CC_RGBINIT; out: the chosen one
    COLORREF* lpCustColors;   // 16 custom colours, read and written
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
constexpr DWORD kChooseColorSizeOriginal = 36;

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

// Causes of the last common-dialog failure, for CommDlgExtendedError.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

BOOL GetOpenFileNameA(OPENFILENAMEA* request);
BOOL ChooseColorA(CHOOSECOLORA* request);
// 0 after a success or a cancel; the cause after a failure.
DWORD CommDlgExtendedError();

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
// A modal message with an OK button; returns IDOK.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace platform::dialogs {

// Sets what CommDlgExtendedError reports.
void SetCommonDialogError(DWORD code);

} // namespace platform::dialogs
