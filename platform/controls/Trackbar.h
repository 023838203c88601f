#pragma once
// The trackbar ("msctls_trackbar32"), horizontal: a thumb on a sunken channel, moved by
// dragging, by clicking the channel (page steps) and by the keyboard. Only moves made by the
// user send WM_HSCROLL to the parent.

#include "platform/user/User.h"

namespace platform::controls {

// Geometry of the classic look: the thumb's width, and the distance from the client edge to
// the thumb's centre at either end of the range.
constexpr int kTrackbarThumbWidth = 11;
constexpr int kTrackbarMargin = 8;
// Holding the button on the channel: the first repeat after this long, then one page step
// per kTrackbarRepeatMs.
constexpr UINT kTrackbarFirstRepeatMs = 400;
constexpr UINT kTrackbarRepeatMs = 100;

// Registered as TRACKBAR_CLASS by RegisterTrackbarClass (Controls.h).

} // namespace platform::controls
