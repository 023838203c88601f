/*
 * Checks the version number attached to a bitmap's pixels, which lets a reader tell whether they
 * may have changed. A table of small calls drives the main test: each runs on fresh canvases, with
 * the version read before and after, and its flag says whether the number must rise or stay. The
 * other tests cover monochrome bitmaps, reused slots, handles that are not bitmaps, and the
 * version seen through a context. Zero stands for having no version.
 */
#include "platform/gdi/DirectAccess.h"
#include "platform/gdi/SurfaceVersion.h"
#include "tests/gdi/GdiTestSupport.h"

#include <cstdint>

using SurfaceVersionTest = GdiTest;
using platform::gdi::SurfaceVersion;

namespace {

// One call with `canvas` holding the bitmap under watch and `other` another colour
// canvas, and whether it may write the watched bitmap's pixels.
struct Call {
    const char* m_name;
    // True where the call may write, even if no pixel changes in fact: AccessPixels and
    // NoteDirectWrite count on their own.
    bool m_writes;
    // Returns whether the call worked, so that a failing call is not mistaken for one that leaves
    // the version alone. Plain function pointers accept the table's lambdas because they capture
    // nothing.
    bool (*m_run)(HDC canvas, HDC other, HBITMAP bitmap);
};

// Lends a brush to one drawing call. The result is saved first, then the old brush is reselected,
// since the new one cannot be deleted while in use.
BOOL WithBrush(HDC dc, BOOL (*draw)(HDC))
{
    HBRUSH brush = CreateSolidBrush(0x00336699);
    HGDIOBJ old = SelectObject(dc, brush);
    const BOOL result = draw(dc);
    SelectObject(dc, old);
    DeleteObject(brush);
    return result;
}

const Call kCalls[] = {
    {"SetPixel", true, [](HDC c, HDC, HBITMAP) { return SetPixel(c, 1, 1, 0x00123456) == 0x00123456; }},
    {"BitBlt from another", true, [](HDC c, HDC o, HBITMAP) { return BitBlt(c, 0, 0, 4, 4, o, 0, 0, SRCCOPY) != 0; }},
    {"BitBlt within itself", true, [](HDC c, HDC, HBITMAP) { return BitBlt(c, 1, 0, 4, 4, c, 0, 0, SRCCOPY) != 0; }},
    {"BitBlt without a source", true,
     [](HDC c, HDC, HBITMAP) { return BitBlt(c, 0, 0, 4, 4, nullptr, 0, 0, DSTINVERT) != 0; }},
    {"StretchBlt from another", true,
     [](HDC c, HDC o, HBITMAP) { return StretchBlt(c, 0, 0, 8, 8, o, 0, 0, 4, 4, SRCCOPY) != 0; }},
    {"StretchBlt within itself", true,
     [](HDC c, HDC, HBITMAP) { return StretchBlt(c, 0, 0, 8, 8, c, 0, 0, 4, 4, SRCCOPY) != 0; }},
    {"StretchBlt without a source", true,
     [](HDC c, HDC, HBITMAP) { return StretchBlt(c, 0, 0, 8, 8, nullptr, 0, 0, 4, 4, WHITENESS) != 0; }},
    {"PatBlt", true,
     [](HDC c, HDC, HBITMAP) { return WithBrush(c, [](HDC dc) { return PatBlt(dc, 0, 0, 3, 3, PATCOPY); }) != 0; }},
    {"FillRect", true,
     [](HDC c, HDC, HBITMAP) {
         const RECT r{0, 0, 3, 3};
         return FillRect(c, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))) == 1;
     }},
    {"FrameRect", true,
     [](HDC c, HDC, HBITMAP) {
         const RECT r{0, 0, 3, 3};
         return FrameRect(c, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))) == 1;
     }},
    {"LineTo", true, [](HDC c, HDC, HBITMAP) { return MoveToEx(c, 0, 0, nullptr) && LineTo(c, 7, 5); }},
    {"Rectangle", true,
     [](HDC c, HDC, HBITMAP) { return WithBrush(c, [](HDC dc) { return Rectangle(dc, 1, 1, 6, 6); }) != 0; }},
    {"TextOutA", true, [](HDC c, HDC, HBITMAP) { return TextOutA(c, 0, 0, "Hi", 2) != 0; }},
    {"DrawTextA", true,
     [](HDC c, HDC, HBITMAP) {
         RECT r{0, 0, 8, 8};
         return DrawTextA(c, "Hi", 2, &r, DT_NOCLIP) > 0;
     }},
    {"AccessPixels", true,
     [](HDC c, HDC, HBITMAP) {
         platform::gdi::PixelTarget target;
         return platform::gdi::AccessPixels(c, target);
     }},
    {"NoteDirectWrite", true,
     [](HDC, HDC, HBITMAP b) {
         // This takes the bitmap rather than a context, and the entry has no result to test, hence
         // the fixed true.
         platform::gdi::NoteDirectWrite(b);
         return true;
     }},

    {"BitBlt to another", false, [](HDC c, HDC o, HBITMAP) { return BitBlt(o, 0, 0, 4, 4, c, 0, 0, SRCCOPY) != 0; }},
    {"StretchBlt to another", false,
     [](HDC c, HDC o, HBITMAP) { return StretchBlt(o, 0, 0, 8, 8, c, 0, 0, 4, 4, SRCCOPY) != 0; }},
    {"GetPixel", false, [](HDC c, HDC, HBITMAP) { return GetPixel(c, 1, 1) != CLR_INVALID; }},
    {"GetObject", false,
     [](HDC, HDC, HBITMAP b) {
         BITMAP record{};
         return GetObject(b, sizeof record, &record) == int(sizeof record);
     }},
    {"DrawTextA measuring", false,
     [](HDC c, HDC, HBITMAP) {
         // DT_CALCRECT only measures, so the same function that writes above must leave the
         // version alone here.
         RECT r{0, 0, 8, 8};
         return DrawTextA(c, "Hi", 2, &r, DT_CALCRECT) > 0;
     }},
    {"GetTextExtentPoint32A", false,
     [](HDC c, HDC, HBITMAP) {
         SIZE size{};
         return GetTextExtentPoint32A(c, "Hi", 2, &size) != 0;
     }},
    {"SelectObject out and back", false,
     [](HDC c, HDC, HBITMAP b) {
         // Getting b back proves it was the selected bitmap; reselecting it restores the canvas.
         // Moving a bitmap out of a context and back must not count as a write.
         HGDIOBJ old = SelectObject(c, CreateCompatibleBitmap(c, 0, 0));
         return old == b && SelectObject(c, old) != nullptr;
     }},
    {"AccessPixels of another", false,
     [](HDC, HDC o, HBITMAP) {
         platform::gdi::PixelTarget target;
         return platform::gdi::AccessPixels(o, target);
     }},
};

} // namespace

