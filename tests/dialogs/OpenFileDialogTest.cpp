/*
 * Checks an open-file dialog at two levels: its folder logic through plain function calls on a
 * real tree on disk, and the complete dialog through simulated mouse and keyboard input on a
 * headless display. A dialog test first lines up its steps with Script and then calls Run, which
 * blocks in GetOpenFileNameA while those steps play. A step usually ends with one input, and the
 * next step checks what that input did. Variables that steps capture by reference must therefore
 * outlive Run, and the result, error code and buffers are checked after it returns. The tests also
 * change process-wide state, namely the current directory, HOME, the effective user and folder
 * permissions, and have to put it back for the tests that follow.
 */
#include "platform/dialogs/FolderListing.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/OpenFileDialog.h"
#include "tests/support/HeadlessTest.h"
#include "tests/support/TestWindow.h"
#include "tests/support/TestSupport.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using namespace platform::dialogs;
using namespace std::string_view_literals;

namespace {

// The folder tree the tests browse:
//   a.bmp  b.dib  PIC.BMP  "flammé ü.bmp"  notes.txt  .secret.bmp
//   Another/  sub/ (inner.bmp, deeper/)  .hidden/  link-to-sub -> sub
//   broken.bmp -> nowhere.bmp (a broken link)  pipe.bmp (a FIFO)
fs::path MakeTree()
{
    const fs::path root = fs::path(testing_support::TempDir()) / "tree";
    std::error_code error;
    // The path is the same on each call, so a tree left there has to go first: the symlink calls
    // below throw when their name already exists.
    fs::remove_all(root, error);
    // create_directories also makes the parents, so "sub/deeper" brings "sub" with it.
    for (const char* folder : {"sub/deeper", "Another", ".hidden"})
        fs::create_directories(root / folder);
    // Two bytes are enough, since the checks concern names and kinds of file, not contents.
    for (const char* file : {"a.bmp", "b.dib", "PIC.BMP", "flammé ü.bmp", "notes.txt", ".secret.bmp", "sub/inner.bmp"})
        testing_support::WriteBytes((root / file).string(), {'B', 'M'});
    fs::create_directory_symlink(root / "sub", root / "link-to-sub");
    // The target is not created anywhere, so this name matches "*.bmp" and yet leads to no file.
    // Listings must leave it out.
    fs::create_symlink(root / "nowhere.bmp", root / "broken.bmp");
    // A second name that matches "*.bmp" without being a regular file. It must neither be listed
    // nor be accepted when typed.
    mkfifo((root / "pipe.bmp").c_str(), 0644);
    return root;
}

// What the root shows for "*.bmp;*.dib": the parent, then folders with a slash, then files, both
// groups ordered without regard to case, which puts "PIC.BMP" last instead of first. The link to a
// folder counts as a folder. Hidden names, the broken link, the FIFO and "notes.txt" are absent.
const std::vector<std::string> kRootItems = {"..",    "Another/", "link-to-sub/", "sub/",
                                             "a.bmp", "b.dib",    "flammé ü.bmp", "PIC.BMP"};

// Reduces a listing to the strings a user would see, so that one comparison covers order, names
// and the slash that marks a folder. The ".." entry carries no slash.
std::vector<std::string> Shown(const FolderListing& listing)
{
    std::vector<std::string> names;
    for (const FolderEntry& entry : listing.m_entries)
        names.push_back(DisplayName(entry));
    return names;
}

// Flattens parsed filters into one string for comparison. A filter "Images" with two globs becomes
// "Images=[*.bmp;*.DIB] ", including the space at the end, which the expected strings must repeat.
std::string Describe(const std::vector<FileFilter>& filters)
{
    std::string out;
    for (const FileFilter& filter : filters) {
        out += filter.m_description + "=[";
        // The last glob is recognised by its address, not its text, so a glob that occurs twice
        // would still be followed by its separator. This needs the loop variable to be a
        // reference.
        for (const std::string& glob : filter.m_patterns)
            out += glob + (&glob == &filter.m_patterns.back() ? "" : ";");
        out += "] ";
    }
    return out;
}

// Permissions are not enforced for root: the effective user becomes nobody meanwhile.
class AsNobody {
public:
    // Changes just the effective user. The real user stays root, which is what lets the destructor
    // switch back.
    AsNobody() : m_wasRoot(geteuid() == 0)
    {
        // When the switch fails the flag is cleared, so the destructor has nothing to undo. Code
        // in the scope then still runs as root, which is why callers probe with CanOpenFolder
        // instead of assuming that access is denied.
        if (m_wasRoot && seteuid(65534) != 0)
            m_wasRoot = false;
    }
    ~AsNobody()
    {
        // A destructor cannot report failure, and going on as nobody would make later tests fail
        // for reasons unrelated to them.
        if (m_wasRoot && seteuid(0) != 0)
            std::abort();
    }
    // A copy would switch back to root at the end of its own life, while the original scope still
    // relies on being nobody.
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

private:
    bool m_wasRoot;
};

// Tries the real operation instead of reading mode bits, because a privileged process may open a
// folder whose mode is 0. The answer holds for the effective user at the time of the call, so it
// must be asked inside the AsNobody scope.
bool CanOpenFolder(const fs::path& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir)
        closedir(dir);
    return dir != nullptr;
}

// Puts the current directory back at the end of its scope. It must be created before the directory
// is changed, because the constructor records the one in force.
class CurrentDirectory {
public:
    CurrentDirectory() : m_saved(fs::current_path()) {}
    ~CurrentDirectory()
    {
        // The overload with an error code does not throw when the saved folder has gone. An
        // exception leaving a destructor would end the process.
        std::error_code error;
        fs::current_path(m_saved, error);
    }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    fs::path m_saved;
};

} // namespace

// ---- The folder logic, without windows ----

