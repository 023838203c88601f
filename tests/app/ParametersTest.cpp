// The parameter controls through real typing, clicks, keys and drags: the corrections of
// the four edits, the precision that places the slider, the slider's notifications, and the
// mask, each with what it rebuilds or reloads.

#include "tests/app/AppTestSupport.h"

#include <string>
#include <vector>

namespace {

// Sees what reaches the dialog window: the slider's notifications and the update rectangle
// of every paint. A modal dialog that closes re-enables its owner, and the platform then
// repaints the owner wholly; so that only the program's own invalidations count, the spy
// forgets what is invalid, and what was painted, whenever the dialog becomes active again.
class DialogSpy {
public:
    ~DialogSpy() { Stop(); }
    void Start(HWND dialog)
    {
        ASSERT_EQ(s_active, nullptr);
        m_dialog = dialog;
        m_scrolls = 0;
        m_paints.clear();
        s_active = this;
        m_oldProc = reinterpret_cast<WNDPROC>(
            SetWindowLongA(dialog, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogSpy::Proc)));
    }
    void Stop()
    {
        if (s_active != this)
            return;
        if (IsWindow(m_dialog))
            SetWindowLongA(m_dialog, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProc));
        s_active = nullptr;
    }
    int Scrolls() const { return m_scrolls; }
    bool PaintedWhole() const
    {
        RECT client{};
        GetClientRect(m_dialog, &client);
        for (const RECT& r : m_paints)
            if (EqualRect(&r, &client))
                return true;
        return false;
    }

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        DialogSpy* spy = s_active;
        if (message == WM_HSCROLL)
            ++spy->m_scrolls;
        if (message == WM_PAINT) {
            RECT update{};
            GetUpdateRect(hwnd, &update, FALSE);
            spy->m_paints.push_back(update);
        }
        const LRESULT result = CallWindowProcA(spy->m_oldProc, hwnd, message, wParam, lParam);
        if (message == WM_ACTIVATE && LOWORD(wParam) != 0) {
            ValidateRect(hwnd, nullptr);
            spy->m_paints.clear();
        }
        return result;
    }

    static DialogSpy* s_active;
    HWND m_dialog = nullptr;
    WNDPROC m_oldProc = nullptr;
    int m_scrolls = 0;
    std::vector<RECT> m_paints;
};

DialogSpy* DialogSpy::s_active = nullptr;

std::string TextOf(HWND hwnd)
{
    char text[64] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

constexpr COLORREF kHot = 0x0000FFFF;
constexpr COLORREF kCold = 0x000000FF;

} // namespace

class ParametersTest : public AppTest {
protected:
    // Loads the sample picture through "Open Image" and moves the pointer off the buttons.
    void LoadPicture()
    {
        Script([this] { ChooseFile(m_picture); });
        Script([] { PointerAway(); });
    }
    // The split as the gradient holds it: the entries up to the first cold one.
    int SplitInGradient() const
    {
        const CGradient& gradient = m_dialog->m_flame.m_gradient;
        for (int i = 0; i < gradient.m_count; ++i)
            if (gradient.m_colors[i] == kCold)
                return i + 1;
        return -1;
    }
};

