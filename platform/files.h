// File-system access for MSTS folders.
//
// MSTS data comes from Windows, where names match without regard to case: a route may
// hold "Routes\Demo\TILES\-0123ABCD_Y.RAW" while the files it names say
// "tiles\-0123abcd_y.raw". Every open of route data goes through ResolvePath, and every
// folder search through FindFiles, so that such routes load exactly as they do there.
// Only ASCII letters fold; other characters match byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plat {

// Orders names as the folder listing does: ASCII case folded, ties by exact bytes.
bool NameLessNoCase(std::string_view a, std::string_view b);
bool NameEqualNoCase(std::string_view a, std::string_view b);

// Finds `relative` (components separated by '\' or '/') below `base`. Each component
// takes the exact name when it exists, else the first name in the folder that matches
// it without regard to case (in the order of NameLessNoCase). From the first component
// that matches nothing on, the caller's spelling is kept, so a new file gets the
// caller's name and an existing one is written under its own. Empty and "." components
// are dropped, so a leading separator does not leave `base` (unless `base` is empty:
// then the path is taken as absolute); ".." is kept as it is, so check names read from
// route files with IsContainedRelative first.
std::filesystem::path ResolvePath(const std::filesystem::path& base, std::string_view relative);

// The names of one folder that match `pattern` (as in FindFiles), listed once, for
// resolving many names of that pattern in it as ResolvePath resolves one: the exact name
// when the folder has it, else the first that matches without regard to case (in the
// order of NameLessNoCase), else the caller's spelling. For a load that opens thousands
// of files of one folder: one listing in place of a look-up on the disk for each. A
// folder that cannot be read resolves every name to itself.
class FolderNames {
public:
    FolderNames(const std::filesystem::path& folder, std::string_view pattern);
    // `name` must match the pattern; any other name comes back as it is.
    std::string Resolve(std::string_view name) const;

private:
    std::unordered_set<std::string> exact_;
    std::unordered_map<std::string, std::string> byFolded_;  // folded -> the first match
};

// True when `relative` stays inside the folder it is resolved against: no root, no
// drive letter, no ".." component. For names read from route files.
bool IsContainedRelative(std::string_view relative);

// True when `name` matches `pattern` ('*' any run, '?' one character) without regard to
// ASCII case. "*.*" matches every name, as it does on Windows.
bool MatchesPattern(std::string_view name, std::string_view pattern);

struct DirEntry {
    std::string name;
    std::uintmax_t size = 0;   // 0 for folders and for entries that cannot be examined
    bool isDirectory = false;  // follows symbolic links
};

// The entries of `folder` whose names match `pattern`, sorted by NameLessNoCase, never
// "." or "..". nullopt when the folder cannot be read; an empty vector when it can but
// nothing matches.
std::optional<std::vector<DirEntry>> FindFiles(const std::filesystem::path& folder,
                                               std::string_view pattern);

// Copies `from` over `to` (replacing it) through a temporary file beside `to`, so `to`
// is never left half-written.
bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes a file. A file that is already gone is not a failure.
bool DeleteFile(const std::filesystem::path& file);

// Renames `from` to `to`. With `replaceExisting` false an existing `to` makes it fail,
// as on Windows; with true it is replaced atomically. The folder is flushed after it.
bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                bool replaceExisting);

// Creates one folder; an existing folder is success, an existing file is not.
bool MakeFolder(const std::filesystem::path& folder);

// Size of a regular file (following links); nullopt when it is missing or not a file.
std::optional<std::uintmax_t> FileSize(const std::filesystem::path& file);

enum class ReadStatus { Ok, Missing, Unreadable, TooLarge };
struct FileBytes {
    ReadStatus status = ReadStatus::Unreadable;
    std::vector<std::uint8_t> bytes;  // filled only with status Ok
};

// Reads a whole regular file of at most `maxSize` bytes. "Missing" means the file (or
// a folder on its way) does not exist; anything else that stops the read is
// "Unreadable".
FileBytes ReadWholeFile(const std::filesystem::path& file, std::uintmax_t maxSize);

