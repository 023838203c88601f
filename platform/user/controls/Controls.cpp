#include "platform/user/controls/Controls.h"

namespace platform::controls {

void RegisterControlClasses()
{
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;
    // Each control registers its class here.
}

} // namespace platform::controls
