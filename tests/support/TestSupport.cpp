/*
 * Gives tests their scratch folders, file access, picture comparison and byte builders. The name
 * of the running test is the key to where files go: TempDir builds its folder from it, and a
 * failed ExpectSameImage puts it in the file names when an output folder is set. PNG and BMP work
 * is passed on to the shared tools code.
 */
#include "tests/support/TestSupport.h"

#include "tools/common/BmpWriter.h"
#include "tools/common/Png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <iterator>

namespace testing_support {

namespace {

// "Suite.Test", fit for a file name.
std::string CurrentTestName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no test info, and a fixed name is used instead.
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "pyrelux";
    // Parameterised tests have slashes in their names, which would otherwise become extra folder
    // levels.
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
}

} // namespace

std::string TempDir()
{
    const std::string name = CurrentTestName();
    // The process number keeps test programs that run at the same time out of each other's
    // folders.
    auto dir = std::filesystem::temp_directory_path() / ("pyrelux-test-" + std::to_string(::getpid())) / name;
    // A process of an earlier run may have had the same number: what it left is cleared at
    // this test's first call, so that no file of it gets in the way (a pipe, a link).
    static std::set<std::string> s_cleared;
    // True only for the first call with this folder, so later calls in the same test keep the
    // files already written.
    if (s_cleared.insert(dir.string()).second) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // Unlike the removal above, this throws if the folder cannot be made.
    std::filesystem::create_directories(dir);
    return dir.string();
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty result, the same as an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TestDataDir()
{
#ifdef PYRELUX_TESTDATA
    if (std::filesystem::is_directory(PYRELUX_TESTDATA))
        return PYRELUX_TESTDATA;
#endif
    return "";
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    return pyrelux_tools::WritePng(path, width, height, pixels);
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels,
             std::vector<std::uint8_t>* alpha)
{
    return pyrelux_tools::ReadPng(path, width, height, pixels, alpha);
}

namespace {

// Where the pictures of a failed comparison go, as a path prefix.
std::string FailureImagePrefix(const std::string& name)
{
    // An empty value counts as unset.
    if (const char* dir = std::getenv("TEST_OUTPUT_DIR"); dir && *dir) {
        std::filesystem::create_directories(dir);
        // This folder is shared between tests, so the test's name goes into the file name; in
        // TempDir it is already the folder.
        return (std::filesystem::path(dir) / (CurrentTestName() + "-" + name)).string();
    }
    return TempDir() + "/" + name;
}

std::string Word(std::uint32_t word)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(word));
    return text;
}

} // namespace

bool ExpectSameImage(const std::vector<std::uint32_t>& actual, const std::vector<std::uint32_t>& expected, int width,
                     int height, const std::string& name, std::source_location where)
{
    // Widened before multiplying, so a large picture does not overflow int. A width or height of
    // zero or less means zero pixels, and two empty lists then compare as equal.
    const std::size_t size = width > 0 && height > 0 ? std::size_t(width) * std::size_t(height) : 0;
    // Must come first: the loop below indexes both lists up to `size`.
    if (actual.size() != size || expected.size() != size) {
        ADD_FAILURE_AT(where.file_name(), int(where.line()))
            << name << ": a " << width << " x " << height << " picture holds " << size << " pixels; actual has "
            << actual.size() << ", expected " << expected.size();
        return false;
    }
    // Starts above every valid index, so the first difference found always replaces it.
    std::size_t first = size, differing = 0;
    for (std::size_t i = 0; i < size; ++i)
        if (actual[i] != expected[i]) {
            first = std::min(first, i);
            ++differing;
        }
    if (!differing)
        return true;
    const std::string prefix = FailureImagePrefix(name);
    // The second picture is tried only if the first was written; the message then names the files
    // only when both exist.
    const bool written = WritePng(prefix + "-actual.png", width, height, actual) &&
                         WritePng(prefix + "-expected.png", width, height, expected);
    // An index becomes column and row through the width: index 4 in a picture three wide is (1,
    // 1). The width cannot be zero here, since a difference needs at least one pixel.
    ADD_FAILURE_AT(where.file_name(), int(where.line()))
        << name << ": " << differing << " of " << size << " pixels differ; the first at (" << first % std::size_t(width)
        << ", " << first / std::size_t(width) << "): actual " << Word(actual[first]) << ", expected "
        << Word(expected[first]) << "\n"
        << (written ? "  pictures: " + prefix + "-actual.png, " + prefix + "-expected.png"
                    : "  (the pictures could not be written to " + prefix + "-*.png)");
    return false;
}

void PutU16(std::vector<std::uint8_t>& bytes, std::uint16_t value)
{
    // The low byte goes first: 0x1234 is stored as 34 12.
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    // The low half goes first, so 0x11223344 is stored as 44 33 22 11.
    PutU16(bytes, static_cast<std::uint16_t>(value));
    PutU16(bytes, static_cast<std::uint16_t>(value >> 16));
}

std::vector<std::uint8_t> MakeBmp24(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    return pyrelux_tools::EncodeBmp24(width, height, pixels);
}

void WriteBmp24(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    pyrelux_tools::WriteBmp24(path, width, height, pixels);
}

} // namespace testing_support
