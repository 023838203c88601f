#pragma once
// The standard controls: each a window class with its own procedure, in the classic look.

namespace platform::controls {

// Registers every control class; safe to call more than once.
void RegisterControlClasses();

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterUpDownClass();
void RegisterTrackbarClass();
void RegisterListBoxClass();
void RegisterScrollBarClass();
void RegisterComboBoxClass();

} // namespace platform::controls
