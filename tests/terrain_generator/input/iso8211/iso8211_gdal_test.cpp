// ISO 8211 files written by GDAL's ADRG and S-57 writers (iso8211_files/, made by
// make_iso8211_files.sh) walk from the DDR through every data record to the end of the
// file, and the subfields hold the values GDAL's own readers report for them.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "iso8211_test_support.h"

namespace {

namespace fs = std::filesystem;
using iso8211_test::Subfield;

const fs::path kFiles = fs::path(TEST_SOURCE_DIR) / "iso8211_files";

struct Expected {
    std::string record, tag, label, kind, value;
};

struct Reference {
    std::vector<Expected> values;
    std::map<std::string, std::map<int, std::size_t>> pixels;  // tag: byte value -> count
};

Reference ReadReference(const std::string& file) {
    std::ifstream in(kFiles / "gdal_values.txt");
    Reference ref;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, name;
        if (!(fields >> kind >> name) || name != file) continue;
        if (kind == "value") {
            Expected e;
            fields >> e.record >> e.tag >> e.label >> e.kind;
            std::getline(fields >> std::ws, e.value);
            ref.values.push_back(e);
        } else if (kind == "pixels") {
            std::string tag;
            int value = 0;
            std::size_t count = 0;
            fields >> tag >> value >> count;
            ref.pixels[tag][value] = count;
        }
    }
    return ref;
}

// The last label of a subfield: "*ATTL!ATVL" labels its values "!ATTL" and "!ATVL".
std::string LastLabel(const Subfield& s) {
    const std::size_t bang = s.label.rfind('!');
    return bang == std::string::npos ? s.label : s.label.substr(bang + 1);
}