// Replaces `file` with `size` bytes: written to a temporary file in the same folder,
// flushed to disk and renamed over it, so a crash leaves the old or the new file and
// never a mix. An existing file keeps its permissions; `newFileMode` (less the umask)
// applies to a file that does not exist yet. The temporary file has one usual hidden
// name per target (".<name>.tmp"): what a killed save left under it is removed by the
// next save of the same file.
bool WriteFileAtomic(const std::filesystem::path& file, const void* data, std::size_t size,
                     unsigned newFileMode = 0666);

// Creates or truncates `file` under the caller's own name, writes `size` bytes and
// flushes them to disk before closing: for a file that RenameFile then puts in place, so
// that the rename never publishes data a crash could still lose. False on any failure.
bool WriteFileDurably(const std::filesystem::path& file, const void* data, std::size_t size);

// A regular file read and written in place at offsets, for changing a few values of a
// large file without rewriting it. Closed when it goes.
class RandomAccessFile {
public:
    enum class Mode { Read, ReadWrite };

    // Opens `file` only when it is a regular file (following links): a pipe or a device
    // named like a data file is refused at once instead of blocking the program.
    static std::optional<RandomAccessFile> Open(const std::filesystem::path& file, Mode mode);

    RandomAccessFile(RandomAccessFile&& other) noexcept;
    RandomAccessFile& operator=(RandomAccessFile&& other) noexcept;
    RandomAccessFile(const RandomAccessFile&) = delete;
    RandomAccessFile& operator=(const RandomAccessFile&) = delete;
    ~RandomAccessFile();

    // When the file was last changed, to the nanosecond, as it was when opened: with the
    // size it tells whether a file read earlier is still the same.
    struct Stamp {
        std::int64_t seconds = 0;
        std::int64_t nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };

    // The size when it was opened.
    std::uint64_t Size() const { return size_; }
    Stamp Modified() const { return modified_; }
    // Reads exactly `into.size()` bytes at `offset`; false when the file ends first.
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const;
    // Reads up to `into.size()` bytes at `offset` and answers how many arrived: fewer at
    // the end of the file, and a failed read counts as the end, never as data.
    std::size_t ReadUpTo(std::uint64_t offset, std::span<std::uint8_t> into) const;
    // Writes all of `bytes` at `offset`; false on any failure.
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);

private:
    RandomAccessFile(int fd, std::uint64_t size, Stamp modified)
        : fd_(fd), size_(size), modified_(modified) {}
    int fd_ = -1;
    std::uint64_t size_ = 0;
    Stamp modified_;
};

// A file read or written from its start (or appended to), closed when it goes. Close
// says whether everything written reached the file.
class FileStream {
public:
    // The Private modes are for a file at a fixed name in a folder that others may
    // write to (the current folder): the file is opened only when it is a regular file
    // of its own, never through a link planted in its place, and never a pipe or a
    // device that would block or swallow the writes; a new file is made for this user
    // alone (0600).
    enum class Mode { Read, Replace, Append, ReplacePrivate, AppendPrivate };

    static std::optional<FileStream> Open(const std::filesystem::path& file, Mode mode);

    FileStream(FileStream&& other) noexcept;
    FileStream& operator=(FileStream&& other) noexcept;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    ~FileStream();

    // Up to `size` bytes; fewer at the end of the file.
    std::size_t Read(void* into, std::size_t size);
    bool Write(const void* data, std::size_t size);
    // Hands what was written to the system, so that its free space counts it.
    bool Flush();
    // Flushes and closes; false when a write or the close failed.
    bool Close();

private:
    explicit FileStream(std::FILE* stream) : stream_(stream) {}
    std::FILE* stream_ = nullptr;
    bool failed_ = false;
};

// Creates a new folder "<prefix>XXXXXX" in `parent` that only this user may enter.
std::optional<std::filesystem::path> MakePrivateFolder(const std::filesystem::path& parent,
                                                       std::string_view prefix);

// The same with the permissions of an ordinary new folder (0777 less the umask).
std::optional<std::filesystem::path> MakeUniqueFolder(const std::filesystem::path& parent,
                                                      std::string_view prefix);

