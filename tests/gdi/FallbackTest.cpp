// Characters the dialog face lacks come from another installed face, one character at a
// time: a file name in Chinese or Japanese reads as itself, not as a row of boxes.

#include "platform/gdi/Gdi.h"
#include "tests/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 24;
constexpr const char* kNoFaceHasIt = "\xF4\x8F\xBF\xBD"; // U+10FFFD, the last private-use point

// Whether fontconfig lists any face with the character, as fc-list reports it.
bool SomeFaceHas(const char* codepointHex)
{
    const std::string command = std::string("fc-list ':charset=") + codepointHex + "' file 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char line[512];
    const bool found = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    return found;
}

class FallbackTest : public GdiTest {
protected:
    // The ink of a text in the dialog font at dialog size, one character per pixel, rows
    // joined by '\n', with the advance it was measured at.
    std::string Ink(const char* utf8, int* advance = nullptr)
    {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, "MS Sans Serif");
        HGDIOBJ oldFont = SelectObject(dc, font);
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, 2, 2, utf8, -1);
        SIZE size{};
        GetTextExtentPoint32A(dc, utf8, -1, &size);
        if (advance)
            *advance = size.cx;
        std::string ink;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                ink += GetPixel(dc, x, y) == RGB(255, 255, 255) ? '.' : '#';
            ink += '\n';
        }
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteObject(font);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return ink;
    }
};

TEST_F(FallbackTest, ACharacterTheFaceLacksComesFromAFaceThatHasIt)
{
    if (!SomeFaceHas("4e2d"))
        GTEST_SKIP() << "no installed face has U+4E2D (fonts-wqy-microhei has)";
    const std::string box = Ink(kNoFaceHasIt);
    ASSERT_NE(box.find('#'), std::string::npos) << "the missing-glyph box draws something";
    // "中", "文" and "名": boxes all look alike, glyphs do not.
    int advance = 0;
    const std::string middle = Ink("\xE4\xB8\xAD", &advance);
    const std::string script = Ink("\xE6\x96\x87");
    const std::string name = Ink("\xE5\x90\x8D");
    EXPECT_NE(middle, box) << middle;
    EXPECT_NE(middle, script);
    EXPECT_NE(script, name);
    EXPECT_GE(advance, 8) << "an ideograph is about an em wide";
    // The face's own characters are left to it, around a borrowed one too.
    const std::string mixed = Ink("A\xE4\xB8\xAD");
    const std::string alone = Ink("A");
    for (std::size_t row = 0; row < alone.size(); row += kWidth + 1)
        EXPECT_EQ(mixed.substr(row, 6), alone.substr(row, 6)) << "row " << row / (kWidth + 1);
}

} // namespace
