// Every caption of the main dialog, "Open Image" and the colour dialog fits its control in
// the dialog font: the layouts were drawn in dialog units for a narrow 8-point face, and a
// wider face cuts the ends off ("Step  ( flame size").

#include "platform/dialogs/CommonDialogs.h"
#include "tests/app/AppTestSupport.h"

#include <strings.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// What the button draws its captions in: its text area, as the control lays it out.
constexpr int kPushInset = 4;    // each side of a push button's face
constexpr int kMarkWidth = 13;   // a check box's box (radio dots are narrower)
constexpr int kMarkGap = 4;      // between box and caption
constexpr int kGroupLeft = 8;    // a group box caption starts here
constexpr int kGroupRight = 4;   // and leaves the gap and the frame on the right

std::string ClassOf(HWND hwnd)
{
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

int TextWidth(HWND control, const std::string& line)
{
    HDC hdc = GetDC(control);
    HGDIOBJ old = SelectObject(hdc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(hdc, line.c_str(), int(line.size()), &size);
    SelectObject(hdc, old);
    ReleaseDC(control, hdc);
    return size.cx;
}

// The room for one line of the control's caption, or -1 for a control without one.
int Room(HWND control)
{
    RECT client{};
    GetClientRect(control, &client);
    const auto style = DWORD(GetWindowLongA(control, GWL_STYLE));
    const std::string name = ClassOf(control);
    if (strcasecmp(name.c_str(), WC_STATIC) == 0)
        return (style & SS_TYPEMASK) <= SS_RIGHT ? int(client.right) : -1;
    if (strcasecmp(name.c_str(), WC_BUTTON) != 0)
        return -1;
    const DWORD type = style & BS_TYPEMASK;
    if (type == BS_GROUPBOX)
        return int(client.right) - kGroupLeft - kGroupRight;
    const bool mark = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                      type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
    if (mark && !(style & BS_PUSHLIKE))
        return int(client.right) - kMarkWidth - kMarkGap;
    return int(client.right) - 2 * kPushInset;
}

// "caption: needs N, has M" for each caption line of a window's controls that does not fit.
std::string Overflows(HWND window)
{
    std::ostringstream out;
    int measured = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char text[256] = {};
        GetWindowTextA(child, text, sizeof text);
        const int room = Room(child);
        if (room < 0 || !*text)
            continue;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            ++measured;
            const int width = TextWidth(child, line);
            if (width > room)
                out << '"' << line << "\": needs " << width << ", has " << room << "; ";
        }
    }
    EXPECT_GT(measured, 3) << "no captions found in the window";
    return out.str();
}

class CaptionsFitTest : public AppTest {};

TEST_F(CaptionsFitTest, MainDialogAndOpenImage)
{
    CPyreluxDlg dialog;
    m_dialog = &dialog;
    Script([&] {
        ASSERT_NE(Foreground(), dialog.m_hWnd) << "the program starts with \"Open Image\"";
        EXPECT_EQ(Overflows(Foreground()), "") << TitleOf(Foreground());
        ChooseFile(m_picture);
    });
    Script([&] {
        EXPECT_EQ(Overflows(dialog.m_hWnd), "");
        PressKey(VK_ESCAPE);
    });
    dialog.DoModal();
    EXPECT_TRUE(ScriptDone());
}

TEST_F(CaptionsFitTest, ColorDialog)
{
    COLORREF custom[16] = {};
    CHOOSECOLORA request{};
    request.lStructSize = kChooseColorSizeOriginal;
    request.lpCustColors = custom;
    request.Flags = CC_FULLOPEN | CC_SOLIDCOLOR;
    Script([] {
        EXPECT_EQ(Overflows(GetForegroundWindow()), "");
        PressKey(VK_ESCAPE);
    });
    ChooseColorA(&request);
    EXPECT_TRUE(ScriptDone());
}

} // namespace
