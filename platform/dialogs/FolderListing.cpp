/*
 * Every query to the file system takes an error_code, so a missing path or an unreadable folder
 * comes back as a result and not as an exception. Glob matching and sorting share one route: names
 * are decoded to code points, folded, then compared. Listing, the start folder and typed names all
 * put their paths through CleanPath, which gives them one common form. Nothing is kept between
 * calls; a listing is a snapshot of the folder.
 */
#include "platform/dialogs/FolderListing.h"

#include "platform/kernel/Utf8.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace platform::dialogs {

namespace fs = std::filesystem;

namespace {

// UTF-8 to code points; a byte that starts no valid sequence stands for itself, shifted
// out of the way of real characters, so that any name still compares and matches.
std::u32string Decode(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const utf8::Decoded decoded = utf8::DecodeFirst(text);
        if (decoded.m_valid) {
            out.push_back(decoded.m_code);
            text.remove_prefix(decoded.m_size);
        } else {
            // Code points end at 0x10FFFF, so byte 0xFF becomes 0x1100FF: it equals no real
            // character, sorts after them all, and Fold leaves it alone.
            out.push_back(0x110000 + static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
        }
    }
    return out;
}

// Simple case folding of the scripts file names from other systems mostly use: ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic capitals.
char32_t Fold(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 0x20;
    if (c < 0xC0)
        return c;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no small form.
    if (c <= 0xDE && c != 0xD7)
        return c + 0x20;
    // Here capitals are even and the small letter follows: 0x100 becomes 0x101, and 0x101 stays as
    // it is.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c | 1;
    // In these two ranges the parity is reversed, with capitals odd: 0x139 becomes 0x13A. Setting
    // the low bit would turn small letters into the next capital.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c + 1 : c;
    // The small form of this capital lies back in Latin-1, outside the pairs above.
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

std::u32string Folded(std::string_view text)
{
    std::u32string out = Decode(text);
    // Folding is one to one, so the length stays the same and '?' still stands for one character.
    std::transform(out.begin(), out.end(), out.begin(), Fold);
    return out;
}

std::string Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

} // namespace

std::vector<std::string> SplitPatterns(std::string_view patterns)
{
    std::vector<std::string> globs;
    while (!patterns.empty()) {
        const std::size_t split = std::min(patterns.find(';'), patterns.size());
        if (std::string glob = Trimmed(patterns.substr(0, split)); !glob.empty())
            globs.push_back(std::move(glob));
        // The last glob has no ';' after it, and removing more than is left would be undefined,
        // hence the limit. "*.bmp; *.dib" first loses 6 characters, then the remaining 6.
        patterns.remove_prefix(std::min(split + 1, patterns.size()));
    }
    return globs;
}

std::vector<FileFilter> ParseFilter(const char* filter)
{
    std::vector<FileFilter> filters;
    const char* at = filter;
    while (at && *at) {
        FileFilter entry;
        entry.m_description = at;
        // Steps over the terminator too, so `at` is on the pattern, or on the closing null if
        // there is none.
        at += std::strlen(at) + 1;
        if (!*at)
            break; // a description without its pattern ends the list
        const std::string_view patterns(at);
        at += patterns.size() + 1;
        entry.m_patterns = SplitPatterns(patterns);
        if (!entry.m_patterns.empty())
            filters.push_back(std::move(entry));
    }
    // The result is never empty, so the index 0 that FilterIndex falls back to names a real
    // filter.
    if (filters.empty())
        filters.push_back({"All Files (*.*)", {"*.*"}});
    return filters;
}

std::size_t FilterIndex(const std::vector<FileFilter>& filters, unsigned nFilterIndex)
{
    return nFilterIndex == 0 || nFilterIndex > filters.size() ? 0 : nFilterIndex - 1;
}

bool MatchesGlob(std::string_view name, std::string_view pattern)
{
    if (pattern == "*.*" || pattern == "*")
        return true;
    const std::u32string text = Folded(name), glob = Folded(pattern);
    // Greedy with one backtrack point: the last star may take one more character.
    std::size_t t = 0, g = 0, starAt = std::u32string::npos, starText = 0;
    // "*.bmp" against "a.bmp.bmp": the first ".bmp" uses up the glob with text left over, so the
    // star takes more characters until the second ".bmp" ends both together.
    while (t < text.size()) {
        if (g < glob.size() && (glob[g] == U'?' || glob[g] == text[t])) {
            ++t;
            ++g;
        } else if (g < glob.size() && glob[g] == U'*') {
            starAt = g++;
            starText = t;
        } else if (starAt != std::u32string::npos) {
            g = starAt + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "a*" accepts "a".
    while (g < glob.size() && glob[g] == U'*')
        ++g;
    return g == glob.size();
}

bool MatchesAny(std::string_view name, const std::vector<std::string>& patterns)
{
    return std::any_of(patterns.begin(), patterns.end(),
                       [name](const std::string& pattern) { return MatchesGlob(name, pattern); });
}

bool NameLess(std::string_view a, std::string_view b)
{
    const std::u32string fa = Folded(a), fb = Folded(b);
    // The tie-break by bytes keeps "A.bmp" and "a.bmp" distinct, so the sorted order does not
    // depend on the order the directory is read in.
    if (fa != fb)
        return fa < fb;
    return a < b;
}

FolderListing ListFolder(const fs::path& folder, const std::vector<std::string>& patterns)
{
    FolderListing listing;
    listing.m_folder = CleanPath(folder);
    std::vector<FolderEntry> folders, files;
    std::error_code error;
    fs::directory_iterator it(listing.m_folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        // Kept apart from `error`, so one bad entry is skipped without ending the loop or marking
        // the folder unreadable.
        std::error_code statusError;
        const fs::file_status status = it->status(statusError); // through symbolic links
        if (statusError)
            continue; // broken link, or gone meanwhile
        // Folders bypass the patterns; otherwise a "*.bmp" filter would hide the way into them.
        if (fs::is_directory(status))
            folders.push_back({name, true});
        else if (fs::is_regular_file(status) && MatchesAny(name, patterns))
            files.push_back({name, false});
    }
    listing.m_readable = !error;
    const auto byName = [](const FolderEntry& a, const FolderEntry& b) { return NameLess(a.m_name, b.m_name); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    // Added after sorting, since a folder called "!new" would sort ahead of it.
    if (listing.m_folder.has_relative_path())
        listing.m_entries.push_back({"..", true});
    listing.m_entries.insert(listing.m_entries.end(), folders.begin(), folders.end());
    listing.m_entries.insert(listing.m_entries.end(), files.begin(), files.end());
    return listing;
}

std::string DisplayName(const FolderEntry& entry)
{
    if (!entry.m_isFolder || entry.m_name == "..")
        return entry.m_name;
    return entry.m_name + "/";
}

fs::path CleanPath(const fs::path& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        absolute = path;
    // Works on the text alone: ".." after a symbolic link leads back to the folder holding the
    // link, not to the parent of its target.
    absolute = absolute.lexically_normal();
    // "/a/b/.." normalizes to "/a/", whose empty file name is cut off here to give "/a". The root
    // has no relative part and stays "/".
    if (!absolute.has_filename() && absolute.has_relative_path())
        absolute = absolute.parent_path();
    return absolute;
}

fs::path StartFolder(const char* initial)
{
    std::error_code error;
    if (initial && *initial) {
        const fs::path folder = CleanPath(initial);
        if (fs::is_directory(folder, error))
            return folder;
    }
    // This call sets `error` afresh, so a failed check of `initial` does not decide the return
    // below.
    const fs::path current = fs::current_path(error);
    return error ? fs::path("/") : CleanPath(current);
}

Resolved ResolveTyped(const fs::path& shownFolder, const std::string& typed, const std::string& home)
{
    if (IsBlank(typed))
        return {};
    fs::path path;
    // Without a home, "~" is an ordinary name in the shown folder; "~x" is one in either case. The
    // blank test above guarantees that typed[0] exists.
    if (!home.empty() && typed == "~")
        path = home;
    else if (!home.empty() && typed.rfind("~/", 0) == 0)
        path = fs::path(home) / typed.substr(2);
    else if (typed[0] == '/')
        path = typed;
    else
        path = shownFolder / typed;
    Resolved result;
    result.m_path = CleanPath(path);
    std::error_code error;
    // A failed query gives a status that is neither folder nor file, so the parent folder then
    // decides between the two missing cases.
    const fs::file_status status = fs::status(result.m_path, error);
    if (fs::is_directory(status))
        result.m_target = Target::Folder;
    else if (fs::is_regular_file(status))
        result.m_target = Target::File;
    else if (fs::is_directory(result.m_path.parent_path(), error))
        result.m_target = Target::MissingFile;
    else
        result.m_target = Target::MissingFolder;
    return result;
}

NameOffsets OffsetsOf(const std::string& fullPath)
{
    NameOffsets offsets;
    const std::size_t slash = fullPath.rfind('/');
    offsets.m_fileOffset = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = fullPath.rfind('.');
    // "/pics/a.bmp" gives offsets 6 and 8. In "/v1.2/readme" the last dot lies before the file
    // name, so the extension offset stays 0.
    if (dot != std::string::npos && dot > offsets.m_fileOffset && dot + 1 < fullPath.size())
        offsets.m_extensionOffset = dot + 1;
    return offsets;
}

} // namespace platform::dialogs
