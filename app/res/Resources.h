#pragma once
// The program's resources: the main dialog's template, the icon and the version.

#include "platform/framework/Resources.h"
#include "platform/user/Resources.h"

const DialogTemplate& MainDialogTemplate();

// Registers the template as IDD_MAIN, the icon as IDI_MAIN and the version information.
void RegisterProgramResources();

// The two icon images of IDI_MAIN: 32 × 32 and 16 × 16, 16 colours.
std::vector<platform::display::IconImage> MainIconImages();
