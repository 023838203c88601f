/*
 * Keeps the last dialog error in one variable shared by all threads; reading leaves it set.
 */
#include "platform/dialogs/CommonDialogs.h"

namespace platform::dialogs {

namespace {

DWORD s_lastError = 0;

} // namespace

void SetCommonDialogError(DWORD code) { s_lastError = code; }

} // namespace platform::dialogs

DWORD CommDlgExtendedError() { return platform::dialogs::s_lastError; }
