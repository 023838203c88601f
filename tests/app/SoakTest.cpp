// A soak of the whole dialog: seeded random input to every control, to "Open Image" and to
// the colour dialog, with the picture file taken away and put back between restarts, for a
// number of frames (PYRELUX_SOAK_FRAMES, default 20,000; PYRELUX_SOAK_SEED replays a run).
// Throughout: every paint leaves the GDI object count as it found it, between actions the
// count is the dialog's own plus the model's surfaces, the model is whole, resident memory
// stays flat after warm-up, and at the end the dialog still answers and draws.

#include "tests/app/AppTestSupport.h"

#include "app/res/Resource.h"
#include "flame/ProcessState.h"
#include "platform/controls/Trackbar.h"
#include "platform/dialogs/ColorDialog.h"
#include "tests/support/TestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with this macro, Clang through __has_feature below. Either way
// the define only takes the resident memory limit out of CheckIdle; the other checks stay in
// force.
#define PYRELUX_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PYRELUX_SOAK_ASAN 1
#endif
#endif

namespace {

constexpr int kDefaultFrames = 20000;
// Resident memory may rise this much over its value at the end of the warm-up.
constexpr long kRssToleranceBytes = 2L << 20;

const int kButtons[] = {IDC_BMP, IDC_MASK, IDC_MASKED, IDC_RESTART, IDC_ONLY_FLAME, IDC_TRANSPARENT};
const int kDirections[] = {IDC_DIR_UP_LEFT, IDC_DIR_UP,        IDC_DIR_UP_RIGHT, IDC_DIR_LEFT,      IDC_DIR_CENTER,
                           IDC_DIR_RIGHT,   IDC_DIR_DOWN_LEFT, IDC_DIR_DOWN,     IDC_DIR_DOWN_RIGHT};
const int kEdits[] = {IDC_PRECISION_EDIT, IDC_STEP_EDIT, IDC_TRANSPARENCY_EDIT, IDC_STRENGTH_EDIT};
const int kSpins[] = {IDC_PRECISION_SPIN, IDC_STEP_SPIN, IDC_TRANSPARENCY_SPIN, IDC_STRENGTH_SPIN};
// Everything else a click may land on: group boxes, labels, the strip, the slider.
const int kOthers[] = {IDC_GRADIENT_GROUP, IDC_FLAME_GROUP, IDC_DIRECTION_GROUP, IDC_PRECISION_LABEL,
                       IDC_STEP_LABEL,     IDC_GRADIENT_STRIP, IDC_SPLIT_SLIDER};
const int kColorEdits[] = {platform::dialogs::kColorHue, platform::dialogs::kColorSat, platform::dialogs::kColorLum,
                           platform::dialogs::kColorRed, platform::dialogs::kColorGreen, platform::dialogs::kColorBlue};
const int kKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_TAB, VK_SPACE,
                     VK_BACK, VK_DELETE};

// The second number in statm is the resident set in pages, so 5,000 pages of 4,096 bytes come out
// as 20,480,000. If the file cannot be read the result is 0.
long ResidentBytes()
{
    long size = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// An unset or empty variable gives the fallback. Text that does not start with a number gives 0,
// which SetUp raises to 1 for the frame count but accepts as a seed.
int EnvNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? int(std::strtol(text, nullptr, 10)) : fallback;
}

// Counts the bitmaps the model holds at the moment, 0 to 4. They come and go as pictures and masks
// are loaded, so CheckIdle takes them off the live object count before comparing it with the
// baseline.
int ModelObjects(const CFlame& flame)
{
    int count = 0;
    for (const CDib* dib : {&flame.m_image, &flame.m_mask, &flame.m_burning, &flame.m_fire})
        count += dib->m_hBitmap != nullptr;
    return count;
}

class SoakTest;
// DialogProc is static and finds the running fixture through this pointer. While it is null,
// paints pass through uncounted.
SoakTest* s_soak = nullptr;
// The window procedure the dialog had before DialogProc was put in front of it. DialogProc
// forwards to it, and Finish puts it back.
WNDPROC s_dialogProc = nullptr;

