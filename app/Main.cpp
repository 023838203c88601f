// Pyrelux: flames burning around a picture.

#include "app/res/Resources.h"
#include "platform/framework/Entry.h"

namespace {

// The order matters: OnInitDialog takes the first operand as the picture and the second as the
// mask, so a mask cannot be named without a picture.
constexpr char kUsage[] = "Usage: pyrelux [PICTURE [MASK]]\n"
                          "Flames burning around a picture.\n"
                          "\n"
                          "  PICTURE    a BMP, PNG, JPEG, WebP or GIF file, burnt at once\n"
                          "  MASK       a picture whose top-left colour marks what does not burn\n"
                          "  --help     show this help and exit\n"
                          "  --version  show the version and exit\n";

} // namespace

int main(int argc, char** argv)
{
    // The dialog is not started here but by InitInstance of the global theApp.
    return platform::framework::WinMain(argc, argv, &RegisterProgramResources, {kUsage, 2});
}
