// Pictures opened without "Open Image": named on the command line or dropped on the
// dialog, and the message box that says why one cannot be read.

#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/common/PictureEncoders.h"

#include "flame/ProcessState.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/OpenFileDialog.h"
#include "platform/framework/Entry.h"

#include <png.h>
#include <sys/stat.h>

namespace {

// Text beyond 511 bytes comes back cut, so the buffer has to hold a whole refusal message, which
// quotes the full path of the file.
std::string TextOf(HWND hwnd)
{
    char text[512] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// A 40 × 30 PNG: a dark ground with a bright block, as the BMP sample picture.
std::string WritePngPicture(const std::string& path, std::uint16_t ground)
{
    // Three equal samples go in for each pixel, row by row, so the picture is grey. A ground of
    // 0x10 gives the key colour 0x00101010 that a test below expects; the block covers columns 10
    // to 29 and rows 10 to 24.
    pyrelux_tools::PngImage image;
    image.width = 40;
    image.height = 30;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                image.samples.push_back(x >= 10 && x < 30 && y >= 10 && y < 25 ? 0xE0 : ground);
    testing_support::WriteBytes(path, pyrelux_tools::EncodePng(image));
    return path;
}

class PictureOpeningTest : public AppTest {
protected:
    void TearDown() override
    {
        // The operands are set outside the dialog and outlive it; left in place, they would reach
        // the dialogs of later tests.
        platform::framework::SetCommandLineOperands({});
        AppTest::TearDown();
    }
    // The screen point at the middle of a control, or of the dialog's frame area.
    static POINT Middle(HWND hwnd) { return ScreenPoint(hwnd); }
};

TEST_F(PictureOpeningTest, PictureAndMaskOnTheCommandLineBurnWithNoDialog)
{
    const std::string png = WritePngPicture(m_dir + "/photo.png", 0x10);
    // Order decides the role: the first operand becomes the picture, the second the mask.
    platform::framework::SetCommandLineOperands({png, m_mask});
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    // Steps are queued here and run while DoModal below is running, when the window exists. They
    // capture locals by reference, so those must live until DoModal returns.
    Script([&] {
        EXPECT_EQ(Foreground(), dialog.m_hWnd); // no "Open Image"
        EXPECT_EQ(std::string(dialog.m_imagePath), png);
        EXPECT_EQ(std::string(dialog.m_maskPath), m_mask);
        EXPECT_EQ(dialog.m_flame.m_image.m_width, 40);
        EXPECT_EQ(dialog.m_flame.m_keyColor, 0x00101010u);
        EXPECT_EQ(dialog.m_flame.m_mask.m_width, 40);
        EXPECT_TRUE(IsWindowVisible(Item(IDC_MASK)));
    });
    ScriptWait(100);
    Script([&] {
        // The two figures are added so that frames count whichever of them holds the number at
        // this moment.
        EXPECT_GT(dialog.m_flame.m_fps + s_frameCount, 0); // frames were drawn
        // KillTimer succeeds only for a timer that exists, so this also proves that the frame
        // timer was running.
        EXPECT_TRUE(KillTimer(dialog.m_hWnd, FRAME_TIMER));
        PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(PictureOpeningTest, DropsOnTheDialogAndOnMaskAndNoneWhileOpenImageIsUp)
{
    const std::string png = WritePngPicture(m_dir + "/dropped.png", 0x30);
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    // With no operands the dialog begins with "Open Image", which has to be answered before
    // anything can be dropped.
    Script([&] { ChooseFile(m_picture); });
    Script([&] {
        // Several files: the first one, loaded as "BMP" would.
        const POINT at = Middle(Item(IDC_FLAME_GROUP));
        Display().DropFiles(at.x, at.y, {png, m_secondPicture});
    });
    Script([&] {
        EXPECT_EQ(std::string(dialog.m_imagePath), png);
        // The key colour comes from the 0x30 ground, which shows that the pixels were loaded and
        // not just the path stored.
        EXPECT_EQ(dialog.m_flame.m_keyColor, 0x00303030u);
        // Unlike a second operand, a second dropped file does not become the mask.
        EXPECT_TRUE(dialog.m_maskPath.IsEmpty());
        const POINT at = Middle(Item(IDC_MASK));
        // The same kind of drop on the Mask button sets the mask and leaves the picture as it was.
        Display().DropFiles(at.x, at.y, {m_mask});
    });
    Script([&] {
        EXPECT_EQ(std::string(dialog.m_imagePath), png);
        EXPECT_EQ(std::string(dialog.m_maskPath), m_mask);
        EXPECT_EQ(dialog.m_flame.m_mask.m_width, 40);
        Click(Item(IDC_MASK));
    });
    Script([&] {
        EXPECT_EQ(TitleOf(Foreground()), "Open Image");
        // The main dialog waits on the modal one: a drop on it is not taken.
        const POINT at = Middle(Item(IDC_GRADIENT_GROUP));
        Display().DropFiles(at.x, at.y, {m_secondPicture});
    });
    Script([&] {
        EXPECT_EQ(TitleOf(Foreground()), "Open Image");
        PressKey(VK_ESCAPE);
    });
    Script([&] {
        // The paths are compared only after "Open Image" has closed, so a drop merely held back
        // until then would show here too.
        EXPECT_EQ(std::string(dialog.m_imagePath), png);
        EXPECT_EQ(std::string(dialog.m_maskPath), m_mask);
        PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(PictureOpeningTest, ARefusedPictureOrMaskIsNamedWithItsReason)
{
    const std::string text = m_dir + "/notes.png";
    // The name ends in .png but the content is plain text, so the expected reason depends on the
    // bytes, not on the extension.
    testing_support::WriteBytes(text, {'n', 'o', 't', 'e', 's', '\n'});
    // A 1-bit BMP header marked JPEG-compressed.
    std::vector<std::uint8_t> jpegBmp = {'B', 'M'};
    // File size, reserved, pixel offset, header size, width and height. The offset 62 is 14 + 40
    // bytes of headers plus two 4-byte palette entries; 8 bytes of pixels bring the size to 70.
    for (std::uint32_t field : {70u, 0u, 62u, 40u, 8u, 1u})
        testing_support::PutU32(jpegBmp, field);
    // One plane, then one bit per pixel.
    testing_support::PutU16(jpegBmp, 1);
    testing_support::PutU16(jpegBmp, 1);
    // Compression 4 means JPEG. Five zero header fields follow, then the black and white palette
    // entries and 8 bytes of pixels.
    for (std::uint32_t field : {4u, 0u, 0u, 0u, 0u, 0u, 0u, 0xFFFFFFu, 0u, 0u})
        testing_support::PutU32(jpegBmp, field);
    const std::string jpeg = m_dir + "/jpeg.bmp";
    testing_support::WriteBytes(jpeg, jpegBmp);
    // A PNG header claiming 40000 × 30000 pixels.
    const std::string huge = m_dir + "/huge.png";
    // 0x9C40 is 40000 and 0x7530 is 30000. Each side is within 65535, but the product, 1200000000,
    // exceeds the pixel limit. No image data follows, so the refusal has to come from the header
    // alone.
    testing_support::WriteBytes(huge, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                       0, 0, 0x9C, 0x40, 0, 0, 0x75, 0x30, 8, 2, 0, 0, 0, 0, 0, 0, 0});
    const struct {
        std::string path;
        bool asMask;
        std::string reason;
    } cases[] = {
        {m_dir + "/missing.jpg", false, "no such file"},
        {text, false, "not a picture file"},
        {jpeg, false, "a BMP kind that is not read: JPEG-compressed"},
        {huge, false, "too large: 40000 × 30000; the limit is 65535 per side and 33554432 pixels"},
        {text, true, "not a picture file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A mask can only be the second operand, so its case puts a readable picture first.
        platform::framework::SetCommandLineOperands(c.asMask ? std::vector<std::string>{m_picture, c.path}
                                                             : std::vector<std::string>{c.path});
        // Each case needs a new dialog, because the operands are taken up as it opens.
        CPyreluxDlg dialog;
        m_dialog = &dialog;
        Script([&] {
            HWND box = Foreground();
            ASSERT_NE(box, dialog.m_hWnd);
            EXPECT_EQ(GetWindowOwner(box), dialog.m_hWnd);
            EXPECT_EQ(TextOf(GetDlgItem(box, platform::dialogs::kMessageTextId)),
                      std::string("The ") + (c.asMask ? "mask" : "picture") + " \"" + c.path +
                          "\" cannot be read: " + c.reason + ".");
            // Return closes the message box, so that the next step finds the main dialog in front
            // again.
            PressKey(VK_RETURN);
        });
        Script([&] {
            EXPECT_EQ(Foreground(), dialog.m_hWnd);
            // As after a failed load: a refused picture leaves nothing to burn, a refused mask
            // lets the whole picture burn.
            EXPECT_EQ(dialog.m_flame.m_image.m_width, c.asMask ? 40 : 0);
            EXPECT_EQ(dialog.m_flame.m_mask.m_width, 0);
            PressKey(VK_ESCAPE);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

} // namespace

namespace {

std::vector<std::string> ComboItems(HWND combo)
{
    std::vector<std::string> items;
    for (LRESULT i = 0; i < SendMessageA(combo, CB_GETCOUNT, 0, 0); ++i) {
        // The length leaves out the terminating null, which CB_GETLBTEXT writes as well: "PNG
        // (*.png)" reports 11 and 12 bytes are written. The last one lands on the string's own
        // terminator.
        std::string text(std::size_t(SendMessageA(combo, CB_GETLBTEXTLEN, WPARAM(i), 0)), '\0');
        SendMessageA(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
        items.push_back(text);
    }
    return items;
}

std::vector<std::string> ListedNames(HWND list)
{
    std::vector<std::string> names;
    for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
        // As with the combo box, the null that LB_GETTEXT adds falls on the string's own
        // terminator.
        std::string text(std::size_t(SendMessageA(list, LB_GETTEXTLEN, WPARAM(i), 0)), '\0');
        SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
        names.push_back(text);
    }
    return names;
}

} // namespace

// "Open Image" lists every format read, all of them first, and starts in the folder of a
// picture given on the command line.
TEST_F(PictureOpeningTest, OpenImageOffersEveryPictureFormatAndStartsBesideTheCommandLinePicture)
{
    const std::string folder = m_dir + "/photos";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string png = WritePngPicture(folder + "/photo.png", 0x10);
    // One byte is no valid picture; these files only have to appear in the listing, which goes by
    // name.
    for (const char* name : {"/b.gif", "/c.jpeg", "/d.webp", "/notes.txt"})
        testing_support::WriteBytes(folder + name, {'x'});
    platform::framework::SetCommandLineOperands({png});
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    Script([&] {
        EXPECT_EQ(dialog.m_flame.m_image.m_width, 40);
        Click(Item(IDC_BMP));
    });
    Script([&] {
        HWND open = Foreground();
        EXPECT_EQ(TitleOf(open), "Open Image");
        // The path line may shorten the folder to its end; the listing shows it is this one.
        const std::string path = TextOf(GetDlgItem(open, platform::dialogs::kOpenPathId));
        // The minimum keeps the start from wrapping below zero when the path is shorter than the 7
        // characters of "/photos"; a path of 20 is compared from position 13.
        EXPECT_EQ(path.substr(path.size() - std::min<std::size_t>(path.size(), 7)), "/photos");
        EXPECT_EQ(ComboItems(GetDlgItem(open, platform::dialogs::kOpenTypeId)),
                  (std::vector<std::string>{"All pictures", "Windows Bitmap (*.bmp)", "PNG (*.png)",
                                            "JPEG (*.jpg, *.jpeg)", "WebP (*.webp)", "GIF (*.gif)"}));
        // notes.txt is in the folder but must not be listed, and the parent entry comes first.
        EXPECT_EQ(ListedNames(GetDlgItem(open, platform::dialogs::kOpenListId)),
                  (std::vector<std::string>{"..", "b.gif", "c.jpeg", "d.webp", "photo.png"}));
        PressKey(VK_ESCAPE);
    });
    // The first Escape closed only "Open Image"; this one ends the main dialog.
    Script([&] { PressKey(VK_ESCAPE); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}
