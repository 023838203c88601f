#pragma once
// Resources the program registers at start: icons by number.

#include "platform/display/Display.h"
#include "platform/user/User.h"

#include <vector>

namespace platform::user {

// Makes icon resource `id` with its images (e.g. 32 × 32 and 16 × 16); LoadIcon finds it.
HICON RegisterIconResource(int id, std::vector<display::IconImage> images);
// The image of an icon nearest to a size, or null.
const display::IconImage* IconImageOf(HICON icon, int size);

} // namespace platform::user
