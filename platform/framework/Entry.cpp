/*
 * Starts a program: registers its resources, reads the command line, opens the SDL backend, runs
 * the application object and takes the backend down again. Resources come first because
 * "--version" reads the version information from them. The printing options and usage errors
 * return before a display is opened. Operands are kept in one static list, read through
 * CommandLineOperands.
 */
#include "platform/framework/Entry.h"

#include "platform/display/sdl/SdlBackend.h"
#include "platform/framework/Resources.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/controls/Controls.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace platform::framework {

namespace {

// Built at first use, so the list is ready whenever another static's constructor asks for it.
std::vector<std::string>& Operands()
{
    static std::vector<std::string> s_operands;
    return s_operands;
}

int UsageError(const char* program, const std::string& message, const CommandLineRules& rules)
{
    std::fprintf(stderr, "%s: %s\n%s", program, message.c_str(), rules.m_usage);
    return 2;
}

} // namespace

const std::vector<std::string>& CommandLineOperands() { return Operands(); }

// Replaces the whole list and applies no maximum.
void SetCommandLineOperands(std::vector<std::string> operands) { Operands() = std::move(operands); }

int WinMain(int argc, char** argv, void (*registerResources)(), const CommandLineRules& rules)
{
    if (registerResources)
        registerResources();
    // Operands left from an earlier call would otherwise count against the maximum.
    Operands().clear();
    // Turned off by "--", after which a leading dash means nothing: "-- -x" gives the operand
    // "-x".
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // A lone "-" is a file name, as for other tools.
        if (options && argument[0] == '-' && argument[1] != 0) {
            if (std::strcmp(argument, "--") == 0) {
                options = false;
            } else if (std::strcmp(argument, "--version") == 0) {
                const VersionInfo* version = FindVersionInfo();
                if (version)
                    std::printf("%s %s\n%s\n", version->m_productName.c_str(), version->m_fileVersion.c_str(),
                                version->m_description.c_str());
                return 0;
            } else if (std::strcmp(argument, "--help") == 0) {
                std::fputs(rules.m_usage, stdout);
                return 0;
            } else {
                return UsageError(argv[0], std::string("unknown option '") + argument + "'", rules);
            }
            continue;
        }
        // Tested before adding: with a maximum of 1, the first operand finds size 0 and passes,
        // the second finds 1 and is refused.
        if (int(Operands().size()) >= rules.m_maxOperands)
            return UsageError(argv[0], std::string("unexpected argument '") + argument + "'", rules);
        Operands().emplace_back(argument);
    }
    std::string error;
    std::unique_ptr<display::Backend> backend = display::CreateSdlBackend(error);
    if (!backend) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", argv[0], error.c_str());
        return 1;
    }
    display::SetBackend(std::move(backend));
    controls::RegisterControlClasses();
    const int status = RunApplication();
    display::SetBackend(nullptr);
    gdi::ResetFontCache();
    return status;
}

} // namespace platform::framework
