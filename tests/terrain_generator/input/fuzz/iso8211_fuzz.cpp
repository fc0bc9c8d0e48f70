// libFuzzer target over the ISO 8211 reader: any bytes as a module file, opened, its DDR
// read and every subfield read and checked to the end. Sanitizers catch reads outside a
// buffer; the bound below catches a walk that no longer consumes the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "terrain_generator/input/iso8211/iso8211_reader.h"
#include "tests/support/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The module lives in memory: a file in the temporary folder would outlast the run.
    static fuzz_support::MemoryFile file;
    static const fuzz_support::WatchedTempFolder temp;
    const std::string& path = file.Write(data, size);

    std::int32_t level = 0, status = 0, length = 0;
    char code = 0, leader = 0, tag[8], label[256], format[32];
    std::string extended;
    std::FILE* stream = nullptr;
    if (!ravok::OpenIso8211File(path, 'r', level, code, extended, stream)) return 0;
    std::vector<char> buffer(ravok::kIso8211FieldBufferSize + 1);
    if (ravok::ReadIso8211Ddr(stream, buffer, status) && status != ravok::kIso8211EndOfFile) {
        // Every value consumes at least one bit of the file.
        const std::size_t bound = size * 8 + 16;
        for (std::size_t n = 0;; ++n) {
            if (n > bound) std::abort();
            if (!ravok::ReadIso8211Subfield(stream, tag, leader, buffer, length, status)) break;
            if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) std::abort();
            ravok::CheckIso8211Subfield(stream, tag, label, format);
            if (status == ravok::kIso8211EndOfFile) break;
        }
    }
    ravok::CloseIso8211File(stream);
    if (stream) std::abort();
    temp.Check();
    return 0;
}