// True when this process may create files in `folder`.
bool CanCreateFilesIn(const std::filesystem::path& folder);

// True when `file` exists and was made read-only (its owner may not write it) or this
// process may not write it. Writes that replace a file through a temporary one would
// otherwise replace it regardless, as long as its folder is writable.
bool IsReadOnlyFile(const std::filesystem::path& file);

// Creates (or truncates) `file` for writing, mode 0600, without following a link that
// stands in its place. nullptr when it cannot.
std::FILE* CreateFileNoFollow(const std::filesystem::path& file);

// True when `path` names the very file `stream` reads (itself, not a link to it).
bool IsSameFile(std::FILE* stream, const std::filesystem::path& path);

// Writes the whole of `bytes` to the open descriptor `fd` (stdout is 1).
bool WriteAllTo(int fd, std::span<const std::uint8_t> bytes);

// A file created new under a name the caller chooses, never one that was there before and
// never through a link standing in its place, written from its start. Closed (and kept)
// when it goes; the caller removes it if it is not wanted.
class NewFile {
public:
    enum class CreateStatus { Created, AlreadyExists, Failed };

    NewFile() = default;
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    // Creates `file` (mode 0666 less the umask). AlreadyExists when something of that
    // name, even a dangling link, is there: the caller may try another name.
    CreateStatus Create(const std::filesystem::path& file);
    // Creates the temporary file of a save of `target` beside it, under the one usual
    // hidden name that WriteFileAtomic uses too, and answers its name: what a killed save
    // left under that name is removed first, so the next save of the same file cleans up
    // after a killed one. nullopt when no file can be made there.
    std::optional<std::filesystem::path> CreateBeside(const std::filesystem::path& target);
    bool IsOpen() const { return fd_ >= 0; }
    // Writes all of `size` bytes; false on any failure.
    bool Write(const void* data, std::size_t size);
    // Flushes to disk and closes; false when either fails. The file is closed after it
    // either way.
    bool SyncAndClose();

private:
    void Close();
    int fd_ = -1;
};

// Renames `from` to `to`, replacing `to`; for folders as well as files.
bool RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Gives the file `from` the further name `to` (a hard link). False when `to` exists or
// the file system keeps one name per file.
bool LinkFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The process id, for names that must not clash with another running copy.
long ProcessId();

// An output file that appears complete or not at all: written to a new file of our own
// beside the target (never one that was there before) and renamed over it on Commit,
// so a failed write never leaves half a file, and an existing target (even a read-only
// one) is replaced whole with the default permissions. A target that is a symbolic link
// is written through: the file it points to is replaced and the link stays. Discarded
// unless committed.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // removes the new file unless it was put in place

    // `tag` names the writing program in the names of the file's companions where the
    // usual temporary name beside the target does not fit, and in the name CommitBoth
    // keeps a target's old contents under.
    bool Open(const std::filesystem::path& target, std::string_view tag);
    // Collects the bytes and writes them to the new file a large block at a time: a
    // writer may hand over one row per call, and a long thin picture has thousands of
    // rows. False once any write has failed.
    bool Write(const void* data, std::size_t size);
    // Flushes, closes and renames over the target; false on any failure of the three.
    bool Commit();

    // Commits two files so that either both targets are replaced or neither: when the
    // second cannot be put in place, the first target gets its old contents back.
    static bool CommitBoth(OutputFile& first, OutputFile& second);

private:
    // Flushes and closes the new file, keeping it for Publish.
    bool Prepare();
    // Renames the prepared file over the target.
    bool Publish();
    void Discard();
    // Writes what Write has collected.
    bool Flush();

    std::optional<NewFile> file_;
    std::vector<std::uint8_t> pending_;
    bool failed_ = false;
    bool prepared_ = false;
    std::string tag_;
    std::string target_;  // the file to replace, after following symbolic links
    std::string temp_;
};

// What the system said when a file could not be written: "the disk is full", "the disk
// is read-only", "an I/O error", ... (the system's own text for the rarer errors).
std::string SystemErrorText(int error);

