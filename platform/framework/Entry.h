#pragma once
// The process entry point of a program built on the framework.

namespace platform::framework {

// Opens the screen (SDL2), registers the control classes and the program's resources
// (registerResources), runs the one application object and returns the exit status.
// "--version" prints the version information instead, "--help" the usage; no screen gives a clear message
// and status 1.
int WinMain(int argc, char** argv, void (*registerResources)());

} // namespace platform::framework
