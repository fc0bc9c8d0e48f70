// Case-insensitive lookup, pattern search and failure-reporting file helpers on POSIX.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include <sys/file.h>
#include <sys/stat.h>

#include "platform/files/regular_file_open.h"
#include "platform/files/write_calls.h"
#include "platform/files/write_steps.h"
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
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> names;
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
    return ::lstat(p.c_str(), &st) == 0;
}

}  // namespace

namespace files_detail {

bool WriteAll(int fd, const std::uint8_t* p, std::size_t size) {
    if (NoteWriteStep(WriteStepKind::Write) != 0) return false;
    return WriteAllTo(fd, {p, size});
}

// An exclusive new file, locked for as long as it is open: the lock tells a later save
// that the file is still being written, not left behind by a process that was killed.
int CreateLocked(const std::filesystem::path& file, mode_t mode) {
    if (NoteWriteStep(WriteStepKind::Create) != 0) return -1;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

// Removes `file` when nobody holds its lock: the process that wrote it ended before it
// could rename or remove it (a crash or a kill). Its lock went with it.
void RemoveIfAbandoned(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (NoteWriteStep(WriteStepKind::Remove) == 0) ::unlink(file.c_str());
    }
    ::close(fd);
}

// A new, exclusive temporary file beside `target`; the name is returned in `tempPath`.
// Each target has one usual name for it, so the next save of the same file finds what a
// killed save left there and removes it; a name that is in use (another save of the same
// file under way) makes way for a name of this process's own.
int CreateTempBeside(const std::filesystem::path& target, std::filesystem::path& tempPath,
                     mode_t mode) {
    static std::atomic<unsigned> counter{0};
    std::string stem = ".";
    stem += target.filename().string();
    stem += ".tmp";
    tempPath = target.parent_path() / stem;
    int fd = CreateLocked(tempPath, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
    RemoveIfAbandoned(tempPath);
    fd = CreateLocked(tempPath, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = target.parent_path() /
                   (stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fd = CreateLocked(tempPath, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool SyncNoted(int fd) {
    if (NoteWriteStep(WriteStepKind::Sync) != 0) return false;
    return ::fsync(fd) == 0;
}

bool CloseNoted(int fd) {
    const int injected = NoteWriteStep(WriteStepKind::Close);
    const bool closed = ::close(fd) == 0;
    if (injected != 0) errno = injected;
    return closed && injected == 0;
}

// Flushes, then closes a descriptor that was written; false when either fails.
bool SyncAndClose(int fd) {
    const bool synced = SyncNoted(fd);
    const int syncError = errno;
    const bool closed = CloseNoted(fd);
    if (!synced) errno = syncError;
    return closed && synced;
}

bool RenameNoted(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (NoteWriteStep(WriteStepKind::Rename) != 0) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool LinkNoted(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (NoteWriteStep(WriteStepKind::Link) != 0) return false;
    return ::link(from.c_str(), to.c_str()) == 0;
}

bool UnlinkNoted(const std::filesystem::path& file) {
    if (NoteWriteStep(WriteStepKind::Remove) != 0) return false;
    return ::unlink(file.c_str()) == 0 || errno == ENOENT;
}

bool SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = NoteWriteStep(WriteStepKind::Sync) == 0 && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!ok) errno = error;
    return ok;
}

std::optional<TempFile> WriteTempBeside(const std::filesystem::path& file,
                                        const std::function<bool(int fd)>& fill,
                                        mode_t newFileMode) {
    TempFile t;
    t.target = file;
    std::error_code ec;
    if (std::filesystem::is_symlink(file, ec)) {
        std::filesystem::path real = std::filesystem::weakly_canonical(file, ec);
        if (!ec) t.target = real;
    }
    t.fd = CreateTempBeside(t.target, t.temp, newFileMode);
    if (t.fd < 0) return std::nullopt;
    struct stat old;
    if (::stat(t.target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        NoteWriteStep();
        ::fchmod(t.fd, old.st_mode & 07777);
    }
    if (!fill(t.fd)) {
        const int error = errno;
        UnlinkNoted(t.temp);
        ::close(t.fd);
        errno = error;
        return std::nullopt;
    }
    return t;
}

}  // namespace files_detail

namespace {

using namespace files_detail;

// Writes whatever `fill` produces into a temporary file and renames it over `target`.
bool ReplaceThroughTemp(const std::filesystem::path& file, const std::function<bool(int fd)>& fill,
                        mode_t newFileMode = 0666) {
    std::optional<TempFile> t = WriteTempBeside(file, fill, newFileMode);
    if (!t) return false;
    // The temporary file stays open (and locked) until it has the target's name or is
    // gone, so that no other save takes it for one a killed save left.
    if (SyncNoted(t->fd) && RenameNoted(t->temp, t->target)) {
        const bool closed = CloseNoted(t->fd);
        const int error = errno;
        const bool synced = SyncFolder(t->target.parent_path());
        if (!closed) errno = error;
        return closed && synced;
    }
    const int error = errno;
    UnlinkNoted(t->temp);
    CloseNoted(t->fd);
    errno = error;
    return false;
}

}  // namespace

bool NameEqualNoCase(std::string_view a, std::string_view b) {
    return EqualNoCase(a, b);
}

bool NameLessNoCase(std::string_view a, std::string_view b) {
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
    if (base.empty() && !relative.empty() && (relative[0] == '/' || relative[0] == '\\'))
        result = "/";
    bool found = true;  // false once a component is missing: nothing below it exists
    for (std::string_view part : SplitRelative(relative)) {
        if (!found || part == "..") {
            result /= part;
            continue;
        }
        std::filesystem::path exact = result / part;
        if (Exists(exact)) {
            result = std::move(exact);
            continue;
        }
        const std::string* best = nullptr;
        std::optional<std::vector<std::string>> names = ListNames(result);
        if (names) {
            for (const std::string& name : *names)
                if (NameEqualNoCase(name, part) && (!best || NameLessNoCase(name, *best)))
                    best = &name;
        }
        found = best != nullptr;
        result /= best ? std::string_view(*best) : part;
    }
    return result;
}

namespace {

std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = char(Fold(c));
    return folded;
}

}  // namespace

FolderNames::FolderNames(const std::filesystem::path& folder, std::string_view pattern) {
    std::optional<std::vector<std::string>> names = ListNames(folder);
    if (!names) return;
    for (std::string& name : *names) {
        if (!MatchesPattern(name, pattern)) continue;
        auto [at, added] = byFolded_.try_emplace(Folded(name), name);
        if (!added && NameLessNoCase(name, at->second)) at->second = name;
        exact_.insert(std::move(name));
    }
}

std::string FolderNames::Resolve(std::string_view name) const {
    std::string own(name);
    if (exact_.count(own)) return own;
    const auto found = byFolded_.find(Folded(name));
    return found == byFolded_.end() ? own : found->second;
}

bool IsContainedRelative(std::string_view relative) {
    if (relative.empty()) return true;
    if (relative[0] == '/' || relative[0] == '\\') return false;
    if (relative.size() >= 2 && relative[1] == ':') return false;  // "C:..."
    for (std::string_view part : SplitRelative(relative))
        if (part == "..") return false;
    return true;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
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
    const int in = OpenRegularDescriptor(from, false);
    if (in < 0) return false;
    const bool ok = ReplaceThroughTemp(to, [in](int out) {
        std::uint8_t buf[65536];
        for (;;) {
            ssize_t n = ::read(in, buf, sizeof buf);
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
    return UnlinkNoted(file);
}

bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                bool replaceExisting) {
    // The folder is flushed after the rename, so that the new name survives a crash.
    NoteWriteStep();
    bool renamed = false;
    if (replaceExisting) {
        renamed = ::rename(from.c_str(), to.c_str()) == 0;
    } else if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        renamed = true;
    } else if ((errno == EINVAL || errno == ENOSYS) && !Exists(to)) {
        // File systems without the no-replace rename: check first (not atomic, but no
        // worse than the platform this stands in for).
        renamed = ::rename(from.c_str(), to.c_str()) == 0;
    }
    if (renamed) SyncFolder(to.parent_path());
    return renamed;
}

bool MakeFolder(const std::filesystem::path& folder) {
    NoteWriteStep();
    if (::mkdir(folder.c_str(), 0777) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::uintmax_t> FileSize(const std::filesystem::path& file) {
    struct stat st;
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

bool WriteFileDurably(const std::filesystem::path& file, const void* data, std::size_t size) {
    NoteWriteStep();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const bool written = WriteAll(fd, static_cast<const std::uint8_t*>(data), size);
    return SyncAndClose(fd) && written;
}

std::optional<std::filesystem::path> NewFile::CreateBeside(const std::filesystem::path& target) {
    Close();
    std::filesystem::path temp;
    fd_ = CreateTempBeside(target, temp, 0666);
    if (fd_ < 0) return std::nullopt;
    return temp;
}

bool WriteFileAtomic(const std::filesystem::path& file, const void* data, std::size_t size,
                     unsigned newFileMode) {
    return ReplaceThroughTemp(
        file, [&](int fd) { return WriteAll(fd, static_cast<const std::uint8_t*>(data), size); },
        static_cast<mode_t>(newFileMode));
}

}  // namespace plat