// Why a batch of replacements failed: the file, the system's error, and whether every
// file of the batch is as it was before (false: the batch's journal is left for
// RecoverReplacements to put them back, the next time the folder is used).
struct ReplacementFailure {
    std::filesystem::path file;
    int error = 0;
    bool putBack = true;
};

// The journal a commit of a FileReplacementBatch keeps in its folder while it replaces
// files; hidden, as the temporary files are.
inline constexpr std::string_view kReplacementJournalName = ".replacements.journal";

// Replaces several files as one: after a crash, a kill or any failing call, either every
// file of the batch is new (and every queued removal done) or every one is as it was.
// Each file is written to its temporary file when it is added; Commit flushes them all
// (one wait for the disk for the whole batch, not one per file), writes a journal that
// names every file, keeps each old file under a hidden name (a second link to it), and
// only then renames the new files into place and removes the queued files. Removing the
// journal is the moment the batch is done; then the old files' names go. A commit that
// fails half-way puts the old files back itself; one that was killed is put back by
// RecoverReplacements, which every user of the folder runs before it reads or writes
// there. What is not committed is dropped (temporary files removed) when the batch goes.
class FileReplacementBatch {
public:
    // The journal goes into `journalFolder`; empty: the folder of the first file added.
    explicit FileReplacementBatch(std::filesystem::path journalFolder = {});
    FileReplacementBatch(const FileReplacementBatch&) = delete;
    FileReplacementBatch& operator=(const FileReplacementBatch&) = delete;
    ~FileReplacementBatch();

    // Writes the new contents of `file` to a temporary file beside it. False (nothing
    // queued, Failure() says why) when that file cannot be made or written, or, with
    // `onlyWhereWritable`, when `file` exists and may not be written to: a file that an
    // in-place write would leave alone is not replaced either.
    bool Add(const std::filesystem::path& file, const void* data, std::size_t size,
             bool onlyWhereWritable = false, unsigned newFileMode = 0666);
    // Queues a copy of `from` over `to` as Add does.
    bool AddCopy(const std::filesystem::path& from, const std::filesystem::path& to);
    // Queues the removal of `file` for the commit, before its renames: a file derived
    // from the ones replaced (a tile's shading from its heights) never outlives them.
    void AddRemoval(const std::filesystem::path& file);

    // Drops the file added last (its temporary file removed).
    void DiscardLast();

    // Files queued so far.
    std::size_t Size() const { return staged_.size(); }

    // Replaces and removes what was queued, and empties the batch. False when anything
    // failed: Failure() says what, and whether the old files are back.
    bool Commit();

    // The failure of the last Add or Commit; empty after a success.
    const std::optional<ReplacementFailure>& Failure() const { return failure_; }

private:
    enum class Kept { No, Linked, Moved };
    struct Staged {
        int fd = -1;
        std::filesystem::path temp, target, keep;
        Kept kept = Kept::No;
        bool renamed = false;
    };
    struct Removal {
        std::filesystem::path file, keep;
        bool moved = false;
    };
    bool Fail(const std::filesystem::path& file, int error, bool putBack);
    // Puts every file back as it was; true when all of it went through.
    bool RollBack();
    void Drop();
    std::filesystem::path journalFolder_;
    std::vector<Staged> staged_;
    std::vector<Removal> removals_;
    std::optional<ReplacementFailure> failure_;
    int journalFd_ = -1;
    std::filesystem::path journal_;
};

// A file that another program writes in place (a converter given the file's path), kept
// whole the same way: Begin moves the old file aside under a hidden name and notes it in
// the folder's journal; Commit flushes what the program wrote and lets the old file go;
// RollBack, the guard going uncommitted, or RecoverReplacements after a kill put the old
// file back (or remove a half-written one where there was none).
class OutsideWriteGuard {
public:
    OutsideWriteGuard() = default;
    OutsideWriteGuard(const OutsideWriteGuard&) = delete;
    OutsideWriteGuard& operator=(const OutsideWriteGuard&) = delete;
    ~OutsideWriteGuard();

