/*
 * Defines the scalar types, handles, word-packing helpers, geometry structs and error codes the
 * platform's layers share. DWORD and LONG are fixed at 32 bits even where long has 64, while
 * WPARAM, LPARAM and LRESULT are as wide as a pointer.
 */
#pragma once
// Basic types of the Windows-style platform, with the names and values the program uses.

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = int;
using CHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Handles are opaque typed pointers; their values index the platform's object tables.
#define PYRELUX_DECLARE_HANDLE(name) \
    struct name##__;                 \
    using name = name##__*
// Each handle points to its own incomplete struct, so passing an HDC for an HWND does not compile.
// HGDIOBJ is void*, which takes them all, but the way back needs a cast.
PYRELUX_DECLARE_HANDLE(HWND);
PYRELUX_DECLARE_HANDLE(HDC);
PYRELUX_DECLARE_HANDLE(HBITMAP);
PYRELUX_DECLARE_HANDLE(HBRUSH);
PYRELUX_DECLARE_HANDLE(HFONT);
PYRELUX_DECLARE_HANDLE(HPEN);
PYRELUX_DECLARE_HANDLE(HICON);
PYRELUX_DECLARE_HANDLE(HINSTANCE);
PYRELUX_DECLARE_HANDLE(HMENU);
PYRELUX_DECLARE_HANDLE(HRGN);
#undef PYRELUX_DECLARE_HANDLE
using HANDLE = void*;
using HGDIOBJ = void*;
using HMODULE = HINSTANCE;
using HCURSOR = HICON;

// Red sits in the low byte: RGB(0x12, 0x34, 0x56) is 0x00563412.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// RGB leaves the top byte zero, so no colour it builds equals this.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Both halves come back unsigned: a packed -1 reads as 65535 until cast to a signed 16-bit type.
constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LONG MAKELONG(WORD low, WORD high)
{
    return static_cast<LONG>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
// Going through DWORD keeps the sign from spreading: MAKELPARAM(0, 0xFFFF) is 0xFFFF0000 with
// zeros above, also where LPARAM has 64 bits.
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high))); }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(low, high))); }

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

// Right and bottom lie just outside, so the width is right - left.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

// Last-error codes the program and the platform report.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_OPEN_FAILED = 110;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_OPERATION = 4317;

constexpr DWORD MAX_PATH = 260;
