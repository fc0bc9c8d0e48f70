// Several files replaced as one, through a journal that a killed commit leaves for the
// folder's next user to put the old files back by.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include <sys/file.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/files/write_calls.h"
#include "platform/files/write_steps.h"

namespace plat {

using namespace files_detail;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kJournalHeader = "replacements 1";
// Temporary files and old files' names: hidden, and ".tmp" in their names.
constexpr std::string_view kTemporaryPattern = ".*.tmp*";
constexpr std::uintmax_t kMostCopiedBytes = std::uintmax_t(1) << 30;
constexpr std::uintmax_t kMostJournalBytes = 64u << 20;

bool Exists(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// The hidden name a file's old contents keep while a commit replaces it.
fs::path KeepNameOf(const fs::path& file) {
    return file.parent_path() / ("." + file.filename().string() + ".old.tmp");
}

// Paths in the journal are relative to its folder, so a route that was moved or copied
// with a commit left half-done is still put back right.
std::string InJournal(const fs::path& journalFolder, const fs::path& file) {
    const fs::path relative = file.lexically_relative(journalFolder);
    if (relative.empty() || *relative.begin() == "..") return file.string();
    return relative.string();
}

// The file system keeps one name per file: the old file is moved aside instead.
bool NoLinksHere(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EXDEV ||
           error == EMLINK || error == ENOSYS;
}

// Puts `keep` back under `target`'s name. A keep that is a second name of the target's
// own file (the commit stopped before the target was replaced) just goes.
bool PutBack(const fs::path& keep, const fs::path& target) {
    if (!RenameNoted(keep, target)) return false;
    return !Exists(keep) || UnlinkNoted(keep);
}

std::string SplitField(std::string_view& line) {
    const std::size_t tab = line.find('\t');
    std::string field(line.substr(0, tab));
    line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
    return field;
}

}  // namespace

std::string SystemErrorText(int error) {
    switch (error) {
    case ENOSPC:
        return "the disk is full";
    case EDQUOT:
        return "the disk quota is used up";
    case EROFS:
        return "the disk is read-only";
    case EIO:
        return "an I/O error";
    case EACCES:
    case EPERM:
        return "access is denied";
    case ENOENT:
        return "the file is missing";
    default:
        return std::strerror(error);
    }
}

FileReplacementBatch::FileReplacementBatch(fs::path journalFolder)
    : journalFolder_(std::move(journalFolder)) {}

FileReplacementBatch::~FileReplacementBatch() {
    Drop();
}

bool FileReplacementBatch::Fail(const fs::path& file, int error, bool putBack) {
    failure_ = ReplacementFailure{file, error != 0 ? error : EIO, putBack};
    return false;
}

bool FileReplacementBatch::Add(const fs::path& file, const void* data, std::size_t size,
                               bool onlyWhereWritable, unsigned newFileMode) {
    failure_.reset();
    if (onlyWhereWritable && ::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), W_OK) != 0)
        return Fail(file, EROFS, true);
    // The journal holds one name a line, its fields split by tabs.
    const std::string name = file.string();
    if (name.find_first_of("\t\n") != std::string::npos) return Fail(file, EINVAL, true);
    // A folder in the target's place can never be replaced: refused now, before anything
    // of the batch is written, rather than half-way through its commit.
    std::error_code ec;
    if (fs::is_directory(file, ec)) return Fail(file, EISDIR, true);
    std::optional<TempFile> t = WriteTempBeside(
        file, [&](int fd) { return WriteAll(fd, static_cast<const std::uint8_t*>(data), size); },
        static_cast<mode_t>(newFileMode));
    if (!t) return Fail(file, errno, true);
    // Start the disk on it now; Commit's flush then mostly waits for writes under way.
    ::sync_file_range(t->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    Staged s;
    s.fd = t->fd;
    s.temp = std::move(t->temp);
    s.target = std::move(t->target);
    s.keep = KeepNameOf(s.target);
    staged_.push_back(std::move(s));
    return true;
}

bool FileReplacementBatch::AddCopy(const fs::path& from, const fs::path& to) {
    failure_.reset();
    errno = 0;
    const FileBytes bytes = ReadWholeFile(from, kMostCopiedBytes);
    if (bytes.status != ReadStatus::Ok)
        return Fail(from, bytes.status == ReadStatus::Missing ? ENOENT : errno, true);
    return Add(to, bytes.bytes.data(), bytes.bytes.size());
}

void FileReplacementBatch::DiscardLast() {
    if (staged_.empty()) return;
    UnlinkNoted(staged_.back().temp);
    ::close(staged_.back().fd);
    staged_.pop_back();
}

