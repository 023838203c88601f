#pragma once
// The up-down control ("msctls_updown32"): two small arrow buttons that step a position
// within a range, and optionally keep a buddy window's text as that position in decimal.

#include "platform/user/User.h"

namespace platform::controls {

// Pixels of the buddy's border an aligned up-down covers: the buddy narrows by the
// up-down's width minus this.
constexpr int kUpDownBuddyOverlap = 2;
// Width taken when created with none.
constexpr int kUpDownDefaultWidth = 16;
// Holding an arrow: the first repeat after this long, then one step per kUpDownRepeatMs.
constexpr UINT kUpDownFirstRepeatMs = 400;
constexpr UINT kUpDownRepeatMs = 50;

// Registered as UPDOWN_CLASS by RegisterUpDownClass (Controls.h).

} // namespace platform::controls
