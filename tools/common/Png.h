#pragma once
// PNG and PPM files of 0x00RRGGBB pixel words, top row first. Files are written whole or
// not at all (see SafeFile.h); LastWriteError() there says why one was not.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pyrelux_tools {

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);
// With alpha: pixels 0xAARRGGBB.
bool WritePngWithAlpha(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);
// Reads the colour channels of any PNG; alpha, when asked for, separately.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels,
             std::vector<std::uint8_t>* alpha = nullptr);
// Binary PPM (P6), ready for video tools.
bool WritePpm(std::FILE* out, int width, int height, const std::vector<std::uint32_t>& pixels);
bool WritePpmFile(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);

} // namespace pyrelux_tools
