/*
 * Exercises loading a bitmap from a file through LoadImage, covering both the refusals and the
 * loads that succeed. Tests write small files, sockets, pipes or links into a temporary directory,
 * load them by path, then compare the returned handle, GetLastError and the record from
 * LastImageLoadFailure. That record is shared state which a later load or refused request
 * replaces, so it has to be read straight after the call it describes. The fixture's base class
 * also compares live GDI object counts, so a loaded bitmap must be deleted before its test ends.
 */
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ImageLoad.h"
#include "tests/gdi/GdiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/common/PictureEncoders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::ImageLoadCause;
using platform::LastImageLoadFailure;
using Bytes = std::vector<std::uint8_t>;

HBITMAP Load(const std::string& path)
{
    return static_cast<HBITMAP>(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

// A 1-bit picture of the given sides: small on disk even when it is large in pixels.
Bytes OneBitBmp(std::int32_t width, std::int32_t height, std::uint32_t compression = 0)
{
    // Rows are padded to whole 32-bit words: width 8 gives 39 / 32 = 1 word, 4 bytes; width 20000
    // gives 625 words, 2500 bytes.
    const std::uint32_t stride = (std::uint32_t(width) + 31) / 32 * 4;
    Bytes file = {'B', 'M'};
    testing_support::PutU32(file, 62 + stride * std::uint32_t(height));
    testing_support::PutU32(file, 0);
    testing_support::PutU32(file, 62); // 14 + 40 + two palette entries
    // The info header starts with its own size, 40, then width and height; a positive height means
    // the rows are stored bottom-up.
    for (std::uint32_t field : {40u, std::uint32_t(width), std::uint32_t(height)})
        testing_support::PutU32(file, field);
    // One plane, then one bit per pixel, both as 16-bit fields.
    testing_support::PutU16(file, 1);
    testing_support::PutU16(file, 1);
    // Compression comes first; the zeros after it leave image size, resolution and colour counts
    // at their defaults, so a 1-bit picture has its full two palette entries.
    for (std::uint32_t field : {compression, 0u, 0u, 0u, 0u, 0u})
        testing_support::PutU32(file, field);
    for (std::uint32_t colour : {0x000000u, 0xFFFFFFu})
        testing_support::PutU32(file, colour);
    // Every pixel bit is 1, which selects the second palette entry, white.
    file.resize(file.size() + std::size_t(stride) * std::size_t(height), 0xFF);
    return file;
}

// A Unix socket bound at path; the descriptor stays open for the test's length.
int BindSocket(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Refusals checked through this fixture also fall under the base class's object count, so a failed
// load that left a bitmap behind would fail the test.
class LoadImageTest : public GdiTest {
protected:
    void ExpectRefused(const std::string& name, const std::string& path, DWORD code, ImageLoadCause cause,
                       const std::string& reason)
    {
        SCOPED_TRACE(name);
        // Clears the code first, so one left by an earlier case cannot satisfy the check below.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(Load(path), nullptr);
        EXPECT_EQ(GetLastError(), code);
        EXPECT_EQ(LastImageLoadFailure().cause, cause);
        EXPECT_EQ(LastImageLoadFailure().reason, reason);
    }
};

TEST_F(LoadImageTest, RefusalsSayWhy)
{
    const std::string dir = testing_support::TempDir();
    const std::string text = "Pictures: a list\n";
    testing_support::WriteBytes(dir + "/text.bmp", Bytes(text.begin(), text.end()));
    testing_support::WriteBytes(dir + "/empty.bmp", {});
    // One past the side limit of 65535, yet only 65536 pixels in all, so the side limit alone is
    // what refuses it.
    testing_support::WriteBytes(dir + "/wide.bmp", OneBitBmp(65536, 1));
    // Compression 4 marks JPEG data in a BMP header; the rest of the header is the same as in a
    // readable file.
    testing_support::WriteBytes(dir + "/jpeg.bmp", OneBitBmp(8, 1, 4));
    ASSERT_EQ(mkfifo((dir + "/fifo.bmp").c_str(), 0600), 0);
    const int socket = BindSocket(dir + "/socket.bmp");
    ASSERT_GE(socket, 0);
    ASSERT_EQ(symlink("/dev/null", (dir + "/device.bmp").c_str()), 0);

    // Opening the pipe for reading would wait for a writer: the alarm turns a hang into a failure.
    const auto previous = std::signal(SIGALRM, SIG_DFL);
    // One 30-second budget covers all the cases; with the default action restored, SIGALRM ends
    // the process.
    alarm(30);
    // The code can be finer than the cause: a missing name and a path that runs through a regular
    // file give different codes but share kNoSuchFile and its text.
    const struct {
        const char* name;
        std::string path;
        DWORD code;
        ImageLoadCause cause;
        std::string reason;
    } cases[] = {
        {"missing", dir + "/missing.bmp", ERROR_FILE_NOT_FOUND, ImageLoadCause::kNoSuchFile, "no such file"},
        {"below a file", dir + "/text.bmp/x.bmp", ERROR_PATH_NOT_FOUND, ImageLoadCause::kNoSuchFile, "no such file"},
        {"folder", dir, ERROR_OPEN_FAILED, ImageLoadCause::kNotRegularFile, "not a regular file"},
        {"named pipe", dir + "/fifo.bmp", ERROR_OPEN_FAILED, ImageLoadCause::kNotRegularFile, "not a regular file"},
        {"socket", dir + "/socket.bmp", ERROR_OPEN_FAILED, ImageLoadCause::kNotRegularFile, "not a regular file"},
        {"link to a device", dir + "/device.bmp", ERROR_OPEN_FAILED, ImageLoadCause::kNotRegularFile,
         "not a regular file"},
        {"text", dir + "/text.bmp", ERROR_INVALID_DATA, ImageLoadCause::kNotBmp, "not a picture file"},
        {"empty", dir + "/empty.bmp", ERROR_INVALID_DATA, ImageLoadCause::kNotBmp, "not a picture file"},
        {"JPEG inside", dir + "/jpeg.bmp", ERROR_NOT_SUPPORTED, ImageLoadCause::kUnsupportedKind,
         "a BMP kind that is not read: JPEG-compressed"},
        {"one pixel over the side limit", dir + "/wide.bmp", ERROR_FILE_TOO_LARGE, ImageLoadCause::kTooLarge,
         "too large: 65536 × 1; the limit is 65535 per side and 33554432 pixels"},
    };
    for (const auto& c : cases)
        ExpectRefused(c.name, c.path, c.code, c.cause, c.reason);
    // The alarm is cancelled before the old handler returns, so it cannot fire into a later test.
    alarm(0);
    std::signal(SIGALRM, previous);
    close(socket);
}

// Root reads any file, so the check runs in a child that gives up root first.
TEST_F(LoadImageTest, AnUnreadableFileIsPermissionDenied)
{
    const std::string dir = testing_support::TempDir();
    const std::string path = dir + "/locked.bmp";
    testing_support::WriteBytes(path, OneBitBmp(8, 1));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // The child must be able to search the directory after changing user, so that the refusal
    // comes from the file's own mode 0.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    int reasonPipe[2];
    ASSERT_EQ(pipe(reasonPipe), 0);
    // The child's failure record lives in its own copy of memory, so the reason travels back
    // through the pipe and the error code through the exit status.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(reasonPipe[0]);
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Exit status 100 marks a failure here, apart from the expected code.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        const bool refused = Load(path) == nullptr;
        const std::string& reason = LastImageLoadFailure().reason;
        const bool sent = write(reasonPipe[1], reason.data(), reason.size()) == ssize_t(reason.size());
        // _exit leaves at once, so the child does not run on into the rest of the test program.
        _exit(refused && sent ? int(GetLastError()) : 101);
    }
    // With the parent's write end closed, read returns 0 if the child exits without writing,
    // instead of blocking.
    close(reasonPipe[1]);
    char reason[64] = {};
    const ssize_t got = read(reasonPipe[0], reason, sizeof reason - 1);
    close(reasonPipe[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), int(ERROR_ACCESS_DENIED));
    EXPECT_EQ(std::string(reason, std::size_t(std::max<ssize_t>(got, 0))), "permission denied");
}

TEST_F(LoadImageTest, LoadsAPanoramaAndClearsTheLastFailure)
{
    const std::string dir = testing_support::TempDir();
    ASSERT_EQ(Load(dir + "/missing.bmp"), nullptr);
    ASSERT_EQ(LastImageLoadFailure().cause, ImageLoadCause::kNoSuchFile);

    // 20000 × 1000 is 20,000,000 pixels, under the limit of 33554432, and both sides are below
    // 65535.
    testing_support::WriteBytes(dir + "/panorama.bmp", OneBitBmp(20000, 1000));
    HBITMAP bitmap = Load(dir + "/panorama.bmp");
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 20000);
    EXPECT_EQ(info.bmHeight, 1000);
    EXPECT_EQ(LastImageLoadFailure().cause, ImageLoadCause::kNone);
    EXPECT_EQ(LastImageLoadFailure().reason, "");
    DeleteObject(bitmap);
}

TEST_F(LoadImageTest, ARequestThatIsNoFileLoadHasItsOwnCause)
{
    // Plants a different cause first, so the checks below can tell a fresh record from a stale
    // one.
    ASSERT_EQ(Load(testing_support::TempDir() + "/missing.bmp"), nullptr);
    ASSERT_EQ(LastImageLoadFailure().cause, ImageLoadCause::kNoSuchFile);
    // Not a file load at all: the reason must not be the last load's.
    EXPECT_EQ(LoadImageA(nullptr, "x.bmp", IMAGE_BITMAP, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(LastImageLoadFailure().cause, ImageLoadCause::kUnreadable);
    EXPECT_EQ(LastImageLoadFailure().reason, "not a request to load a picture file");
}

// The bytes decide, never the name: a PNG called .bmp loads with its pixels, and a text
// called .png is no picture.
TEST_F(LoadImageTest, TheFormatComesFromTheBytes)
{
    const std::string dir = testing_support::TempDir();
    pyrelux_tools::PngImage image;
    image.width = 3;
    image.height = 2;
    image.colorType = 0; // grey
    // Two rows of three, top row first: (1, 0) is sample 1, value 100, and (2, 1) is sample 1 * 3
    // + 2 = 5, value 250.
    image.samples = {0, 100, 200, 50, 150, 250};
    testing_support::WriteBytes(dir + "/grey.bmp", pyrelux_tools::EncodePng(image));
    HBITMAP bitmap = Load(dir + "/grey.bmp");
    ASSERT_NE(bitmap, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(100, 100, 100));
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(250, 250, 250));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    // The first three bytes match the PNG signature and the fourth does not, so a partial match
    // must not count.
    testing_support::WriteBytes(dir + "/text.png", {0x89, 'P', 'N', 'x'});
    ExpectRefused("text named .png", dir + "/text.png", ERROR_INVALID_DATA, ImageLoadCause::kNotBmp,
                  "not a picture file");
}

} // namespace