// Each edit keeps a valid position of its up-down: what the up-down rejects (nothing, a
// letter, a number out of range) is replaced at once by the position it has. A rejected
// precision or step runs the handler twice, nested, so it builds (or loads) twice;
// transparency and strength never rebuild.
TEST_F(ParametersTest, RejectedEntriesAreReplacedAtOnce)
{
    struct Case {
        const char* what;
        int edit;
        bool append; // typed after the text; else typed over all of it ("" clears it)
        const char* typed;
        const char* shown;
        int builds, loads;
        bool restart;
    };
    const Case cases[] = {
        {"a letter after 80", IDC_PRECISION_EDIT, true, "x", "80", 2, 0, false},
        {"precision cleared", IDC_PRECISION_EDIT, false, "", "80", 2, 0, false},
        {"5, below the precision range", IDC_PRECISION_EDIT, false, "5", "80", 2, 0, false},
        {"step cleared", IDC_STEP_EDIT, false, "", "4", 2, 0, false},
        {"0, below the step range", IDC_STEP_EDIT, false, "0", "4", 2, 0, false},
        {"transparency cleared", IDC_TRANSPARENCY_EDIT, false, "", "50", 0, 0, false},
        {"strength cleared", IDC_STRENGTH_EDIT, false, "", "30", 0, 0, false},
        {"a valid step", IDC_STEP_EDIT, false, "7", "7", 1, 0, false},
        {"a valid strength", IDC_STRENGTH_EDIT, false, "70", "70", 0, 0, false},
        {"a letter after 80, restarting", IDC_PRECISION_EDIT, true, "x", "80", 2, 2, true},
        {"71, above the step range, restarting", IDC_STEP_EDIT, true, "1", "7", 2, 2, true},
        {"a valid step, restarting", IDC_STEP_EDIT, false, "3", "3", 1, 1, true},
        {"transparency cleared, restarting", IDC_TRANSPARENCY_EDIT, false, "", "50", 0, 0, true},
    };
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    ModelWatch watch;
    LoadPicture();
    Script([this] { Click(Item(IDC_TRANSPARENT)); }); // enables the transparency edit
    bool restart = false;
    for (const Case& c : cases) {
        if (c.restart != restart) {
            Script([this] { Click(Item(IDC_RESTART)); });
            restart = c.restart;
        }
        Script([this, &watch, c] {
            ASSERT_EQ(m_dialog->m_restartOnChange, c.restart) << c.what;
            watch.Start(*m_dialog);
            HWND edit = Item(c.edit);
            if (c.append) {
                Click(edit);
                PressKey(VK_END);
                Display().Type(c.typed);
            } else {
                TypeOver(edit, c.typed);
            }
        });
        Script([this, &watch, c] {
            watch.Stop();
            EXPECT_EQ(TextOf(Item(c.edit)), c.shown) << c.what;
            EXPECT_EQ(watch.Builds(), c.builds) << c.what;
            EXPECT_EQ(watch.Loads(), c.loads) << c.what;
            EXPECT_EQ(Slider(TBM_GETRANGEMAX), 80) << c.what;
            EXPECT_EQ(Slider(TBM_GETPOS), 40) << c.what;
        });
    }
    Script([] { PressKey(VK_ESCAPE); });
    dialog.DoModal();
    EXPECT_TRUE(ScriptDone());
}

// The slider keeps its share of the range when the precision changes: 40 of 80 becomes
// 80 of 160, and the gradient's first 80 entries run from hot to cold.
TEST_F(ParametersTest, PrecisionPlacesTheSliderAtItsShare)
{
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    LoadPicture();
    Script([this] {
        Click(Item(IDC_PRECISION_EDIT));
        PressKey(VK_HOME);
        Display().Type("1"); // 180
        Display().KeyDown(VK_SHIFT);
        PressKey(VK_RIGHT);
        Display().KeyUp(VK_SHIFT);
        Display().Type("6"); // 160
    });
    Script([this, &dialog] {
        EXPECT_EQ(TextOf(Item(IDC_PRECISION_EDIT)), "160");
        EXPECT_EQ(Slider(TBM_GETRANGEMIN), 0);
        EXPECT_EQ(Slider(TBM_GETRANGEMAX), 160);
        EXPECT_EQ(Slider(TBM_GETPOS), 80);
        EXPECT_EQ(dialog.m_splitPercent, 50.0f);
        const CGradient& gradient = dialog.m_flame.m_gradient;
        ASSERT_EQ(gradient.m_count, 160);
        EXPECT_EQ(gradient.m_colors[0], kHot);
        EXPECT_EQ(gradient.m_colors[79], kCold);
        EXPECT_EQ(SplitInGradient(), 80);
        EXPECT_EQ(gradient.m_colors[159], dialog.m_flame.m_keyColor);
        PressKey(VK_ESCAPE);
    });
    dialog.DoModal();
    EXPECT_TRUE(ScriptDone());
}

