/*
 * Checks CDib and the bitmap helpers pixel by pixel: storage layout, range checks, loading,
 * copying, drawing, key masks and the version counter. Most tests build small surfaces of a known
 * colour, run one operation and read the result back through GetPixel or the raw bits. Failure
 * paths matter as much as successes, since a refused operation may either leave the picture alone
 * or empty the CDib, and the tests pin down which. Where a test selects a bitmap into a context,
 * it puts the old one back before deleting the context.
 */
#include "surface/Bitmaps.h"
#include "surface/Dib.h"
#include "tests/gdi/GdiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <cstring>

using DibTest = GdiTest;
using testing_support::TempDir;
using testing_support::WriteBmp24;

namespace {

// Reads one stored pixel without going through GetPixel, so that the layout itself can be checked.
// The index counts from the start of m_bits, which is the bottom row: in a 3 x 2 surface words 0
// to 2 are row 1 and words 3 to 5 are row 0.
std::uint32_t Word(const CDib& dib, int index)
{
    std::uint32_t word;
    std::memcpy(&word, dib.m_bits + 4 * index, 4);
    return word;
}

} // namespace

TEST_F(DibTest, PixelWordsAreStoredBottomUp)
{
    CDib dib(3, 2, 0);
    ASSERT_NE(dib.m_bits, nullptr);
    dib.SetPixel(0, 0, 0x00336699); // top-left: the first word of the last stored row
    dib.SetPixel(2, 1, 0x00010203); // bottom-right: the third word
    // A COLORREF is 0x00BBGGRR and the stored word 0x00RRGGBB, so red and blue change places:
    // 0x00336699 is stored as 0x00996633. In memory the little-endian word reads blue, green, red,
    // zero.
    EXPECT_EQ(Word(dib, 3), 0x00996633u);
    EXPECT_EQ(Word(dib, 2), 0x00030201u);
    const BYTE expected[] = {0x33, 0x66, 0x99, 0x00};
    EXPECT_EQ(std::memcmp(dib.m_bits + 12, expected, 4), 0);
    EXPECT_EQ(dib.GetPixel(0, 0), 0x00336699u);

    // A fourth byte in memory is no colour.
    dib.m_bits[15] = 0xAB;
    EXPECT_EQ(dib.GetPixel(0, 0), 0x00336699u);

    // -1 stores white.
    EXPECT_EQ(dib.SetPixel(1, 1, CLR_INVALID), 1);
    // CLR_INVALID has all 32 bits set, yet the stored fourth byte is zero. Pixel (1, 1) lies in
    // the bottom row, hence word 1.
    EXPECT_EQ(Word(dib, 1), 0x00FFFFFFu);
    EXPECT_EQ(dib.GetPixel(1, 1), 0x00FFFFFFu);
}