TEST_F(SurfaceVersionTest, EveryWritingCallAndNoReadingCallGivesANewVersion)
{
    for (const Call& call : kCalls) {
        SCOPED_TRACE(call.m_name);
        // New canvases for each entry keep one call's writes out of the next comparison.
        MemoryCanvas canvas(8, 8), other(8, 8);
        const std::uint64_t before = SurfaceVersion(canvas.Bitmap());
        const std::uint64_t otherBefore = SurfaceVersion(other.Bitmap());
        ASSERT_NE(before, 0u);
        ASSERT_TRUE(call.m_run(canvas.Dc(), other.Dc(), canvas.Bitmap()));
        if (call.m_writes) {
            EXPECT_GT(SurfaceVersion(canvas.Bitmap()), before);
            // Read as a source or left alone: the other canvas keeps its version.
            EXPECT_EQ(SurfaceVersion(other.Bitmap()), otherBefore);
        } else {
            // The other canvas is not checked here, because some of these calls write to it.
            EXPECT_EQ(SurfaceVersion(canvas.Bitmap()), before);
        }
    }
}

TEST_F(SurfaceVersionTest, MonochromeBitmapsCountTheirWritesToo)
{
    // A monochrome canvas has a version of its own, although TargetVersion reports 0 for one.
    MemoryCanvas mono(4, 4, true);
    const std::uint64_t before = SurfaceVersion(mono.Bitmap());
    SetPixel(mono.Dc(), 0, 0, 0x00FFFFFF);
    EXPECT_GT(SurfaceVersion(mono.Bitmap()), before);
}

