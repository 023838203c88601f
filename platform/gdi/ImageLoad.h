#pragma once
// Why LoadImage could not load a picture file: the cause behind its last-error code, with
// a reason a person can read.

#include <string>

namespace platform {

enum class ImageLoadCause {
    kNone,             // the last load succeeded
    kNoSuchFile,       // ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND
    kNotRegularFile,   // ERROR_OPEN_FAILED: a folder, pipe, device or socket, never opened for reading
    kPermissionDenied, // ERROR_ACCESS_DENIED
    kUnreadable,       // ERROR_READ_FAULT, ERROR_OPEN_FAILED: any other failure to open or read
    kNotBmp,           // ERROR_INVALID_DATA: no signature of any picture format read
    kDamaged,          // ERROR_INVALID_DATA
    kUnsupportedKind,  // ERROR_NOT_SUPPORTED
    kTooLarge,         // ERROR_FILE_TOO_LARGE: the picture or the file
    kOutOfMemory,      // ERROR_NOT_ENOUGH_MEMORY
};

struct ImageLoadFailure {
    ImageLoadCause cause = ImageLoadCause::kNone;
    std::string reason; // "no such file", "not a regular file", "not a picture file", ...
};

// The calling thread's last LoadImage of a file: why it failed, or kNone when it loaded.
const ImageLoadFailure& LastImageLoadFailure();

} // namespace platform