// The soak is a chain of script steps that runs while DoModal blocks. Next queues Act, Act checks
// the idle state and queues one action followed by HandleModal, and HandleModal works through any
// modal windows and calls Next again. The chain ends when Act chooses Finish, at the frame target,
// or when a failure leads to Abort; a branch that does neither and queues nothing would leave the
// dialog open with no more input.
class SoakTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One random action, its input queued as steps, then HandleModal.
    void Act();
    void Next() { Script([this] { Act(); }); }
    // Acts on whatever modal window is in front until the main dialog is again.
    void HandleModal(int round);
    void ActInOpenImage(HWND open);
    void ActInColor(HWND color, int round);
    void Finish();
    // After a failure: closes every window of the dialog, front to back.
    void Abort();

    // Idle-point checks: object count, the model, resident memory.
    void CheckIdle();
    void CountPaint(const std::function<void()>& paint);
    static LRESULT DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Actions.
    void ClickSomewhere(HWND control);
    void DragSlider();
    void HoldArrowOrChannel();
    void DragAnywhere();
    void TypeIntoEdit();
    void HoverPreview();
    void ChangePictureFile();
    void ClickGradientThird();

    // Both ends are included and low must not exceed high, which is why callers clamp sizes with
    // std::max before subtracting one.
    int Random(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }
    bool Chance(int percent) { return Random(1, 100) <= percent; }
    // The array's length comes from its type, so a braced list works as well as a named table;
    // HoverPreview passes one.
    template <typename T, std::size_t N> T Pick(const T (&items)[N])
    {
        return items[std::size_t(Random(0, int(N) - 1))];
    }
    POINT RandomPointIn(HWND hwnd);
    std::string RandomText();
    void Count(const char* what) { ++m_actions[what]; }
    // The length is drawn now, when the wait is queued, and not when the step runs.
    void Wait(int low, int high) { ScriptWait(DWORD(Random(low, high))); }
    void PressAt(HWND hwnd, POINT client);

    // The one source of chance for the whole run. Adding, removing or reordering a draw changes
    // everything after it, so a seed noted earlier then replays a different run.
    std::mt19937 m_rng;
    unsigned m_seed = 0;
    int m_targetFrames = kDefaultFrames;
    std::map<std::string, long> m_actions;
    // A tally for the report, added up by hand beside each action. No check depends on it.
    long m_inputs = 0;

    // The picture the soak burns, and what replaces it while it is away.
    std::string m_live, m_second, m_junk, m_maskSame, m_maskSmall, m_maskLarge, m_maskPlain;
    // The live picture as first written, kept so that it can be restored byte for byte and so that
    // ChangePictureFile can cut a truncated copy from it.
    std::vector<std::uint8_t> m_liveBytes;
    // What is at m_live now. Anything but Present is turned back into Present before the file is
    // spoiled again.
    enum class LiveFile { Present, Deleted, Junk } m_liveState = LiveFile::Present;

    long m_frames = 0;
    long m_paints = 0;
    // Raised inside paints but asserted only in CheckIdle and after the dialog has closed;
    // m_firstUnbalanced describes the first case.
    long m_unbalancedPaints = 0;
    std::string m_firstUnbalanced;
    int m_baseline = -1; // live objects less the model's surfaces, at idle
    long m_idleChecks = 0;
    long m_idleWithoutPicture = 0, m_idleWithMask = 0;
    // A warm value of 0 means that the warm-up is not over and no memory limit applies yet.
    long m_warmRss = 0, m_peakRss = 0, m_finalRss = 0;
    // Set only at the end of Finish. Abort also closes the dialog with Escape, so the result of
    // DoModal alone cannot tell a full run from a broken one.
    bool m_finished = false;
    std::chrono::steady_clock::time_point m_start;
    DWORD m_startTick = 0;
};

