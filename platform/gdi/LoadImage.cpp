#include "platform/gdi/BmpDecoder.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageLoad.h"
#include "platform/gdi/PictureFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

namespace platform {

namespace {

thread_local ImageLoadFailure t_lastFailure;

// Sets both the last-error code and the cause; false for the caller to return.
bool Fail(DWORD code, ImageLoadCause cause, std::string reason)
{
    t_lastFailure = {cause, std::move(reason)};
    SetLastError(code);
    return false;
}

} // namespace

const ImageLoadFailure& LastImageLoadFailure() { return t_lastFailure; }

} // namespace platform

namespace platform::gdi {

namespace {

// More than the largest picture any decoder accepts can occupy, with room for padding.
constexpr off_t kMaxBmpFileBytes = off_t(1) << 30;

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

bool FailOpen(int error)
{
    switch (error) {
    case ENOENT:
        return Fail(ERROR_FILE_NOT_FOUND, ImageLoadCause::kNoSuchFile, "no such file");
    case ENOTDIR:
        return Fail(ERROR_PATH_NOT_FOUND, ImageLoadCause::kNoSuchFile, "no such file");
    case EACCES:
    case EPERM:
        return Fail(ERROR_ACCESS_DENIED, ImageLoadCause::kPermissionDenied, "permission denied");
    default:
        return Fail(ERROR_OPEN_FAILED, ImageLoadCause::kUnreadable, std::string("cannot open: ") + std::strerror(error));
    }
}

bool FailNotRegular()
{
    return Fail(ERROR_OPEN_FAILED, ImageLoadCause::kNotRegularFile, "not a regular file");
}

// Only a regular file is read: a pipe, device, socket or folder is refused from its
// status, before anything opens it, since opening a pipe waits for a writer and opening
// a device may act on it. The open itself cannot wait either, and its status is checked
// again in case the name changed in between.
bool ReadRegularFile(const char* path, std::vector<std::uint8_t>& bytes)
{
    struct stat status {};
    if (stat(path, &status) != 0)
        return FailOpen(errno);
    if (!S_ISREG(status.st_mode))
        return FailNotRegular();
    const Descriptor file(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        return FailOpen(errno);
    if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return FailNotRegular();
    if (status.st_size > kMaxBmpFileBytes)
        return Fail(ERROR_FILE_TOO_LARGE, ImageLoadCause::kTooLarge,
                    "too large: " + std::to_string(status.st_size) + " bytes; the limit is " +
                        std::to_string(kMaxBmpFileBytes) + " bytes");
    try {
        bytes.resize(std::size_t(status.st_size));
    } catch (const std::bad_alloc&) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY, ImageLoadCause::kOutOfMemory, "not enough memory");
    }
    // A file that shrank while being read is decoded as far as it goes.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(file.Get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Fail(ERROR_READ_FAULT, ImageLoadCause::kUnreadable, std::string("cannot read: ") + std::strerror(errno));
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    bytes.resize(done);
    return true;
}

bool FailDecode(PictureFormat format, const BmpVerdict& verdict)
{
    const std::string reason = DescribePictureVerdict(format, verdict);
    switch (verdict.fault) {
    case BmpFault::kUnsupportedKind:
        return Fail(ERROR_NOT_SUPPORTED, ImageLoadCause::kUnsupportedKind, reason);
    case BmpFault::kTooLarge:
        return Fail(ERROR_FILE_TOO_LARGE, ImageLoadCause::kTooLarge, reason);
    case BmpFault::kOutOfMemory:
        return Fail(ERROR_NOT_ENOUGH_MEMORY, ImageLoadCause::kOutOfMemory, reason);
    case BmpFault::kNotBmp:
        return Fail(ERROR_INVALID_DATA, ImageLoadCause::kNotBmp, reason);
    case BmpFault::kDamaged:
    case BmpFault::kNone:
        break;
    }
    return Fail(ERROR_INVALID_DATA, ImageLoadCause::kDamaged, reason);
}

HBITMAP LoadBitmapFile(const char* path)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadRegularFile(path, bytes))
        return nullptr;
    DecodedBmp decoded;
    BmpVerdict verdict;
    PictureFormat format = PictureFormat::kUnknown;
    if (!DecodePicture(bytes.data(), bytes.size(), decoded, verdict, &format)) {
        FailDecode(format, verdict);
        return nullptr;
    }
    bytes = {};
    auto bitmap = Bitmap::Create(decoded.width, decoded.height, false, false, false);
    if (!bitmap) {
        Fail(ERROR_NOT_ENOUGH_MEMORY, ImageLoadCause::kOutOfMemory, "not enough memory");
        return nullptr;
    }
    for (int y = 0; y < decoded.height; ++y)
        std::copy_n(decoded.pixels.begin() + std::ptrdiff_t(y) * decoded.width, decoded.width, bitmap->Row(y));
    t_lastFailure = {};
    return static_cast<HBITMAP>(AddObject(ObjectKind::Bitmap, std::move(bitmap)));
}

} // namespace

} // namespace platform::gdi

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT flags)
{
    // Only bitmap files are loaded here; resources belong to the window layer.
    if (instance || !name || type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE)) {
        // The cause too, so that no caller reads the last load's reason for this refusal.
        platform::Fail(ERROR_INVALID_PARAMETER, platform::ImageLoadCause::kUnreadable,
                       "not a request to load a picture file");
        return nullptr;
    }
    return platform::gdi::LoadBitmapFile(name);
}
