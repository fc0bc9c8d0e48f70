// libFuzzer target over the tar extraction: any bytes as an archive, read from memory,
// with its members written into a scratch folder in the current folder. Sanitizers catch
// reads outside the headers; the checks below catch a member written anywhere but as a
// plain file of its own name in that folder.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "terrain_generator/input/archives/tar_extract.h"
#include "tests/support/fuzz_files.h"

#include "fuzz_document.h"

namespace fs = std::filesystem;
using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz_support::WatchedTempFolder temp;
    static const fuzz_support::ScratchFolder scratch("tar_fuzz");
    static const fs::path folder = scratch.path() / "members";
    std::error_code ec;
    fs::create_directory(folder, ec);

    std::vector<std::uint8_t> archive(data, data + size);
    std::FILE* f = fmemopen(archive.empty() ? nullptr : archive.data(), archive.size(), "rb");
    if (!f) return 0;
    std::array<unsigned char, ravok::kTarBlockSize> header{};
    // First the walk that only notes names, as the SDTS extraction makes it: it writes
    // nothing, and notes what the writing walk notes.
    ravok::SdtsTarNames scanned;
    const ravok::TarResult scan = ravok::ExtractTarMembers(f, header, {}, scanned);
    Check(fs::is_empty(folder, ec));
    std::rewind(f);
    // Then the writing walk, keeping the first members only: an archive of thousands of
    // members is walked, not written, as the SDTS extraction keeps only its modules.
    constexpr std::size_t kKept = 64;
    std::size_t offered = 0;
    ravok::SdtsTarNames names;
    std::vector<std::string> written;
    const ravok::TarResult result = ravok::ExtractTarMembers(
        f, header, folder, names, &written, [&](const std::string&) { return offered++ < kKept; });
    std::fclose(f);
    Check(result == ravok::TarResult::Ok || result == ravok::TarResult::ReadError ||
          result == ravok::TarResult::WriteError);
    Check(written.size() <= kKept);
    if (scan == ravok::TarResult::Ok && result == ravok::TarResult::Ok)
        Check(scanned.prefix == names.prefix && scanned.cellNumber == names.cellNumber);

    // Only plain files of the names reported, each directly in the folder.
    std::set<std::string> reported;
    for (const std::string& name : written) {
        Check(!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos);
        reported.insert(name);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        Check(entry.is_regular_file() && !entry.is_symlink());
        Check(reported.count(entry.path().filename().string()) == 1);
    }
    Check(names.prefix.empty() || names.prefix.size() == 4);
    Check(names.cellNumber.empty() || names.cellNumber.size() == 2);
    // Nothing was written beside the folder either.
    std::size_t beside = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.path(), ec)) {
        (void)entry;
        ++beside;
    }
    Check(beside == 1);

    // The name rule on its own, on the first header's name field.
    const std::string safe = ravok::SafeTarMemberName(
        std::string(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 100)));
    Check(safe.find('/') == std::string::npos && safe != "." && safe != "..");

    scratch.Clear();
    temp.Check();
    return 0;
}
