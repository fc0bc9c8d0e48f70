// An output file that appears complete or not at all: written to a new file beside the
// target and renamed over it, so a failed write never leaves a half file, and an existing
// target (even a read-only one) is replaced as a whole.
#pragma once

#include <cstddef>
#include <string>

namespace pellux {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // removes the new file unless Commit succeeded

  bool Open(const std::string& target);
  bool Write(const void* data, std::size_t size);
  // Flushes, closes and renames over the target; false on any failure of the three.
  bool Commit();

 private:
  void Discard();

  int fd_ = -1;
  bool failed_ = false;
  std::string target_;
  std::string temp_;
};

}  // namespace pellux
