// libFuzzer target over the gzip expansion: any bytes as a .gz file, expanded into a
// scratch folder in the current folder. An expansion that succeeds must equal what
// zlib's own inflate gives for the members in turn; one that fails must leave no file.
// A small free-space limit stands in for the disk, so the stop before a full disk is
// fuzzed too.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "terrain_generator/input/archives/gzip_expand.h"
#include "tests/support/fuzz_files.h"

#include "fuzz_document.h"

namespace fs = std::filesystem;
using fuzz_support::Check;

namespace {

// The members of `in` in turn, as gzip -d gives them; nullopt for anything damaged.
// Stops at `limit` bytes of output (the fuzzer's inputs can expand a thousandfold).
std::optional<std::string> InflateMembers(const std::uint8_t* in, std::size_t size,
                                          std::size_t limit) {
    if (size < 2 || in[0] != 0x1f || in[1] != 0x8b) return std::nullopt;
    std::string out;
    std::size_t at = 0;
    while (at < size) {
        z_stream z{};
        if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
        z.next_in = const_cast<Bytef*>(in + at);
        z.avail_in = static_cast<uInt>(size - at);
        int rc = Z_OK;
        char buffer[16384];
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            rc = inflate(&z, Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - z.avail_out);
            if (out.size() > limit) rc = Z_MEM_ERROR;
        }
        at = size - z.avail_in;
        inflateEnd(&z);
        if (rc != Z_STREAM_END) return std::nullopt;
        // Bytes after a member that do not begin another are ignored, as gzip does
        // (with a warning) for the padding some tools leave behind.
        if (at < size && (size - at < 2 || in[at] != 0x1f || in[at + 1] != 0x8b)) break;
    }
    return out;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz_support::WatchedTempFolder temp;
    static const fuzz_support::ScratchFolder scratch("gzip_fuzz");
    static fuzz_support::MemoryFile input;
    const fs::path out = scratch.path() / "area.dem";

    // A disk with 4 MiB to spare beyond the reserve.
    constexpr std::uintmax_t kSpare = 4u << 20;
    const ravok::FreeSpaceProbe probe = [&](const fs::path&) -> std::optional<std::uintmax_t> {
        std::error_code ec;
        const std::uintmax_t used = fs::exists(out, ec) ? fs::file_size(out, ec) : 0;
        return ravok::kGunzipDiskReserve + kSpare - std::min<std::uintmax_t>(used, kSpare);
    };
    // The expansion is bounded below the spare space, as a reader's largest file bounds
    // it: a bomb stops at the bound, never at the disk.
    constexpr std::uintmax_t kLimit = 1u << 20;
    const ravok::GunzipResult result =
        ravok::GunzipToFile(input.Write(data, size), out, kLimit, probe);
    std::error_code ec;
    const std::optional<std::string> reference = InflateMembers(data, size, kSpare);
    if (result != ravok::GunzipResult::Ok) {
        Check(!fs::exists(out, ec));
        // An intact input within the bound expands; one past it is too large. So is one
        // whose last four bytes, read as a trailer, state more than the bound and no
        // more than DEFLATE could expand the input to: that statement is believed.
        if (reference) {
            std::uint32_t stated = 0;
            for (int i = 0; i < 4 && size >= 4; ++i)
                stated |= std::uint32_t{data[size - 4 + i]} << (8 * i);
            const bool believed = stated > kLimit && stated <= std::uint64_t{size} * 1032;
            Check(result == ravok::GunzipResult::TooLarge &&
                  (reference->size() > kLimit || believed));
        }
    } else {
        const std::string expanded = ReadAll(out);
        Check(expanded.size() <= kLimit);
        Check(reference && *reference == expanded);
    }
    scratch.Clear();
    temp.Check();
    return 0;
}