void FileReplacementBatch::AddRemoval(const fs::path& file) {
    removals_.push_back({file, KeepNameOf(file), false});
}

bool FileReplacementBatch::RollBack() {
    bool ok = true;
    std::set<fs::path> folders;
    for (auto s = staged_.rbegin(); s != staged_.rend(); ++s) {
        folders.insert(s->target.parent_path());
        if (!s->renamed) {
            if (!UnlinkNoted(s->temp)) ok = false;
            if (s->kept == Kept::Linked && !UnlinkNoted(s->keep)) ok = false;
            if (s->kept == Kept::Moved && !PutBack(s->keep, s->target)) ok = false;
        } else if (s->kept != Kept::No) {
            if (!PutBack(s->keep, s->target)) ok = false;
        } else if (!UnlinkNoted(s->target)) {
            ok = false;  // a file that was new goes again
        }
    }
    for (Removal& r : removals_)
        if (r.moved) {
            folders.insert(r.file.parent_path());
            if (!PutBack(r.keep, r.file)) ok = false;
        }
    for (const fs::path& folder : folders)
        if (!SyncFolder(folder)) ok = false;
    // Only a batch that is wholly back loses its journal; otherwise the next user of the
    // folder finishes the job from it.
    if (ok && !journal_.empty()) ok = UnlinkNoted(journal_) && SyncFolder(journal_.parent_path());
    return ok;
}

bool FileReplacementBatch::Commit() {
    failure_.reset();
    if (staged_.empty() && removals_.empty()) return true;
    const int savedErrno = errno;
    // Ends the commit: every descriptor closed, the batch emptied.
    const auto finish = [this](bool ok) {
        Drop();
        return ok;
    };
    // A failure after the journal is on disk: the old files come back.
    const auto fail = [&](const fs::path& file) {
        const int error = errno;
        const bool back = RollBack();
        Fail(file, error, back);
        return finish(false);
    };

    // 1. Every new file on disk before anything changes.
    for (Staged& s : staged_)
        if (!SyncNoted(s.fd)) {
            Fail(s.target, errno, true);
            return finish(false);
        }

    // 2. The journal, which appears whole: written beside its place, flushed, renamed.
    // It stays open, and locked, until the commit is over, so that no other program
    // takes it for one a killed commit left.
    const fs::path folder = !journalFolder_.empty() ? journalFolder_
                            : !staged_.empty()      ? staged_.front().target.parent_path()
                                                    : removals_.front().file.parent_path();
    std::string text(kJournalHeader);
    text += "\n";
    for (const Staged& s : staged_)
        text += "R\t" + InJournal(folder, s.target) + "\t" + InJournal(folder, s.temp) + "\t" +
                InJournal(folder, s.keep) + "\n";
    for (const Removal& r : removals_)
        text += "D\t" + InJournal(folder, r.file) + "\t" + InJournal(folder, r.keep) + "\n";
    const fs::path journal = folder / kReplacementJournalName;
    // A journal still there is another commit's way back, which this one must not take
    // the name of. It is not followed from here: it names temporary files under the
    // usual names this batch's own now have. The folder's user recovers it first.
    if (Exists(journal)) {
        Fail(journal, EBUSY, true);
        return finish(false);
    }
    fs::path journalTemp;
    journalFd_ = CreateTempBeside(journal, journalTemp, 0644);
    if (journalFd_ < 0) {
        Fail(journal, errno, true);
        return finish(false);
    }
    if (!WriteAll(journalFd_, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) ||
        !SyncNoted(journalFd_) || !RenameNoted(journalTemp, journal)) {
        const int error = errno;
        UnlinkNoted(journalTemp);
        Fail(journal, error, true);
        return finish(false);
    }
    journal_ = journal;
    if (!SyncFolder(folder)) return fail(folder);

    // 3. The old files keep a second name, and the queued removals move aside, so that
    // everything can be put back until the journal goes.
    std::set<fs::path> folders{folder};
    for (Staged& s : staged_) {
        folders.insert(s.target.parent_path());
        if (!Exists(s.target)) continue;
        if (Exists(s.keep) && !UnlinkNoted(s.keep)) return fail(s.keep);
        if (LinkNoted(s.target, s.keep)) {
            s.kept = Kept::Linked;
        } else if (NoLinksHere(errno) && RenameNoted(s.target, s.keep)) {
            s.kept = Kept::Moved;
        } else {
            return fail(s.target);
        }
    }
    for (Removal& r : removals_) {
        if (!Exists(r.file)) continue;
        folders.insert(r.file.parent_path());
        if (Exists(r.keep) && !UnlinkNoted(r.keep)) return fail(r.keep);
        if (!RenameNoted(r.file, r.keep)) return fail(r.file);
        r.moved = true;
    }
    for (const fs::path& f : folders)
        if (!SyncFolder(f)) return fail(f);

    // 4. The new files take their names.
    for (Staged& s : staged_) {
        if (!RenameNoted(s.temp, s.target)) return fail(s.target);
        s.renamed = true;
    }
    for (const fs::path& f : folders)
        if (!SyncFolder(f)) return fail(f);
    for (Staged& s : staged_) {
        const int fd = s.fd;
        s.fd = -1;
        if (!CloseNoted(fd)) return fail(s.target);
    }

    // 5. Done: the journal goes, and with it the way back.
    if (!UnlinkNoted(journal)) return fail(journal);
    if (!SyncFolder(folder)) {
        // The journal may come back after a power cut and put the old files back: the
        // batch is put back now, so that what is reported is what stays.
        const int error = errno;
        journal_.clear();
        const bool back = RollBack() && SyncFolder(folder);
        Fail(folder, error, back);
        return finish(false);
    }
    journal_.clear();

    // 6. The old files' names; one left behind is removed by the next recovery.
    for (const Staged& s : staged_)
        if (s.kept != Kept::No) UnlinkNoted(s.keep);
    for (const Removal& r : removals_)
        if (r.moved) UnlinkNoted(r.keep);
    errno = savedErrno;
    return finish(true);
}

