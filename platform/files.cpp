// Case-insensitive lookup, pattern search and failure-reporting file helpers on POSIX.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <set>
#include <string>

#include <sys/stat.h>

#include "platform/regular_file_open.h"
#include "platform/text.h"

namespace plat {

namespace {

// Folded as unsigned bytes, so names order as the listing does past ASCII too.
unsigned char Fold(char c) {
    return static_cast<unsigned char>(AsciiLower(c));
}

// Splits at both separators, dropping empty and "." components.
std::vector<std::string_view> SplitRelative(std::string_view relative) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The <= lets the part after the last separator be taken; an empty input gives no parts, and
    // "a//./b\c" gives a, b, c.
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = relative.size();
        std::string_view part = relative.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// The entries of a folder except "." and "..", or nullopt when it cannot be read.
std::optional<std::vector<std::string>> ListNames(const std::filesystem::path& folder) {
    // An empty folder path means the current working folder.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> names;
    // errno is cleared before each readdir so a null return can be told apart: the end of the
    // listing leaves it zero, an error sets it.
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        std::string_view name = e->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    bool failed = errno != 0;
    ::closedir(dir);
    if (failed) return std::nullopt;
    return names;
}

bool Exists(const std::filesystem::path& p) {
    struct stat st;
    // lstat does not follow a symbolic link, so a dangling link still counts as existing.
    return ::lstat(p.c_str(), &st) == 0;
}

bool WriteAll(int fd, const std::uint8_t* p, std::size_t size) {
    return WriteAllTo(fd, {p, size});
}

// A new, exclusive temporary file beside `target`; the name is returned in `tempPath`.
int CreateTempBeside(const std::filesystem::path& target, std::filesystem::path& tempPath,
                     mode_t mode) {
    static std::atomic<unsigned> counter{0};
    // Names combine the process id with a counter shared across threads. Only a clash (EEXIST)
    // leads to another try, any other open error is returned at once, and after 100 clashes the
    // result is -1.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) +
                           "-" + std::to_string(counter++);
        tempPath = target.parent_path() / name;
        // O_EXCL makes open fail rather than reuse an existing file or link of that name.
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Flushes a folder so that a rename inside it survives a crash.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A temporary file beside `file` (beside the file a symbolic link names, so the link is
// written through rather than replaced by a plain file), holding what `fill` produced
// and the old file's permissions. Open, not yet flushed.
struct TempFile {
    int fd = -1;
    std::filesystem::path temp, target;
};
template <class Fill>
std::optional<TempFile> WriteTempBeside(const std::filesystem::path& file, Fill fill,
                                        mode_t newFileMode) {
    TempFile t;
    t.target = file;
    std::error_code ec;
    // weakly_canonical resolves the whole link chain; if that fails, the link itself stays the
    // target and the rename replaces the link.
    if (std::filesystem::is_symlink(file, ec)) {
        std::filesystem::path real = std::filesystem::weakly_canonical(file, ec);
        if (!ec) t.target = real;
    }
    t.fd = CreateTempBeside(t.target, t.temp, newFileMode);
    if (t.fd < 0) return std::nullopt;
    struct stat old;
    // Only a regular target passes on its permission bits; a new file keeps the mode given to
    // open, reduced by the umask.
    if (::stat(t.target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(t.fd, old.st_mode & 07777);
    if (!fill(t.fd)) {
        ::close(t.fd);
        ::unlink(t.temp.c_str());
        return std::nullopt;
    }
    return t;
}

// Writes whatever `fill` produces into a temporary file and renames it over `target`.
template <class Fill>
bool ReplaceThroughTemp(const std::filesystem::path& file, Fill fill, mode_t newFileMode = 0666) {
    std::optional<TempFile> t = WriteTempBeside(file, fill, newFileMode);
    if (!t) return false;
    // The data is forced to disk before the rename, so the target never names a partly written
    // file; a failed fsync or close leaves the target untouched and removes the temporary file.
    bool ok = ::fsync(t->fd) == 0;
    ok = (::close(t->fd) == 0) && ok;
    if (ok && ::rename(t->temp.c_str(), t->target.c_str()) == 0) {
        SyncFolder(t->target.parent_path());
        return true;
    }
    ::unlink(t->temp.c_str());
    return false;
}

}  // namespace

bool NameEqualNoCase(std::string_view a, std::string_view b) {
    return EqualNoCase(a, b);
}

bool NameLessNoCase(std::string_view a, std::string_view b) {
    // Compares folded bytes, then length, then raw bytes, so names differing only in case still
    // order in a fixed way: "ABC" < "abc" < "abd".
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = Fold(a[i]), y = Fold(b[i]);
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::filesystem::path ResolvePath(const std::filesystem::path& base, std::string_view relative) {
    std::filesystem::path result = base;
    // With no base, a leading separator makes the result absolute; with a base, a leading
    // separator is ignored and the path stays under the base.
    if (base.empty() && !relative.empty() && (relative[0] == '/' || relative[0] == '\\'))
        result = "/";
    bool found = true;  // false once a component is missing: nothing below it exists
    for (std::string_view part : SplitRelative(relative)) {
        // ".." is appended literally, not looked up; once a component was not found, the rest are
        // appended as given, since nothing below it can be listed.
        if (!found || part == "..") {
            result /= part;
            continue;
        }
        std::filesystem::path exact = result / part;
        if (Exists(exact)) {
            result = std::move(exact);
            continue;
        }
        // When several names match without case, the one that sorts first by NameLessNoCase is
        // picked, so the choice does not depend on listing order: "README" beats "ReadMe".
        const std::string* best = nullptr;
        std::optional<std::vector<std::string>> names = ListNames(result);
        if (names) {
            for (const std::string& name : *names)
                if (NameEqualNoCase(name, part) && (!best || NameLessNoCase(name, *best)))
                    best = &name;
        }
        found = best != nullptr;
        // An unreadable folder or no match keeps the requested spelling.
        result /= best ? std::string_view(*best) : part;
    }
    return result;
}

bool IsContainedRelative(std::string_view relative) {
    if (relative.empty()) return true;
    if (relative[0] == '/' || relative[0] == '\\') return false;
    // Absolute paths in either separator style and drive-letter forms are refused; any ".."
    // component refuses the path, even one that would stay inside.
    if (relative.size() >= 2 && relative[1] == ':') return false;  // "C:..."
    for (std::string_view part : SplitRelative(relative))
        if (part == "..") return false;
    return true;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // "*.*" matches every name, including names without a dot.
    if (pattern == "*.*") return true;
    // Iterative wildcard match with one backtrack point: linear in practice and free of
    // the exponential blow-up of a recursive matcher on patterns like "*a*a*a*b".
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    auto charLength = [&](std::size_t i) {  // '?' is one character, not one byte
        std::size_t len = 1;
        while (i + len < name.size() && (static_cast<unsigned char>(name[i + len]) & 0xC0) == 0x80)
            ++len;
        return len;
    };
    while (n < name.size()) {
        // On a '*', record where it stood and how far the name had got, then first try matching it
        // to nothing.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            n += charLength(n);
            ++p;
        } else if (p < pattern.size() && Fold(pattern[p]) == Fold(name[n])) {
            ++n;
            ++p;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            starN += charLength(starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::optional<std::vector<DirEntry>> FindFiles(const std::filesystem::path& folder,
                                               std::string_view pattern) {
    std::optional<std::vector<std::string>> names = ListNames(folder);
    if (!names) return std::nullopt;
    std::vector<DirEntry> entries;
    for (std::string& name : *names) {
        if (!MatchesPattern(name, pattern)) continue;
        DirEntry e;
        struct stat st;
        // stat follows links, so a link to a folder counts as a folder; a name that cannot be
        // stat'ed, like a dangling link, is still listed with the entry's default fields.
        if (::stat((folder / name).c_str(), &st) == 0) {
            e.isDirectory = S_ISDIR(st.st_mode);
            if (S_ISREG(st.st_mode)) e.size = std::uintmax_t(st.st_size);
        }
        e.name = std::move(name);
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return NameLessNoCase(a.name, b.name); });
    return entries;
}

bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The destination is replaced only after every byte has been copied into a temporary file and
    // synced.
    const int in = OpenRegularDescriptor(from, false);
    if (in < 0) return false;
    const bool ok = ReplaceThroughTemp(to, [in](int out) {
        std::uint8_t buf[65536];
        for (;;) {
            ssize_t n = ::read(in, buf, sizeof buf);
            // Interrupted reads are retried; a short read just loops for more.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) return true;
            if (!WriteAll(out, buf, std::size_t(n))) return false;
        }
    });
    ::close(in);
    return ok;
}

bool DeleteFile(const std::filesystem::path& file) {
    // A file that is already gone counts as deleted.
    return ::unlink(file.c_str()) == 0 || errno == ENOENT;
}

bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                bool replaceExisting) {
    if (replaceExisting) return ::rename(from.c_str(), to.c_str()) == 0;
    // With RENAME_NOREPLACE the call fails with EEXIST, leaving both files as they were, when the
    // destination exists.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only the errors meaning the flag is unsupported fall through to check-then-rename; any other
    // error, EEXIST included, is a failure.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace rename: check first (not atomic, but no
    // worse than the platform this stands in for).
    if (Exists(to)) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool MakeFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0777) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat st;
    // An existing folder counts as success, but an existing non-folder of that name does not.
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::uintmax_t> FileSize(const std::filesystem::path& file) {
    struct stat st;
    // stat follows links; folders, devices and missing files give nullopt, not a size.
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return std::uintmax_t(st.st_size);
}

FileBytes ReadWholeFile(const std::filesystem::path& file, std::uintmax_t maxSize) {
    FileBytes result;
    RegularOpenFailure failure = RegularOpenFailure::None;
    const int fd = OpenRegularDescriptor(file, false, &failure);
    if (fd < 0) {
        result.status =
            failure == RegularOpenFailure::Missing ? ReadStatus::Missing : ReadStatus::Unreadable;
        return result;
    }
    struct stat st;
    // On fstat failure, and on the read errors below, result is returned with its status left as
    // initialised.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return result;
    }
    if (std::uintmax_t(st.st_size) > maxSize) {
        ::close(fd);
        result.status = ReadStatus::TooLarge;
        return result;
    }
    // The size is only a hint: the file may change while it is read, so the limit is
    // enforced on what actually arrives.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t(st.st_size));
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        // Checked on each chunk, so a file that grows past maxSize after fstat is still refused.
        if (bytes.size() + std::size_t(n) > maxSize) {
            ::close(fd);
            result.status = ReadStatus::TooLarge;
            return result;
        }
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    result.status = ReadStatus::Ok;
    result.bytes = std::move(bytes);
    return result;
}

bool WriteFileAtomic(const std::filesystem::path& file, const void* data, std::size_t size,
                     unsigned newFileMode) {
    return ReplaceThroughTemp(
        file, [&](int fd) { return WriteAll(fd, static_cast<const std::uint8_t*>(data), size); },
        static_cast<mode_t>(newFileMode));
}

FileReplacementBatch::~FileReplacementBatch() {
    Drop();
}

bool FileReplacementBatch::Add(const std::filesystem::path& file, const void* data,
                               std::size_t size, bool onlyWhereWritable, unsigned newFileMode) {
    // An existing file this process cannot write is refused; a missing file passes, since it will
    // be created.
    if (onlyWhereWritable && ::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), W_OK) != 0)
        return false;
    std::optional<TempFile> t = WriteTempBeside(
        file, [&](int fd) { return WriteAll(fd, static_cast<const std::uint8_t*>(data), size); },
        static_cast<mode_t>(newFileMode));
    if (!t) return false;
    // Start the disk on it now; Commit's flush then mostly waits for writes under way.
    ::sync_file_range(t->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    staged_.push_back({t->fd, std::move(t->temp), std::move(t->target)});
    return true;
}

void FileReplacementBatch::DiscardLast() {
    if (staged_.empty()) return;
    ::close(staged_.back().fd);
    ::unlink(staged_.back().temp.c_str());
    staged_.pop_back();
}

void FileReplacementBatch::AddRemoval(const std::filesystem::path& file) {
    removals_.push_back(file);
}

// Every staged file is synced and closed before any rename; if any fails, nothing is renamed and
// all temporary files and planned removals are dropped.
bool FileReplacementBatch::Commit() {
    bool flushed = true;
    for (Staged& s : staged_) {
        // The call comes first in the expression so each file is still synced after an earlier
        // failure.
        flushed = ::fsync(s.fd) == 0 && flushed;
        flushed = ::close(s.fd) == 0 && flushed;
        s.fd = -1;
    }
    if (!flushed) {
        Drop();
        return false;
    }
    bool ok = true;
    std::set<std::filesystem::path> folders;
    // A failed rename removes only its own temporary file while the others go ahead, so the batch
    // may be partly applied and false is returned.
    for (Staged& s : staged_) {
        if (::rename(s.temp.c_str(), s.target.c_str()) == 0) {
            folders.insert(s.target.parent_path());
        } else {
            ::unlink(s.temp.c_str());
            ok = false;
        }
    }
    staged_.clear();
    for (const std::filesystem::path& folder : folders) SyncFolder(folder);
    // Removals run only after the renames, and a failed removal does not change the result.
    for (const std::filesystem::path& file : removals_) DeleteFile(file);
    removals_.clear();
    return ok;
}

// Also run by the destructor, so a batch never committed leaves no temporary files; after a Commit
// that flushed, every fd is already -1.
void FileReplacementBatch::Drop() {
    for (Staged& s : staged_) {
        if (s.fd >= 0) ::close(s.fd);
        ::unlink(s.temp.c_str());
    }
    staged_.clear();
    removals_.clear();
}

}  // namespace plat
