#pragma once
// Shared helpers of the test programs: files, PNG pictures, exact image comparison and
// crafted file fixtures.

#include <cstdint>
#include <source_location>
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

// Compares two pictures of 0x00RRGGBB words, top row first, word for word. On a mismatch it
// fails at the caller's line, names the first differing pixel and how many differ, and
// writes <name>-actual.png and <name>-expected.png into $TEST_OUTPUT_DIR (named after the
// test as well) or else into the test's temporary folder.
bool ExpectSameImage(const std::vector<std::uint32_t>& actual, const std::vector<std::uint32_t>& expected, int width,
                     int height, const std::string& name,
                     std::source_location where = std::source_location::current());

// Little-endian byte builders for crafted file fixtures.
void PutU16(std::vector<std::uint8_t>& bytes, std::uint16_t value);
void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value);

// A plain 24-bit bottom-up BMP of 0x00RRGGBB pixels, top row first in `pixels`.
std::vector<std::uint8_t> MakeBmp24(int width, int height, const std::vector<std::uint32_t>& pixels);
void WriteBmp24(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);

} // namespace testing_support
