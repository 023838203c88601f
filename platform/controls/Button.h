#pragma once
// The "Button" class: push buttons (default, flat, multi-line), check boxes, radio buttons
// (also push-like, with automatic groups) and group boxes, in the classic look.

#include "platform/user/User.h"

namespace platform::controls {

// Registered as WC_BUTTON by RegisterButtonClass (Controls.h).

} // namespace platform::controls