TEST(FolderListingTest, ParsesTheRequestsFilter)
{
    struct Case {
        const char* what;
        // Holds the embedded nulls, which the sv literals preserve: a plain const char*
        // constructor would stop at the first one. nullopt stands for a null pointer.
        std::optional<std::string> filter;
        std::string expected;
    };
    // A filter is a run of null-ended pairs, description then globs, closed by an empty string.
    // Globs are trimmed and empty ones dropped, so " *.bmp ;; *.DIB " yields two. "Blank" is left
    // with no glob and loses its pair, while "Real" after it survives. Where no usable pair
    // remains, the result is the single filter "All Files (*.*)".
    const Case cases[] = {
        {"two filters, two globs", std::string("Windows Bitmap (*.bmp)\0*.bmp;*.dib\0All Files (*.*)\0*.*\0\0"sv),
         "Windows Bitmap (*.bmp)=[*.bmp;*.dib] All Files (*.*)=[*.*] "},
        {"spaces and empty globs", std::string("Images\0 *.bmp ;; *.DIB \0\0"sv), "Images=[*.bmp;*.DIB] "},
        {"a blank pattern drops its pair", std::string("Blank\0 ; \0Real\0*.bmp\0\0"sv), "Real=[*.bmp] "},
        {"a description without pattern ends", std::string("Lonely\0\0"sv), "All Files (*.*)=[*.*] "},
        {"empty", std::string("\0"sv), "All Files (*.*)=[*.*] "},
        {"null", std::nullopt, "All Files (*.*)=[*.*] "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(ParseFilter(c.filter ? c.filter->c_str() : nullptr)), c.expected) << c.what;

    // The literal ends in one written null, and the compiler's own terminator supplies the second
    // one that closes the list.
    const std::vector<FileFilter> two = ParseFilter("A\0*.a\0B\0*.b\0");
    ASSERT_EQ(two.size(), 2u);
    // nFilterIndex counts from 1, so 2 selects element 1. Zero and numbers past the end, here 3
    // and 99, fall back to element 0.
    const std::pair<unsigned, std::size_t> indexes[] = {{0, 0}, {1, 0}, {2, 1}, {3, 0}, {99, 0}};
    for (const auto& [given, used] : indexes)
        EXPECT_EQ(FilterIndex(two, given), used) << "nFilterIndex " << given;
}

TEST(FolderListingTest, MatchesGlobsWithoutRegardToCase)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // Case is ignored beyond ASCII too, as the accented, Greek and Polish names show. "?" takes
    // one character, not one byte: "é" is two bytes long and still fits "?.bmp", while a stray
    // byte such as 0xFF counts as a character of its own. "*.*" accepts "README" although it has
    // no dot, and "a*a*a" needs three separate letters, so "aa" fails.
    const Case cases[] = {
        {"PIC.BMP", "*.bmp", true},        {"pic.bmp", "*.BMP", true},         {"flammé ü.bmp", "*.bmp", true},
        {"ÉTÉ.BMP", "été.bmp", true},      {"ΑΒΓ.bmp", "αβγ.*", true},          {"ŁÓDŹ.dib", "łódź.DIB", true},
        {"picture.bmpx", "*.bmp", false},  {"a.bmp.txt", "*.bmp", false},       {"x.dib", "*.bmp", false},
        {"README", "*.*", true},           {"", "*", true},                     {"é.bmp", "?.bmp", true},
        {"ab.bmp", "?.bmp", false},        {"aaa", "a*a*a", true},              {"aa", "a*a*a", false},
        {"abc", "a*c", true},              {"abcd", "a*c", false},              {"a.b.c.bmp", "*.*.bmp", true},
        {"bmp", "*.bmp", false},           {"\xff\xfe.bmp", "*.bmp", true},     {"\xff.bmp", "?.bmp", true},
        // Ill-formed as the text renderer reads it: an overlong form and a surrogate are stray bytes.
        {"\xC0\xAF.bmp", "??.bmp", true},  {"\xC0\xAF.bmp", "?.bmp", false},   {"\xED\xA0\x80", "???", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesGlob(c.name, c.pattern), c.matches) << '"' << c.name << "\" against \"" << c.pattern << '"';
    EXPECT_TRUE(MatchesAny("x.DIB", {"*.bmp", "*.dib"}));
    EXPECT_FALSE(MatchesAny("x.png", {"*.bmp", "*.dib"}));
    // An empty list of patterns matches nothing, not everything.
    EXPECT_FALSE(MatchesAny("x.bmp", {}));
}

TEST(FolderListingTest, OrdersNamesAsAFileManagerDoes)
{
    // Names compare without case first, and capitals go before small letters only to break a tie,
    // as in "Banana", "banana". Accents are not folded, so "Éclair" follows "Zebra" instead of
    // standing among the names with E.
    const std::vector<std::string> expected = {"apple", "Banana", "banana", "PIC.BMP", "pic.bmp",
                                               "Zebra", "Éclair", "éclair"};
    std::vector<std::string> names = {"éclair", "Zebra", "pic.bmp", "banana", "Éclair", "apple", "PIC.BMP", "Banana"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return NameLess(a, b); });
    EXPECT_EQ(names, expected);
    // std::sort requires a strict order: a comparison that called equal names less than each other
    // would be undefined behaviour.
    EXPECT_FALSE(NameLess("same", "same"));
}

TEST(FolderListingTest, ListsFoldersFirstThenMatchingFiles)
{
    const fs::path root = MakeTree();
    struct Case {
        std::vector<std::string> patterns;
        std::vector<std::string> expected;
    };
    // Patterns select files, not folders, so the same four folder entries head each list. "*.*"
    // adds "notes.txt" but still leaves out the hidden names, the broken link and the FIFO.
    const Case cases[] = {
        {{"*.bmp", "*.dib"}, kRootItems},
        {{"*.txt"}, {"..", "Another/", "link-to-sub/", "sub/", "notes.txt"}},
        {{"*.*"},
         {"..", "Another/", "link-to-sub/", "sub/", "a.bmp", "b.dib", "flammé ü.bmp", "notes.txt", "PIC.BMP"}},
    };
    for (const Case& c : cases) {
        const FolderListing listing = ListFolder(root, c.patterns);
        EXPECT_EQ(Shown(listing), c.expected) << c.patterns.front();
        EXPECT_TRUE(listing.m_readable);
        EXPECT_EQ(listing.m_folder, root);
    }
    const std::vector<std::string> sub = {"..", "deeper/", "inner.bmp"};
    // Appending an empty component gives a path with a trailing slash, which must list the same as
    // one without.
    EXPECT_EQ(Shown(ListFolder(root / "sub" / "", {"*.bmp"})), sub);
    const FolderListing top = ListFolder("/", {"*.*"});
    EXPECT_EQ(top.m_folder, fs::path("/"));
    // This has to stop the test on failure, since calling front() on an empty vector is undefined.
    ASSERT_FALSE(top.m_entries.empty());
    EXPECT_NE(top.m_entries.front().m_name, ".."); // nothing above the root
}