void FileReplacementBatch::Drop() {
    for (Staged& s : staged_) {
        if (!s.renamed && s.kept == Kept::No && s.fd >= 0) UnlinkNoted(s.temp);
        if (s.fd >= 0) ::close(s.fd);
    }
    staged_.clear();
    removals_.clear();
    if (journalFd_ >= 0) ::close(journalFd_);
    journalFd_ = -1;
    journal_.clear();
}

Recovery RecoverReplacements(const fs::path& folder) {
    Recovery result;
    const fs::path journal = folder / kReplacementJournalName;
    const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Another program is committing there: its files are its own until it ends.
            ::close(fd);
            result.outcome = RecoveryOutcome::InUse;
            return result;
        }
        const FileBytes bytes = ReadWholeFile(journal, kMostJournalBytes);
        const auto failed = [&](const fs::path& file, int error) {
            result.outcome = RecoveryOutcome::Failed;
            result.failure = ReplacementFailure{file, error != 0 ? error : EIO, false};
            ::close(fd);
            return result;
        };
        if (bytes.status != ReadStatus::Ok) return failed(journal, errno);
        std::string_view text(reinterpret_cast<const char*>(bytes.bytes.data()),
                              bytes.bytes.size());
        const std::size_t headerEnd = text.find('\n');
        if (headerEnd == std::string_view::npos || text.substr(0, headerEnd) != kJournalHeader)
            return failed(journal, EINVAL);
        text.remove_prefix(headerEnd + 1);
        const auto at = [&](const std::string& name) {
            const fs::path p(name);
            return p.is_absolute() ? p : folder / p;
        };
        std::set<fs::path> folders{folder};
        bool ok = true;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            const std::string kind = SplitField(line);
            const fs::path target = at(SplitField(line));
            // Only the names a commit gives: nothing else of the folder is touched.
            if (kind == "R") {
                const fs::path temp = at(SplitField(line));
                const fs::path keep = at(SplitField(line));
                const std::string tempStart = "." + target.filename().string() + ".tmp";
                if (keep != KeepNameOf(target) || temp.parent_path() != target.parent_path() ||
                    temp.filename().string().rfind(tempStart, 0) != 0)
                    return failed(journal, EINVAL);
                folders.insert(target.parent_path());
                bool done = true;
                if (Exists(keep)) {
                    done = PutBack(keep, target);
                    if (Exists(temp)) done = UnlinkNoted(temp) && done;
                } else if (Exists(temp)) {
                    done = UnlinkNoted(temp);  // never renamed: the target is the old file
                } else if (Exists(target)) {
                    done = UnlinkNoted(target);  // renamed in where there was no file
                }
                if (!done) {
                    ok = false;
                    result.failure = ReplacementFailure{target, errno, false};
                }
                result.files.push_back(target);
            } else if (kind == "D") {
                const fs::path keep = at(SplitField(line));
                if (keep != KeepNameOf(target)) return failed(journal, EINVAL);
                folders.insert(target.parent_path());
                if (Exists(keep) && !PutBack(keep, target)) {
                    ok = false;
                    result.failure = ReplacementFailure{target, errno, false};
                }
            } else if (kind == "W") {
                const fs::path keep = at(SplitField(line));
                if (keep != KeepNameOf(target)) return failed(journal, EINVAL);
                folders.insert(target.parent_path());
                // The other program was stopped half-way: its file goes, the old comes back.
                bool done = true;
                if (Exists(keep))
                    done = PutBack(keep, target);
                else if (Exists(target))
                    done = UnlinkNoted(target);
                if (!done) {
                    ok = false;
                    result.failure = ReplacementFailure{target, errno, false};
                }
                result.files.push_back(target);
            } else if (!kind.empty()) {
                return failed(journal, EINVAL);
            }
        }
        for (const fs::path& f : folders)
            if (!SyncFolder(f)) {
                ok = false;
                result.failure = ReplacementFailure{f, errno, false};
            }
        if (ok && !(UnlinkNoted(journal) && SyncFolder(folder))) {
            ok = false;
            result.failure = ReplacementFailure{journal, errno, false};
        }
        ::close(fd);
        if (!ok) {
            result.outcome = RecoveryOutcome::Failed;
            return result;
        }
        result.outcome = RecoveryOutcome::PutBack;
    }
    RemoveAbandonedScratchFiles(folder, kTemporaryPattern);
    return result;
}

