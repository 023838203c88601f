#pragma once
// The message box behind MessageBoxA: the text, wrapped to at most kMessageTextWidth
// pixels and sized to fit, above a default OK button.

#include "platform/user/Dialog.h"
#include "platform/dialogs/CommonDialogs.h"

namespace platform::dialogs {

constexpr int kMessageTextId = 0xFFFF;
constexpr int kMessageTextWidth = 400;

} // namespace platform::dialogs
