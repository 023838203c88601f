/*
 * Runs four picture writers against difficult targets and checks that a file is replaced whole or
 * left as it was. The writer table drives the first two tests, while the refusal test uses PNG
 * alone. A failing write is provoked by lowering the process's file-size limit around one call.
 * Folder listings then reveal leftover temporary files, and LastWriteError is compared with the
 * exact expected text.
 */
#include "tests/support/TestSupport.h"
#include "tools/common/BmpWriter.h"
#include "tools/common/Png.h"
#include "tools/common/SafeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Pixels = std::vector<std::uint32_t>;
using Writer = std::function<bool(const std::string&)>;

// Noise does not compress: 64 x 64 of it is over 12 KB in every format.
Pixels Noise()
{
    Pixels pixels(64 * 64);
    std::uint32_t state = 1;
    // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same pixels on every
    // run. The shift drops the weak low bits of the generator and leaves the top byte 0, as a
    // 0x00RRGGBB word wants: the first state is 1103527590, so the first pixel is 4310654.
    for (std::uint32_t& p : pixels) {
        state = state * 1103515245u + 12345u;
        p = state >> 8;
    }
    return pixels;
}

const struct {
    const char* name;
    Writer write;
} kWriters[] = {
    {"PNG", [](const std::string& path) { return pyrelux_tools::WritePng(path, 64, 64, Noise()); }},
    {"PNG with alpha", [](const std::string& path) { return pyrelux_tools::WritePngWithAlpha(path, 64, 64, Noise()); }},
    {"PPM", [](const std::string& path) { return pyrelux_tools::WritePpmFile(path, 64, 64, Noise()); }},
    {"BMP", [](const std::string& path) { return pyrelux_tools::WriteBmp24(path, 64, 64, Noise()); }},
};

std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // The directory iterator gives entries in no specified order, so they are sorted to make
    // listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Lowers this process's file-size limit while alive; writes past it fail instead of killing.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // The signal is ignored before the limit drops, because the default action of SIGXFSZ ends
        // the process.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        // Only the soft limit changes. A lowered hard limit could not be raised again by an
        // unprivileged process, and the destructor has to raise it.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order, so that the lowered limit never meets the default signal
        // action.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_signal)(int) = SIG_DFL;
};

TEST(SafeWrite, AFailedWriteKeepsTheTargetAndLeavesNothingBehind)
{
    for (const auto& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const std::string dir = testing_support::TempDir() + "/" + writer.name;
        std::filesystem::create_directories(dir);
        const Bytes old(13000, 'x');
        testing_support::WriteBytes(dir + "/target", old);
        bool written = true;
        {
            // The limit holds for every file the process writes, so it lives just for this call.
            // At 4096 bytes it stops each format part way, since each needs over 12 KB.
            FileSizeLimit limit(4096);
            written = writer.write(dir + "/target");
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(pyrelux_tools::LastWriteError(), "File too large");
        EXPECT_EQ(testing_support::ReadBytes(dir + "/target"), old);
        // A temporary file left in the folder would show up here as a second name.
        EXPECT_EQ(Names(dir), std::vector<std::string>{"target"});
    }
}

TEST(SafeWrite, WritesThroughALinkToARegularFileAndKeepsItsMode)
{
    // With this mask a file created with mode 0666 ends up as 0644, whatever mask the tests were
    // started with.
    const mode_t umaskWas = umask(022);
    for (const auto& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const std::string dir = testing_support::TempDir() + "/" + writer.name;
        std::filesystem::create_directories(dir + "/real");
        testing_support::WriteBytes(dir + "/real/picture", {'o', 'l', 'd'});
        ASSERT_EQ(chmod((dir + "/real/picture").c_str(), 0640), 0);
        // The link's text is relative to the folder that holds the link, so it leads to
        // real/picture.
        ASSERT_EQ(symlink("real/picture", (dir + "/link").c_str()), 0);

        ASSERT_TRUE(writer.write(dir + "/link")) << pyrelux_tools::LastWriteError();
        EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link"));
        // The old content was 3 bytes, so a size over 12000 shows that the new picture arrived
        // behind the link.
        EXPECT_GT(testing_support::ReadBytes(dir + "/real/picture").size(), 12000u);
        EXPECT_EQ(std::filesystem::status(dir + "/real/picture").permissions(), std::filesystem::perms(0640));
        EXPECT_EQ(Names(dir + "/real"), std::vector<std::string>{"picture"});

        // A new file gets the usual permissions, not those of a private temporary file.
        ASSERT_TRUE(writer.write(dir + "/new"));
        EXPECT_EQ(std::filesystem::status(dir + "/new").permissions(), std::filesystem::perms(0644));

        // A name as long as a folder allows still has room for its temporary file beside it.
        const std::string longest = dir + "/" + std::string(255, 'n');
        ASSERT_TRUE(writer.write(longest)) << pyrelux_tools::LastWriteError();
        EXPECT_GT(testing_support::ReadBytes(longest).size(), 12000u);
    }
    umask(umaskWas);
}

TEST(SafeWrite, RefusesTargetsThatAreNotRegularFilesBeforeWriting)
{
    const std::string dir = testing_support::TempDir();
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    // This device accepts being opened but fails each write for lack of space, so the expected
    // reason shows that the refusal came before any write.
    ASSERT_EQ(symlink("/dev/full", (dir + "/device-link").c_str()), 0);
    ASSERT_EQ(symlink("fifo", (dir + "/fifo-link").c_str()), 0);
    std::filesystem::create_directories(dir + "/folder");
    const struct {
        const char* name;
        std::string reason;
    } cases[] = {
        {"fifo", "not a regular file"},        // opening it to write would wait for a reader
        {"device-link", "not a regular file"}, // failing on the device once unlinked the link
        {"fifo-link", "not a regular file"},
        {"folder", "not a regular file"},
        {"missing-folder/file", "cannot create a file in the target's folder: No such file or directory"},
    };
    const std::vector<std::string> before = Names(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(pyrelux_tools::WritePng(dir + "/" + c.name, 64, 64, Noise()));
        EXPECT_EQ(pyrelux_tools::LastWriteError(), c.reason);
    }
    EXPECT_EQ(Names(dir), before);
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/device-link"));
    EXPECT_TRUE(std::filesystem::is_empty(dir + "/folder"));
}

} // namespace
