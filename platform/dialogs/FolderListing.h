#pragma once
// What the open-file dialog shows and where a typed name leads, without any window: the
// request's filter, name matching, one folder's listing in file-manager order, and the
// resolution of what a person types into the file-name edit.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dialogs {

// One filter of a request: "Windows Bitmap (*.bmp)" and its globs {"*.bmp", "*.dib"}.
struct FileFilter {
    std::string m_description;
    std::vector<std::string> m_patterns;
};

// Globs split by ';', each trimmed; empty ones are dropped.
std::vector<std::string> SplitPatterns(std::string_view patterns);

// Pairs "description\0pattern\0...\0\0"; a pattern may hold several globs split by ';'.
// Null or empty: one filter for every file. A pair without its pattern is dropped.
std::vector<FileFilter> ParseFilter(const char* filter);
// nFilterIndex is 1-based and 0 means the first; one past the end also takes the first.
std::size_t FilterIndex(const std::vector<FileFilter>& filters, unsigned nFilterIndex);

// Glob match on characters (UTF-8 decoded) without regard to case: '*' any run, '?' one
// character. "*.*" matches every name, also one without a dot, as it always has.
bool MatchesGlob(std::string_view name, std::string_view pattern);
bool MatchesAny(std::string_view name, const std::vector<std::string>& patterns);

// Names in file-manager order: without regard to case first, then by bytes.
bool NameLess(std::string_view a, std::string_view b);

struct FolderEntry {
    std::string m_name;
    bool m_isFolder = false;
};

// One folder as the dialog lists it: ".." (except at the root), the sub-folders, then the
// matching regular files, each group in NameLess order. Names starting with '.' are
// hidden; broken symbolic links and special files are left out; symbolic links count
// as what they point to. A folder that cannot be opened lists as ".." alone; one that
// fails part way keeps what was read, and m_readable tells.
struct FolderListing {
    std::filesystem::path m_folder;
    std::vector<FolderEntry> m_entries;
    bool m_readable = true;
};
FolderListing ListFolder(const std::filesystem::path& folder, const std::vector<std::string>& patterns);

// How a folder entry reads in the list: folders end in '/', so they cannot pass for files.
std::string DisplayName(const FolderEntry& entry);

// An absolute, lexically normal path without a trailing separator (except "/").
std::filesystem::path CleanPath(const std::filesystem::path& path);
// The folder the dialog opens in: `initial` when it names a folder (relative to the
// current directory), else the current directory, else the root.
std::filesystem::path StartFolder(const char* initial);

// Where the text of the file-name edit leads, relative to the shown folder; "~" and
// "~/..." start at `home`.
enum class Target {
    Nothing,       // empty or blank
    Folder,        // an existing folder: the dialog enters it
    File,          // an existing regular file (through symbolic links)
    MissingFile,   // its folder exists, it does not (or is a FIFO or device, which could block a reader)
    MissingFolder, // not even its folder exists
};
struct Resolved {
    Target m_target = Target::Nothing;
    std::filesystem::path m_path;
};
Resolved ResolveTyped(const std::filesystem::path& shownFolder, const std::string& typed, const std::string& home);

// Offsets into a chosen full path: of the file name, and of the extension after its last
// dot (0 when the name has none, or only a leading or trailing dot).
struct NameOffsets {
    std::size_t m_fileOffset = 0;
    std::size_t m_extensionOffset = 0;
};
NameOffsets OffsetsOf(const std::string& fullPath);

} // namespace platform::dialogs
