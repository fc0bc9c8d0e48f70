// gzip expansion: whole files of one or more members expand exactly; truncated,
// corrupt and non-gzip inputs fail and leave no expanded file behind, not even a stale
// one of the same name.
#include "terrain_generator/input/archives/gzip_expand.h"

#include <zlib.h>

#include "tests/terrain_generator/input/archives/gzip_test_support.h"

#include "elevation_reader_support.h"

namespace ravok {
namespace {

using testing::GzipMember;
using testing::ReadAll;
using testing::TempFolder;
namespace fs = std::filesystem;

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
    std::string badCrc = one;
    badCrc[badCrc.size() - 6] ^= 0x55;
    std::string badLength = one;
    badLength[badLength.size() - 2] ^= 0x01;
    // A megabyte of zeros takes about a thousand bytes; cut short by its trailer and the
    // last data byte, every byte of input has been taken in while inflate still holds the
    // end of its output, which a read that stops when the input runs out passes as whole.
    const std::string zeros = GzipMember(std::string(1 << 20, '\0'));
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
        {"cut in the data", GzipMember(big).substr(0, GzipMember(big).size() / 2),
         GunzipResult::Damaged, ""},
        {"cut in the trailer", one.substr(0, one.size() - 3), GunzipResult::Damaged, ""},
        {"cut with its output still held", zeros.substr(0, zeros.size() - 9),
         GunzipResult::Damaged, ""},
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
    EXPECT_EQ(GunzipToFile(tmp / "missing.gz", tmp / "missing"), GunzipResult::NotGzip);
    const fs::path gz = tmp.Write("a.gz", GzipMember("data"));
    EXPECT_EQ(GunzipToFile(gz, tmp / "no such folder" / "a"), GunzipResult::WriteError);
    fs::create_directory(tmp / "folder");
    EXPECT_EQ(GunzipToFile(gz, tmp / "folder"), GunzipResult::WriteError);
    EXPECT_TRUE(fs::is_directory(tmp / "folder"));
}

// A small member that expands to far more than the disk holds stops before the disk is
// full (the probe stands in for a disk of a given free space, less what the expansion
// has written), and leaves no partial file; an expansion that fits is unchanged.
TEST(GzipExpand, StopsBeforeTheDiskIsFullAndKeepsWhatFits) {
    const std::string huge(8u << 20, '\0');  // 8 MiB of zeros: a member of a few KiB
    const std::string member = GzipMember(huge);
    ASSERT_LT(member.size(), 64u * 1024);

    struct Case {
        const char* what;
        std::uintmax_t freeBeyondReserve;
        GunzipResult result;
    };
    const Case cases[] = {
        {"disk with 2 MiB to spare", 2u << 20, GunzipResult::WriteError},
        {"disk just short of the file", (8u << 20) - 1, GunzipResult::WriteError},
        {"disk with room for the file", 9u << 20, GunzipResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        const fs::path out = tmp / "area.dem";
        const std::uintmax_t disk = kGunzipDiskReserve + c.freeBeyondReserve;
        std::uintmax_t largest = 0;
        const FreeSpaceProbe probe = [&](const fs::path& folder) -> std::optional<std::uintmax_t> {
            EXPECT_EQ(folder, tmp.path());
            std::error_code ec;
            const std::uintmax_t used = fs::exists(out) ? fs::file_size(out, ec) : 0;
            largest = std::max(largest, used);
            return disk - std::min(disk, used);
        };
        EXPECT_EQ(GunzipToFile(tmp.Write("area.dem.gz", member), out, probe), c.result);
        if (c.result == GunzipResult::Ok) {
            EXPECT_EQ(ReadAll(out), huge);
        } else {
            EXPECT_FALSE(fs::exists(out));
            EXPECT_LE(largest, c.freeBeyondReserve);  // never wrote into the reserve
        }
    }
}

// The disk's own free space: a machine with room expands as before, and a probe that
// cannot tell the free space does not stop an expansion.
TEST(GzipExpand, UnknownFreeSpaceDoesNotStopAnExpansion) {
    TempFolder tmp;
    const fs::path gz = tmp.Write("a.gz", GzipMember("0 0 1\n"));
    const FreeSpaceProbe unknown = [](const fs::path&) { return std::optional<std::uintmax_t>(); };
    EXPECT_EQ(GunzipToFile(gz, tmp / "a", unknown), GunzipResult::Ok);
    EXPECT_EQ(ReadAll(tmp / "a"), "0 0 1\n");
}

}  // namespace
}  // namespace ravok
