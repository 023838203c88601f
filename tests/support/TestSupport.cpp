#include "tests/support/TestSupport.h"

#include "tools/common/BmpWriter.h"
#include "tools/common/Png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testing_support {

std::string TempDir()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "pyrelux";
    for (char& c : name)
        if (c == '/')
            c = '_';
    auto dir = std::filesystem::temp_directory_path() / ("pyrelux-test-" + std::to_string(::getpid())) / name;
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

void PutU16(std::vector<std::uint8_t>& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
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