void SoakTest::SetUp()
{
    AppTest::SetUp();
    // The mask keeps a random seed within the positive range of int, so the printed number reads
    // back through EnvNumber as the same seed.
    m_seed = unsigned(EnvNumber("PYRELUX_SOAK_SEED", int(std::random_device{}() & 0x7FFFFFFF)));
    m_targetFrames = std::max(1, EnvNumber("PYRELUX_SOAK_FRAMES", kDefaultFrames));
    m_rng.seed(m_seed);
    std::printf("[ soak     ] seed %u, %d frames (replay: PYRELUX_SOAK_SEED=%u)\n", m_seed, m_targetFrames, m_seed);
    RecordProperty("seed", std::to_string(m_seed));

    // 64 × 48: a dark ground with a bright block and a ring, so flame and picture differ.
    std::vector<std::uint32_t> picture(64 * 48, 0x00101418);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // The ring is centred on (40, 24) and takes squared distances between 49 and 144, both
            // excluded: (50, 24) gives 100 and is bright, while (47, 24) gives 49 and stays dark.
            const int dx = x - 40, dy = y - 24;
            if ((x >= 8 && x < 24 && y >= 12 && y < 36) || (dx * dx + dy * dy < 144 && dx * dx + dy * dy > 49))
                picture[std::size_t(y * 64 + x)] = 0x00E0A060;
        }
    m_live = m_dir + "/live.bmp";
    testing_support::WriteBmp24(m_live, 64, 48, picture);
    m_liveBytes = testing_support::ReadBytes(m_live);
    m_second = m_dir + "/second.bmp";
    // Smaller than the live picture, so switching between the two makes the model change the size
    // of its surfaces, which CheckIdle compares with the picture.
    std::vector<std::uint32_t> second(48 * 32, 0x00203040);
    for (int i = 0; i < 48 * 32; i += 5)
        second[std::size_t(i)] = 0x0080FF80;
    testing_support::WriteBmp24(m_second, 48, 32, second);
    m_junk = m_dir + "/junk.bmp";
    testing_support::WriteBytes(m_junk, {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'});
    // Whitens the pixels whose column and row add up to a multiple of `every`. With 3, (3, 0) and
    // (2, 1) turn white; the corner (0, 0) stays black because the loop starts at 1. With 0 the
    // loop does not run at all, which gives a black mask and keeps the remainder from dividing by
    // zero.
    auto mask = [&](const char* name, int width, int height, int every) {
        std::vector<std::uint32_t> words(std::size_t(width * height), 0);
        for (int i = 1; every && i < width * height; ++i)
            if ((i / width + i % width) % every == 0)
                words[std::size_t(i)] = 0x00FFFFFF;
        const std::string path = m_dir + "/" + name;
        testing_support::WriteBmp24(path, width, height, words);
        return path;
    };
    // Against the 64 × 48 live picture these are a mask of the same size, one smaller both ways,
    // one larger both ways, and one without a white pixel.
    m_maskSame = mask("mask.bmp", 64, 48, 3);
    m_maskSmall = mask("mask-small.bmp", 20, 10, 2);
    m_maskLarge = mask("mask-large.bmp", 96, 72, 5);
    m_maskPlain = mask("mask-plain.bmp", 64, 48, 0);
    s_soak = this;
}

void SoakTest::TearDown()
{
    // Cleared before the base class tears down, so a paint that comes during that no longer
    // reaches this fixture.
    s_soak = nullptr;
    AppTest::TearDown();
}

// Counts frames and checks that no paint leaves a GDI object behind.
void SoakTest::CountPaint(const std::function<void()>& paint)
{
    // Both values are compared after the paint. A frame may restart the rate period and leave the
    // count as it was, and then the changed tick still shows that a frame was drawn.
    const int frameCount = s_frameCount;
    const DWORD fpsTick = s_lastFpsTick;
    const int live = platform::gdi::LiveObjectCount();
    paint();
    ++m_paints;
    m_frames += s_frameCount != frameCount || s_lastFpsTick != fpsTick;
    // The counter goes up only when the object counts differ, and the old value of 0 lets only the
    // first such paint write the message.
    if (platform::gdi::LiveObjectCount() != live && m_unbalancedPaints++ == 0) {
        m_firstUnbalanced = "paint " + std::to_string(m_paints) + ": " + std::to_string(live) + " objects before, " +
                            std::to_string(platform::gdi::LiveObjectCount()) + " after";
    }
}

LRESULT SoakTest::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages other than WM_PAINT go straight on, so objects that other handlers create or delete
    // are not held against a paint.
    if (message != WM_PAINT || !s_soak)
        return CallWindowProcA(s_dialogProc, hwnd, message, wParam, lParam);
    LRESULT result = 0;
    // CountPaint takes a callable without a result, so the window procedure's answer comes back
    // through the captured variable.
    s_soak->CountPaint([&] { result = CallWindowProcA(s_dialogProc, hwnd, message, wParam, lParam); });
    return result;
}

