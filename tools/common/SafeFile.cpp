#include "tools/common/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>

namespace pyrelux_tools {

namespace {

thread_local std::string t_lastError;

bool Fail(std::string reason)
{
    t_lastError = std::move(reason);
    return false;
}

bool FailErrno(const char* what)
{
    return Fail(std::string(what) + ": " + std::strerror(errno));
}

// The file that will be replaced: the path itself, or what a symbolic link leads to.
// Sets `mode` to the permissions to keep, or -1 for a new file.
bool ResolveTarget(const std::string& path, std::string& target, int& mode, uid_t& owner, gid_t& group)
{
    struct stat status {};
    mode = -1;
    target = path;
    if (lstat(path.c_str(), &status) != 0)
        return errno == ENOENT || FailErrno("cannot look at the target");
    if (S_ISLNK(status.st_mode)) {
        if (stat(path.c_str(), &status) != 0)
            return FailErrno("cannot follow the symbolic link");
        if (!S_ISREG(status.st_mode))
            return Fail("not a regular file");
        char* resolved = realpath(path.c_str(), nullptr);
        if (!resolved)
            return FailErrno("cannot follow the symbolic link");
        target = resolved;
        std::free(resolved);
    } else if (!S_ISREG(status.st_mode)) {
        return Fail("not a regular file");
    }
    mode = int(status.st_mode & 07777);
    owner = status.st_uid;
    group = status.st_gid;
    return true;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file named after the target in its folder; the kernel applies the umask to it.
int CreateTemporary(const std::string& target, std::string& name)
{
    static std::atomic<unsigned> s_counter{0};
    const std::size_t slash = target.rfind('/');
    // Shortened, so that a target whose name is near the longest a folder allows can still
    // have a temporary file beside it.
    const std::string base = (slash == std::string::npos ? target : target.substr(slash + 1)).substr(0, 128);
    const std::string folder = FolderOf(target);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "/." + base + "." + std::to_string(getpid()) + "-" + std::to_string(s_counter++) + "-" +
               std::to_string(random() % 1000000);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Past the file-size limit a write would kill the process before the temporary file could
// be removed; ignored, the write fails with EFBIG instead.
void IgnoreFileSizeSignal()
{
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace

bool WriteFileSafely(const std::string& path, const std::function<bool(std::FILE*)>& fill)
{
    t_lastError.clear();
    if (path.empty())
        return Fail("no file name");
    std::string target;
    int mode = -1;
    uid_t owner = 0;
    gid_t group = 0;
    if (!ResolveTarget(path, target, mode, owner, group))
        return false;
    IgnoreFileSizeSignal();
    std::string temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0)
        return FailErrno("cannot create a file in the target's folder");
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        return Fail(std::strerror(error));
    }
    // A file written anew keeps its owner where this process may give it (as root); where it
    // may not, the writer owns the new file, as with any save.
    const bool ownerKept = mode < 0 || fchown(fd, owner, group) == 0;
    static_cast<void>(ownerKept);
    errno = 0;
    bool ok = (mode < 0 || fchmod(fd, mode_t(mode)) == 0) && fill(file) && std::fflush(file) == 0 &&
              !std::ferror(file) && fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (ok) {
        // The rename lasts only once the folder is on disk too.
        const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
        return true;
    }
    unlink(temporary.c_str());
    return Fail(error ? std::strerror(error) : "the content could not be made");
}

const std::string& LastWriteError() { return t_lastError; }

} // namespace pyrelux_tools