OutsideWriteGuard::~OutsideWriteGuard() {
    if (active_) RollBack();
}

bool OutsideWriteGuard::Fail(const fs::path& file, int error, bool putBack) {
    failure_ = ReplacementFailure{file, error != 0 ? error : EIO, putBack};
    return false;
}

bool OutsideWriteGuard::End(bool ok) {
    if (journalFd_ >= 0) ::close(journalFd_);
    journalFd_ = -1;
    active_ = false;
    return ok;
}

bool OutsideWriteGuard::Begin(const fs::path& file) {
    failure_.reset();
    file_ = file;
    keep_ = KeepNameOf(file);
    const fs::path folder = file.parent_path();
    journal_ = folder / kReplacementJournalName;
    if (file.string().find_first_of("\t\n") != std::string::npos) return Fail(file, EINVAL, true);
    if (Exists(journal_)) {
        const Recovery earlier = RecoverReplacements(folder);
        if (earlier.outcome == RecoveryOutcome::InUse || earlier.outcome == RecoveryOutcome::Failed)
            return Fail(earlier.failure ? earlier.failure->file : journal_,
                        earlier.failure ? earlier.failure->error : EBUSY, true);
    }
    const std::string text = std::string(kJournalHeader) + "\nW\t" + file.filename().string() +
                             "\t" + keep_.filename().string() + "\n";
    fs::path temp;
    journalFd_ = CreateTempBeside(journal_, temp, 0644);
    if (journalFd_ < 0) return Fail(journal_, errno, true);
    if (!WriteAll(journalFd_, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) ||
        !SyncNoted(journalFd_) || !RenameNoted(temp, journal_)) {
        const int error = errno;
        UnlinkNoted(temp);
        Fail(journal_, error, true);
        return End(false);
    }
    active_ = true;
    moved_ = false;
    existed_ = Exists(file);
    if (existed_) {
        if (Exists(keep_) && !UnlinkNoted(keep_)) {
            const int error = errno;
            RollBack();
            return Fail(keep_, error, true);
        }
        if (!RenameNoted(file, keep_)) {
            const int error = errno;
            RollBack();
            return Fail(file, error, true);
        }
        moved_ = true;
    }
    if (!SyncFolder(folder)) {
        const int error = errno;
        const bool back = RollBack();
        return Fail(folder, error, back);
    }
    return true;
}

bool OutsideWriteGuard::Commit() {
    if (!active_) return false;
    failure_.reset();
    if (!Exists(file_)) return RollBack();  // nothing was written: the old file stays
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const bool flushed = fd >= 0 && SyncNoted(fd);
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (!flushed || !SyncFolder(file_.parent_path())) {
        const int why = flushed ? errno : error;
        const bool back = RollBack();
        return Fail(file_, why, back);
    }
    if (!UnlinkNoted(journal_) || !SyncFolder(journal_.parent_path())) {
        const int why = errno;
        const bool back = RollBack();
        return Fail(journal_, why, back);
    }
    if (moved_) UnlinkNoted(keep_);
    return End(true);
}

bool OutsideWriteGuard::RollBack() {
    if (!active_) return true;
    bool ok = true;
    if (moved_)
        ok = PutBack(keep_, file_);
    else if (!existed_ && Exists(file_))
        ok = UnlinkNoted(file_);  // written where there was no file
    if (ok) ok = SyncFolder(file_.parent_path());
    if (ok && Exists(journal_)) ok = UnlinkNoted(journal_) && SyncFolder(journal_.parent_path());
    return End(ok);
}

}  // namespace plat
