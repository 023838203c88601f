#pragma once
// The "Button" class: push buttons (default, flat, multi-line), check boxes, radio buttons
// (also push-like, with automatic groups) and group boxes, in the classic look.

#include "platform/user/User.h"

namespace platform::controls {

LRESULT ButtonWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace platform::controls
