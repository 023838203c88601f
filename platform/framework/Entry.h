#pragma once
// The process entry point of a program built on the framework.

#include <string>
#include <vector>

namespace platform::framework {

// What the command line may hold besides the options: its usage text (printed by
// "--help" on standard output, and after an error on standard error) and how many
// operands it takes at most.
struct CommandLineRules {
    const char* m_usage = "";
    int m_maxOperands = 0;
};

// Opens the screen (SDL2), registers the control classes and the program's resources
// (registerResources), runs the one application object and returns the exit status.
// "--version" prints the version information and "--help" the usage instead; an unknown
// option or too many operands give the usage and status 2; no screen gives a clear
// message and status 1.
int WinMain(int argc, char** argv, void (*registerResources)(), const CommandLineRules& rules = {});

// The operands of the command line WinMain was given, in order ("--" ends the options).
const std::vector<std::string>& CommandLineOperands();
// Sets them as WinMain does, for a program object run without it.
void SetCommandLineOperands(std::vector<std::string> operands);

} // namespace platform::framework
