// Tar extraction: archives from Python's tarfile and from our writer, member names that
// try to leave the folder, sizes that run past the archive, and the clearing of the
// temporary folder.
#include "terrain_generator/input/archives/tar_extract.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "tools/fixtures/elevation/iso8211_writer.h"
#include "tools/fixtures/elevation/tar_writer.h"

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using fixtures::TarDialect;
using fixtures::TarMember;

// Each test gets a fresh temporary root: archives are written to root_/load/archive.tar and
// members go to root_/load/members, so a file written anywhere else under root_ shows up in
// Files(root_).
class TarTest : public ::testing::Test {
protected:
    // The members folder must exist before any extraction; tests that loop remove and recreate it
    // between rounds.
    void SetUp() override { fs::create_directories(out_); }

    // One extraction's outcome: the result code, the SDTS prefix and cell number noted from member
    // names, and the names of the members actually written, in archive order.
    struct Outcome {
        ravok::TarResult result;
        ravok::SdtsTarNames names;
        std::vector<std::string> written;
    };

    // Opens the archive and hands ExtractTarMembers a caller-owned buffer of one tar block for
    // headers, then closes the file; a failed open is reported, but the null handle is still
    // passed on.
    Outcome Extract(const fs::path& archivePath) {
        std::FILE* archive = std::fopen(archivePath.c_str(), "rb");
        EXPECT_NE(archive, nullptr);
        Outcome o;
        unsigned char header[ravok::kTarBlockSize];
        o.result = ravok::ExtractTarMembers(archive, header, out_, o.names, &o.written);
        std::fclose(archive);
        return o;
    }
    // The bytes land in root_/load, the parent of the members folder, so archive.tar is the one
    // file expected in load besides members.
    Outcome Extract(const std::string& bytes) {
        const fs::path path = root_ / "load" / "archive.tar";
        fixtures::WriteBytes(path, bytes);
        return Extract(path);
    }

    // Names are relative to the folder and include directories, for example
    // "load/members/1234CATD.DDF"; by default the iterator does not descend through directory
    // symlinks.
    std::set<std::string> Files(const fs::path& folder) const {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            names.insert(fs::relative(e.path(), folder).string());
        return names;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Declared before root_ and out_, which are built from it, because members are initialised in
    // declaration order.
    const test_support::TempFolder folder_{"ravok_tar_test"};
    const fs::path root_ = folder_.path();
    const fs::path out_ = root_ / "load" / "members";
};

// The same four regular members are expected from each of the three header dialects, one of them
// under a 100-character name (96 L's plus ".DDF").
TEST_F(TarTest, PythonArchivesExtractOnlyTheirRegularMembersInsideTheFolder) {
    const std::string longName = std::string(96, 'L') + ".DDF";
    for (const char* dialect : {"ustar", "gnu", "pax"}) {
        SCOPED_TRACE(dialect);
        fs::remove_all(out_);
        fs::create_directories(out_);
        auto o =
            Extract(fs::path(TEST_SOURCE_DIR) / "tar_fixtures" / (std::string(dialect) + ".tar"));
        EXPECT_EQ(o.result, ravok::TarResult::Ok);
        EXPECT_EQ(Files(out_),
                  (std::set<std::string>{"1234CATD.DDF", longName, "1234CE01.DDF", "empty.ddf"}));
        // Nothing may appear outside members, and no entry named evil or abs may land in load or
        // in members.
        EXPECT_EQ(Files(root_),
                  (std::set<std::string>{"load", "load/members", "load/members/1234CATD.DDF",
                                         "load/members/" + longName, "load/members/1234CE01.DDF",
                                         "load/members/empty.ddf"}));
        EXPECT_FALSE(fs::exists(root_ / "load" / "evil"));
        EXPECT_FALSE(fs::exists(out_ / "evil"));
        EXPECT_FALSE(fs::exists(out_ / "abs"));
        EXPECT_EQ(Read(out_ / "1234CATD.DDF"), [] {
            std::string s;
            for (int i = 0; i < 111; ++i) s += "catalogue";
            return s;
        }());
        EXPECT_EQ(Read(out_ / "1234CE01.DDF"), std::string(1024, 'c'));
        EXPECT_EQ(Read(out_ / longName), "long name");
        EXPECT_EQ(o.names.prefix, "1234");
        EXPECT_EQ(o.names.cellNumber, "01");
    }
    // A truncated fixture ends in ReadError, which maps to the header-read message.
    auto cut = Extract(fs::path(TEST_SOURCE_DIR) / "tar_fixtures" / "truncated.tar");
    EXPECT_EQ(cut.result, ravok::TarResult::ReadError);
    EXPECT_EQ(ravok::TarResultMessage(cut.result), "Error reading TAR header.");
}

// Only the last path component survives, with '/' and '\\' both as separators; a ".." component, a
// leading separator, a drive prefix or an empty, "." or ".." result all give "", while ".." inside
// a component such as "name..ddf" stays.
TEST_F(TarTest, MemberNamesAreReducedOrRefused) {
    const struct {
        const char* name;
        const char* safe;
    } cases[] = {
        {"1234CATD.DDF", "1234CATD.DDF"},
        {"dir/1234CE01.DDF", "1234CE01.DDF"},
        {"a\\b\\c.ddf", "c.ddf"},
        {"./x.ddf", "x.ddf"},
        {"dir/", "dir"},
        {"../evil", ""},
        {"a/../../evil", ""},
        {"a\\..\\evil", ""},
        {"/abs", ""},
        {"\\abs", ""},
        {"C:evil", ""},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"./", ""},
        {"name..ddf", "name..ddf"},
    };
    for (const auto& c : cases) EXPECT_EQ(ravok::SafeTarMemberName(c.name), c.safe) << c.name;
}

