// Pyrelux: flames burning around a picture.

#include "app/res/Resources.h"
#include "platform/framework/Entry.h"

int main(int argc, char** argv) { return platform::framework::WinMain(argc, argv, &RegisterProgramResources); }