// Must run while the main dialog is in front and no action is under way, or the objects of another
// window would count as the dialog's own. A failed ASSERT returns from this method only; Act
// therefore looks at HasFailure afterwards.
void SoakTest::CheckIdle()
{
    ++m_idleChecks;
    const CFlame& flame = m_dialog->m_flame;
    const int own = platform::gdi::LiveObjectCount() - ModelObjects(flame);
    // The first check sets the baseline, and later ones must match it exactly: one object kept by
    // one action fails the next check.
    if (m_baseline < 0)
        m_baseline = own;
    ASSERT_EQ(own, m_baseline) << "objects besides the model's surfaces changed, check " << m_idleChecks;
    m_idleWithoutPicture += flame.m_image.m_width == 0;
    m_idleWithMask += flame.m_mask.m_width != 0;
    // With a picture loaded, the burning and fire surfaces must have its size and real pixels.
    // Without one, nothing is asked of them.
    if (flame.m_image.m_width > 0) {
        for (const CDib* dib : {&flame.m_burning, &flame.m_fire}) {
            ASSERT_EQ(dib->m_width, flame.m_image.m_width);
            ASSERT_EQ(dib->m_height, flame.m_image.m_height);
            ASSERT_NE(dib->m_bits, nullptr);
        }
    }
    ASSERT_EQ(m_unbalancedPaints, 0) << m_firstUnbalanced;
    // Rejected entries are put back at once: between actions every edit holds a number its
    // up-down takes, and the slider spans the precision.
    for (std::size_t i = 0; i < std::size(kSpins); ++i) {
        // UDM_GETPOS returns the position in the low word and a nonzero high word when the edit's
        // text is not a valid number in range. The high word is therefore the check on what was
        // typed.
        const auto pos = DWORD(SendMessageA(Item(kSpins[i]), UDM_GETPOS, 0, 0));
        ASSERT_EQ(HIWORD(pos), 0) << "edit " << kEdits[i] << " holds \"" << TitleOf(Item(kEdits[i])) << "\"";
    }
    // The loop has just shown the high word to be zero, so the whole result is the precision and
    // can be compared directly.
    ASSERT_EQ(SendMessageA(Item(IDC_SPLIT_SLIDER), TBM_GETRANGEMAX, 0, 0),
              SendMessageA(Item(IDC_PRECISION_SPIN), UDM_GETPOS, 0, 0));
    const long rss = ResidentBytes();
    m_peakRss = std::max(m_peakRss, rss);
    // A default run of 20,000 frames warms up for 2,000, one of 100,000 for 10,000. A run of 500
    // frames normally ends before the minimum of 2,000 and so has no memory limit.
    const long warmUp = std::max(2000L, long(m_targetFrames) / 10);
    // Taken once, at the first idle check past the warm-up. Growth is measured from this fixed
    // value and not from check to check, so a slow leak adds up until it passes the tolerance.
    if (m_warmRss == 0 && m_frames >= warmUp)
        m_warmRss = rss;
#ifndef PYRELUX_SOAK_ASAN // the sanitizer's quarantine holds freed memory on purpose
    if (m_warmRss) {
        ASSERT_LE(rss - m_warmRss, kRssToleranceBytes)
            << "resident memory grew after warm-up: " << m_warmRss << " -> " << rss << " at frame " << m_frames;
    }
#endif
}

POINT SoakTest::RandomPointIn(HWND hwnd)
{
    // An empty client area gives (0, 0). The braced return value is evaluated left to right, so x
    // is drawn before y.
    RECT client{};
    GetClientRect(hwnd, &client);
    return {Random(0, std::max(0, int(client.right) - 1)), Random(0, std::max(0, int(client.bottom) - 1))};
}

// Moves and presses at once instead of queueing. The caller must queue the release, or the button
// stays down through the actions that follow.
void SoakTest::PressAt(HWND hwnd, POINT client)
{
    const POINT p = ScreenPoint(hwnd, client.x, client.y);
    Display().MoveMouse(p.x, p.y);
    Display().Press();
    m_inputs += 2;
}

std::string SoakTest::RandomText()
{
    std::string text;
    // Two cases of six give digits, so about a third of the texts look like numbers, though six
    // digits may still be out of range.
    switch (Random(0, 5)) {
    case 0: // digits
    case 1:
        for (int i = Random(1, 6); i > 0; --i)
            text += char('0' + Random(0, 9));
        break;
    case 2: // letters and signs
        // The index runs over the 17 characters of the literal, the space at its end included.
        for (int i = Random(1, 8); i > 0; --i)
            text += "abcxyzABCXYZ-+., "[Random(0, 16)];
        break;
    case 3: // any bytes, control characters included
        // Starts at 1 because a zero byte would end the text wherever it is handled as a C string.
        for (int i = Random(1, 12); i > 0; --i)
            text += char(Random(1, 255));
        break;
    case 4: // very long
        // One digit repeated, far more than an int can hold. Half the time one character becomes
        // an x, so that the text is not a number at all.
        text.assign(std::size_t(Random(1000, 4000)), char('0' + Random(0, 9)));
        if (Chance(50))
            text[std::size_t(Random(0, int(text.size()) - 1))] = 'x';
        break;
    default: // nothing: what was there is cleared first
        break;
    }
    return text;
}

void SoakTest::ClickSomewhere(HWND control)
{
    const POINT p = RandomPointIn(control);
    Click(control, p.x, p.y);
    m_inputs += 3;
}

void SoakTest::ClickGradientThird()
{
    HWND strip = Item(IDC_GRADIENT_STRIP);
    RECT client{};
    GetClientRect(strip, &client);
    // The width is at least 3, so that w / 3 - 1 is never negative. A strip 100 wide is hit in
    // columns 0 to 32, 33 to 65 or 66 to 98; the remainder of the division leaves column 99 out.
    const int third = Random(0, 2), w = std::max(3, int(client.right));
    Click(strip, third * w / 3 + Random(0, w / 3 - 1), Random(0, std::max(0, int(client.bottom) - 1)));
    m_inputs += 3;
}

