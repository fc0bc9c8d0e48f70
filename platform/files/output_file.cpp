// An output file that appears complete or not at all.
#include <atomic>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

// Bytes collected before they go to the file in one write.
constexpr std::size_t kBlockBytes = 256 * 1024;

// The file a path names once its symbolic links are followed; the path itself when it is
// no link. A link to a file not yet there names where that file will be.
std::string FollowLinks(const std::string& path) {
    fs::path at = path;
    std::error_code error;
    for (int hop = 0; hop < 40 && fs::is_symlink(at, error); ++hop) {
        const fs::path to = fs::read_symlink(at, error);
        if (error) break;
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return at.lexically_normal().string();
}

std::string FolderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// A short name of our own in the target's folder: the rename then cannot cross file
// systems, and a target whose own name is near the length limit still gets one.
std::optional<NewFile> CreateTemp(const std::string& folder, const std::string& tag,
                                  const char* kind, std::string& name) {
    static std::atomic<unsigned> counter{0};
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char leaf[64];
        std::snprintf(leaf, sizeof leaf, "/.%.16s%s%ld-%u", tag.c_str(), kind, ProcessId(),
                      counter++);
        const std::string candidate = folder + leaf;
        if (candidate.size() >= PATH_MAX) return std::nullopt;
        // A file of our own, never one that was there before.
        NewFile file;
        switch (file.Create(candidate)) {
        case NewFile::CreateStatus::Created:
            name = candidate;
            return file;
        case NewFile::CreateStatus::AlreadyExists:
            continue;
        case NewFile::CreateStatus::Failed:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// True when something (even a dangling link) has this name.
bool AnythingNamed(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Where CommitBoth keeps a target's old contents while it replaces the pair: one name per
// target, so that the next save of the same file finds what a killed one left there.
// Empty when the target's own name is too long to take the ending.
std::string OldContentsName(const std::string& target, const std::string& tag) {
    const fs::path at = target;
    std::string leaf = ".";
    leaf += at.filename().string();
    leaf += "." + tag + "-old";
    if (leaf.size() > NAME_MAX) return {};
    return (at.parent_path().empty() ? fs::path(".") : at.parent_path()) / leaf;
}

// A save killed while the target's old contents stood aside left the target without a
// file: the old one is put back. Once the target has a file again, what stands aside is
// only a leftover.
void RecoverOldContents(const std::string& target, const std::string& tag) {
    const std::string old = OldContentsName(target, tag);
    if (old.empty() || !AnythingNamed(old)) return;
    if (!AnythingNamed(target) && RenameReplacing(old, target)) return;
    DeleteFile(old);
}

}  // namespace

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Discard() {
    file_.reset();
    pending_.clear();
    if (!temp_.empty()) DeleteFile(temp_);
    temp_.clear();
    prepared_ = false;
}

bool OutputFile::Open(const std::filesystem::path& target, std::string_view tag) {
    Discard();
    failed_ = false;
    tag_ = tag;
    const std::string name = target.string();
    if (name.empty() || name.size() >= PATH_MAX) return false;
    target_ = FollowLinks(name);
    RecoverOldContents(target_, tag_);
    // The usual name beside the target, so the next save of the same file removes what a
    // killed one left; one of our own where the target's name is too long to take it.
    NewFile file;
    if (const auto temp = file.CreateBeside(target_)) {
        temp_ = temp->string();
        file_ = std::move(file);
    } else {
        file_ = CreateTemp(FolderOf(target_), tag_, "", temp_);
    }
    return file_.has_value();
}

bool OutputFile::Write(const void* data, std::size_t size) {
    if (!file_ || failed_) return false;
    if (pending_.size() + size > kBlockBytes && !Flush()) return false;
    if (size >= kBlockBytes) {
        // A block of its own needs no copy.
        if (!file_->Write(data, size)) failed_ = true;
        return !failed_;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    pending_.insert(pending_.end(), bytes, bytes + size);
    return true;
}

bool OutputFile::Flush() {
    if (!file_ || failed_) return false;
    if (!pending_.empty() && !file_->Write(pending_.data(), pending_.size())) failed_ = true;
    pending_.clear();
    return !failed_;
}

bool OutputFile::Prepare() {
    if (!Flush()) return false;
    const bool synced = file_->SyncAndClose();
    file_.reset();
    if (!synced) return false;
    prepared_ = true;
    return true;
}

bool OutputFile::Publish() {
    if (!prepared_ || !RenameReplacing(temp_, target_)) return false;
    temp_.clear();
    prepared_ = false;
    return true;
}

bool OutputFile::Commit() {
    return Prepare() && Publish();
}

bool OutputFile::CommitBoth(OutputFile& first, OutputFile& second) {
    if (!first.Prepare() || !second.Prepare()) return false;
    // The first target's old contents get a second name, to be put back if the second
    // target cannot be replaced. The target keeps its own name meanwhile, so that a kill
    // leaves it old or new, never missing; where the file system has no hard links the
    // old contents move aside instead (and the next save puts them back after a kill).
    std::string backup = OldContentsName(first.target_, first.tag_);
    const bool hadOld = AnythingNamed(first.target_);
    if (hadOld) {
        bool linked = false;
        if (!backup.empty()) {
            DeleteFile(backup);
            linked = LinkFile(first.target_, backup);
        }
        // Only the name is wanted: the placeholder closes at once and the rename replaces it.
        if (!linked && backup.empty() &&
            !CreateTemp(FolderOf(first.target_), first.tag_, "-old", backup))
            return false;
        if (!linked && !RenameReplacing(first.target_, backup)) {
            DeleteFile(backup);
            return false;
        }
    }
    const auto restore = [&] {
        if (hadOld) RenameReplacing(backup, first.target_);
    };
    if (!first.Publish()) {
        restore();
        return false;
    }
    if (!second.Publish()) {
        if (!hadOld) DeleteFile(first.target_);
        restore();
        return false;
    }
    if (hadOld) DeleteFile(backup);
    return true;
}

}  // namespace plat
