// Pictures opened without "Open Image": named on the command line or dropped on the
// dialog, and the message box that says why one cannot be read.

#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/common/PictureEncoders.h"

#include "flame/Render.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/framework/Entry.h"

#include <png.h>

namespace {

std::string TextOf(HWND hwnd)
{
    char text[512] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// A 40 × 30 PNG: a dark ground with a bright block, as the BMP sample picture.
std::string WritePngPicture(const std::string& path, std::uint16_t ground)
{
    pyrelux_tools::PngSpec spec;
    spec.width = 40;
    spec.height = 30;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                spec.samples.push_back(x >= 10 && x < 30 && y >= 10 && y < 25 ? 0xE0 : ground);
    testing_support::WriteBytes(path, pyrelux_tools::EncodePng(spec));
    return path;
}

class PictureOpeningTest : public AppTest {
protected:
    void TearDown() override
    {
        platform::framework::SetCommandLineOperands({});
        AppTest::TearDown();
    }
    // The screen point at the middle of a control, or of the dialog's frame area.
    static POINT Middle(HWND hwnd) { return ScreenPoint(hwnd); }
};

TEST_F(PictureOpeningTest, PictureAndMaskOnTheCommandLineBurnWithNoDialog)
{
    const std::string png = WritePngPicture(m_dir + "/photo.png", 0x10);
    platform::framework::SetCommandLineOperands({png, m_mask});
    CPyreluxDlg dialog;
    m_dialog = &dialog;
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
        EXPECT_GT(dialog.m_flame.m_fps + s_frameCount, 0); // frames were drawn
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
    Script([&] { ChooseFile(m_picture); });
    Script([&] {
        // Several files: the first one, loaded as "BMP" would.
        const POINT at = Middle(Item(IDC_FLAME_GROUP));
        Display().DropFiles(at.x, at.y, {png, m_secondPicture});
    });
    Script([&] {
        EXPECT_EQ(std::string(dialog.m_imagePath), png);
        EXPECT_EQ(dialog.m_flame.m_keyColor, 0x00303030u);
        EXPECT_TRUE(dialog.m_maskPath.IsEmpty());
        const POINT at = Middle(Item(IDC_MASK));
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
        EXPECT_EQ(std::string(dialog.m_imagePath), png);
        EXPECT_EQ(std::string(dialog.m_maskPath), m_mask);
        PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(PictureOpeningTest, ARefusedPictureOrMaskIsNamedWithItsReason)
{
    const std::string text = m_dir + "/notes.png";
    testing_support::WriteBytes(text, {'n', 'o', 't', 'e', 's', '\n'});
    // A 1-bit BMP header marked JPEG-compressed.
    std::vector<std::uint8_t> jpegBmp = {'B', 'M'};
    for (std::uint32_t field : {70u, 0u, 62u, 40u, 8u, 1u})
        testing_support::PutU32(jpegBmp, field);
    testing_support::PutU16(jpegBmp, 1);
    testing_support::PutU16(jpegBmp, 1);
    for (std::uint32_t field : {4u, 0u, 0u, 0u, 0u, 0u, 0u, 0xFFFFFFu, 0u, 0u})
        testing_support::PutU32(jpegBmp, field);
    const std::string jpeg = m_dir + "/jpeg.bmp";
    testing_support::WriteBytes(jpeg, jpegBmp);
    // A PNG header claiming 40000 × 30000 pixels.
    const std::string huge = m_dir + "/huge.png";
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
        platform::framework::SetCommandLineOperands(c.asMask ? std::vector<std::string>{m_picture, c.path}
                                                             : std::vector<std::string>{c.path});
        CPyreluxDlg dialog;
        m_dialog = &dialog;
        Script([&] {
            HWND box = Foreground();
            ASSERT_NE(box, dialog.m_hWnd);
            EXPECT_EQ(GetWindowOwner(box), dialog.m_hWnd);
            EXPECT_EQ(TextOf(GetDlgItem(box, platform::dialogs::kMessageTextId)),
                      std::string("The ") + (c.asMask ? "mask" : "picture") + " \"" + c.path +
                          "\" cannot be read: " + c.reason + ".");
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