// Only regular entries are written: directory ('5'), symlink ('2'), hard link ('1') and FIFO ('6')
// headers are stepped over. Sizes 1000 and 1024 test padding to 512-byte blocks (1000 pads to
// 1024, 1024 needs none), and an empty member still yields an empty regular file.
TEST_F(TarTest, DataPaddingAndEntryTypes) {
    const std::string k1000(1000, 'a'), k1024(1024, 'b');
    for (TarDialect dialect : {TarDialect::Ustar, TarDialect::Gnu, TarDialect::Pax}) {
        fs::remove_all(out_);
        fs::create_directories(out_);
        // The third argument asks the writer for end blocks; GNU gets none, so the walk must also
        // stop cleanly at end of file.
        auto o = Extract(fixtures::TarArchive(
            {{"a1000", k1000},
             {"b1024", k1024},
             {"zero", ""},
             {"dir", "", '5'},
             {"link", "", '2', "/etc/passwd"},
             {"hard", "", '1', "a1000"},
             {"fifo", "", '6'},
             {"last", "end"}},
            dialect, dialect != TarDialect::Gnu));  // GNU case: no end blocks at all
        EXPECT_EQ(o.result, ravok::TarResult::Ok);
        EXPECT_EQ(o.written, (std::vector<std::string>{"a1000", "b1024", "zero", "last"}));
        EXPECT_EQ(Read(out_ / "a1000"), k1000);
        EXPECT_EQ(Read(out_ / "b1024"), k1024);
        EXPECT_EQ(Read(out_ / "last"), "end");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out_ / "zero")));
        EXPECT_FALSE(fs::exists(fs::symlink_status(out_ / "link")));
        EXPECT_FALSE(fs::exists(out_ / "dir"));
    }
}