// Grabs the thumb where it is and moves it in a few steps, perhaps out of the control.
void SoakTest::DragSlider()
{
    HWND slider = Item(IDC_SPLIT_SLIDER);
    RECT client{};
    GetClientRect(slider, &client);
    const int low = int(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0));
    const int high = int(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0));
    const int pos = int(SendMessageA(slider, TBM_GETPOS, 0, 0));
    const int left = platform::controls::kTrackbarMargin;
    const int right = std::max(left, int(client.right) - platform::controls::kTrackbarMargin - 1);
    // Maps the position onto the channel to find the thumb: with left 10, right 190, a range of 0
    // to 50 and position 25 it is 10 + 25 × 180 / 50 = 100. An empty range would divide by zero,
    // so the left end is taken instead.
    const int centre = high > low ? left + (pos - low) * (right - left) / (high - low) : left;
    PressAt(slider, {centre, int(client.bottom) / 2});
    for (int moves = Random(1, 6); moves > 0; --moves) {
        // Up to 30 pixels past the sides and 20 above or below, so the drag can leave the control
        // while the button is down.
        const POINT p = ScreenPoint(slider, Random(-30, int(client.right) + 30), Random(-20, int(client.bottom) + 20));
        // The point is captured by value because the step runs after this loop has moved on.
        Script([p] { Display().MoveMouse(p.x, p.y); });
        Wait(0, 60);
        ++m_inputs;
    }
    Script([] { Display().Release(); });
    ++m_inputs;
}

// Holds the button on an up-down arrow or on the slider's channel: the repeats run.
void SoakTest::HoldArrowOrChannel()
{
    HWND target;
    POINT point;
    if (Chance(75)) {
        target = Item(Pick(kSpins));
        RECT client{};
        GetClientRect(target, &client);
        const int half = std::max(1, int(client.bottom) / 2);
        // The upper half holds the up arrow, the lower half the down arrow. At a height of 17 half
        // is 8: rows 0 to 7 are up, 8 to 15 down, and row 16 is left out.
        const int y = Chance(50) ? Random(0, half - 1) : Random(half, 2 * half - 1); // up or down
        point = {Random(0, std::max(0, int(client.right) - 1)), y};
    } else {
        target = Item(IDC_SPLIT_SLIDER);
        RECT client{};
        GetClientRect(target, &client);
        point = {Random(0, std::max(0, int(client.right) - 1)), int(client.bottom) / 2};
    }
    PressAt(target, point);
    // The button stays down for this long, from a short tap to enough time for many repeats.
    Wait(20, 1500);
    Script([] { Display().Release(); });
    ++m_inputs;
}

// Presses anywhere in the dialog, wanders, lets go anywhere: clicks that are not clicks.
void SoakTest::DragAnywhere()
{
    HWND dialog = m_dialog->m_hWnd;
    PressAt(dialog, RandomPointIn(dialog));
    for (int moves = Random(1, 4); moves > 0; --moves) {
        const POINT client = RandomPointIn(dialog);
        const POINT p = ScreenPoint(dialog, client.x, client.y);
        Script([p] { Display().MoveMouse(p.x, p.y); });
        Wait(0, 100);
        ++m_inputs;
    }
    Script([] { Display().Release(); });
    ++m_inputs;
}

void SoakTest::TypeIntoEdit()
{
    HWND edit = Item(Pick(kEdits));
    ClickSomewhere(edit);
    const std::string text = RandomText();
    // An empty text forces the replacement, so that case clears the edit. Otherwise the text goes
    // in over the old content 60 times in 100, and in the rest wherever the click left the caret.
    const bool replace = text.empty() || Chance(60);
    Script([text, replace] {
        if (replace) {
            Display().KeyDown(VK_CONTROL);
            Display().Key('A');
            Display().KeyUp(VK_CONTROL);
            if (text.empty())
                Display().Key(VK_BACK);
        }
        Display().Type(text);
    });
    m_inputs += 4 + long(text.size());
}

void SoakTest::HoverPreview()
{
    const int id = Pick({IDC_BMP, IDC_MASK, IDC_MASKED});
    HWND button = Item(id);
    const POINT client = RandomPointIn(button);
    Hover(button, client.x, client.y);
    ++m_inputs;
    Wait(30, 600);
    // A preview stands still: the title loses its frame rate while the pointer rests there.
    Script([this, id] {
        const CFlame& flame = m_dialog->m_flame;
        // Nothing can be said about the title without a picture, or when another window has come
        // to the front since the pointer moved.
        if (Foreground() != m_dialog->m_hWnd || flame.m_image.m_width == 0)
            return;
        // BMP and Masked have something to preview as soon as there is a picture; Mask needs a
        // mask as well. The comparison below works both ways: hovering Mask without a mask must
        // leave the frame rate in the title.
        const bool preview = id != IDC_MASK || flame.m_mask.m_width != 0;
        const std::string title = TitleOf(m_dialog->m_hWnd);
        EXPECT_EQ(title == "Pyrelux", preview) << "hovering " << id << ": " << title;
    });
}

