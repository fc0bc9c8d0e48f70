// Mutated ISO 8211 files: whatever bytes a file holds, the reader must end its walk
// without reading outside its buffers (this test runs under the sanitizers) and without
// looping.
#include <random>

#include <gtest/gtest.h>

#include "iso8211_test_support.h"

namespace {

using fixtures::kFt;
using fixtures::kUt;

// Builds one file that reaches every kind of format the mutations should disturb: fixed and
// variable text, whole and bit-width binary, a counted binary, an array field with its dimensions
// in the data, and a nested repeat group.
std::string RichFile() {
    const std::vector<fixtures::Iso8211FieldLayout> specs = {
        {"IDEN", "MODN!RCID!TITL", "(A(4),I(6),A)"},
        {"DMSA", "*X!Y", "(2R(6))"},
        {"CELL", "*ELEVATION", "(B(16))"},
        {"BITS", "", "(B(3),B(5),B)"},
        {"GRID", "", "(I(1))", "2100;&"},
        {"NEST", "", "(A,2(I(1),(R(2),B(8))))"},
    };
    std::string file = fixtures::Iso8211Ddr(specs);
    file += fixtures::Iso8211DataRecord(
        1, {{"IDEN", std::string("IDEN000001Title") + kUt},
            {"DMSA", "1.00002.00003.00004.0000"},
            {"CELL", std::string("\x00\x10\x1e\x00\xff\xfe", 6)},
            {"BITS", std::string("\xab", 1) + "18\x80"},
            {"GRID", std::string("2") + kUt + "2" + kUt + "1" + kUt + "12"},
            {"NEST", std::string("ab") + kUt + "112\x07" + "334\x08"}});
    file += fixtures::Iso8211DataRecord(2, {{"CELL", std::string("\x01\x02\x03\x04", 4)}}, 'R');
    // A third record is written by hand after the fixture records, so the clean walk also covers
    // bytes that Iso8211DataRecord did not lay out.
    file += std::string("3") + kFt + std::string("\x05\x06\x07\x08", 4) + kFt;
    return file;
}

TEST(Iso8211Fuzz, MutatedFilesEndCleanly) {
    const std::string base = RichFile();
    iso8211_test::TempFolder tmp;
    auto clean = iso8211_test::WalkFile(tmp.Write("base.ddf", base));
    ASSERT_TRUE(clean.ddr);
    // The unmutated file must walk to its end with status 4, so any early stop below comes from
    // the mutations alone.
    ASSERT_GT(clean.subfields.size(), 20u);
    ASSERT_EQ(clean.subfields.back().status, 4);

    // The fixed seed gives the same 1500 mutated files on every run, so a failing round number can
    // be reproduced.
    std::mt19937 random(8211);
    const char interesting[] = {'0', '9', ' ',  '(',    ')', ',', '!', '*', 'B', 'A',
                                kFt, kUt, '\0', '\x1a', '^', 'R', 'D', 'L', '3'};
    for (int round = 0; round < 1500; ++round) {
        std::string bytes = base;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // bytes is never empty: truncation keeps at + 1 bytes and insertion only grows it, so
            // the modulo never divides by zero.
            const std::size_t at = random() % bytes.size();
            switch (random() % 4) {
            case 0:
                bytes[at] = static_cast<char>(random());
                break;
            case 1:
                // interesting is a char array without a terminator, so sizeof counts exactly its
                // 19 bytes.
                bytes[at] = interesting[random() % sizeof interesting];
                break;
            case 2:
                // Cuts the file just after the chosen byte, so leaders, fields and records can end
                // early.
                bytes.resize(at + 1);
                break;
            default:
                bytes.insert(at, 1, interesting[random() % sizeof interesting]);
            }
        }
        // A walk that reaches the limit of 20000 subfields counts as one that did not end.
        auto w = iso8211_test::WalkFile(tmp.Write("m.ddf", bytes), 20000);
        ASSERT_LT(w.subfields.size(), 20000u) << "round " << round << " did not end";
    }
}

}  // namespace
