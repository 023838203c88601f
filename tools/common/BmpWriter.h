#pragma once
// Writes plain 24-bit bottom-up BMP files of 0x00RRGGBB pixel words, top row first, whole
// or not at all (see SafeFile.h).

#include <cstdint>
#include <string>
#include <vector>

namespace pyrelux_tools {

std::vector<std::uint8_t> EncodeBmp24(int width, int height, const std::vector<std::uint32_t>& pixels);
bool WriteBmp24(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);

} // namespace pyrelux_tools