TEST_F(DibTest, OutOfRangeAccessIsRefused)
{
    CDib dib(3, 2, 0x00112233);
    // A copy of all 3 x 2 x 4 = 24 bytes, so that a stray write anywhere in the surface shows up,
    // not just one at the pixel asked for.
    std::vector<BYTE> before(dib.m_bits, dib.m_bits + 24);
    // One step past each edge, then the extremes of the coordinate type, where an offset computed
    // before the range check would overflow.
    const POINT outside[] = {{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {INT32_MIN, 0}, {0, INT32_MAX}};
    for (const POINT& p : outside) {
        EXPECT_EQ(dib.GetPixel(p.x, p.y), CLR_INVALID);
        EXPECT_EQ(dib.SetPixel(p.x, p.y, 0x00FFFFFF), 0);
    }
    EXPECT_EQ(std::memcmp(before.data(), dib.m_bits, 24), 0);

    CDib empty;
    EXPECT_EQ(empty.GetPixel(0, 0), CLR_INVALID);
    EXPECT_EQ(empty.SetPixel(0, 0, 0), 0);
}

TEST_F(DibTest, CreateSolidFillsExactly)
{
    CDib dib;
    ASSERT_EQ(dib.CreateSolid(4, 3, 0x00FF0000), 1);
    EXPECT_EQ(dib.m_width, 4);
    EXPECT_EQ(dib.m_height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dib.GetPixel(x, y), 0x00FF0000u);
    // The high byte of the colour is dropped: 0xFF123456 reads back as 0x00123456.
    ASSERT_EQ(dib.CreateSolid(1, 1, 0xFF123456), 1);
    EXPECT_EQ(dib.GetPixel(0, 0), 0x00123456u);
    // A refused size is not a no-op: the 1 x 1 bitmap made just before is gone afterwards.
    EXPECT_EQ(dib.CreateSolid(0, 5, 0), 0);
    EXPECT_EQ(dib.m_hBitmap, nullptr);
}

TEST_F(DibTest, DrawRefusesAnOriginBeyondTheSurface)
{
    CDib dib(2, 2, 0x00ABCDEF);
    MemoryCanvas canvas(4, 4);
    // Valid origins in a 2 x 2 surface run from 0 to 1, so 2 is the first one refused on either
    // axis. The canvas pixel still being black shows that the refusal came before any drawing.
    EXPECT_EQ(dib.Draw(canvas.Dc(), {0, 0, 2, 2}, 2, 0, SRCCOPY), 0);
    EXPECT_EQ(dib.Draw(canvas.Dc(), {0, 0, 2, 2}, 0, 2, SRCCOPY), 0);
    EXPECT_EQ(GetPixel(canvas.Dc(), 0, 0), 0u);
    CDib empty;
    EXPECT_EQ(empty.Draw(canvas.Dc(), {0, 0, 2, 2}, 0, 0, SRCCOPY), 0);

    // The transfer is not cut to the surface; what lies beyond it is not drawn.
    EXPECT_NE(dib.Draw(canvas.Dc(), {1, 1, 4, 4}, -1, 0, SRCCOPY), 0);
    // Destination (1, 1) takes source (-1, 0), so column 1 stays black while columns 2 and 3
    // receive source columns 0 and 1. Rows 1 and 2 receive source rows 0 and 1; row 3 would need
    // source row 2, which does not exist.
    EXPECT_EQ(GetPixel(canvas.Dc(), 1, 1), 0u);
    EXPECT_EQ(GetPixel(canvas.Dc(), 2, 1), 0x00ABCDEFu);
    EXPECT_EQ(GetPixel(canvas.Dc(), 3, 2), 0x00ABCDEFu);
    EXPECT_EQ(GetPixel(canvas.Dc(), 3, 3), 0u);
}

TEST_F(DibTest, LoadFromFileKeepsOrLosesThePicture)
{
    const std::string dir = TempDir();
    WriteBmp24(dir + "/a.bmp", 2, 2, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF});
    // This file has the BMP signature but ends inside the header, so the load fails only after the
    // file has been found and opened.
    testing_support::WriteBytes(dir + "/junk.bmp", {'B', 'M', 1, 2, 3});
    CDib dib;
    ASSERT_EQ(dib.LoadFromFile((dir + "/a.bmp").c_str()), 1);
    EXPECT_EQ(dib.GetPixel(0, 0), RGB(0xFF, 0, 0));
    EXPECT_EQ(dib.GetPixel(1, 0), RGB(0, 0xFF, 0));
    EXPECT_EQ(dib.GetPixel(0, 1), RGB(0, 0, 0xFF));
    // An empty or null name is turned away before the old picture is released. A name that leads
    // to a failed load, as junk.bmp does below, costs the CDib its picture.
    EXPECT_EQ(dib.LoadFromFile(""), 0);
    EXPECT_EQ(dib.LoadFromFile(nullptr), 0);
    EXPECT_EQ(dib.m_width, 2); // an empty name changes nothing
    EXPECT_EQ(dib.LoadFromFile((dir + "/junk.bmp").c_str()), 0);
    EXPECT_EQ(dib.m_hBitmap, nullptr);
    EXPECT_EQ(dib.m_width, 0);
    EXPECT_EQ(dib.m_bits, nullptr);
    EXPECT_EQ(dib.LoadFromFile((dir + "/missing.bmp").c_str()), 0);
}

TEST_F(DibTest, CopiesAndFailedSources)
{
    CDib source(3, 2, 0x00445566), copy(1, 1, 0);
    ASSERT_EQ(copy.CopyFrom(source), 1);
    EXPECT_EQ(copy.m_width, 3);
    // The handles must differ: each CDib has its own bitmap, so a later change to one cannot show
    // in the other.
    EXPECT_NE(copy.m_hBitmap, source.m_hBitmap);
    EXPECT_EQ(copy.GetPixel(2, 1), 0x00445566u);

    CDib empty;
    // Copying from an empty CDib fails and also empties the target, which held a 3 x 2 picture
    // until now.
    EXPECT_EQ(copy.CopyFrom(empty), 0);
    EXPECT_EQ(copy.m_hBitmap, nullptr);
    EXPECT_EQ(copy.m_width, 0);

    // A bitmap held by another context cannot be selected: empty, 0.
    HDC holder = CreateCompatibleDC(nullptr);
    // GDI lets a bitmap be selected into only one context at a time. The old bitmap is kept so
    // that source's can be released from the holder again before the context is deleted.
    HGDIOBJ old = SelectObject(holder, source.m_hBitmap);
    CDib blocked(1, 1, 0);
    EXPECT_EQ(blocked.CreateFromBitmap(source.m_hBitmap), 0);
    EXPECT_EQ(blocked.m_width, 0);
    SelectObject(holder, old);
    DeleteDC(holder);
    EXPECT_EQ(blocked.CreateFromBitmap(nullptr), 0);

    // A context without a measurable bitmap.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(blocked.CreateFromDC(screen), 0);
    ReleaseDC(nullptr, screen);
}