std::string TrimEnd(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// A little-endian integer of the value's bytes, signed when `isSigned`.
double LittleEndian(const std::string& bytes, bool isSigned) {
    std::uint64_t v = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        v = (v << 8) | static_cast<unsigned char>(bytes[i]);
    if (isSigned && !bytes.empty() && bytes.size() < 8 && (v >> (8 * bytes.size() - 1)) & 1)
        return static_cast<double>(static_cast<std::int64_t>(v) -
                                   (std::int64_t{1} << (8 * bytes.size())));
    return static_cast<double>(v);
}

// "b" followed by a subtype digit (1 unsigned, 2 signed) and a width is ISO 8211's
// binary form; every other numeric value is decimal text, perhaps padded.
bool NumberOf(const Subfield& s, double& out) {
    if (!s.format.empty() && s.format[0] == 'b') {
        out = LittleEndian(s.value, s.format.size() > 1 && s.format[1] == '2');
        return true;
    }
    std::istringstream text(s.value);
    return static_cast<bool>(text >> out);
}

// An ADRG angle, [+-]DDDMMSS.SS or [+-]DDMMSS.SS, in degrees.
bool DegreesOf(const std::string& text, double& out) {
    if (text.size() < 8 || (text[0] != '+' && text[0] != '-')) return false;
    const std::size_t point = text.find('.');
    if (point == std::string::npos || point < 6) return false;
    const double degrees = std::stod(text.substr(1, point - 5));
    const double minutes = std::stod(text.substr(point - 4, 2));
    const double seconds = std::stod(text.substr(point - 2));
    out = (text[0] == '-' ? -1 : 1) * (degrees + minutes / 60 + seconds / 3600);
    return true;
}

bool Matches(const Subfield& s, const Expected& e) {
    if (s.tag != e.tag || LastLabel(s) != e.label) return false;
    double got = 0;
    if (e.kind == "text") return TrimEnd(s.value) == e.value;
    if (e.kind == "number") return NumberOf(s, got) && got == std::stod(e.value);
    if (e.kind == "dms")
        return DegreesOf(s.value, got) && std::fabs(got - std::stod(e.value)) < 1e-7;
    if (e.kind == "name")  // RCNM byte, then RCID as a little-endian 32-bit integer
        return s.value.size() == 5 && std::to_string(static_cast<unsigned char>(s.value[0])) + ":" +
                                              std::to_string(static_cast<std::uint64_t>(
                                                  LittleEndian(s.value.substr(1), false))) ==
                                          e.value;
    ADD_FAILURE() << "unknown kind " << e.kind;
    return false;
}

using Record = std::vector<Subfield>;

// The records of a walk: each starts at the subfield with status 2.
std::vector<Record> Records(const std::vector<Subfield>& subfields) {
    std::vector<Record> records;
    for (const Subfield& s : subfields) {
        if (s.status == 2 || records.empty()) records.emplace_back();
        records.back().push_back(s);
    }
    return records;
}

// "TAG": the records holding field TAG; "TAG.LABEL=VALUE": those whose subfield has
// that value (text or number).
std::vector<const Record*> Select(const std::vector<Record>& records, const std::string& selector) {
    const std::size_t dot = selector.find('.'), equals = selector.find('=');
    std::vector<const Record*> found;
    for (const Record& r : records) {
        const bool hit = std::any_of(r.begin(), r.end(), [&](const Subfield& s) {
            if (dot == std::string::npos) return s.tag == selector;
            Expected e{"", selector.substr(0, dot), selector.substr(dot + 1, equals - dot - 1),
                       "text", selector.substr(equals + 1)};
            if (Matches(s, e)) return true;
            e.kind = "number";
            return e.value.find_first_not_of("0123456789") == std::string::npos && Matches(s, e);
        });
        if (hit) found.push_back(&r);
    }
    return found;
}

struct GdalFile {
    const char* file;
    std::size_t minRecords;  // what the file holds beyond its DDR, at least
};

void ExpectWalkWithGdalsValues(const GdalFile& f) {
    const Reference ref = ReadReference(f.file);
    ASSERT_FALSE(ref.values.empty() && ref.pixels.empty());
    const iso8211_test::Walk w = iso8211_test::WalkFile((kFiles / f.file).string(), 200000);
    ASSERT_TRUE(w.opened);
    ASSERT_TRUE(w.ddr);
    EXPECT_EQ(w.ddrStatus, 3);
    // The walk ends at the end of the file: with the last subfield of the last record,
    // or with no further record to read; never with a failure.
    ASSERT_EQ(w.lastStatus, 4) << "stopped after " << w.subfields.size() << " subfields";
    ASSERT_FALSE(w.subfields.empty());
    EXPECT_TRUE(w.subfields.back().status == 3 || w.subfields.back().status == 4);
    for (const Subfield& s : w.subfields) EXPECT_FALSE(s.format.empty()) << s.tag << " " << s.label;

    const std::vector<Record> records = Records(w.subfields);
    EXPECT_GE(records.size(), f.minRecords);
    for (const Expected& e : ref.values) {
        SCOPED_TRACE(e.record + " " + e.tag + " " + e.label + " " + e.value);
        const std::vector<const Record*> selected = Select(records, e.record);
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_TRUE(std::any_of(selected[0]->begin(), selected[0]->end(),
                                [&](const Subfield& s) { return Matches(s, e); }));
    }
    for (const auto& [tag, counts] : ref.pixels) {
        std::map<int, std::size_t> seen;
        // A character value is a C string, so a NUL pixel comes back empty.
        for (const Subfield& s : w.subfields)
            if (s.tag == tag) ++seen[s.value.empty() ? 0 : static_cast<unsigned char>(s.value[0])];
        // Every pixel GDAL counts is there; the rest of the tile is GDAL's no-data 0.
        for (const auto& [value, count] : counts) EXPECT_EQ(seen[value], count) << "byte " << value;
        std::size_t total = 0;
        for (const auto& [value, count] : seen) total += count;
        EXPECT_EQ(total, 3u * 128 * 128);
        seen.erase(0);
        for (const auto& [value, count] : counts) seen.erase(value);
        EXPECT_TRUE(seen.empty());
    }
}

// Disabled while the reader still refuses all four files: it reads an array field that
// its label sets describe (ADRG's BDF, TIM and SCN, S-57's "*ATTL!ATVL") as if a
// dimension prefix led its data, refuses a level-3 DDR with 9 characters of field
// controls (S-57), has no binary form "b11".."b24" (S-57), and takes the single FT that
// GDAL's ADRG writer leaves after the image record for a broken leader. Enable it with
// the reader change that takes these files; the test expects that change to report a
// "b" format as written ("b14": unsigned, 4 bytes, least significant first).
TEST(Iso8211Gdal, GdalWrittenFilesWalkToTheEndWithGdalsValues) {
    const GdalFile files[] = {
        {"ABCDEF01.GEN", 3},  // data set, overview and general information records
        {"TRANSH01.THF", 3},  // transmittal header, security and data set file names
        {"ABCDEF01.IMG", 1},  // one record: the tile's pixels, 3 bands of 128 x 128
        {"test.000", 6},      // DSID, DSPM, two nodes, two features
    };
    for (const GdalFile& f : files) {
        SCOPED_TRACE(f.file);
        ExpectWalkWithGdalsValues(f);
    }
}

}  // namespace
