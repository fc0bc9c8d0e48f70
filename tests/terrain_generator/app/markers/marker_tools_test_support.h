// Shared pieces of the marker tool tests: a temporary folder, files as bytes, and the
// UTF-16LE bytes a marker file is expected to hold.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "tests/support/temp_folder.h"

namespace marker_test {

using Bytes = std::vector<std::uint8_t>;

using Folder = test_support::TempFolder;

inline Bytes ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteText(const std::filesystem::path& file, std::string_view text) {
    WriteBytes(file, Bytes(text.begin(), text.end()));
}

// UTF-16LE of the text, without a byte-order mark.
inline Bytes Le(std::u16string_view text) {
    return plat::EncodeUtf16Le(text, false);
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A marker file the generator starts: FF FE, the signature and a lone LF.
inline Bytes NewMarkerFile() {
    return Bytes{0xFF, 0xFE} + Le(u"SIMISA@@@@@@@@@@JINX0I0t______\n");
}

// A marker file as MSTS or a route builder's editor writes one, from UTF-8 text.
inline Bytes MstsText(std::string_view utf8) {
    return Bytes{0xFF, 0xFE} + plat::EncodeUtf16Le(plat::Utf8ToUtf16(utf8), false);
}

// Bytes shown as text for failure messages (UTF-16LE decoded, CR and LF made visible).
inline std::string Show(const Bytes& bytes) {
    std::string text = plat::Utf16ToUtf8(plat::DecodeUtf16Le(bytes, false));
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

}  // namespace marker_test