TEST_F(DibTest, MonochromeBitmapsBecomeBlackAndWhite)
{
    // Bits run from the left, highest first: 0xA0 is 1010 0000, and its first three bits give
    // white, black, white. The second byte of each row is padding only.
    const BYTE rows[] = {0xA0, 0x00, 0x40, 0x00}; // 1010 / 0100, rows padded to 16 bits
    HBITMAP mono = CreateBitmap(3, 2, 1, 1, rows);
    CDib dib;
    ASSERT_EQ(dib.CreateFromBitmap(mono), 1);
    const COLORREF expected[2][3] = {{0xFFFFFF, 0, 0xFFFFFF}, {0, 0xFFFFFF, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dib.GetPixel(x, y), expected[y][x]);
    DeleteObject(mono);
}

TEST_F(DibTest, CreateFromDcWithoutASectionStaysEmpty)
{
    CDib source(2, 2, 0x00FFFFFF);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, source.m_hBitmap);
    CDib dib;
    // Set only after source has its pixels, so that the failure falls inside CreateFromDC. It is
    // set back to 0 before the checks, so that the tests that follow start without it.
    platform::gdi::FailPixelAllocationAfter(1);
    EXPECT_EQ(dib.CreateFromDC(memory), 0);
    platform::gdi::FailPixelAllocationAfter(0);
    EXPECT_EQ(dib.m_hBitmap, nullptr);
    EXPECT_EQ(dib.m_bits, nullptr);
    EXPECT_EQ(dib.m_width, 0);
    EXPECT_EQ(dib.m_height, 0);
    SelectObject(memory, old);
    DeleteDC(memory);
}

TEST_F(DibTest, BitmapSizes)
{
    EXPECT_EQ(GetBitmapSize(nullptr).cx, 0);
    HBITMAP bitmap = CreateScreenBitmap(7, 5);
    const SIZE size = GetBitmapSize(bitmap);
    EXPECT_EQ(size.cx, 7);
    EXPECT_EQ(size.cy, 5);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The size is taken from the bitmap selected in the context. The screen context further down
    // has no such bitmap to measure and gives 0 x 0.
    EXPECT_EQ(GetSelectedBitmapSize(memory).cx, 7);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    HDC screen = GetDC(nullptr);
    const SIZE none = GetSelectedBitmapSize(screen);
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, 0);
    ReleaseDC(nullptr, screen);
}