// Between restarts the picture goes away, or turns into something else, and comes back.
void SoakTest::ChangePictureFile()
{
    // A file that is away or spoiled always comes back before anything else is done to it, so the
    // actions alternate between breaking and restoring.
    if (m_liveState != LiveFile::Present) {
        testing_support::WriteBytes(m_live, m_liveBytes);
        m_liveState = LiveFile::Present;
    } else if (Chance(50)) {
        std::filesystem::remove(m_live);
        m_liveState = LiveFile::Deleted;
    } else {
        static const std::vector<std::uint8_t> kNotBmps[] = {
            {'h', 'e', 'l', 'l', 'o'},
            {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'},
            {}, // empty
        };
        std::vector<std::uint8_t> bytes = kNotBmps[Random(0, 2)];
        // With the usual 54 bytes of BMP headers, 60 bytes keep two of the picture's pixels, so
        // the headers promise far more than the file holds.
        if (Chance(30)) // or a real one cut short after its headers
            bytes.assign(m_liveBytes.begin(), m_liveBytes.begin() + 60);
        testing_support::WriteBytes(m_live, bytes);
        m_liveState = LiveFile::Junk;
    }
}

void SoakTest::Act()
{
    HWND dialog = m_dialog->m_hWnd;
    EXPECT_EQ(Foreground(), dialog) << "a window stayed in front: " << TitleOf(Foreground());
    CheckIdle();
    // Also catches failures that steps of the previous action reported, such as a wrong title in
    // HoverPreview, so the run stops at the next idle point.
    if (HasFailure()) {
        Abort();
        return;
    }
    if (m_frames >= m_targetFrames) {
        Finish();
        return;
    }
    // Runs reach about half the full rate (the flame stands still in previews, in the
    // colour dialog and without a picture); far less means frames have stopped.
    const DWORD elapsed = Display().Now() - m_startTick;
    // At 100 frames a second elapsed / 10 is the number of frames the time had room for. A target
    // of 20,000 allows 500,000, or 5,000 s of virtual time, where the full rate would need 200 s.
    if (elapsed / 10 > DWORD(m_targetFrames) * 20 + 100000) {
        ADD_FAILURE() << "only " << m_frames << " frames in " << elapsed / 1000 << " s of virtual time";
        Abort();
        return;
    }
    // The limits below are cumulative: 1 to 14 is a button, 15 to 24 a direction, and so on.
    // Widening one branch takes its share from the next unless the later limits move too.
    const int roll = Random(1, 100);
    if (roll <= 14) {
        Count("click a button or check box");
        ClickSomewhere(Item(Pick(kButtons)));
    } else if (roll <= 24) {
        Count("click a direction");
        ClickSomewhere(Item(Pick(kDirections)));
    } else if (roll <= 32) {
        Count("click an up-down arrow");
        ClickSomewhere(Item(Pick(kSpins)));
    } else if (roll <= 38) {
        Count("hold an arrow or the channel");
        HoldArrowOrChannel();
    } else if (roll <= 44) {
        Count("drag the slider");
        DragSlider();
    } else if (roll <= 48) {
        Count("click elsewhere");
        ClickSomewhere(Item(Pick(kOthers)));
    } else if (roll <= 53) {
        Count("click a third of the gradient strip");
        ClickGradientThird();
    } else if (roll <= 68) {
        Count("type into an edit");
        TypeIntoEdit();
    } else if (roll <= 73) {
        Count("press a key");
        const int key = Pick(kKeys);
        Script([key] { Display().Key(key); });
        m_inputs += 2;
    } else if (roll <= 81) {
        Count("hover BMP, Mask or Masked");
        HoverPreview();
    } else if (roll <= 87) {
        Count("drag anywhere");
        DragAnywhere();
    } else if (roll <= 90) {
        Count("change the picture file");
        ChangePictureFile();
    } else if (roll <= 92) {
        Count("another program in front");
        Script([] { Display().FocusAway(); });
        Wait(10, 300);
        Script([dialog] {
            Display().FocusBack(platform::display::WindowId(reinterpret_cast<std::uintptr_t>(dialog)));
        });
        m_inputs += 2;
    } else {
        Count("move the pointer away");
        const POINT client = RandomPointIn(dialog);
        const POINT p = ScreenPoint(dialog, client.x, client.y);
        Script([p] { Display().MoveMouse(p.x, p.y); });
        ++m_inputs;
    }
    // Gives the flame time to burn and a window opened by the action time to appear before
    // HandleModal looks at what is in front.
    Wait(0, 250);
    Script([this] { HandleModal(0); });
}

// Looks afresh at the foreground window in each round, as one answer may close a window, open
// another over it or change nothing. Back at the main dialog it starts the next action.
void SoakTest::HandleModal(int round)
{
    HWND front = Foreground();
    if (front == m_dialog->m_hWnd) {
        Next();
        return;
    }
    // Forty rounds are the limit for one action, so a window that refuses to close ends in a
    // failure instead of an endless run.
    if (round >= 40 || !front) {
        ADD_FAILURE() << "no way back to the main dialog from " << TitleOf(front);
        Abort();
        return;
    }
    const std::string title = TitleOf(front);
    // The refusal of a picture that cannot be read is a message box titled as the dialog.
    if (GetParent(front) != m_dialog->m_hWnd || title == "Pyrelux") {
        // A window whose parent is not the main dialog lies over another modal one, and the next
        // round deals with the window below it.
        Count("dismiss a message");
        PressKey(Chance(50) ? VK_RETURN : VK_ESCAPE); // "file not found" over "Open Image"
        m_inputs += 2;
    } else if (title.rfind("Open Image", 0) == 0) {
        ActInOpenImage(front);
    } else if (title.rfind("Color", 0) == 0) {
        ActInColor(front, round);
    } else {
        ADD_FAILURE() << "unexpected window in front: " << title;
        Abort();
        return;
    }
    Wait(0, 80);
    Script([this, round] { HandleModal(round + 1); });
}

void SoakTest::ActInOpenImage(HWND open)
{
    const int roll = Random(1, 100);
    if (roll <= 20) {
        Count("cancel Open Image");
        if (Chance(50))
            PressKey(VK_ESCAPE);
        else
            Click(GetDlgItem(open, IDCANCEL));
        m_inputs += 3;
        return;
    }
    const std::string masks[] = {m_maskSame, m_maskSmall, m_maskLarge, m_maskPlain, m_junk};
    // The live path fills three of six places, and ChangePictureFile may have deleted or spoiled
    // that file. Choosing it then brings up a refusal, which HandleModal dismisses.
    const std::string pictures[] = {m_live, m_live, m_live, m_second, m_junk, m_maskSame};
    // Whether BMP or Mask asked is not visible here: either may get a picture or a mask.
    const std::string path = roll <= 60 ? masks[Random(0, 4)] : pictures[Random(0, 5)];
    Count("choose a file in Open Image");
    ChooseFile(path);
    m_inputs += 6 + long(path.size());
}

void SoakTest::ActInColor(HWND color, int round)
{
    // Each round has 70 chances in 100 of playing on. From round 6 the dialog is told to close,
    // well before HandleModal gives up at 40.
    if (round < 6 && Chance(70)) {
        if (Chance(60)) {
            Count("click in the colour dialog");
            const POINT p = RandomPointIn(color);
            Click(color, p.x, p.y);
            m_inputs += 3;
        } else {
            Count("type in the colour dialog");
            HWND edit = GetDlgItem(color, Pick(kColorEdits));
            // A field that does not exist or is hidden is skipped; the next round draws again.
            if (edit && IsWindowVisible(edit)) {
                Click(edit);
                Display().KeyDown(VK_CONTROL);
                Display().Key('A');
                Display().KeyUp(VK_CONTROL);
                // Numbers up to 300 go past the 255 a red, green or blue field can hold.
                const std::string text = Chance(70) ? std::to_string(Random(0, 300)) : RandomText().substr(0, 8);
                Display().Type(text);
                m_inputs += 7 + long(text.size());
            }
        }
        return;
    }
    const bool ok = Chance(50);
    Count(ok ? "OK in the colour dialog" : "Cancel in the colour dialog");
    if (Chance(50))
        PressKey(ok ? VK_RETURN : VK_ESCAPE);
    else
        Click(GetDlgItem(color, ok ? IDOK : IDCANCEL));
    m_inputs += 3;
}

// Callers return right after this and queue nothing else, so the chain of actions ends here. It
// queues itself again until the window that gets Escape is the main dialog.
void SoakTest::Abort()
{
    std::printf("[ soak     ] stopped after %ld frames; replay with PYRELUX_SOAK_SEED=%u\n", m_frames, m_seed);
    Script([this] {
        // A failure can come while the button is held, and the capture would then get in the way
        // of closing.
        Display().Release();
        // Read before the key is sent, since Escape may change which window is in front.
        const bool last = Foreground() == m_dialog->m_hWnd;
        PressKey(VK_ESCAPE);
        if (!last)
            Abort();
    });
}

// The picture back, chosen once more: the flame burns at full rate and the dialog answers.
void SoakTest::Finish()
{
    if (m_liveState != LiveFile::Present) {
        testing_support::WriteBytes(m_live, m_liveBytes);
        m_liveState = LiveFile::Present;
    }
    const long framesBefore = m_frames;
    Script([this] { Click(Item(IDC_BMP)); });
    Script([this] { ChooseFile(m_live); });
    Script([this] {
        const POINT away = ScreenPoint(m_dialog->m_hWnd, 300, 300); // below the frame area
        Display().MoveMouse(away.x, away.y);
    });
    // The rate period open at the load may have begun while the flame stood still; the
    // next one is all frames.
    ScriptWait(2100);
    // Runs after the wait above. At 100 frames a second 2,100 ms hold about 210 frames, hence the
    // minimum of 200 below.
    Script([this, framesBefore] {
        HWND dialog = m_dialog->m_hWnd;
        if (Foreground() != dialog) {
            ADD_FAILURE() << "a window stayed in front: " << TitleOf(Foreground());
            Abort();
            return;
        }
        CheckIdle();
        const std::string title = TitleOf(dialog);
        // The length the window reports must agree with the text it hands out.
        EXPECT_EQ(SendMessageA(dialog, WM_GETTEXTLENGTH, 0, 0), LRESULT(title.size()));
        int fps = -1;
        EXPECT_EQ(std::sscanf(title.c_str(), "Pyrelux - FPS(%d)", &fps), 1) << title;
        EXPECT_GE(fps, 95) << title;
        EXPECT_LE(fps, 110) << title;
        EXPECT_GE(m_frames - framesBefore, 200);
        EXPECT_EQ(m_dialog->m_flame.m_image.m_width, 64);
        const LRESULT step = SendMessageA(Item(IDC_STEP_SPIN), UDM_GETPOS, 0, 0);
        EXPECT_EQ(HIWORD(DWORD(step)), 0) << "the step edit holds what its up-down gave it";
        std::printf("[ soak     ] title at the end: %s\n", title.c_str());
        m_finalRss = ResidentBytes();
        m_peakRss = std::max(m_peakRss, m_finalRss);
        std::printf("[ soak     ] the dialog at the end: %s\n", SaveScreenshot(dialog, "soak-end").c_str());
        // The dialog closes under its own procedure again, so its last messages no longer pass
        // through the soak.
        SetWindowLongA(dialog, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(s_dialogProc));
        m_finished = true;
        // Closes the dialog, and DoModal returns IDCANCEL to the test body.
        PressKey(VK_ESCAPE);
    });
}

} // namespace