TEST_F(SurfaceVersionTest, NoVersionIsSeenTwiceAndOnlyLiveBitmapsHaveOne)
{
    // A deleted bitmap's slot goes to the next object made: the new bitmap must not
    // take up the version the old one had reached.
    HBITMAP first = CreateBitmap(2, 2, 1, 32, nullptr);
    // Raises the first bitmap's version above its starting value, so the second must beat the
    // number reached and not just the number given at creation.
    platform::gdi::NoteDirectWrite(first);
    const std::uint64_t last = SurfaceVersion(first);
    DeleteObject(first);
    EXPECT_EQ(SurfaceVersion(first), 0u);
    HBITMAP second = CreateBitmap(2, 2, 1, 32, nullptr);
    // Two handles to one slot agree in their low 32 bits; the whole handles may still differ.
    const auto slot = [](HBITMAP h) { return reinterpret_cast<std::uintptr_t>(h) & 0xFFFFFFFFu; };
    ASSERT_EQ(slot(second), slot(first)) << "the test means to reuse the slot";
    EXPECT_GT(SurfaceVersion(second), last);

    // Versions are unique across bitmaps, not merely within one.
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    EXPECT_GT(SurfaceVersion(section), SurfaceVersion(second));
    // Writing to the older bitmap must carry it past the newer one, so both draw on one rising
    // sequence: with 8 and 9, the write gives at least 10.
    platform::gdi::NoteDirectWrite(second);
    EXPECT_GT(SurfaceVersion(second), SurfaceVersion(section));

    HBRUSH brush = CreateSolidBrush(0);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SurfaceVersion(nullptr), 0u);
    // These handles are live but name a brush and a context, so they have no version, just like
    // null.
    EXPECT_EQ(SurfaceVersion(reinterpret_cast<HBITMAP>(brush)), 0u);
    EXPECT_EQ(SurfaceVersion(reinterpret_cast<HBITMAP>(dc)), 0u);
    platform::gdi::NoteDirectWrite(reinterpret_cast<HBITMAP>(brush)); // not a bitmap: ignored
    DeleteDC(dc);
    DeleteObject(brush);
    DeleteObject(section);
    DeleteObject(second);
}

TEST_F(SurfaceVersionTest, ATargetsVersionIsReadWithoutCountingAsAWrite)
{
    using platform::gdi::TargetVersion;
    MemoryCanvas canvas(4, 4), mono(4, 4, true);
    const std::uint64_t before = TargetVersion(canvas.Dc());
    EXPECT_EQ(before, SurfaceVersion(canvas.Bitmap()));
    EXPECT_EQ(TargetVersion(canvas.Dc()), before);
    // Access counts as a write; the version it hands out holds until the next write.
    platform::gdi::PixelTarget target;
    ASSERT_TRUE(platform::gdi::AccessPixels(canvas.Dc(), target));
    EXPECT_GT(target.m_version, before);
    EXPECT_EQ(TargetVersion(canvas.Dc()), target.m_version);
    // A later write outdates the number held in the target, which is how its holder can notice.
    SetPixel(canvas.Dc(), 0, 0, 0x00010203);
    EXPECT_GT(TargetVersion(canvas.Dc()), target.m_version);
    // Nothing it could write to.
    EXPECT_EQ(TargetVersion(mono.Dc()), 0u);
    EXPECT_EQ(TargetVersion(nullptr), 0u);
}
