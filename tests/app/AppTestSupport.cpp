#include "tests/app/AppTestSupport.h"

#include "app/res/Resources.h"
#include "tests/support/TestSupport.h"

#include <strings.h>
#include <vector>

void AppTest::SetUp()
{
    HeadlessTest::SetUp();
    static bool s_registered = false;
    if (!s_registered) {
        RegisterProgramResources();
        s_registered = true;
    }
    m_dir = testing_support::TempDir();
    std::vector<std::uint32_t> picture(40 * 30, 0x00101010);
    for (int y = 10; y < 25; ++y)
        for (int x = 10; x < 30; ++x)
            picture[std::size_t(y) * 40 + std::size_t(x)] = 0x00E0C080;
    m_picture = m_dir + "/picture.bmp";
    testing_support::WriteBmp24(m_picture, 40, 30, picture);
    m_secondPicture = m_dir + "/second.bmp";
    testing_support::WriteBmp24(m_secondPicture, 50, 20, std::vector<std::uint32_t>(50 * 20, 0x00203040));
    std::vector<std::uint32_t> mask(40 * 30, 0);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            mask[std::size_t(y) * 40 + std::size_t(x)] = 0x00FFFFFF;
    mask[0] = 0; // its top-left colour, black, does not burn
    m_mask = m_dir + "/mask.bmp";
    testing_support::WriteBmp24(m_mask, 40, 30, mask);
    s_lastSplitPos = -1;
}

void AppTest::TearDown() { HeadlessTest::TearDown(); }

HWND AppTest::FindChild(HWND parent, const char* className)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[64] = {};
        GetClassNameA(child, name, sizeof name);
        if (strcasecmp(name, className) == 0)
            return child;
    }
    return nullptr;
}

std::string AppTest::TitleOf(HWND hwnd)
{
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

void AppTest::ChooseFile(const std::string& path)
{
    HWND edit = FindChild(Foreground(), WC_EDIT);
    ASSERT_NE(edit, nullptr) << "no file name edit in " << TitleOf(Foreground());
    Click(edit);
    Display().KeyDown(VK_CONTROL);
    Display().Key('A');
    Display().KeyUp(VK_CONTROL);
    Display().Type(path);
    Display().Key(VK_RETURN);
}
