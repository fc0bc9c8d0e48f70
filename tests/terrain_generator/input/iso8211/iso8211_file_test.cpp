// DDR and data-record rules of the ISO 8211 reader, and malformed files that must fail
// cleanly instead of being read past their ends.
#include <gtest/gtest.h>

#include "iso8211_test_support.h"

namespace {

using fixtures::Iso8211Field;
using fixtures::kFt;
using fixtures::kUt;
using iso8211_test::TempFolder;
using iso8211_test::WalkFile;

// One described field, NAME, has subfields MODN and RCID joined by '!' with formats A(4) and I(6),
// so a value such as CELL000001 splits into CELL and 000001.
const std::vector<fixtures::Iso8211FieldLayout> kSpecs = {{"NAME", "MODN!RCID", "(A(4),I(6))"}};

// A DDR at the given level followed by two data records with record ids 1 and 2; each record
// yields three subfields (the 0001 id, then MODN and RCID), six in all.
std::string SmallFile(int level = 2) {
    return fixtures::Iso8211Ddr(kSpecs, level) +
           fixtures::Iso8211DataRecord(1, {{"NAME", "CELL000001"}}) +
           fixtures::Iso8211DataRecord(2, {{"NAME", "CELL000002"}});
}

TEST(Iso8211File, WalksRecordsWithTagsValuesAndStatus) {
    TempFolder tmp;
    auto w = WalkFile(tmp.Write("a.ddf", SmallFile()));
    ASSERT_TRUE(w.ddr);
    EXPECT_EQ(w.ddrStatus, 3);
    ASSERT_EQ(w.subfields.size(), 6u);
    // The expected statuses are 2 on a record's first subfield, 6 inside it, 3 on the last
    // subfield of a record that has another after it and 4 on the file's last one; with data
    // records following, the DDR reports 3.
    const int statuses[] = {2, 6, 3, 2, 6, 4};
    const char* values[] = {"1", "CELL", "000001", "2", "CELL", "000002"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(w.subfields[i].status, statuses[i]) << i;
        EXPECT_EQ(w.subfields[i].value, values[i]) << i;
    }
    EXPECT_EQ(w.subfields[0].tag, "0001");
    EXPECT_EQ(w.subfields[1].tag, "NAME");
    EXPECT_EQ(w.subfields[1].label, "MODN");
    EXPECT_EQ(w.subfields[2].label, "RCID");
    EXPECT_EQ(w.subfields[2].format, "I(6)");
}

TEST(Iso8211File, OpenReportsLeaderValuesAndDdrOnlyFileEndsAtOnce) {
    TempFolder tmp;
    const std::string path = tmp.Write("ddr.ddf", fixtures::Iso8211Ddr(kSpecs, 3));
    std::int32_t level = 0;
    char inlineCode = 0;
    std::string ext;
    std::FILE* stream = nullptr;
    // Mode 'R' is accepted here and 'r' elsewhere in this file, while 'w' at 625 is refused; a
    // return of 1 means opened, and the out-parameters carry the leader's level, inline code and
    // extension.
    ASSERT_EQ(ravok::OpenIso8211File(path, 'R', level, inlineCode, ext, stream), 1);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(inlineCode, 'E');
    EXPECT_EQ(ext, " ! ");
    char text[4096];
    std::int32_t status = -1;
    ASSERT_EQ(ravok::ReadIso8211Ddr(stream, text, status), 1);
    // With no data record after the DDR, its status is 4, the end status, rather than 3.
    EXPECT_EQ(status, 4);
    // The text buffer receives the DDR from its first byte, the five-digit record length.
    EXPECT_EQ(std::string(text, 5), fixtures::Iso8211Ddr(kSpecs, 3).substr(0, 5));
    // A buffer that cannot hold the DDR is refused rather than overrun.
    char small[16];
    EXPECT_EQ(ravok::ReadIso8211Ddr(stream, small, status), 0);
    // Closing returns 1 and nulls the stream; a second close of the null stream returns 0, and
    // opening a missing file also returns 0.
    EXPECT_EQ(ravok::CloseIso8211File(stream), 1);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(ravok::CloseIso8211File(stream), 0);
    EXPECT_EQ(ravok::OpenIso8211File(path, 'w', level, inlineCode, ext, stream), 0);
    EXPECT_EQ(
        ravok::OpenIso8211File((tmp.path() / "none").string(), 'r', level, inlineCode, ext, stream),
        0);
}

// Each case edits a valid DDR and says whether it must still be read.
TEST(Iso8211File, DdrLeaderAndTagOrderRules) {
    struct Case {
        const char* what;
        std::string ddr;
        bool accepted;
    };
    // Builds a DDR of fields 0000, 0001 and NAME at the given level, with field controls of length
    // fcl: none at level 1, six characters at level 2 and nine when fcl is 9.
    auto ddr = [](int level, int fcl) {
        fixtures::Iso8211Layout l;
        l.identifier = 'L';
        l.level = level;
        l.fieldControlLength = fcl;
        // S-57 files carry three more characters of controls (a truncated escape
        // sequence) at level 3.
        std::string controls = level == 1 ? "" : fcl == 9 ? "1600;&   " : "1600;&";
        std::string zero = level == 1 ? "TITLE" : "0000;&TITLE";
        std::string one = level == 1 ? "RECORD ID" : "0100;&RECORD ID";
        return fixtures::Iso8211Record(
            {{"0000", zero + kFt},
             {"0001", one + kFt},
             {"NAME", fixtures::Iso8211Description(controls, "N", "", "")}},
            l);
    };
    // Overwrites characters in place so that the leader offsets stay put: 0 is the record length,
    // 5 the level, 6 the leader identifier, 12 the base address, 20 the field length size and 23
    // the tag size.
    auto withLeader = [](std::string s, std::size_t at, const std::string& text) {
        s.replace(at, text.size(), text);
        return s;
    };
    // Builds a DDR whose directory lists the tags in the given order, giving 0000 its own controls
    // and every other tag 0100 controls.
    auto order = [](int level, std::vector<std::string> tags) {
        std::vector<Iso8211Field> fields;
        for (const auto& t : tags)
            fields.push_back(
                {t, fixtures::Iso8211Description(t == "0000" ? "0000;&" : "0100;&", "N", "", "")});
        fixtures::Iso8211Layout l;
        l.identifier = 'L';
        l.level = level;
        return fixtures::Iso8211Record(fields, l);
    };
    // Level 2 refuses a missing 0001, a 0000 that is not first, a repeated tag and a control field
    // after a data field; the first three of these layouts are accepted at level 3.
    const Case cases[] = {
        {"level 1, control length 0", ddr(1, 0), true},
        {"level 2, control length 6", ddr(2, 6), true},
        {"level 1, control length 6", ddr(1, 6), false},
        {"level 2, control length 0", ddr(2, 0), false},
        {"level 3, control length 9", ddr(3, 9), true},
        {"level 2, control length 9", ddr(2, 9), false},
        {"identifier not L", withLeader(ddr(2, 6), 6, "D"), false},
        {"level 0", withLeader(ddr(2, 6), 5, "0"), false},
        {"level 4", withLeader(ddr(2, 6), 5, "4"), false},
        {"tag size 0", withLeader(ddr(2, 6), 23, "0"), false},
        {"field length size 0", withLeader(ddr(2, 6), 20, "0"), false},
        {"record length computed when 0", withLeader(ddr(2, 6), 0, "00000"), true},
        {"level 2 without 0001", order(2, {"0000", "NAME"}), false},
        {"level 3 without 0001", order(3, {"0000", "NAME"}), true},
        {"level 2, 0000 after another tag", order(2, {"0001", "0000", "NAME"}), false},
        {"level 3, 0000 after another tag", order(3, {"0001", "0000", "NAME"}), true},
        {"level 2, tag twice", order(2, {"0000", "0001", "NAME", "NAME"}), false},
        {"level 3, tag twice", order(3, {"0000", "0001", "NAME", "NAME"}), true},
        {"level 2, control field after a data field", order(2, {"0001", "NAME", "0002"}), false},
    };
    TempFolder tmp;
    for (const auto& c : cases) {
        auto w = WalkFile(tmp.Write("ddr.ddf", c.ddr));
        EXPECT_EQ(w.ddr, c.accepted) << c.what;
    }
}

TEST(Iso8211File, RepeatedLeaderRecordsAreFieldDataOnly) {
    // An "R" record's leader and directory serve the records after it, which hold
    // nothing but their field data.
    std::string first = fixtures::Iso8211DataRecord(1, {{"NAME", "ABCD000001"}}, 'R');
    // The repeated records carry only field data, with the same length as the first record's field
    // data, which the assertion below checks, because they are read through the R record's
    // directory.
    std::string data = std::string("2") + kFt + "EFGH000002" + kFt;
    ASSERT_EQ(data.size(), std::string(std::string("1") + kFt + "ABCD000001" + kFt).size());
    TempFolder tmp;
    auto w = WalkFile(tmp.Write("r.ddf", fixtures::Iso8211Ddr(kSpecs) + first + data + data));
    // Three records of three subfields each; the repeats yield EFGH and 000002, with status 3
    // ending the second record and 4 ending the last.
    ASSERT_EQ(w.subfields.size(), 9u);
    EXPECT_EQ(w.subfields[4].value, "EFGH");
    EXPECT_EQ(w.subfields[5].value, "000002");
    EXPECT_EQ(w.subfields[5].status, 3);
    EXPECT_EQ(w.subfields[8].status, 4);
}

TEST(Iso8211File, DataRecordRules) {
    struct Case {
        const char* what;
        std::string record;
        bool read;
    };
    // Builds a data record with the default layout; tagSize sets the directory's tag width, which
    // must match the DDR's.
    auto record = [](std::vector<Iso8211Field> fields, int tagSize = 4) {
        fixtures::Iso8211Layout l;
        l.tagSize = tagSize;
        return fixtures::Iso8211Record(fields, l);
    };
    const std::string one = std::string("1") + kFt;
    const std::string name = std::string("ABCD123456") + kFt;
    std::string badLeader = record({{"0001", one}, {"NAME", name}});
    // Offset 6 is the leader identifier, and X is refused.
    badLeader[6] = 'X';
    const Case cases[] = {
        {"well formed", record({{"0001", one}, {"NAME", name}}), true},
        {"NAME repeated", record({{"0001", one}, {"NAME", name}, {"NAME", name}}), true},
        {"leader identifier X", badLeader, false},
        {"tag size differs from the DDR", record({{"00001", one}, {"NAME0", name}}, 5), false},
        {"first field is not 0001", record({{"NAME", name}, {"0001", one}}), false},
        {"tag the DDR does not describe", record({{"0001", one}, {"XXXX", name}}), false},
    };
    TempFolder tmp;
    for (const auto& c : cases) {
        auto w = WalkFile(tmp.Write("d.ddf", fixtures::Iso8211Ddr(kSpecs) + c.record));
        // A refused record yields no subfields and leaves the last status at 0.
        EXPECT_EQ(!w.subfields.empty(), c.read) << c.what;
        if (!c.read) {
            EXPECT_EQ(w.lastStatus, 0) << c.what;
        }
    }
}

// Files cut short or with sizes that lie: every one must end in a clean failure.
TEST(Iso8211File, MalformedSizesFailWithoutReadingPastTheData) {
    const std::string ddr = fixtures::Iso8211Ddr(kSpecs);
    const std::string dr = fixtures::Iso8211DataRecord(1, {{"NAME", "ABCD123456"}});
    auto patch = [](std::string s, std::size_t at, const std::string& text) {
        s.replace(at, text.size(), text);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool ddrRead;
    };
    // The leader is 24 characters and each directory entry is 12, a 4-character tag followed by
    // its length digits, so this offset is the length of the third entry; 24 + 12 + 5 and 24 + 12
    // + 4 below fall in the second entry's length, and 24 + 4 falls in the first entry's length.
    const std::size_t dirNameLength = 24 + 2 * 12 + 4;  // length digits of the third entry
    const Case cases[] = {
        {"truncated DDR leader", ddr.substr(0, 10), false},
        {"DDR cut inside its directory", ddr.substr(0, 40), false},
        {"DDR cut inside its field area", ddr.substr(0, ddr.size() - 3), false},
        {"DDR base address past the end", patch(ddr, 12, "99999"), false},
        {"DDR base address below the leader", patch(ddr, 12, "00010"), false},
        {"DDR base address past the record length", patch(ddr, 0, "00030"), false},
        {"DDR field length past its record", patch(ddr, dirNameLength, "9999"), false},
        {"DDR record length past the file", patch(ddr, 0, "99999"), false},
        {"DDR directory entry holding a terminator", patch(ddr, 24 + 12 + 5, std::string(1, kFt)),
         false},
        {"data record truncated leader", ddr + dr.substr(0, 12), true},
        {"data record base past the end", ddr + patch(dr, 12, "99999"), true},
        {"data record length past the file", ddr + patch(dr, 0, "99999"), true},
        {"data record field length that lies", ddr + patch(dr, 24 + 12 + 4, "0900"), true},
        {"data record cut in its data", ddr + dr.substr(0, dr.size() - 4), true},
        {"data record with non-digit length", ddr + patch(dr, 24 + 4, "x"), true},
    };
    TempFolder tmp;
    for (const auto& c : cases) {
        auto w = WalkFile(tmp.Write("m.ddf", c.bytes));
        EXPECT_EQ(w.ddr, c.ddrRead) << c.what;
        EXPECT_TRUE(w.subfields.empty()) << c.what;
        // Once the DDR has been read, a bad data record must end the walk with result and status 0
        // and give no subfield.
        if (c.ddrRead) {
            EXPECT_EQ(w.lastResult, 0) << c.what;
            EXPECT_EQ(w.lastStatus, 0) << c.what;
        }
    }
}

TEST(Iso8211File, ZeroRecordLengthIsComputedFromTheDirectory) {
    fixtures::Iso8211Layout l;
    // The record length is written as 00000, and the reader works it out from the directory; both
    // copies of the record are then read whole.
    l.zeroRecordLength = true;
    std::string dr = fixtures::Iso8211Record(
        {{"0001", std::string("1") + kFt}, {"NAME", std::string("ABCD123456") + kFt}}, l);
    TempFolder tmp;
    auto w = WalkFile(tmp.Write("z.ddf", fixtures::Iso8211Ddr(kSpecs) + dr + dr));
    ASSERT_EQ(w.subfields.size(), 6u);
    EXPECT_EQ(w.subfields[5].status, 4);
}

TEST(Iso8211File, EndOfFileMarkersEndTheWalk) {
    // Either end-of-file marker after the last record ends the walk cleanly, and the last subfield
    // gets status 4.
    for (char marker : {'\x1a', '^'}) {
        TempFolder tmp;
        auto w = WalkFile(tmp.Write("e.ddf", SmallFile() + marker));
        ASSERT_EQ(w.subfields.size(), 6u);
        EXPECT_EQ(w.subfields.back().status, 4);
    }
}

TEST(Iso8211File, SeveralOpenFilesAreSelectedByTheirStream) {
    TempFolder tmp;
    const std::string a = tmp.Write("a.ddf", SmallFile());
    const std::string b =
        tmp.Write("b.ddf", fixtures::Iso8211Ddr(kSpecs) +
                               fixtures::Iso8211DataRecord(7, {{"NAME", "BBBB777777"}}));
    std::int32_t level;
    char code;
    std::string ext;
    std::FILE *fa = nullptr, *fb = nullptr;
    // Each file is opened on its own stream, and reads on one stream leave the other's position
    // alone, as the interleaved values 1, 7 and BBBB show.
    ASSERT_TRUE(ravok::OpenIso8211File(a, 'r', level, code, ext, fa));
    ASSERT_TRUE(ravok::OpenIso8211File(b, 'r', level, code, ext, fb));
    char text[4096], tag[8], value[64], leader;
    std::int32_t status, length;
    ASSERT_TRUE(ravok::ReadIso8211Ddr(fa, text, status));
    ASSERT_TRUE(ravok::ReadIso8211Ddr(fb, text, status));
    ASSERT_TRUE(ravok::ReadIso8211Subfield(fa, tag, leader, value, length, status));
    EXPECT_STREQ(value, "1");
    ASSERT_TRUE(ravok::ReadIso8211Subfield(fb, tag, leader, value, length, status));
    EXPECT_STREQ(value, "7");
    // Data records report leader identifier D.
    EXPECT_EQ(leader, 'D');
    // A tag buffer too small for the tag and its NUL is refused.
    char shortTag[4];
    // A 4-character tag needs five bytes with its NUL, so shortTag is refused with status 0; the
    // read on fb that follows still gives BBBB.
    EXPECT_FALSE(ravok::ReadIso8211Subfield(fa, shortTag, leader, value, length, status));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ravok::CloseIso8211File(fa));
    ASSERT_TRUE(ravok::ReadIso8211Subfield(fb, tag, leader, value, length, status));
    EXPECT_STREQ(value, "BBBB");
    // After closing, fa is null and a read through it fails.
    EXPECT_FALSE(ravok::ReadIso8211Subfield(fa, tag, leader, value, length, status));
    EXPECT_TRUE(ravok::CloseIso8211File(fb));
}

}  // namespace
