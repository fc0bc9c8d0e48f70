// gzip expansion: whole files of one or more members expand exactly; truncated,
// corrupt and non-gzip inputs fail and leave no expanded file behind, not even a stale
// one of the same name.
#include "terrain_generator/input/gzip_expand.h"

#include "elevation_reader_support.h"
#include "gzip_test_support.h"

#include <zlib.h>

namespace ravok {
namespace {

using testing::GzipMember;
using testing::ReadAll;
using testing::TempFolder;
namespace fs = std::filesystem;

// Builds n bytes from a linear congruential sequence, keeping the top byte of each 32-bit state,
// so the data barely compresses and every run sees the same input.
std::string Noise(std::size_t n) {
    std::string s(n, '\0');
    std::uint32_t v = 12345;
    for (char& c : s) {
        v = v * 1103515245u + 12345u;
        c = static_cast<char>(v >> 24);
    }
    return s;
}

TEST(GzipExpand, WholeInputsExpandExactlyAndDamagedOnesLeaveNothing) {
    const std::string text = "0 0 1\n0 30 2\n";
    const std::string big = Noise(700 * 1024);  // several read chunks, barely compressible
    const std::string one = GzipMember(text);
    const std::string two = GzipMember("first member\n") + GzipMember("second member\n");
    // A gzip member ends with a 4-byte CRC-32 and then a 4-byte length, so size - 6 falls in the
    // CRC and size - 2 below falls in the length, while the deflate data stays intact.
    std::string badCrc = one;
    badCrc[badCrc.size() - 6] ^= 0x55;
    std::string badLength = one;
    badLength[badLength.size() - 2] ^= 0x01;
    // Flipping a byte halfway through the large member damages the compressed data itself rather
    // than the trailer.
    std::string badData = GzipMember(big);
    badData[badData.size() / 2] ^= 0xFF;

    struct Case {
        const char* what;
        std::string input;
        GunzipResult result;
        std::string expanded;  // when Ok
    };
    const Case cases[] = {
        {"one member", one, GunzipResult::Ok, text},
        {"two members in turn", two, GunzipResult::Ok, "first member\nsecond member\n"},
        {"larger than a read chunk", GzipMember(big), GunzipResult::Ok, big},
        {"an empty member", GzipMember(""), GunzipResult::Ok, ""},
        {"cut in the data", GzipMember(big).substr(0, GzipMember(big).size() / 2), GunzipResult::Damaged, ""},
        {"cut in the trailer", one.substr(0, one.size() - 3), GunzipResult::Damaged, ""},
        {"second member cut", two.substr(0, two.size() - 5), GunzipResult::Damaged, ""},
        {"only the magic", "\x1f\x8b", GunzipResult::Damaged, ""},
        {"wrong check value", badCrc, GunzipResult::Damaged, ""},
        {"wrong length", badLength, GunzipResult::Damaged, ""},
        {"corrupt data", badData, GunzipResult::Damaged, ""},
        {"plain text named .gz", text, GunzipResult::NotGzip, ""},
        {"empty file", "", GunzipResult::NotGzip, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        const fs::path out = tmp / "area.dem";
        // The target is created before the call, so each failing case also proves that the
        // expansion removes an output that already existed.
        std::ofstream(out) << "stale file of an earlier load";
        EXPECT_EQ(GunzipToFile(tmp.Write("area.dem.gz", c.input), out), c.result);
        if (c.result == GunzipResult::Ok) {
            EXPECT_EQ(ReadAll(out), c.expanded);
        } else {
            EXPECT_FALSE(fs::exists(out));
        }
    }
}

TEST(GzipExpand, MissingInputsAndUnwritableTargetsFail) {
    TempFolder tmp;
    // A missing input is reported as NotGzip, not as a write error.
    EXPECT_EQ(GunzipToFile(tmp / "missing.gz", tmp / "missing"), GunzipResult::NotGzip);
    const fs::path gz = tmp.Write("a.gz", GzipMember("data"));
    // A target whose parent folder does not exist, and at 555 a target that is a folder, both
    // report WriteError; the last check shows that the folder is left in place.
    EXPECT_EQ(GunzipToFile(gz, tmp / "no such folder" / "a"), GunzipResult::WriteError);
    fs::create_directory(tmp / "folder");
    EXPECT_EQ(GunzipToFile(gz, tmp / "folder"), GunzipResult::WriteError);
    EXPECT_TRUE(fs::is_directory(tmp / "folder"));
}

}  // namespace
}  // namespace ravok