    // Before the other program runs. False (Failure() says why) when the old file cannot
    // be kept: the program must not run then.
    bool Begin(const std::filesystem::path& file);
    // After it wrote the file. A program that wrote nothing leaves the old file in place.
    // False when what it wrote cannot be flushed: the old file is back then.
    bool Commit();
    // The old file back; true when it is.
    bool RollBack();
    const std::optional<ReplacementFailure>& Failure() const { return failure_; }

private:
    bool Fail(const std::filesystem::path& file, int error, bool putBack);
    bool End(bool ok);
    std::filesystem::path file_, keep_, journal_;
    int journalFd_ = -1;
    bool moved_ = false;
    bool existed_ = false;
    bool active_ = false;
    std::optional<ReplacementFailure> failure_;
};

// What RecoverReplacements found.
enum class RecoveryOutcome {
    Nothing,  // no commit was left half-done (abandoned temporary files are removed)
    PutBack,  // a killed commit's files were put back as they were before it
    InUse,    // another running program is committing there now: nothing touched
    Failed,   // the journal could not be read or a file not put back; it stays
};
struct Recovery {
    RecoveryOutcome outcome = RecoveryOutcome::Nothing;
    std::vector<std::filesystem::path> files;  // the files put back
    std::optional<ReplacementFailure> failure;
};

// Finishes what a FileReplacementBatch commit killed half-way left in `folder`: puts
// every file named in its journal back as it was, then removes the temporary files and
// old files' names that no running program holds. A folder without a journal only loses
// abandoned temporary files.
Recovery RecoverReplacements(const std::filesystem::path& folder);

// A scratch file in a folder that other running copies of the program share: created
// exclusively (mode 0600, never through a link) under the caller's one `name` when that
// is free or was left there by a process that ended before removing it, else under a name
// of this process's own ("<stem>-<pid>-<n><extension>"). It is locked from its creation
// until it goes, also after Close, so another copy never takes it for one left behind;
// it is removed when it goes.
class ScratchFile {
public:
    ScratchFile() = default;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile();

    // False (errno says why) when no file can be created.
    bool Create(const std::filesystem::path& folder, std::string_view name);
    bool Write(std::span<const std::uint8_t> bytes);
    // Ends the writing; the file stays, locked, for a reader of its name.
    bool Close();
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    int lock_ = -1;
    std::string path_;
};

// Removes every regular file in `folder` whose name matches `pattern` and that no running
// process holds locked: what ScratchFiles of killed processes left behind.
void RemoveAbandonedScratchFiles(const std::filesystem::path& folder, std::string_view pattern);

// Makes `folder` (mode 0700) unless it exists; true when it is then a real folder, not a
// link or a file standing in its place.
bool MakeOwnFolder(const std::filesystem::path& folder);

// Opens `file` for reading only when it is a regular file (following links), so that a
// pipe or a device named like an input file is refused at once instead of waiting
// forever for a writer or never reaching its end. Answers an open stream in mode "rb",
// or nullptr when the file is missing, unreadable or not a regular file. Every reader of
// input files opens through this.
std::FILE* OpenRegularFileForReading(const std::filesystem::path& file);

// Why `file` cannot be opened for reading as OpenRegularFileForReading opens it: the
// system's own words ("No such file or directory", "Permission denied", "Is a
// directory"), for a message that names the real cause before any reader blames the
// file's contents. nullopt when it can be opened.
std::optional<std::string> WhyFileCannotBeRead(const std::filesystem::path& file);

// The same file opened the same way as a bare descriptor, for a library that takes a
// descriptor over and closes it itself (libtiff). Closed when it goes unless released to
// such a library.
class RegularFileDescriptor {
public:
    static std::optional<RegularFileDescriptor> Open(const std::filesystem::path& file);

    RegularFileDescriptor(RegularFileDescriptor&& other) noexcept;
    RegularFileDescriptor& operator=(RegularFileDescriptor&& other) noexcept;
    RegularFileDescriptor(const RegularFileDescriptor&) = delete;
    RegularFileDescriptor& operator=(const RegularFileDescriptor&) = delete;
    ~RegularFileDescriptor();

    int Get() const { return fd_; }
    // Hands the descriptor over: it is no longer closed here.
    int Release();

private:
    explicit RegularFileDescriptor(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace plat
