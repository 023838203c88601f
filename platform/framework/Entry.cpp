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

void PrintUsage(const char* argv0)
{
    const char* slash = std::strrchr(argv0, '/');
    const char* name = slash ? slash + 1 : argv0;
    const VersionInfo* version = FindVersionInfo();
    std::printf("usage: %s [--help] [--version]\n", name);
    if (version)
        std::printf("%s\n", version->m_description.c_str());
    std::printf("\n"
                "  --help      print this text and exit\n"
                "  --version   print the version and exit\n");
}

} // namespace

int WinMain(int argc, char** argv, void (*registerResources)())
{
    if (registerResources)
        registerResources();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            PrintUsage(argv[0]);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            const VersionInfo* version = FindVersionInfo();
            if (version)
                std::printf("%s %s\n%s\n", version->m_productName.c_str(), version->m_fileVersion.c_str(),
                            version->m_description.c_str());
            return 0;
        }
        std::fprintf(stderr, "%s: unknown argument '%s' (only --help and --version are known)\n", argv[0], argv[i]);
        return 2;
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
