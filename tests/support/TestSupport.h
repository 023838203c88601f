#pragma once
// Shared helpers of the test programs: files, PNG pictures and the GDI object count.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A fresh folder for the running test, under the system's temporary folder.
std::string TempDir();
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);

// The shared test data folder (holds bmpsuite/), or "" when it is absent.
std::string TestDataDir();

// PNG pictures as rows of 0x00RRGGBB words, top row first. ReadPng flattens any alpha
// onto nothing: it returns the colour channels as stored, and alpha separately.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels,
             std::vector<std::uint8_t>* alpha = nullptr);

// Little-endian byte builders for crafted file fixtures.
void PutU16(std::vector<std::uint8_t>& bytes, std::uint16_t value);
void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value);

// A plain 24-bit bottom-up BMP of 0x00RRGGBB pixels, top row first in `pixels`.
std::vector<std::uint8_t> MakeBmp24(int width, int height, const std::vector<std::uint32_t>& pixels);
void WriteBmp24(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);

} // namespace testing_support
