#include "texture_reader/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>

namespace pellux {
namespace {

namespace fs = std::filesystem;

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
int CreateTemp(const std::string& folder, const char* kind, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char leaf[48];
    std::snprintf(leaf, sizeof leaf, "/.pellux%s%ld-%u", kind, static_cast<long>(::getpid()),
                  counter++);
    const std::string candidate = folder + leaf;
    if (candidate.size() >= PATH_MAX) return -1;
    // O_EXCL and O_NOFOLLOW: a file of our own, never one that was there before.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      name = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  prepared_ = false;
}

bool OutputFile::Open(const std::string& target) {
  Discard();
  failed_ = false;
  if (target.empty() || target.size() >= PATH_MAX) return false;
  target_ = FollowLinks(target);
  fd_ = CreateTemp(FolderOf(target_), "", temp_);
  return fd_ >= 0;
}

bool OutputFile::Write(const void* data, std::size_t size) {
  if (fd_ < 0 || failed_) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool OutputFile::Prepare() {
  if (fd_ < 0 || failed_) return false;
  const int fd = fd_;
  fd_ = -1;
  if (::fsync(fd) != 0) {
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) return false;
  prepared_ = true;
  return true;
}

bool OutputFile::Publish() {
  if (!prepared_ || ::rename(temp_.c_str(), target_.c_str()) != 0) return false;
  temp_.clear();
  prepared_ = false;
  return true;
}

bool OutputFile::Commit() { return Prepare() && Publish(); }

bool OutputFile::CommitBoth(OutputFile& first, OutputFile& second) {
  if (!first.Prepare() || !second.Prepare()) return false;
  // The first target's old contents move aside under a name of our own, to be put back
  // if the second target cannot be replaced. A rename works on every file system,
  // where a second hard link would not.
  std::string backup;
  struct stat old;
  const bool hadOld = ::lstat(first.target_.c_str(), &old) == 0;
  if (hadOld) {
    const int fd = CreateTemp(FolderOf(first.target_), "-old", backup);
    if (fd < 0) return false;
    ::close(fd);
    if (::rename(first.target_.c_str(), backup.c_str()) != 0) {
      ::unlink(backup.c_str());
      return false;
    }
  }
  const auto restore = [&] {
    if (hadOld) ::rename(backup.c_str(), first.target_.c_str());
  };
  if (!first.Publish()) {
    restore();
    return false;
  }
  if (!second.Publish()) {
    if (!hadOld) ::unlink(first.target_.c_str());
    restore();
    return false;
  }
  if (hadOld) ::unlink(backup.c_str());
  return true;
}

}  // namespace pellux
