#include "terrain_generator/input/archives/gzip_expand.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/files.h"

namespace ravok {
namespace {

constexpr unsigned kChunk = 256 * 1024;
// The most bytes one byte of DEFLATE data expands to (258 from each 2-bit code).
constexpr std::uintmax_t kDeflateBestRatio = 1032;

// zlib would copy a non-gzip file through unchanged (and an empty one counts as an
// empty gzip stream), so the magic bytes are checked before zlib sees the file.
// Only a regular file is read: a pipe or device given as input would wait forever.
bool HasGzipMagic(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    unsigned char magic[2] = {0, 0};
    in.read(reinterpret_cast<char*>(magic), 2);
    return in.gcount() == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

// The size the last member's trailer states (ISIZE: the expanded size modulo 2^32).
std::optional<std::uint32_t> TrailerSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    if (!in || size < 18) return std::nullopt;  // no member is shorter
    in.seekg(size - 4);
    unsigned char b[4] = {0, 0, 0, 0};
    in.read(reinterpret_cast<char*>(b), 4);
    if (in.gcount() != 4) return std::nullopt;
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// One gzip member at a time (the header, the data, the check value and length), reset
// for each member that follows.
struct Inflater {
    z_stream z{};
    bool ok = inflateInit2(&z, 16 + MAX_WBITS) == Z_OK;
    Inflater() = default;
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    ~Inflater() {
        if (ok) inflateEnd(&z);
    }
};

std::optional<std::uintmax_t> DiskFreeSpace(const std::filesystem::path& folder) {
    std::error_code ec;
    const std::filesystem::space_info info = std::filesystem::space(folder, ec);
    if (ec) return std::nullopt;
    return info.available;
}

// True when `bytes` more still leave the reserve free beside the file.
bool Fits(const FreeSpaceProbe& probe, const std::filesystem::path& folder, std::size_t bytes) {
    const std::optional<std::uintmax_t> free = probe(folder);
    return !free || *free >= kGunzipDiskReserve + bytes;
}

GunzipResult Expand(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::uintmax_t maxBytes, const FreeSpaceProbe& probe) {
    if (!HasGzipMagic(from)) return GunzipResult::NotGzip;
    // A trailer stating more than the limit, and no more than DEFLATE can expand the
    // file's bytes to, is taken at its word: intact, the last member alone holds at
    // least that much, and the file is refused before a byte is expanded. A statement
    // beyond what the file could hold is no trailer (a file cut short, or other bytes
    // after the last member), and the expansion finds out what the file is.
    if (maxBytes != kGunzipNoLimit) {
        const std::optional<std::uint32_t> stated = TrailerSize(from);
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(from, ec);
        if (stated && !ec && *stated > maxBytes && *stated <= size * kDeflateBestRatio)
            return GunzipResult::TooLarge;
    }
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(from.c_str(), "rb"));
    if (!in) return GunzipResult::NotGzip;
    Inflater inflater;
    if (!inflater.ok) return GunzipResult::Damaged;
    z_stream& z = inflater.z;

    auto out = plat::FileStream::Open(to, plat::FileStream::Mode::Replace);
    if (!out) return GunzipResult::WriteError;

    const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : ".";
    std::vector<unsigned char> input(kChunk), buffer(kChunk);
    bool atEnd = false;
    // Tops up the input so that it holds at least `want` bytes where the file has them;
    // false on a read error.
    auto refill = [&](std::size_t want) {
        while (z.avail_in < want && !atEnd) {
            if (z.avail_in > 0 && z.next_in != input.data())
                std::memmove(input.data(), z.next_in, z.avail_in);
            z.next_in = input.data();
            const std::size_t got =
                std::fread(input.data() + z.avail_in, 1, kChunk - z.avail_in, in.get());
            if (got == 0) {
                if (std::ferror(in.get())) return false;
                atEnd = true;
            }
            z.avail_in += static_cast<uInt>(got);
        }
        return true;
    };
    std::uintmax_t total = 0;
    for (;;) {
        if (!refill(1)) return GunzipResult::Damaged;
        z.next_out = buffer.data();
        z.avail_out = kChunk;
        const int rc = inflate(&z, Z_NO_FLUSH);
        // Input was given (or the file has none left) and room for all the output, so no
        // progress means the member was cut short. This is inflate's own word, never the
        // input running out: inflate may still hold output for input it already took,
        // and a member whose last bytes are missing would otherwise pass for whole.
        if (rc != Z_OK && rc != Z_STREAM_END) return GunzipResult::Damaged;
        const std::size_t got = kChunk - z.avail_out;
        if (got > 0) {
            total += got;
            if (total > maxBytes) return GunzipResult::TooLarge;
            // Flushed first, so the free space counts everything written so far.
            if (!out->Flush()) return GunzipResult::WriteError;
            if (!Fits(probe, folder, got)) return GunzipResult::WriteError;
            if (!out->Write(buffer.data(), got)) return GunzipResult::WriteError;
        }
        if (rc != Z_STREAM_END) continue;
        // Another member follows only where its magic bytes do; other bytes after the
        // last member are the padding some tools leave behind, ignored as gzip does.
        if (!refill(2)) return GunzipResult::Damaged;
        if (z.avail_in < 2 || z.next_in[0] != 0x1f || z.next_in[1] != 0x8b) break;
        if (inflateReset(&z) != Z_OK) return GunzipResult::Damaged;
    }
    if (!out->Close()) return GunzipResult::WriteError;
    return GunzipResult::Ok;
}

}  // namespace

GunzipResult GunzipToFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    return GunzipToFile(from, to, kGunzipNoLimit, &DiskFreeSpace);
}

GunzipResult GunzipToFile(const std::filesystem::path& from, const std::filesystem::path& to,
                          std::uintmax_t maxBytes) {
    return GunzipToFile(from, to, maxBytes, &DiskFreeSpace);
}

GunzipResult GunzipToFile(const std::filesystem::path& from, const std::filesystem::path& to,
                          const FreeSpaceProbe& probe) {
    return GunzipToFile(from, to, kGunzipNoLimit, probe);
}

GunzipResult GunzipToFile(const std::filesystem::path& from, const std::filesystem::path& to,
                          std::uintmax_t maxBytes, const FreeSpaceProbe& probe) {
    const GunzipResult result = Expand(from, to, maxBytes, probe);
    std::error_code ec;
    if (result != GunzipResult::Ok &&
        !std::filesystem::is_directory(std::filesystem::symlink_status(to, ec)))
        std::filesystem::remove(to, ec);
    return result;
}

}  // namespace ravok