// Sizes that promise more data than the file holds, or that are not octal, are read errors. A
// header without the ustar magic, or an archive cut in padding or inside its first header, ends
// the walk with Ok and keeps what was written.
TEST_F(TarTest, SizesAndBlocksThatDoNotFit) {
    TarMember lying{"a.ddf", "abc"};
    lying.declaredSize = 4096;
    TarMember lyingSkipped{"dir", "", '5'};
    lyingSkipped.declaredSize = 1 << 20;
    std::string badSize = fixtures::TarArchive({{"a.ddf", "abc"}});
    // Offset 124 is the 12-byte size field of the first header.
    badSize.replace(124, 12, "xyz         ");
    std::string notUstar = fixtures::TarArchive({{"a.ddf", "abc"}, {"b.ddf", "def"}});
    // The second header starts at 1024: the first 512-byte header is followed by "abc" padded to
    // one 512-byte block. Offset 257 is the magic field.
    notUstar[1024 + 257] = 'X';  // second header's magic
    const struct {
        const char* what;
        std::string archive;
        ravok::TarResult result;
        std::vector<std::string> written;
    } cases[] = {
        {"member larger than the archive",
         fixtures::TarArchive({lying}),
         ravok::TarResult::ReadError,
         {}},
        {"skipped entry larger than the archive",
         fixtures::TarArchive({lyingSkipped}),
         ravok::TarResult::ReadError,
         {}},
        {"size that is not octal", badSize, ravok::TarResult::ReadError, {}},
        {"a non-ustar block ends the walk", notUstar, ravok::TarResult::Ok, {"a.ddf"}},
        {"archive cut in its padding",
         fixtures::TarArchive({{"a.ddf", "abc"}}, TarDialect::Ustar, false).substr(0, 600),
         ravok::TarResult::Ok,
         {"a.ddf"}},
        {"archive cut inside a header", std::string(300, 'x'), ravok::TarResult::Ok, {}},
    };
    for (const auto& c : cases) {
        auto o = Extract(c.archive);
        EXPECT_EQ(o.result, c.result) << c.what;
        EXPECT_EQ(o.written, c.written) << c.what;
    }
}

// Only upper-case CATD and CE names count, so "1234catd.ddf", "5678ce03.ddf" and "5678XX04.DDF"
// are ignored; a later CATD replaces an earlier prefix (9999 then 5678), and the cell number "02"
// comes from CE02.
TEST_F(TarTest, SdtsNamesAreNotedCaseSensitivelyAndTheLastWins) {
    auto o = Extract(fixtures::TarArchive({{"1234catd.ddf", "x"},
                                           {"9999CATD.DDF", "x"},
                                           {"5678CATD.DDF", "x"},
                                           {"5678CE02.DDF", "x"},
                                           {"5678ce03.ddf", "x"},
                                           {"5678XX04.DDF", "x"}}));
    EXPECT_EQ(o.names.prefix, "5678");
    EXPECT_EQ(o.names.cellNumber, "02");
    auto none = Extract(fixtures::TarArchive({{"readme.txt", "x"}}));
    EXPECT_EQ(none.names.prefix, "");
    EXPECT_EQ(none.names.cellNumber, "");
}

