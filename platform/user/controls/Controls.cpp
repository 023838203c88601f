/*
 * Registers the window classes of the controls, once per process however often
 * RegisterControlClasses is called.
 */
#include "platform/user/controls/Controls.h"

#include <initializer_list>

namespace platform::controls {

// Until every control is in, a missing one is skipped.
[[gnu::weak]] void RegisterButtonClass();
[[gnu::weak]] void RegisterStaticClass();
[[gnu::weak]] void RegisterEditClass();
[[gnu::weak]] void RegisterUpDownClass();
[[gnu::weak]] void RegisterTrackbarClass();
[[gnu::weak]] void RegisterListBoxClass();
[[gnu::weak]] void RegisterScrollBarClass();

void RegisterControlClasses()
{
    static bool s_registered = false;
    if (s_registered)
        return;
    // Set before the loop, so a nested call from a registration function returns at once.
    s_registered = true;
    // A weak function without a definition has a null address, so it must be tested before the
    // call.
    for (void (*registerClass)() : {RegisterButtonClass, RegisterStaticClass, RegisterEditClass, RegisterUpDownClass,
                                    RegisterTrackbarClass, RegisterListBoxClass, RegisterScrollBarClass})
        if (registerClass)
            registerClass();
}

} // namespace platform::controls
