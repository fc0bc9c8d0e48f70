// Helpers for the ISO 8211 reader tests: the writer of their files, a private temporary
// folder and a walk that gathers every subfield of a file with its label, format and
// status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "terrain_generator/input/iso8211/iso8211_reader.h"
#include "tests/support/temp_folder.h"
#include "tools/fixtures/elevation/iso8211_writer.h"

namespace iso8211_test {

using TempFolder = test_support::TempFolder;

struct Subfield {
    std::string tag, label, format, value;
    int status = 0;
};

struct Walk {
    bool opened = false;
    bool ddr = false;
    int ddrStatus = -1;
    std::vector<Subfield> subfields;
    int lastResult = 1;
    int lastStatus = -1;
};

// Opens, reads the DDR and walks the subfields until status 4 or a failure; at most
// `limit` subfields, so a reader that never ends is caught.
inline Walk WalkFile(const std::string& path, std::size_t limit = 100000) {
    Walk w;
    std::int32_t level = 0;
    char inlineCode = 0;
    std::string ext;
    std::FILE* stream = nullptr;
    if (!ravok::OpenIso8211File(path, 'r', level, inlineCode, ext, stream)) return w;
    w.opened = true;
    std::vector<char> text(200000);
    std::int32_t status = 0;
    w.ddr = ravok::ReadIso8211Ddr(stream, text, status) == 1;
    w.ddrStatus = status;
    if (w.ddr && status != 4) {
        char tag[16], label[256], format[64], leader = 0;
        std::vector<char> value(200000);
        while (w.subfields.size() < limit) {
            std::int32_t length = 0;
            w.lastResult = ravok::ReadIso8211Subfield(stream, tag, leader, value, length, status);
            w.lastStatus = status;
            if (!w.lastResult) break;
            Subfield s;
            s.tag = tag;
            s.value.assign(value.data(), static_cast<std::size_t>(length));
            s.status = status;
            if (ravok::CheckIso8211Subfield(stream, tag, label, format)) {
                s.label = label;
                s.format = format;
            }
            w.subfields.push_back(s);
            if (status == 4) break;
        }
    }
    ravok::CloseIso8211File(stream);
    return w;
}

}  // namespace iso8211_test