TEST(FolderListingTest, AFolderThatCannotBeReadListsOnlyItsParent)
{
    const fs::path root = MakeTree();
    // A regular file and a missing name get the same answer: no exception, a lone ".." as the way
    // out, and m_readable false.
    for (const fs::path& notAFolder : {root / "a.bmp", root / "missing"}) {
        const FolderListing listing = ListFolder(notAFolder, {"*.*"});
        EXPECT_EQ(Shown(listing), std::vector<std::string>{".."}) << notAFolder;
        EXPECT_FALSE(listing.m_readable) << notAFolder;
    }
    const fs::path locked = root / "locked";
    fs::create_directory(locked);
    testing_support::WriteBytes((locked / "x.bmp").string(), {'B', 'M'});
    // Mode 0 takes away even the owner's access, so the file inside must be written before this.
    chmod(locked.c_str(), 0);
    bool readable = true;
    // Declared outside the scope below so that the listing outlives it and is checked under the
    // original user.
    FolderListing listing;
    {
        AsNobody nobody;
        // The probe and the listing share one scope and so the same rights. Otherwise the probe
        // would say nothing about what ListFolder met.
        readable = CanOpenFolder(locked);
        listing = ListFolder(locked, {"*.*"});
    }
    // Access is given back before the skip and the checks, because GTEST_SKIP returns at once and
    // a locked folder left behind could keep the next MakeTree from clearing the tree.
    chmod(locked.c_str(), 0755);
    if (readable)
        GTEST_SKIP() << "this user reads folders without read permission; the unreadable case cannot be made";
    EXPECT_EQ(Shown(listing), std::vector<std::string>{".."});
    EXPECT_FALSE(listing.m_readable);
}

TEST(FolderListingTest, CleansPathsAndPicksTheStartFolder)
{
    const fs::path root = MakeTree();
    // These paths need not exist, so the cleaning works on the text alone: ".." removes the
    // component before it, a trailing slash goes, and ".." at the top stays at "/".
    const std::pair<const char*, const char*> cleaned[] = {
        {"/a/b/../c/", "/a/c"}, {"/", "/"}, {"/..", "/"}, {"/a/./b", "/a/b"}, {"/a/b/..", "/a"}};
    for (const auto& [given, expected] : cleaned)
        EXPECT_EQ(CleanPath(given), fs::path(expected)) << given;

    CurrentDirectory restore;
    fs::current_path(root);
    // A relative path is made absolute against the current directory, which was set to the tree
    // just above.
    EXPECT_EQ(CleanPath("x/y"), root / "x" / "y");
    // The table below keeps a pointer into this string, so the string needs a name and a life as
    // long as the table's.
    const std::string another = (root / "Another").string();
    // A null, empty or missing folder, or the name of a file, falls back to the current directory.
    // Relative folders are resolved against it and cleaned.
    const std::pair<const char*, fs::path> starts[] = {
        {nullptr, root},        {"", root},        {"sub", root / "sub"}, {"sub/deeper/..", root / "sub"},
        {another.c_str(), root / "Another"}, {"missing", root}, {"a.bmp", root}};
    for (const auto& [initial, expected] : starts)
        EXPECT_EQ(StartFolder(initial), expected) << (initial ? initial : "(null)");
}

TEST(FolderListingTest, ResolvesWhatIsTyped)
{
    const fs::path root = MakeTree();
    // Home differs from the folder being browsed, so a "~" resolved against the wrong one would
    // show.
    const fs::path home = root / "Another";
    struct Case {
        std::string typed;
        Target target;
        fs::path path;
    };
    // Relative names are resolved against the browsed folder. If the parent exists but no regular
    // file or folder has the name, the answer is MissingFile, which covers the broken link and the
    // FIFO. If the parent is not a folder it is MissingFolder, as for "a.bmp/x", whose parent is a
    // file. Blank input gives Nothing.
    const Case cases[] = {
        {"a.bmp", Target::File, root / "a.bmp"},
        {"PIC.BMP", Target::File, root / "PIC.BMP"},
        {"flammé ü.bmp", Target::File, root / "flammé ü.bmp"},
        {"sub", Target::Folder, root / "sub"},
        {"sub/", Target::Folder, root / "sub"},
        {"..", Target::Folder, root.parent_path()},
        {"sub/../a.bmp", Target::File, root / "a.bmp"},
        {"link-to-sub/inner.bmp", Target::File, root / "link-to-sub" / "inner.bmp"},
        {(root / "sub" / "inner.bmp").string(), Target::File, root / "sub" / "inner.bmp"},
        {"/", Target::Folder, "/"},
        {"missing.bmp", Target::MissingFile, root / "missing.bmp"},
        {"broken.bmp", Target::MissingFile, root / "broken.bmp"},
        {"pipe.bmp", Target::MissingFile, root / "pipe.bmp"},
        {"nowhere/x.bmp", Target::MissingFolder, root / "nowhere" / "x.bmp"},
        {"a.bmp/x", Target::MissingFolder, root / "a.bmp" / "x"},
        {"~", Target::Folder, home},
        {"~/new.bmp", Target::MissingFile, home / "new.bmp"},
        {"", Target::Nothing, {}},
        {"   ", Target::Nothing, {}},
    };
    for (const Case& c : cases) {
        const Resolved resolved = ResolveTyped(root, c.typed, home.string());
        EXPECT_EQ(int(resolved.m_target), int(c.target)) << '"' << c.typed << '"';
        // With Nothing there is no path to compare, only the target.
        if (c.target != Target::Nothing) {
            EXPECT_EQ(resolved.m_path, c.path) << '"' << c.typed << '"';
        }
    }
    EXPECT_EQ(ResolveTyped(root, "~", "").m_path, root / "~"); // no home: an ordinary name
}

TEST(FolderListingTest, GivesTheOffsetsOfNameAndExtension)
{
    struct Case {
        const char* path;
        std::size_t file;
        std::size_t extension;
    };
    // In "/tmp/a.bmp" the name starts at 5 and the extension, after its dot, at 7. The last dot
    // decides, so "/a.b/c.tar.gz" gives 11. An extension offset of 0 means there is none: no dot,
    // only a leading dot as in ".bashrc", or nothing after the dot as in "x.". The dot in the
    // folder "/tmp.d" does not count.
    const Case cases[] = {
        {"/tmp/a.bmp", 5, 7},      {"/tmp/README", 5, 0},       {"/tmp/.bashrc", 5, 0}, {"/tmp/x.", 5, 0},
        {"/tmp.d/file", 7, 0},     {"/a.b/c.tar.gz", 5, 11},    {"/a.bmp", 1, 3},
    };
    for (const Case& c : cases) {
        const NameOffsets offsets = OffsetsOf(c.path);
        EXPECT_EQ(offsets.m_fileOffset, c.file) << c.path;
        EXPECT_EQ(offsets.m_extensionOffset, c.extension) << c.path;
    }
}

// ---- The dialog, through the headless display ----

namespace {

// The literal's own terminator follows the last written null and closes the list. It must be
// passed on as a pointer, because a conversion to std::string would stop after the first
// description.
constexpr const char* kFilter = "Windows Bitmap (*.bmp)\0*.bmp;*.dib\0All Files (*.*)\0*.*\0";
// Counts the timer messages that reach the owner window. The timer test sets it back to zero once
// its dialog is open.
int s_ownerTicks = 0;

// Observes without taking over: it gives no result of its own for a message, not even for the
// timer it counts.
std::optional<LRESULT> OwnerHandler(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_TIMER)
        ++s_ownerTicks;
    return std::nullopt;
}

