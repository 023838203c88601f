// pyrelux-screenshot PICTURE MASK OUT.png: runs the program on the headless display,
// chooses the picture and the mask in "Open Image" as a person would, lets the flame burn
// for a few seconds of virtual time and saves what the dialog shows.

#include "app/PyreluxApp.h"
#include "app/res/Resource.h"
#include "app/res/Resources.h"
#include "platform/controls/Controls.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/user/ControlMessages.h"
#include "platform/user/User.h"
#include "tools/common/Png.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using platform::display::HeadlessDisplay;
using platform::display::WindowId;

namespace {

// Long enough for the flame to climb well past the letters of the sample.
constexpr DWORD kBurnMs = 4000;

std::string TitleOf(HWND hwnd)
{
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

HWND EditIn(HWND dialog)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[64] = {};
        GetClassNameA(child, name, sizeof name);
        if (strcasecmp(name, WC_EDIT) == 0)
            return child;
    }
    return nullptr;
}

WindowId IdOf(HWND hwnd) { return WindowId(reinterpret_cast<std::uintptr_t>(hwnd)); }

class Script {
public:
    Script(HeadlessDisplay& display, std::string picture, std::string mask, std::string out)
        : m_display(display)
        , m_picture(std::move(picture))
        , m_mask(std::move(mask))
        , m_out(std::move(out))
    {
    }

    // One step each time the program would wait; false when it is the program's turn.
    bool Step(std::optional<DWORD> deadline)
    {
        HWND front = GetForegroundWindow();
        switch (m_stage) {
        case Stage::Picture:
        case Stage::Mask:
            if (!front || TitleOf(front) != "Open Image")
                return Fail("no \"Open Image\" dialog in front");
            Choose(front, m_stage == Stage::Picture ? m_picture : m_mask);
            m_stage = m_stage == Stage::Picture ? Stage::PressMask : Stage::Burn;
            return true;
        case Stage::PressMask:
            m_dialog = front;
            PostMessageA(GetDlgItem(m_dialog, IDC_MASK), BM_CLICK, 0, 0);
            m_stage = Stage::Mask;
            return true;
        case Stage::Burn:
            m_until = m_display.Now() + kBurnMs;
            m_stage = Stage::Wait;
            return true;
        case Stage::Wait:
            if (std::int32_t(m_display.Now() - m_until) < 0) {
                if (deadline && std::int32_t(*deadline - m_until) <= 0)
                    return false; // the frame timer is due first
                m_display.Advance(m_until - m_display.Now());
                return true;
            }
            m_saved = SaveWindow();
            if (!m_saved)
                return Fail("cannot write " + m_out);
            m_stage = Stage::Done;
            m_display.Close(IdOf(m_dialog));
            return true;
        case Stage::Done:
            return false;
        }
        return false;
    }

    bool Saved() const { return m_saved; }

private:
    bool SaveWindow() const
    {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        return m_display.WindowPixels(IdOf(m_dialog), pixels, width, height) &&
               pyrelux_tools::WritePng(m_out, width, height, pixels);
    }

    enum class Stage { Picture, PressMask, Mask, Burn, Wait, Done };

    void Choose(HWND openDialog, const std::string& path)
    {
        HWND edit = EditIn(openDialog);
        SetFocus(edit);
        SetWindowTextA(edit, path.c_str());
        m_display.Key(VK_RETURN);
    }

    // The program would wait for input forever: nothing else to do but stop here.
    [[noreturn]] static bool Fail(const std::string& why)
    {
        std::fprintf(stderr, "pyrelux-screenshot: %s\n", why.c_str());
        std::exit(1);
    }

    HeadlessDisplay& m_display;
    std::string m_picture, m_mask, m_out;
    Stage m_stage = Stage::Picture;
    HWND m_dialog = nullptr;
    DWORD m_until = 0;
    bool m_saved = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: pyrelux-screenshot PICTURE MASK OUT.png\n");
        return 2;
    }
    HeadlessDisplay& display = HeadlessDisplay::Install();
    platform::controls::RegisterControlClasses();
    RegisterProgramResources();
    Script script(display, argv[1], argv[2], argv[3]);
    display.SetIdleHook([&](std::optional<DWORD> deadline) { return script.Step(deadline); });
    platform::framework::RunApplication();
    display.SetIdleHook({});
    platform::gdi::ResetFontCache();
    return script.Saved() ? 0 : 1;
}
