#include "texture_reader/ace_source.h"

#include "platform/byte_reader.h"

#include <climits>
#include <cstring>
#include <filesystem>

#include "texture_reader/ace_expand.h"

namespace pellux {
namespace {

constexpr char kPlainSignature[] = "SIMISA@@@@@@@@@@";
constexpr std::uint64_t kCompressedHeader = 16;

bool IsAtSigns(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint8_t four[4];
  CopyOrFill(bytes, at, 4, four);
  return std::memcmp(four, "@@@@", 4) == 0;
}

}  // namespace

void CopyOrFill(std::span<const std::uint8_t> from, std::uint64_t at, std::size_t n,
                std::uint8_t* out) {
  std::size_t have = 0;
  if (at < from.size()) have = static_cast<std::size_t>(std::min<std::uint64_t>(n, from.size() - at));
  if (have > 0) std::memcpy(out, from.data() + at, have);
  if (have < n) std::memset(out + have, 0xFF, n - have);
}

AceOpenResult AceSource::Open(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return AceOpenResult::kCannotOpen;
  // Folders and devices open for reading too, but are no textures.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return AceOpenResult::kCannotOpen;
  file_.open(path, std::ios::binary);
  if (!file_) return AceOpenResult::kCannotOpen;
  file_.seekg(0, std::ios::end);
  const auto end = file_.tellg();
  if (end < 0) return AceOpenResult::kCannotOpen;
  size_ = static_cast<std::uint64_t>(end);

  // Bytes 8-11 are "@@@@" in a plain file; otherwise they hold the expanded length.
  const auto head = Span(0, kCompressedHeader);
  if (IsAtSigns(head, 8)) return AceOpenResult::kOk;
  const std::uint32_t declared = Le32(8);
  if (declared > kMaxExpandedLength || size_ > kMaxExpandedLength) return AceOpenResult::kRefused;
  // A stream that does not expand leaves the file as it is: its bytes 6-9 then mark it
  // unreadable, and it decodes as the placeholder picture.
  ExpandCompressed(declared);
  return AceOpenResult::kOk;
}

bool AceSource::ExpandCompressed(std::uint32_t declaredLength) {
  const auto stream = Span(kCompressedHeader, size_ > kCompressedHeader ? size_ - kCompressedHeader : 0);
  std::vector<std::uint8_t> plain(kPlainSignature, kPlainSignature + 16);
  const bool ok = ExpandZlib(stream, declaredLength, plain);
  window_.clear();
  window_.shrink_to_fit();
  if (!ok) return false;
  memory_ = std::move(plain);
  size_ = memory_.size();
  expanded_ = true;
  file_.close();
  return true;
}

std::span<const std::uint8_t> AceSource::Span(std::uint64_t offset, std::uint64_t length) {
  if (offset >= size_) return {};
  const std::uint64_t n = std::min(length, size_ - offset);
  if (expanded_) return {memory_.data() + offset, static_cast<std::size_t>(n)};
  window_.resize(static_cast<std::size_t>(n));
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(offset));
  file_.read(reinterpret_cast<char*>(window_.data()), static_cast<std::streamsize>(n));
  // A failed read counts as the end of the file, never as data from elsewhere.
  window_.resize(file_ ? window_.size() : static_cast<std::size_t>(std::max<std::streamsize>(0, file_.gcount())));
  return window_;
}

std::uint32_t AceSource::Le32(std::uint64_t offset) {
  std::uint8_t b[4];
  CopyOrFill(Span(offset, 4), 0, 4, b);
  return *plat::ReadU32At(b, 0);
}

}  // namespace pellux
