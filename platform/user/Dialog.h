#pragma once
// The dialog manager: dialogs built from templates in dialog units, their keyboard
// handling, and modal loops.

#include "platform/user/User.h"

#include <functional>
#include <string>
#include <vector>

// One control of a dialog template; rectangle in dialog units.
struct DialogItemTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    WORD id = 0;
    std::string className;
    std::string text;
};

// A dialog template; rectangle in dialog units, the size being that of the client area.
struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    std::string title;
    std::string fontName;
    WORD pointSize = 0;
    std::vector<DialogItemTemplate> items;
};

// Dialog base units in pixels: layouts do not move with the font.
constexpr int kDialogBaseUnitX = 6;
constexpr int kDialogBaseUnitY = 13;

HWND CreateDialogIndirectParamA(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM param);
LONG_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner, DLGPROC proc,
                                 LPARAM param);
BOOL EndDialog(HWND dialog, LONG_PTR result);
BOOL IsDialogMessageA(HWND dialog, MSG* msg);
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL MapDialogRect(HWND dialog, RECT* rect);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

namespace platform::user {

// Runs the loop of a modal window until done() holds or the window is gone: the owner is
// disabled meanwhile, and every other window's timers and painting go on.
void RunModalLoop(HWND window, const std::function<bool()>& done);

// What a dialog does with a message its dialog procedure leaves alone.
LRESULT DialogDefault(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Gives the default button's frame to the push button with the focus, since Enter presses
// that one, or back to the dialog's default button when the focus is elsewhere. Push
// buttons call it as they gain or lose the focus; it does nothing outside dialogs.
void ShowDefaultButton(HWND dialog);

} // namespace platform::user