// Window ids and handles carry the same number. FromId and IdOf convert between them through an
// integer as wide as a pointer.
HWND FromId(platform::display::WindowId id) { return reinterpret_cast<HWND>(std::uintptr_t(id)); }

platform::display::WindowId IdOf(HWND hwnd)
{
    return platform::display::WindowId(reinterpret_cast<std::uintptr_t>(hwnd));
}

// "#32770" is the Win32 class name of dialogs, and the message box has it as well as the file
// dialog. A longer class name would be cut to 15 characters, which cannot equal it.
bool IsDialogWindow(HWND hwnd)
{
    char name[16] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return IsWindow(hwnd) && std::string(name) == "#32770";
}

// The zeroed buffer makes the result an empty string if nothing is written. Text beyond 1023 bytes
// is cut.
std::string Text(HWND hwnd)
{
    char text[1024] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

} // namespace

// Gives each test a new tree, an owner window and a filled-in request. The static helpers look up
// the foreground window when called, so they belong inside script steps, while a dialog is open.
class OpenFileDialogTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        for (const char* name : {WC_BUTTON, WC_STATIC, WC_EDIT, WC_LISTBOX, WC_SCROLLBAR}) {
            WNDCLASSA wc{};
            // Skipping returns from SetUp early and keeps the test body from running. TearDown
            // still runs, and its reset of the empty optional does nothing.
            if (!GetClassInfoA(nullptr, name, &wc))
                GTEST_SKIP() << "the control class \"" << name << "\" is not registered (yet)";
        }
        // Saved before a dialog runs, since choosing a file moves the process to that file's
        // folder.
        m_restore.emplace();
        m_root = MakeTree();
        m_owner = testing_support::CreateOwnerWindow({"DialogOwner", OwnerHandler}, "Owner", 0, 0, 300, 200);
        Settle();
        // Comes last because the request takes its owner from m_owner and its starting folder from
        // m_root.
        ResetRequest();
    }
    void TearDown() override
    {
        m_restore.reset();
        HeadlessTest::TearDown();
    }

    void ResetRequest(DWORD flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY)
    {
        // The filler makes stray writes visible: a byte that is no longer 0xAB was touched. The
        // null set next means the request starts without a file name.
        std::memset(m_file, 0xAB, sizeof m_file);
        m_file[0] = '\0';
        std::memset(m_fileTitle, 0xAB, sizeof m_fileTitle);
        m_ofn = {};
        // The shorter of the two record sizes the dialog accepts. The test of record sizes covers
        // the full one as well.
        m_ofn.lStructSize = kOpenFileNameSizeOriginal;
        m_ofn.hwndOwner = m_owner;
        m_ofn.lpstrFilter = kFilter;
        m_ofn.nFilterIndex = 1;
        m_ofn.lpstrFile = m_file;
        m_ofn.nMaxFile = sizeof m_file;
        m_ofn.lpstrFileTitle = m_fileTitle;
        m_ofn.nMaxFileTitle = sizeof m_fileTitle;
        // The request borrows this pointer, so m_root must not change until Run has returned.
        m_ofn.lpstrInitialDir = m_root.c_str();
        m_ofn.lpstrTitle = "Open Image";
        m_ofn.Flags = flags;
    }

    // Runs the dialog; a watchdog in virtual time ends it when a script gets stuck.
    BOOL Run()
    {
        // A value the dialog would not leave itself, so that a later 0 proves the call cleared the
        // error and is not a leftover from an earlier run.
        platform::dialogs::SetCommonDialogError(0xBEEF);
        // The timer belongs to no window, so SetTimer picks its id, and the returned value is the
        // one to kill. The lambda captures nothing, which lets it convert to the plain callback
        // SetTimer takes.
        const UINT_PTR watchdog = SetTimer(nullptr, 0, 60000, [](HWND, UINT, UINT_PTR, DWORD) {
            ADD_FAILURE() << "a dialog was still open after a minute";
            EndAllDialogs();
        });
        const BOOL result = GetOpenFileNameA(&m_ofn);
        // Left running, the watchdog could fire during a later dialog and report a failure that is
        // not its own.
        KillTimer(nullptr, watchdog);
        return result;
    }

    // Ends every open dialog, the top one first: a stuck script must fail, not wait forever.
    static void EndAllDialogs()
    {
        // The loop walks a copy of the window list, so ending dialogs does not disturb the
        // iteration. Going from the back ends a message box before the dialog that waits for it.
        std::vector<platform::display::WindowId> windows = Display().Windows();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (IsDialogWindow(FromId(*it)))
                EndDialog(FromId(*it), IDCANCEL);
    }
    // While a message box is up this returns the box, not the file dialog. A step that needs the
    // dialog beyond that point must keep its handle from before.
    static HWND Dialog() { return GetForegroundWindow(); }
    static HWND Item(int id) { return GetDlgItem(Dialog(), id); }
    static std::string ItemText(int id) { return Text(Item(id)); }
    static std::vector<std::string> ListItems()
    {
        std::vector<std::string> items;
        HWND list = Item(kOpenListId);
        const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, hence the extra
            // byte. For "sub/" the buffer is 5 bytes and is then cut to the 4 reported as copied.
            std::string text(std::size_t(SendMessageA(list, LB_GETTEXTLEN, WPARAM(i), 0)) + 1, '\0');
            text.resize(std::size_t(SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()))));
            items.push_back(text);
        }
        return items;
    }
    // Gives the item's rectangle in the list's client coordinates, which Click and DoubleClick are
    // given together with the list. A missing item is recorded as a failure and yields an empty
    // rectangle, since ASSERT cannot be used in a function that returns a value.
    static RECT ItemRect(const std::string& text)
    {
        const std::vector<std::string> items = ListItems();
        const auto found = std::find(items.begin(), items.end(), text);
        RECT rect{};
        if (found == items.end()) {
            ADD_FAILURE() << "no \"" << text << "\" in the list";
            return rect;
        }
        SendMessageA(Item(kOpenListId), LB_GETITEMRECT, WPARAM(found - items.begin()), reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
    static void ClickItem(const std::string& text)
    {
        const RECT r = ItemRect(text);
        Click(Item(kOpenListId), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static void DoubleClickItem(const std::string& text)
    {
        const RECT r = ItemRect(text);
        DoubleClick(Item(kOpenListId), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The keys go to whichever control has the focus. After a click in the list, a script has to
    // click the name edit before it types.
    static void TypeAndEnter(const std::string& text)
    {
        Display().Type(text);
        Display().Key(VK_RETURN);
    }
    // The path line shows the folder, whole or (when too wide) its end after an ellipsis.
    static ::testing::AssertionResult ShowsFolder(const fs::path& folder, const std::string& suffix = "")
    {
        const std::string shown = ItemText(kOpenPathId), path = folder.string() + suffix;
        const std::string ellipsis = "\xE2\x80\xA6";
        if (shown == path)
            return ::testing::AssertionSuccess();
        // The ellipsis takes 3 bytes in UTF-8, which are left out of the comparison. With
        // "/data/x/tree" (12 bytes) shown as "…/tree" (8 bytes), the last 5 bytes of the path,
        // from offset 7, must equal "/tree". The size test comes first so that the subtraction
        // cannot wrap, and the slash after the ellipsis requires the cut to fall between folder
        // names.
        if (shown.rfind(ellipsis + "/", 0) == 0 && path.size() > shown.size() &&
            path.compare(path.size() - (shown.size() - 3), std::string::npos, shown, 3) == 0)
            return ::testing::AssertionSuccess() << "shortened";
        return ::testing::AssertionFailure() << "the path line shows \"" << shown << "\" for \"" << path << '"';
    }
    // A control's rectangle in the dialog's client area.
    static RECT Placed(int id)
    {
        RECT r{};
        GetWindowRect(Item(id), &r);
        // A null source window means screen coordinates. The count of 2 treats the rectangle as
        // its two corner points.
        MapWindowPoints(nullptr, Dialog(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    // Optional so that SetUp and TearDown decide when the directory is saved and restored,
    // independent of the fixture's own construction.
    std::optional<CurrentDirectory> m_restore;
    fs::path m_root;
    HWND m_owner = nullptr;
    OPENFILENAMEA m_ofn{};
    char m_file[512];
    char m_fileTitle[64];
};

TEST_F(OpenFileDialogTest, NavigatesByDoubleClickAndByTyping)
{
    const char* savedHome = std::getenv("HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string oldHome = savedHome ? savedHome : "";
    // Home is a folder that no other step visits, so arriving there proves that "~" was expanded.
    setenv("HOME", (m_root / "Another").c_str(), 1);
    Script([&] {
        EXPECT_TRUE(ShowsFolder(m_root));
        EXPECT_EQ(ListItems(), kRootItems);
        EXPECT_EQ(ItemText(kOpenTypeLabelId), "Files of type:");
        EXPECT_EQ(ItemText(kOpenTypeId), "Windows Bitmap (*.bmp)");
        EXPECT_EQ(GetFocus(), Item(kOpenNameId)); // ready for a typed name
        DoubleClickItem("sub/");
    });
    Script([&] {
        EXPECT_TRUE(ShowsFolder(m_root / "sub"));
        EXPECT_EQ(ListItems(), (std::vector<std::string>{"..", "deeper/", "inner.bmp"}));
        DoubleClickItem("..");
    });
    Script([&] {
        EXPECT_TRUE(ShowsFolder(m_root));
        EXPECT_EQ(ListItems(), kRootItems);
        Click(Item(kOpenNameId)); // the list has the focus since the double click
    });
    Script([&] {
        EXPECT_EQ(GetFocus(), Item(kOpenNameId));
        TypeAndEnter("sub/deeper");
    });
    Script([&] {
        EXPECT_TRUE(ShowsFolder(m_root / "sub" / "deeper"));
        EXPECT_EQ(ListItems(), std::vector<std::string>{".."});
        EXPECT_EQ(ItemText(kOpenNameId), ""); // entering a folder clears the name
        TypeAndEnter("..");
    });
    Script([&] {
        EXPECT_TRUE(ShowsFolder(m_root / "sub"));
        TypeAndEnter("~");
    });
    Script([&] {
        EXPECT_TRUE(ShowsFolder(m_root / "Another"));
        TypeAndEnter(m_root.string() + "/");
    });
    // Open on a folder picked in the list enters it, though the edit still names a file.
    Script([&] { ClickItem("a.bmp"); });
    // Selecting a folder leaves the name edit as it was, which sets up the conflict the next step
    // resolves: the edit says "a.bmp" while the list has "sub/" selected.
    Script([&] { ClickItem("sub/"); });
    Script([&] {
        EXPECT_EQ(ItemText(kOpenNameId), "a.bmp");
        Click(Item(IDOK));
    });
    Script([&] {
        EXPECT_TRUE(ShowsFolder(m_root / "sub"));
        EXPECT_EQ(ItemText(kOpenNameId), "");
        ClickItem("deeper/");
    });
    Script([&] { Display().Key(VK_UP); }); // to ".."
    // With the focus in the list, Enter opens the selected entry, here the parent of "sub".
    Script([&] { Display().Key(VK_RETURN); });
    Script([&] {
        EXPECT_TRUE(ShowsFolder(m_root));
        Display().Key(VK_ESCAPE);
    });
    EXPECT_FALSE(Run());
    // Cancelling and failing both return FALSE. An error code of 0 is what marks a cancel.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(m_file[0], '\0');
    // The checks above are EXPECTs, which do not leave the test, so this line is reached even when
    // one of them fails.
    setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(OpenFileDialogTest, EveryWayOfChoosingAFileReturnsItsFullPath)
{
    const char* savedHome = std::getenv("HOME");
    const std::string oldHome = savedHome ? savedHome : "";
    // Here "~" stands for "sub", so "~/inner.bmp" names a file that exists.
    setenv("HOME", (m_root / "sub").c_str(), 1);
    using Steps = std::vector<std::function<void()>>;
    struct Case {
        const char* what;
        DWORD flags;
        Steps steps;
        fs::path expected;
    };
    const DWORD mustExist = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    const Case cases[] = {
        {"double click on a UTF-8 name", mustExist, {[] { DoubleClickItem("flammé ü.bmp"); }}, m_root / "flammé ü.bmp"},
        {"typed upper-case name, Enter", mustExist, {[] { TypeAndEnter("PIC.BMP"); }}, m_root / "PIC.BMP"},
        {"typed relative path", mustExist, {[] { TypeAndEnter("sub/inner.bmp"); }}, m_root / "sub" / "inner.bmp"},
        {"typed absolute path", mustExist, {[&] { TypeAndEnter((m_root / "a.bmp").string()); }}, m_root / "a.bmp"},
        {"typed path from home", mustExist, {[] { TypeAndEnter("~/inner.bmp"); }}, m_root / "sub" / "inner.bmp"},
        {"click fills the name, then the Open button",
         mustExist,
         {[] { ClickItem("b.dib"); },
          [] {
              EXPECT_EQ(ItemText(kOpenNameId), "b.dib");
              Click(Item(IDOK));
          }},
         m_root / "b.dib"},
        {"click, arrow down in the list, Enter",
         mustExist,
         {[] { DoubleClickItem("sub/"); }, [] { ClickItem("deeper/"); }, [] { Display().Key(VK_DOWN); },
          [] {
              // The arrow key moved the selection from "deeper/" to "inner.bmp", and the name edit
              // must follow it. Enter then accepts the file from the list.
              EXPECT_EQ(GetFocus(), Item(kOpenListId));
              EXPECT_EQ(ItemText(kOpenNameId), "inner.bmp");
              Display().Key(VK_RETURN);
          }},
         m_root / "sub" / "inner.bmp"},
        {"through a linked folder",
         mustExist,
         {[] { DoubleClickItem("link-to-sub/"); }, [] { DoubleClickItem("inner.bmp"); }},
         m_root / "link-to-sub" / "inner.bmp"},
        {"a new name without OFN_FILEMUSTEXIST", 0, {[] { TypeAndEnter("new.bmp"); }}, m_root / "new.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left its path, title and offsets in the request, so it is filled in
        // anew.
        ResetRequest(c.flags);
        for (const auto& step : c.steps)
            Script(step);
        ASSERT_TRUE(Run());
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        const std::string expected = c.expected.string();
        EXPECT_EQ(std::string(m_file), expected);
        // The name starts after the folder and one slash: for "/t/a.bmp" the folder is 2 bytes
        // long and the offset is 3.
        EXPECT_EQ(m_ofn.nFileOffset, c.expected.parent_path().string().size() + 1);
        EXPECT_EQ(m_ofn.nFileExtension, expected.rfind('.') + 1);
        EXPECT_EQ(std::string(m_fileTitle), c.expected.filename().string());
        EXPECT_EQ(m_ofn.nFilterIndex, 1u);
        // Compares the folders themselves, not their spelling: after a choice through
        // "link-to-sub" the system reports the real folder "sub".
        EXPECT_TRUE(fs::equivalent(fs::current_path(), c.expected.parent_path())) << fs::current_path();
        // A step left over would play into the next case's dialog.
        EXPECT_TRUE(ScriptDone());
    }
    // OFN_NOCHANGEDIR keeps the current directory.
    fs::current_path(m_root / "Another");
    ResetRequest(OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR);
    Script([] { DoubleClickItem("a.bmp"); });
    EXPECT_TRUE(Run());
    // The chosen file lies in the tree's root, so without the flag the directory would have moved
    // there.
    EXPECT_EQ(fs::current_path(), m_root / "Another");
    setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(OpenFileDialogTest, AMissingNameIsToldInAMessageBoxAndTheDialogStays)
{
    struct Case {
        DWORD flags;
        const char* typed;
        const char* told;
    };
    // The third case is a pattern in a missing folder. The box then names that folder, as it does
    // for a plain file name, and not the pattern.
    const Case cases[] = {
        {OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, "missing.bmp", "missing.bmp\nFile not found."},
        {OFN_PATHMUSTEXIST, "nowhere/x.bmp", "/nowhere\nPath does not exist."},
        {OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, "nowhere/*.bmp", "/nowhere\nPath does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ResetRequest(c.flags);
        HWND dialog = nullptr, box = nullptr;
        Script([&] {
            // Kept now because Dialog() returns the message box as soon as that is in front.
            dialog = Dialog();
            TypeAndEnter(c.typed);
        });
        Script([&] {
            box = GetForegroundWindow();
            EXPECT_NE(box, dialog);
            EXPECT_TRUE(IsDialogWindow(box));
            EXPECT_EQ(GetParent(box), dialog); // owned by the dialog, which waits for it
            EXPECT_FALSE(IsWindowEnabled(dialog));
            // A search instead of an equality, since the full path stands before the expected part
            // of the text.
            EXPECT_NE(Text(GetDlgItem(box, kMessageTextId)).find(c.told), std::string::npos)
                << Text(GetDlgItem(box, kMessageTextId));
            Display().Key(VK_RETURN);
        });
        Script([&] {
            EXPECT_FALSE(IsWindow(box));
            EXPECT_EQ(GetForegroundWindow(), dialog);
            EXPECT_TRUE(IsWindowEnabled(dialog));
            // The typed text stays and the edit has the focus again, so the user can correct the
            // name at once.
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kOpenNameId));
            EXPECT_EQ(Text(GetDlgItem(dialog, kOpenNameId)), c.typed);
            EXPECT_TRUE(ShowsFolder(m_root));
            Display().Key(VK_ESCAPE);
        });
        EXPECT_FALSE(Run());
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(m_file[0], '\0');
    }
}

// A name with '*' or '?' lists what it matches instead of the filter's files, in its own
// folder if it names one and in the folders entered after it, and stays in the edit.
TEST_F(OpenFileDialogTest, ATypedPatternListsWhatItMatches)
{
    // Several patterns may be typed, separated by semicolons and spaces, and case does not matter:
    // "*.DIB" finds "b.dib". The bitmaps of the chosen type disappear because the typed patterns
    // replace it.
    Script([&] { TypeAndEnter("*.txt; *.DIB"); });
    Script([&] {
        EXPECT_TRUE(ShowsFolder(m_root));
        EXPECT_EQ(ListItems(),
                  (std::vector<std::string>{"..", "Another/", "link-to-sub/", "sub/", "b.dib", "notes.txt"}));
        EXPECT_EQ(ItemText(kOpenNameId), "*.txt; *.DIB");
        EXPECT_EQ(GetFocus(), Item(kOpenNameId));
        TypeAndEnter("sub/?NNER.*"); // over the selected pattern
    });
    Script([&] {
        EXPECT_TRUE(ShowsFolder(m_root / "sub"));
        EXPECT_EQ(ListItems(), (std::vector<std::string>{"..", "deeper/", "inner.bmp"}));
        // The folder part was used to enter "sub", and just the pattern remains in the edit.
        EXPECT_EQ(ItemText(kOpenNameId), "?NNER.*");
        DoubleClickItem("..");
    });
    Script([&] {
        // "?NNER.*" still applies after moving up and matches no file in the root, so the folders
        // stand alone.
        EXPECT_EQ(ListItems(), (std::vector<std::string>{"..", "Another/", "link-to-sub/", "sub/"}));
        Click(Item(kOpenNameId));
        TypeAndEnter("sub/inner.bmp");
    });
    EXPECT_TRUE(Run());
    EXPECT_EQ(std::string(m_file), (m_root / "sub" / "inner.bmp").string());
}

TEST_F(OpenFileDialogTest, CancelEscapeAndTheCloseBoxLeaveTheBufferAlone)
{
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Cancel", [] { Click(Item(IDCANCEL)); }},
        {"Escape", [] { Display().Key(VK_ESCAPE); }},
        {"close box", [] { Display().Close(IdOf(Dialog())); }},
    };
    const fs::path before = fs::current_path();
    for (const auto& [what, close] : ways) {
        SCOPED_TRACE(what);
        ResetRequest();
        std::strcpy(m_file, "start.bmp");
        char saved[sizeof m_file];
        // The copy includes the filler behind the name's terminator, so the comparison below
        // covers all 512 bytes and not just the visible name.
        std::memcpy(saved, m_file, sizeof m_file);
        Script([&] {
            EXPECT_EQ(ItemText(kOpenNameId), "start.bmp"); // the caller's name starts the edit
            // Puts another name in the edit, so that closing has a pending choice to discard.
            ClickItem("a.bmp");
        });
        Script(close);
        EXPECT_FALSE(Run());
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(std::memcmp(saved, m_file, sizeof m_file), 0);
        EXPECT_EQ(m_ofn.nFileOffset, 0);
        EXPECT_EQ(fs::current_path(), before);
    }
}

TEST_F(OpenFileDialogTest, ABufferTooSmallGetsTheSizeItNeeds)
{
    ResetRequest();
    // The file name alone takes 14 bytes, because "é" and "ü" are two bytes long, so 12 is too
    // small wherever the tree lies.
    m_ofn.nMaxFile = 12;
    Script([] { DoubleClickItem("flammé ü.bmp"); });
    const fs::path before = fs::current_path();
    EXPECT_FALSE(Run());
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    const std::size_t needed = (m_root / "flammé ü.bmp").string().size() + 1;
    // The first two bytes hold the size, low byte first: 300 would be stored as 44 and 1, and 44 +
    // 1 * 256 gives it back. The casts keep bytes above 127 from turning negative. The size counts
    // bytes and includes the terminator.
    EXPECT_EQ(std::size_t(std::uint8_t(m_file[0]) | std::uint8_t(m_file[1]) << 8), needed);
    EXPECT_EQ(std::uint8_t(m_file[2]), 0xAB); // nothing past the size
    EXPECT_EQ(fs::current_path(), before);
}

TEST_F(OpenFileDialogTest, BothRecordSizesOpenAndBadRequestsFailWithTheirError)
{
    struct Case {
        DWORD size;
        bool opens;
        DWORD error;
    };
    const Case cases[] = {{kOpenFileNameSizeOriginal, true, 0},
                          {sizeof(OPENFILENAMEA), true, 0},
                          {12, false, CDERR_STRUCTSIZE},
                          {0, false, CDERR_STRUCTSIZE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ResetRequest();
        m_ofn.lStructSize = c.size;
        // Without a title from the caller the dialog calls itself "Open", which is checked below.
        m_ofn.lpstrTitle = nullptr;
        std::string title;
        // A refused request opens no dialog, so a step lined up for it would remain and play into
        // the next one.
        if (c.opens)
            Script([&] {
                title = Text(Dialog());
                Display().Key(VK_ESCAPE);
            });
        EXPECT_FALSE(Run());
        EXPECT_EQ(CommDlgExtendedError(), c.error);
        EXPECT_EQ(title, c.opens ? "Open" : "");
        EXPECT_TRUE(ScriptDone());
    }
    // Called directly, because Run passes the address of m_ofn and so cannot pass null.
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    ResetRequest();
    m_ofn.lpstrFile = nullptr;
    EXPECT_FALSE(Run());
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    ResetRequest();
    m_ofn.nMaxFile = 0;
    EXPECT_FALSE(Run());
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
}

TEST_F(OpenFileDialogTest, DisablesItsOwnerWhoseTimersRunOnUntilItCloses)
{
    SetTimer(m_owner, 1, 0, nullptr);
    HWND parent = nullptr;
    bool ownerEnabled = true, resizable = false;
    std::string title;
    int ticks = 0;
    Script([&] {
        parent = GetParent(GetForegroundWindow());
        ownerEnabled = IsWindowEnabled(m_owner);
        title = Text(Dialog());
        const auto* os = Display().Window(IdOf(Dialog()));
        resizable = os && os->m_resizable;
        // Discards ticks from before the dialog was open, so the count covers just the wait that
        // follows.
        s_ownerTicks = 0;
    });
    ScriptWait(300); // the shortest interval is 10 ms: about 30 ticks
    Script([&] {
        // Read before Escape, so that time spent closing does not add to it.
        ticks = s_ownerTicks;
        Display().Key(VK_ESCAPE);
    });
    EXPECT_FALSE(Run());
    KillTimer(m_owner, 1);
    EXPECT_EQ(parent, m_owner);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(m_owner));
    EXPECT_EQ(title, "Open Image");
    EXPECT_TRUE(resizable);
    // Allows for two of the expected 30 ticks falling outside the wait at its ends.
    EXPECT_GE(ticks, 28);
}

TEST_F(OpenFileDialogTest, KeyboardMovesThroughEditListAndButtons)
{
    std::vector<int> focused;
    Script([&] { focused.push_back(GetDlgCtrlID(GetFocus())); });
    for (int i = 0; i < 5; ++i) {
        Script([] { Display().Key(VK_TAB); });
        // Read in a step of its own, after the dialog has handled the Tab from the step before.
        // Five Tabs give six entries, the last of which shows the focus wrapping round to the
        // edit.
        Script([&] { focused.push_back(GetDlgCtrlID(GetFocus())); });
    }
    Script([] { Display().Key(VK_ESCAPE); });
    EXPECT_FALSE(Run());
    EXPECT_EQ(focused, (std::vector<int>{kOpenNameId, kOpenListId, kOpenTypeId, IDOK, IDCANCEL, kOpenNameId}));
}

TEST_F(OpenFileDialogTest, ResizingGivesTheListTheRoom)
{
    RECT list{}, name{}, open{}, cancel{}, path{};
    Script([&] {
        list = Placed(kOpenListId);
        name = Placed(kOpenNameId);
        open = Placed(IDOK);
        cancel = Placed(IDCANCEL);
        path = Placed(kOpenPathId);
        RECT window{};
        GetWindowRect(Dialog(), &window);
        // SWP_NOMOVE makes the two zeros irrelevant, so the window keeps its place and grows by
        // 200 by 150.
        SetWindowPos(Dialog(), nullptr, 0, 0, window.right - window.left + 200, window.bottom - window.top + 150,
                     SWP_NOMOVE | SWP_NOZORDER);
    });
    Script([&] {
        const RECT newList = Placed(kOpenListId), newName = Placed(kOpenNameId), newOpen = Placed(IDOK),
                   newCancel = Placed(IDCANCEL), newPath = Placed(kOpenPathId);
        // The list keeps its top left corner and takes the full growth in both directions. The
        // name edit moves down and widens, the buttons move with the bottom right corner, and the
        // path line widens.
        EXPECT_EQ(newList.left, list.left);
        EXPECT_EQ(newList.top, list.top);
        EXPECT_EQ(newList.right, list.right + 200);
        EXPECT_EQ(newList.bottom, list.bottom + 150);
        EXPECT_EQ(newName.right, name.right + 200);
        EXPECT_EQ(newName.top, name.top + 150);
        EXPECT_EQ(newOpen.left, open.left + 200);
        EXPECT_EQ(newOpen.top, open.top + 150);
        EXPECT_EQ(newCancel.left, cancel.left + 200);
        EXPECT_EQ(newCancel.top, cancel.top + 150);
        EXPECT_EQ(newPath.right, path.right + 200);
        EXPECT_LT(newList.bottom, newName.top);
        EXPECT_EQ(ItemText(kOpenPathId), m_root.string()); // room for all of it
        SetWindowPos(Dialog(), nullptr, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER);
    });
    Script([&] {
        // Too narrow for the whole path: its end, the folder's own name, stays in sight.
        const std::string shown = ItemText(kOpenPathId);
        EXPECT_EQ(shown.rfind("\xE2\x80\xA6/", 0), 0u) << shown;
        EXPECT_TRUE(ShowsFolder(m_root));
        HWND line = Item(kOpenPathId);
        HDC dc = GetDC(line);
        // The text has to be measured in the control's own font. A fresh device context has the
        // default font selected, and its widths would not match what is drawn.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(line, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32A(dc, shown.c_str(), int(shown.size()), &size);
        // The earlier font goes back in before the context is released, so the control's font is
        // not left selected in it.
        SelectObject(dc, old);
        ReleaseDC(line, dc);
        RECT room{};
        GetClientRect(line, &room);
        // A client rectangle starts at 0, so its right edge is the width available to the text.
        EXPECT_LE(size.cx, room.right);
        Display().Key(VK_ESCAPE);
    });
    EXPECT_FALSE(Run());
}

TEST_F(OpenFileDialogTest, AnUnreadableFolderShowsOnlyItsParent)
{
    const fs::path locked = m_root / "locked";
    fs::create_directory(locked);
    testing_support::WriteBytes((locked / "x.bmp").string(), {'B', 'M'});
    chmod(locked.c_str(), 0);
    bool readable = true;
    {
        AsNobody nobody;
        // Asked before the dialog opens, so that the test can skip without having lined up any
        // steps.
        readable = CanOpenFolder(locked);
    }
    if (readable) {
        // The skip returns at once, so the permissions have to be restored on this path too.
        chmod(locked.c_str(), 0755);
        GTEST_SKIP() << "this user reads folders without read permission; the unreadable case cannot be made";
    }
    ResetRequest();
    m_ofn.lpstrInitialDir = locked.c_str();
    Script([&] {
        EXPECT_EQ(ListItems(), std::vector<std::string>{".."});
        EXPECT_TRUE(ShowsFolder(locked, "   (cannot be read)"));
        DoubleClickItem("..");
    });
    Script([&] {
        EXPECT_TRUE(ShowsFolder(m_root));
        // Index 0 is "..", so index 1 is the first real folder, which the unreadable folder could
        // not show.
        EXPECT_EQ(ListItems()[1], "Another/");
        Display().Key(VK_ESCAPE);
    });
    {
        AsNobody nobody; // the dialog reads the folder as a user without rights to it
        EXPECT_FALSE(Run());
    }
    // Restored once the scope above has ended, because nobody may not change the mode of a folder
    // it does not own.
    chmod(locked.c_str(), 0755);
}

TEST_F(OpenFileDialogTest, ClickedItemShowsInTheHighlightColour)
{
    std::string png;
    RECT selected{};
    COLORREF highlight = 0;
    Script([] { ClickItem("flammé ü.bmp"); });
    Script([&] {
        selected = ItemRect("flammé ü.bmp");
        // Three pixels in from the right edge, to sample the row's background and not the letters
        // of the name.
        highlight = ScreenPixel(Item(kOpenListId), selected.right - 3, (selected.top + selected.bottom) / 2);
        png = SaveScreenshot(Dialog(), "open_file_dialog");
        Display().Key(VK_ESCAPE);
    });
    EXPECT_FALSE(Run());
    EXPECT_EQ(highlight, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_TRUE(fs::exists(png)) << png;
}

// The open list of the "Files of type" box: the dialog's child of the list class.
RECT OpenTypeList(HWND dialog)
{
    // Stays all zero when no list is open, since it is filled only from a child of the matching
    // class.
    RECT rect{};
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[32] = {};
        GetClassNameA(child, name, sizeof name);
        if (std::string(name) == "ComboLBox")
            GetWindowRect(child, &rect);
    }
    return rect;
}

TEST_F(OpenFileDialogTest, TheListingFollowsTheTypeChosenWithTheMouseOrTheKeys)
{
    // "notes.txt" matches "All Files" but not the bitmap filter, so its presence tells which type
    // is in force.
    const auto hasNotes = [] {
        const std::vector<std::string> items = ListItems();
        return std::find(items.begin(), items.end(), "notes.txt") != items.end();
    };
    Script([&] {
        EXPECT_FALSE(hasNotes());
        TypeAndEnter("*.dib"); // a typed pattern lists in place of the filter's, until a type is chosen
    });
    Script([&] {
        // The folders come first, so "b.dib" at the end means that the typed pattern found it and
        // nothing sorts after it.
        EXPECT_EQ(ListItems().back(), "b.dib");
        Click(Item(kOpenTypeId));
    });
    Script([&] {
        EXPECT_EQ(SendMessageA(Item(kOpenTypeId), CB_GETDROPPEDSTATE, 0, 0), TRUE);
        const RECT list = OpenTypeList(Dialog());
        // Two items in the list: the second is "All Files (*.*)".
        const int row = (list.bottom - list.top - 2) / 2;
        Display().Click((list.left + list.right) / 2, list.top + 1 + row + row / 2);
    });
    Script([&] {
        EXPECT_EQ(ItemText(kOpenTypeId), "All Files (*.*)");
        EXPECT_TRUE(hasNotes());
        // The type box keeps the focus after the choice, so the arrow keys below change the type
        // directly.
        EXPECT_EQ(GetFocus(), Item(kOpenTypeId));
        Display().Key(VK_UP);
    });
    Script([&] {
        EXPECT_EQ(ItemText(kOpenTypeId), "Windows Bitmap (*.bmp)");
        EXPECT_FALSE(hasNotes());
        EXPECT_EQ(ListItems(), kRootItems);
        Display().Key(VK_DOWN);
    });
    Script([&] {
        EXPECT_TRUE(hasNotes());
        DoubleClickItem("notes.txt");
    });
    EXPECT_TRUE(Run());
    EXPECT_EQ(fs::path(m_file), m_root / "notes.txt");
    // The type in force at the end is written back, counted from 1 as in the request, which had
    // started with 1.
    EXPECT_EQ(m_ofn.nFilterIndex, 2u);
}