TEST_F(TarTest, MembersNeverOverwriteTheArchiveOrFollowLinks) {
    // Extracting into the archive's own folder: a member named like the archive must not
    // truncate it while it is being read.
    const fs::path folder = root_ / "load";
    // The archive is extracted into its own folder: the member named archive.tar is not written,
    // the member after it still is, and the archive keeps its bytes.
    const std::string bytes = fixtures::TarArchive({{"archive.tar", "evil"}, {"after.ddf", "ok"}});
    const fs::path path = folder / "archive.tar";
    fixtures::WriteBytes(path, bytes);
    const fs::path outside = root_ / "outside.txt";
    fixtures::WriteBytes(outside, "keep");

    std::FILE* archive = std::fopen(path.c_str(), "rb");
    ASSERT_NE(archive, nullptr);
    unsigned char header[ravok::kTarBlockSize];
    ravok::SdtsTarNames names;
    std::vector<std::string> written;
    EXPECT_EQ(ravok::ExtractTarMembers(archive, header, folder, names, &written),
              ravok::TarResult::Ok);
    std::fclose(archive);
    EXPECT_EQ(written, std::vector<std::string>{"after.ddf"});
    EXPECT_EQ(Read(path), bytes);

    // A link planted where a member goes is not written through.
    fs::create_symlink(outside, folder / "planted.ddf");
    // A symlink already sitting at a member's path makes the write fail with WriteError rather
    // than going through it, so outside.txt keeps "keep"; this call leaves out the written list.
    std::string linkArchive = fixtures::TarArchive({{"planted.ddf", "overwritten"}});
    fixtures::WriteBytes(folder / "second.tar", linkArchive);
    archive = std::fopen((folder / "second.tar").c_str(), "rb");
    EXPECT_EQ(ravok::ExtractTarMembers(archive, header, folder, names),
              ravok::TarResult::WriteError);
    std::fclose(archive);
    EXPECT_EQ(Read(outside), "keep");
    EXPECT_EQ(ravok::TarResultMessage(ravok::TarResult::WriteError), "Error writing temp files.");
}

// Damaged archives: whatever the headers say, files appear only inside the folder.
TEST_F(TarTest, MutatedArchivesWriteOnlyInsideTheFolder) {
    const std::string base = Read(fs::path(TEST_SOURCE_DIR) / "tar_fixtures" / "gnu.tar");
    // A fixed seed makes each of the 300 rounds repeat exactly.
    std::mt19937 random(512);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = base;
        for (int e = 0; e < 6; ++e) {
            // Mostly inside the first headers, where names, sizes and types live.
            const std::size_t at = random() % (e < 4 ? 4096 : bytes.size());
            // Odd edits write a random byte; even ones pick from the literal, whose index 7 is its
            // terminating NUL.
            bytes[at] = e % 2 ? static_cast<char>(random()) : "/.\\0 7x"[random() % 8];
        }
        Extract(bytes);
        for (const auto& name : Files(root_)) {
            // Allowed are load, load/archive.tar, load/members and entries directly inside
            // members; 13 is the length of "load/members/", so a later '/' would mean a subfolder.
            const bool inside =
                name == "load" || name == "load/archive.tar" || name == "load/members" ||
                (name.rfind("load/members/", 0) == 0 && name.find('/', 13) == std::string::npos);
            ASSERT_TRUE(inside) << "round " << round << ": " << name;
        }
        fs::remove_all(out_);
        fs::create_directories(out_);
    }
}

// DeleteSdtsTempFiles closes the archive and sets the handle to null, removes the whole folder and
// deletes the directory link inside it without following it, so user.dem survives; success shows
// no message.
TEST_F(TarTest, DeletingTheTemporaryFolderRemovesItAllButNothingOutside) {
    const fs::path folder = root_ / "load";
    fixtures::WriteBytes(folder / "archive.tar", "x");
    fixtures::WriteBytes(out_ / "1234CATD.DDF", "x");
    const fs::path outside = root_ / "keep";
    fs::create_directories(outside);
    fixtures::WriteBytes(outside / "user.dem", "user data");
    fs::create_directory_symlink(outside, out_ / "link");

    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    std::FILE* archive = std::fopen((folder / "archive.tar").c_str(), "rb");
    ravok::DeleteSdtsTempFiles(archive, folder, prompter);
    EXPECT_EQ(archive, nullptr);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(Read(outside / "user.dem"), "user data");
    EXPECT_TRUE(prompter.shown().empty());

    // A second call, with the folder gone, shows exactly one "Can't find tempfiles" message,
    // answered Ok.
    prompter.ExpectMessage(plat::Answer::Ok);
    ravok::DeleteSdtsTempFiles(archive, folder, prompter);
    EXPECT_EQ(prompter.MessageTexts(), std::vector<std::string>{"Can't find tempfiles"});
}

}  // namespace
