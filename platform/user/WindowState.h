#pragma once
// A window class whose windows each carry a state object: made in WM_NCCREATE, kept in the
// first extra window word (not in GWL_USERDATA, which programs keep for themselves), and
// freed in WM_NCDESTROY. The controls and the dialogs' own windows are built this way.

#include "platform/user/User.h"

#include <new>

namespace platform::user {

template <class State>
State* StateOf(HWND hwnd)
{
    return reinterpret_cast<State*>(GetWindowLongA(hwnd, 0));
}

// The window procedure of such a class: every message from WM_NCCREATE to WM_NCDESTROY goes
// to Handle with the window's state, made just before the first and freed just after the
// last. A state that cannot be made fails the creation (CreateWindowEx returns null), and so
// does Handle answering WM_NCCREATE with FALSE or WM_CREATE with -1; the state is freed then
// too, in the WM_NCDESTROY that follows.
template <class State, LRESULT (*Handle)(HWND, State&, UINT, WPARAM, LPARAM)>
LRESULT StateWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        State* state = new (std::nothrow) State;
        if (!state)
            return FALSE;
        SetWindowLongA(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
        return Handle(hwnd, *state, message, wParam, lParam);
    }
    State* state = StateOf<State>(hwnd);
    if (!state)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        Handle(hwnd, *state, message, wParam, lParam);
        SetWindowLongA(hwnd, 0, 0);
        delete state;
        return 0;
    }
    return Handle(hwnd, *state, message, wParam, lParam);
}

// Registers the class once; a second call finds it registered and leaves it as it is.
template <class State, LRESULT (*Handle)(HWND, State&, UINT, WPARAM, LPARAM)>
void RegisterStateWindowClass(const char* name, UINT style = 0, HBRUSH background = nullptr)
{
    WNDCLASSA wc{};
    if (GetClassInfoA(nullptr, name, &wc))
        return;
    wc.style = style;
    wc.lpfnWndProc = StateWindowProc<State, Handle>;
    wc.cbWndExtra = sizeof(State*);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

// Sends the parent WM_COMMAND with the window's id and a notification code.
inline void NotifyParent(HWND hwnd, WORD code)
{
    SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(hwnd)), code),
                 reinterpret_cast<LPARAM>(hwnd));
}

} // namespace platform::user