// The share is kept in single precision: 10 of 30 is 33.333332 %, so any precision entry
// that ends at 30 again puts the slider on 9. The slider moved from code counts as seen, so
// the user's move back onto 10 is acted on.
TEST_F(ParametersTest, ShareInSinglePrecisionPutsTheSliderOnNine)
{
    using Keys = void (*)();
    struct Entry {
        const char* what;
        Keys keys; // in the precision edit, which has the focus
    };
    const Entry entries[] = {
        {"a letter after 30", [] {
             PressKey(VK_END);
             Display().Type("x");
         }},
        {"cleared", [] {
             CtrlKey('A');
             PressKey(VK_BACK);
         }},
        {"300, then back to 30", [] {
             PressKey(VK_END);
             Display().Type("0");
             PressKey(VK_BACK);
         }},
        {"30 typed over 30", [] {
             CtrlKey('A');
             Display().Type("3"); // rejected: back to 30 at once
         }},
    };
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    ModelWatch watch;
    LoadPicture();
    Script([this] {
        Click(Item(IDC_PRECISION_EDIT));
        PressKey(VK_HOME);
        Display().KeyDown(VK_SHIFT);
        PressKey(VK_RIGHT);
        Display().KeyUp(VK_SHIFT);
        Display().Type("3"); // 30
    });
    Script([this] {
        EXPECT_EQ(Slider(TBM_GETRANGEMAX), 30);
        EXPECT_EQ(Slider(TBM_GETPOS), 15);
        Click(Item(IDC_SPLIT_SLIDER), ThumbCentre(Item(IDC_SPLIT_SLIDER)).x); // the focus, no move
        for (int i = 0; i < 5; ++i)
            PressKey(VK_LEFT);
    });
    Script([this, &dialog] {
        ASSERT_EQ(Slider(TBM_GETPOS), 10);
        EXPECT_EQ(dialog.m_splitPercent, 33.333332f);
        EXPECT_EQ(SplitInGradient(), 10);
    });
    for (const Entry& e : entries) {
        Script([this, e] {
            Click(Item(IDC_PRECISION_EDIT));
            e.keys();
        });
        Script([this, &dialog, &watch, e] {
            EXPECT_EQ(TextOf(Item(IDC_PRECISION_EDIT)), "30") << e.what;
            EXPECT_EQ(Slider(TBM_GETRANGEMAX), 30) << e.what;
            EXPECT_EQ(Slider(TBM_GETPOS), 9) << e.what;
            EXPECT_EQ(SplitInGradient(), 9) << e.what;
            EXPECT_EQ(dialog.m_splitPercent, 33.333332f) << e.what;
            // The user moves it back onto 10.
            watch.Start(dialog);
            Click(Item(IDC_SPLIT_SLIDER), ThumbCentre(Item(IDC_SPLIT_SLIDER)).x);
            PressKey(VK_RIGHT);
        });
        Script([this, &watch, e] {
            watch.Stop();
            EXPECT_EQ(Slider(TBM_GETPOS), 10) << e.what;
            EXPECT_EQ(watch.Builds(), 1) << e.what;
            EXPECT_EQ(SplitInGradient(), 10) << e.what;
        });
    }
    Script([] { PressKey(VK_ESCAPE); });
    dialog.DoModal();
    EXPECT_TRUE(ScriptDone());
}

