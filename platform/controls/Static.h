#pragma once
// The "Static" class: text (left, centred or right, word-wrapped), filled rectangles, and
// STN_CLICKED / STN_DBLCLK for SS_NOTIFY statics, in the classic look.

#include "platform/user/User.h"

namespace platform::controls {

// Registered as WC_STATIC by RegisterStaticClass (Controls.h).

} // namespace platform::controls
