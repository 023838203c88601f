#pragma once
// What the colour dialog's own windows share: a state object per window, kept in the
// extra window words, and the press-and-drag handling of the field and the luminance bar.

#include "platform/user/User.h"

namespace platform::dialogs {

// The window procedure of a class registered below: makes a State in WM_NCCREATE, frees it in
// WM_NCDESTROY, and hands every message in between to Handle. Not in GWL_USERDATA, which
// the program keeps for itself.
template <class State, LRESULT (*Handle)(HWND, State&, UINT, WPARAM, LPARAM)>
LRESULT CustomWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        SetWindowLongA(hwnd, 0, reinterpret_cast<LONG_PTR>(new State));
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    auto* state = reinterpret_cast<State*>(GetWindowLongA(hwnd, 0));
    if (!state)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongA(hwnd, 0, 0);
        delete state;
        return 0;
    }
    return Handle(hwnd, *state, message, wParam, lParam);
}

// Registers the class once, with room in its extra window words for the state pointer; a
// second call finds it registered and leaves it as it is.
template <class State, LRESULT (*Handle)(HWND, State&, UINT, WPARAM, LPARAM)>
void RegisterCustomWindowClass(const char* name, HBRUSH background = nullptr)
{
    WNDCLASSA wc{};
    if (GetClassInfoA(nullptr, name, &wc))
        return;
    wc.lpfnWndProc = CustomWindowProc<State, Handle>;
    wc.cbWndExtra = sizeof(State*);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

// Sends the parent WM_COMMAND with the window's id and the notification code.
inline void NotifyParent(HWND hwnd, WORD code)
{
    SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(hwnd)), code),
                 reinterpret_cast<LPARAM>(hwnd));
}

struct DragState {
    bool m_dragging = false;
};

// A press captures the mouse; the press and every move while the drag lasts go to
// track(lParam); the release lets the capture go, and losing it, for whatever reason, ends
// the drag. Returns whether the message was one of these four (each is answered with 0).
template <class Track>
bool HandleDrag(HWND hwnd, DragState& drag, UINT message, LPARAM lParam, Track&& track)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        drag.m_dragging = true;
        SetCapture(hwnd);
        track(lParam);
        return true;
    case WM_MOUSEMOVE:
        if (drag.m_dragging)
            track(lParam);
        return true;
    case WM_LBUTTONUP:
        if (drag.m_dragging)
            ReleaseCapture();
        return true;
    case WM_CAPTURECHANGED:
        drag.m_dragging = false;
        return true;
    default:
        return false;
    }
}

} // namespace platform::dialogs
