/*
 * Registers the window classes of the standard controls on the first call; a static flag makes
 * later calls return at once.
 */
#include "platform/controls/Controls.h"

namespace platform::controls {

void RegisterControlClasses()
{
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterUpDownClass();
    RegisterTrackbarClass();
    RegisterListBoxClass();
    RegisterScrollBarClass();
    RegisterComboBoxClass();
}

} // namespace platform::controls