TEST_F(SoakTest, RandomInputForThousandsOfFramesLeavesTheDialogWhole)
{
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    m_start = std::chrono::steady_clock::now();
    m_startTick = Display().Now();
    // Queued before DoModal, which blocks until the dialog closes; everything the soak does
    // happens inside that call.
    Script([this] {
        // Inside the first "Open Image": the dialog exists, not yet shown.
        s_dialogProc = reinterpret_cast<WNDPROC>(
            SetWindowLongA(m_dialog->m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&SoakTest::DialogProc)));
        ChooseFile(m_live);
    });
    Wait(0, 100);
    Next();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    EXPECT_TRUE(m_finished) << "the dialog closed after " << m_frames << " frames; seed " << m_seed;
    // Checked once more for paints that came after the last idle check.
    EXPECT_EQ(m_unbalancedPaints, 0) << m_firstUnbalanced;

    long actions = 0;
    for (const auto& [what, count] : m_actions) {
        std::printf("[ soak     ] %8ld  %s\n", count, what.c_str());
        actions += count;
    }
    std::printf("[ soak     ] seed %u: %ld frames in %ld paints, %ld actions, %ld input events, %.1f s "
                "(%.0f s of virtual time)\n",
                m_seed, m_frames, m_paints, actions, m_inputs, seconds, double(Display().Now() - m_startTick) / 1000.0);
    std::printf("[ soak     ] GDI objects besides the model's surfaces: %d at every idle check (%ld checks, %ld "
                "without a picture, %ld with a mask)\n",
                m_baseline, m_idleChecks, m_idleWithoutPicture, m_idleWithMask);
    // The warm-up figure is 0 when the run ended before the warm-up did.
    std::printf("[ soak     ] resident memory: %.1f MiB after warm-up, peak %.1f MiB, final %.1f MiB\n",
                double(m_warmRss) / 1048576.0, double(m_peakRss) / 1048576.0, double(m_finalRss) / 1048576.0);
}
