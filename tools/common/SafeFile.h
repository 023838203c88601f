#pragma once
// Writing a file so that a failed write loses nothing: the bytes go to a new file beside
// the target, which replaces the target only once it is whole.

#include <cstdio>
#include <functional>
#include <string>

namespace pyrelux_tools {

// `fill` writes the whole content into the open file and says whether it could. A target
// that exists and is not a regular file is refused before anything is written; a
// symbolic link to a regular file is written through, the link left in place. On
// failure the target is as it was, and LastWriteError() says why.
bool WriteFileSafely(const std::string& path, const std::function<bool(std::FILE*)>& fill);

// Why this thread's last WriteFileSafely failed ("not a regular file", "File too large").
const std::string& LastWriteError();

} // namespace pyrelux_tools
