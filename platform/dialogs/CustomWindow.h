#pragma once
// What the colour dialog's own windows share: a state object per window, and the
// press-and-drag handling of the field and the luminance bar.

#include "platform/user/User.h"
#include "platform/user/WindowState.h"

namespace platform::dialogs {

using user::NotifyParent;

// The colour dialog's windows: a state per window (see WindowState.h).
template <class State, LRESULT (*Handle)(HWND, State&, UINT, WPARAM, LPARAM)>
void RegisterCustomWindowClass(const char* name, HBRUSH background = nullptr)
{
    user::RegisterStateWindowClass<State, Handle>(name, 0, background);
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
