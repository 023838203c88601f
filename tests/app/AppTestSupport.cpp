/*
 * Prepares the program for dialog tests and drives it through simulated keys and clicks. AppTest
 * writes fresh picture files and resets program-wide state before a test. ModelWatch detects
 * rebuilt gradients and reloaded images by planting marks in the model and looking for them when
 * the split slider is next asked for its position.
 */
#include "tests/app/AppTestSupport.h"

#include "app/res/Resources.h"
#include "flame/ProcessState.h"
#include "platform/controls/Trackbar.h"
#include "tests/support/TestSupport.h"

#include <strings.h>

#include <algorithm>
#include <vector>

void AppTest::SetUp()
{
    HeadlessTest::SetUp();
    // Static, so the resources are registered once per process and not again for later tests.
    static bool s_registered = false;
    if (!s_registered) {
        RegisterProgramResources();
        s_registered = true;
    }
    m_dir = testing_support::TempDir();
    std::vector<std::uint32_t> picture(40 * 30, 0x00101010);
    // A light block 20 wide and 15 high, at x 10 to 29 and y 10 to 24, on a dark ground.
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
    // Program-wide state starts as at a program start, whatever earlier tests left.
    static const std::vector<COLORREF> s_customAtStart(std::begin(s_customColors), std::end(s_customColors));
    std::copy(s_customAtStart.begin(), s_customAtStart.end(), s_customColors);
    s_lastSplitPos = -1;
    s_frameCount = 0;
    s_lastFpsTick = 0;
    s_lastFpsTickSet = false;
}

void AppTest::TearDown() { HeadlessTest::TearDown(); }

// Looks at direct children only and returns the first match, ignoring case as the class table
// does.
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

// Needs the file dialog in the foreground. The assertion leaves this function when no edit is
// found, so nothing is typed into the wrong window.
void AppTest::ChooseFile(const std::string& path)
{
    HWND edit = FindChild(Foreground(), WC_EDIT);
    ASSERT_NE(edit, nullptr) << "no file name edit in " << TitleOf(Foreground());
    SelectAllIn(edit);
    Display().Type(path);
    Display().Key(VK_RETURN);
}

void AppTest::CtrlKey(int key)
{
    Display().KeyDown(VK_CONTROL);
    Display().Key(key);
    Display().KeyUp(VK_CONTROL);
}

void AppTest::SelectAllIn(HWND edit)
{
    Click(edit);
    CtrlKey('A');
}

void AppTest::TypeOver(HWND edit, const std::string& text)
{
    SelectAllIn(edit);
    // Typing nothing would leave the selected text in place, so an empty text is entered by
    // deleting the selection.
    if (text.empty())
        Display().Key(VK_BACK);
    else
        Display().Type(text);
}

POINT AppTest::ThumbCentre(HWND slider)
{
    RECT client{};
    GetClientRect(slider, &client);
    const auto position = int(SendMessageA(slider, TBM_GETPOS, 0, 0));
    const auto minimum = int(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0));
    const auto maximum = int(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0));
    // Thumb centres run from the margin at the minimum to the margin from the right edge at
    // the maximum, rounded to the nearest pixel.
    const int left = platform::controls::kTrackbarMargin;
    const int width = int(client.right) - platform::controls::kTrackbarMargin - 1 - left;
    const int span = maximum - minimum;
    // Adding span before dividing by span * 2 rounds to the nearest pixel. With a width of 100 and
    // a span of 3, position 1 gives 203 / 6 = 33 and position 2 gives 403 / 6 = 67. An empty range
    // puts the thumb at the left margin.
    const int x = span > 0 ? left + ((position - minimum) * width * 2 + span) / (span * 2) : left;
    return {x, client.bottom / 2};
}

// ---- ModelWatch -------------------------------------------------------------------------

namespace {

constexpr COLORREF kEntryMark = 0xA5123456; // a top byte no colour has
// Stays within the three colour bytes, as a pixel word keeps no more than those.
constexpr COLORREF kPixelMark = 0x00123457;

} // namespace

// A window procedure gets no object pointer, so SliderProc finds its watch here. That is why just
// one can run at a time.
ModelWatch* ModelWatch::s_active = nullptr;

void ModelWatch::Start(CPyreluxDlg& dialog)
{
    ASSERT_EQ(s_active, nullptr) << "one watch at a time";
    ASSERT_GT(dialog.m_flame.m_gradient.m_count, 0) << "nothing loaded to watch";
    m_dialog = &dialog;
    m_slider = dialog.m_splitSlider.m_hWnd;
    m_builds = m_loads = 0;
    // Set before the procedure is swapped, since SliderProc uses it without a null test.
    s_active = this;
    m_oldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongA(m_slider, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ModelWatch::SliderProc)));
}

void ModelWatch::Stop()
{
    // Stopping a watch that is not running does nothing. Otherwise the marks come out and the old
    // procedure goes back before s_active is cleared.
    if (s_active != this)
        return;
    if (IsWindow(m_slider)) {
        CheckMarks();
        SetWindowLongA(m_slider, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProc));
    }
    m_marked = false;
    s_active = nullptr;
}

// Counts the marks that are gone and puts back what was under those that are still there.
void ModelWatch::CheckMarks()
{
    if (!m_marked)
        return;
    CFlame& flame = m_dialog->m_flame;
    if (flame.m_gradient.m_count > 0 && flame.m_gradient.m_colors[0] == kEntryMark)
        flame.m_gradient.m_colors[0] = m_entryUnderMark;
    else
        ++m_builds;
    // The two marks are judged separately, so a new gradient over an unchanged image raises
    // m_builds alone.
    if (flame.m_image.GetPixel(0, 0) == kPixelMark)
        flame.m_image.SetPixel(0, 0, m_pixelUnderMark);
    else
        ++m_loads;
    m_marked = false;
}

void ModelWatch::SetMarks()
{
    CFlame& flame = m_dialog->m_flame;
    // Without both a gradient entry and an image no mark is set, and the next check then counts
    // nothing.
    if (flame.m_gradient.m_count <= 0 || flame.m_image.m_width <= 0)
        return;
    m_entryUnderMark = flame.m_gradient.m_colors[0];
    m_pixelUnderMark = flame.m_image.GetPixel(0, 0);
    flame.m_gradient.m_colors[0] = kEntryMark;
    flame.m_image.SetPixel(0, 0, kPixelMark);
    m_marked = true;
}

// On TBM_GETPOS, CheckMarks puts the real values back before SetMarks saves them, so a mark is not
// mistaken for an original. Several rebuilds between two queries count as one. ThumbCentre sends
// this message too, so calling it on the watched slider also triggers a check.
LRESULT ModelWatch::SliderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ModelWatch* watch = s_active;
    if (message == TBM_GETPOS) {
        watch->CheckMarks();
        watch->SetMarks();
    }
    return CallWindowProcA(watch->m_oldProc, hwnd, message, wParam, lParam);
}