TEST_F(DibTest, KeyMasks)
{
    // Top-left pure red is the key: black exactly where the picture is pure red.
    CDib picture(3, 1, 0x000000FF);
    // One step away from the key in red alone, 0xFE against 0xFF: the match has to be exact, with
    // no tolerance.
    picture.SetPixel(1, 0, 0x000000FE);
    picture.SetPixel(2, 0, 0x00FFFFFF);
    // A leftover error code is planted first, so the check below proves that a successful call
    // resets it to ERROR_SUCCESS.
    SetLastError(123);
    HBITMAP mask = CreateKeyMask(picture.m_hBitmap, CLR_INVALID);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CDib maskDib;
    maskDib.CreateFromBitmap(mask);
    EXPECT_EQ(maskDib.GetPixel(0, 0), 0x00000000u);
    EXPECT_EQ(maskDib.GetPixel(1, 0), 0x00FFFFFFu);
    EXPECT_EQ(maskDib.GetPixel(2, 0), 0x00FFFFFFu);
    DeleteObject(mask);

    // With one colour throughout, the top-left key matches every pixel and the whole mask is
    // black. The loop visits the 2 x 2 pixels by i % 2 and i / 2.
    CDib single(2, 2, 0x00123456);
    mask = CreateKeyMask(single.m_hBitmap, CLR_INVALID);
    maskDib.CreateFromBitmap(mask);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(maskDib.GetPixel(i % 2, i / 2), 0u);
    DeleteObject(mask);

    EXPECT_EQ(CreateKeyMask(nullptr, 0), nullptr);

    HDC holder = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(holder, single.m_hBitmap);
    // The holder still has the bitmap selected, so it cannot be read. The caller gets null and can
    // tell the cause from the last error.
    EXPECT_EQ(CreateKeyMask(single.m_hBitmap, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_OPERATION);
    SelectObject(holder, old);
    DeleteDC(holder);
}

TEST_F(DibTest, VersionRisesWithEveryChangeAndOnlyThen)
{
    const std::string dir = TempDir();
    WriteBmp24(dir + "/a.bmp", 2, 2, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF});
    CDib other(2, 2, 0x00445566);
    // Steps on one CDib in turn, each with whether it may change the pixels; the empty
    // states in between must not bring back an earlier value.
    struct Step {
        const char* m_name;
        bool m_changes;
        // A plain function pointer, so the lambdas below cannot capture; whatever a step needs
        // comes in as a parameter.
        void (*m_run)(CDib& dib, CDib& other, const std::string& dir);
    };
    // The order matters, as each step starts from the state the previous one left. SetPixel at (1,
    // 1) needs the 3 x 2 surface, and the steps on nothing need the Destroy before them. The
    // refused CreateSolid counts as a change because it drops the picture held until then.
    const Step steps[] = {
        {"CreateSolid", true, [](CDib& d, CDib&, const std::string&) { d.CreateSolid(3, 2, 0x00102030); }},
        {"SetPixel", true, [](CDib& d, CDib&, const std::string&) { d.SetPixel(1, 1, 0x00FFFFFF); }},
        {"SetPixelUnchecked", true, [](CDib& d, CDib&, const std::string&) { d.SetPixelUnchecked(0, 0, 0); }},
        {"MarkChanged", true,
         [](CDib& d, CDib&, const std::string&) {
             // A direct write to m_bits goes past the CDib's own methods, so the step reports it
             // through MarkChanged.
             d.m_bits[0] = 0x7F;
             d.MarkChanged();
         }},
        {"drawing on a context holding it", true,
         [](CDib& d, CDib&, const std::string&) {
             // Nothing calls MarkChanged here: drawing by GDI into the selected bitmap has to
             // raise the version by itself.
             HDC memory = CreateCompatibleDC(nullptr);
             HGDIOBJ old = SelectObject(memory, d.m_hBitmap);
             PatBlt(memory, 0, 0, 1, 1, BLACKNESS);
             SelectObject(memory, old);
             DeleteDC(memory);
         }},
        {"GetPixel", false, [](CDib& d, CDib&, const std::string&) { d.GetPixel(0, 0); }},
        {"Draw", false,
         [](CDib& d, CDib& o, const std::string&) {
             HDC memory = CreateCompatibleDC(nullptr);
             HGDIOBJ old = SelectObject(memory, o.m_hBitmap);
             d.Draw(memory, {0, 0, 2, 2}, 0, 0, SRCCOPY);
             SelectObject(memory, old);
             DeleteDC(memory);
         }},
        {"copied from", false, [](CDib& d, CDib& o, const std::string&) { o.CopyFrom(d); }},
        {"a key mask of it", false,
         [](CDib& d, CDib&, const std::string&) { DeleteObject(CreateKeyMask(d.m_hBitmap, CLR_INVALID)); }},
        {"copied from itself", false, [](CDib& d, CDib&, const std::string&) { d.CreateFromBitmap(d.m_hBitmap); }},
        {"SetPixel outside", false, [](CDib& d, CDib&, const std::string&) { d.SetPixel(-1, 0, 0); }},
        {"Destroy", true, [](CDib& d, CDib&, const std::string&) { d.Destroy(); }},
        {"SetPixel on nothing", false, [](CDib& d, CDib&, const std::string&) { d.SetPixel(0, 0, 0); }},
        {"MarkChanged on nothing", false, [](CDib& d, CDib&, const std::string&) { d.MarkChanged(); }},
        {"CopyFrom", true, [](CDib& d, CDib& o, const std::string&) { d.CopyFrom(o); }},
        {"LoadFromFile", true,
         [](CDib& d, CDib&, const std::string& folder) { d.LoadFromFile((folder + "/a.bmp").c_str()); }},
        {"CreateFromBitmap", true,
         [](CDib& d, CDib& o, const std::string&) { d.CreateFromBitmap(o.m_hBitmap); }},
        {"CreateSolid refused", true, [](CDib& d, CDib&, const std::string&) { d.CreateSolid(0, 0, 0); }},
        {"CreateSolid again", true, [](CDib& d, CDib&, const std::string&) { d.CreateSolid(1, 1, 0); }},
    };
    CDib dib;
    std::uint64_t previous = dib.Version();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_name);
        // Compared only for steps that change dib, where other is at most a source. Draw and the
        // copy from dib write into other, so its version may rise there.
        const std::uint64_t otherBefore = other.Version();
        step.m_run(dib, other, dir);
        const std::uint64_t now = dib.Version();
        if (step.m_changes) {
            // Strictly greater than the last value, also across the empty states, so a cache keyed
            // on the version never takes a new picture for an old one.
            EXPECT_GT(now, previous);
            EXPECT_EQ(other.Version(), otherBefore) << "a read of the other CDib changed it";
        } else {
            EXPECT_EQ(now, previous);
        }
        previous = now;
    }
}