// The trackbar notifies every user move, changed or not (a press, the end of a drag, a
// key at the end of the range, the key's release); only a new position rebuilds.
TEST_F(ParametersTest, NotificationsAtOnePositionRebuildOnce)
{
    using Act = void (*)(HWND slider);
    struct Case {
        const char* what;
        Act act;
        int notifications, builds, position;
    };
    const Case cases[] = {
        // The first position the handler sees (the last one seen starts at -1).
        {"press and release on the thumb", [](HWND slider) { Click(slider, ThumbCentre(slider).x); }, 2, 1, 40},
        {"End", [](HWND) { PressKey(VK_END); }, 2, 1, 80},
        {"End at the end", [](HWND) { PressKey(VK_END); }, 2, 0, 80},
        {"Right at the end", [](HWND) { PressKey(VK_RIGHT); }, 2, 0, 80},
        {"a drag out and back to where it began",
         [](HWND slider) {
             const POINT start = ScreenPoint(slider, ThumbCentre(slider).x, ThumbCentre(slider).y);
             Display().MoveMouse(start.x, start.y);
             Display().Press();
             Display().MoveMouse(start.x - 30, start.y);
             Display().MoveMouse(start.x, start.y);
             Display().Release();
         },
         4, 2, 80},
    };
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    ModelWatch watch;
    DialogSpy spy;
    LoadPicture();
    for (const Case& c : cases) {
        Script([this, &dialog, &watch, &spy, c] {
            watch.Start(dialog);
            spy.Start(dialog.m_hWnd);
            c.act(Item(IDC_SPLIT_SLIDER));
        });
        Script([this, &dialog, &watch, &spy, c] {
            watch.Stop();
            spy.Stop();
            EXPECT_EQ(spy.Scrolls(), c.notifications) << c.what;
            EXPECT_EQ(watch.Builds(), c.builds) << c.what;
            EXPECT_EQ(watch.Loads(), 0) << c.what;
            EXPECT_EQ(Slider(TBM_GETPOS), c.position) << c.what;
            EXPECT_EQ(dialog.m_splitPercent, float(c.position * 100.0 / 80.0)) << c.what;
            EXPECT_EQ(SplitInGradient(), c.position) << c.what;
        });
    }
    Script([] { PressKey(VK_ESCAPE); });
    dialog.DoModal();
    EXPECT_TRUE(ScriptDone());
}

// A chosen mask reloads even with "Restart at changes" off, and the whole dialog is
// painted anew; a cancelled choice changes nothing.
TEST_F(ParametersTest, ChosenMaskReloadsAndRepaintsTheWholeDialog)
{
    struct Case {
        const char* what;
        bool choose;
        int loads;
        bool wholePainted;
    };
    const Case cases[] = {
        {"cancelled", false, 0, false},
        {"chosen", true, 1, true},
    };
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    ModelWatch watch;
    DialogSpy spy;
    LoadPicture();
    for (const Case& c : cases) {
        Script([this, &dialog, &watch, &spy] {
            ASSERT_FALSE(dialog.m_restartOnChange);
            watch.Start(dialog);
            spy.Start(dialog.m_hWnd);
            Click(Item(IDC_MASK));
        });
        Script([this, c] {
            EXPECT_EQ(TitleOf(Foreground()), "Open Image");
            if (c.choose)
                ChooseFile(m_mask);
            else
                PressKey(VK_ESCAPE);
        });
        Script([] { PointerAway(); });
        ScriptWait(50);
        Script([this, &dialog, &watch, &spy, c] {
            watch.Stop();
            spy.Stop();
            EXPECT_EQ(watch.Loads(), c.loads) << c.what;
            EXPECT_EQ(watch.Builds(), c.loads) << c.what; // a load builds the gradient too
            EXPECT_EQ(spy.PaintedWhole(), c.wholePainted) << c.what;
            EXPECT_EQ(std::string(dialog.m_maskPath), c.choose ? m_mask : "") << c.what;
            EXPECT_EQ(dialog.m_flame.m_mask.m_width, c.choose ? 40 : 0) << c.what;
        });
    }
    Script([] { PressKey(VK_ESCAPE); });
    dialog.DoModal();
    EXPECT_TRUE(ScriptDone());
}
