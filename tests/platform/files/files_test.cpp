/*
 * Exercises the plat file layer on a fresh temporary root per test: paths resolve one component at
 * a time without regard to case, listings are filtered by wildcard patterns and sorted the same
 * way, and reads and writes report failure through their results. Writes go through a temporary
 * file, singly or in a batch that renames only on Commit, and new files are created only where no
 * name exists. The FilesTest fixture supplies the root and small helpers to create, read and list
 * files.
 */
#include "platform/files.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void Touch(const std::string& relative, const std::string& content = "") {
        fs::path p = root_ / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Lists through FindFiles in its own sorted order; a failed listing is recorded as a test
    // failure and gives an empty list.
    std::vector<std::string> Names(const fs::path& folder, const char* pattern = "*") {
        std::vector<std::string> names;
        std::optional<std::vector<plat::DirEntry>> entries = plat::FindFiles(folder, pattern);
        EXPECT_TRUE(entries) << folder;
        for (const plat::DirEntry& e : entries.value_or(std::vector<plat::DirEntry>{}))
            names.push_back(e.name);
        return names;
    }
    test_support::TempFolder folder_{"files_test"};
    // Declared after folder_, so folder_ is built first and its path is ready when root_ is
    // initialised; swapping the two would read an unbuilt member.
    const fs::path root_ = folder_.path();
};

TEST_F(FilesTest, ResolvesEachComponentWithoutRegardToCase) {
    Touch("routes/Demo/tiles/-0123abcd_y.raw");
    Touch("routes/Demo/Demo.trk");
    Touch("dup/Readme");
    Touch("dup/README");
    Touch("dup/readMe");
    struct Case {
        const char* relative;
        const char* expect;  // relative to the root
    };
    // For the dup folder, byte order puts "README" before "Readme" ('E' sorts before 'e') and
    // "readMe" last, so "readme", matching none exactly, takes "README". A component that is not
    // found keeps the caller's spelling, as does everything below it; "." and repeated or trailing
    // separators vanish, while ".." is kept as a component.
    const Case cases[] = {
        {"Routes/demo/TILES/-0123ABCD_Y.RAW", "routes/Demo/tiles/-0123abcd_y.raw"},
        {"ROUTES\\DEMO\\tiles\\-0123abcd_y.raw", "routes/Demo/tiles/-0123abcd_y.raw"},
        {"./routes//demo/", "routes/Demo"},
        {"Routes/Demo/tiles/New_Y.RAW", "routes/Demo/tiles/New_Y.RAW"},  // new file: caller's name
        {"ROUTES/Other/Tiles/x.t", "routes/Other/Tiles/x.t"},            // below a missing folder
        {"dup/Readme", "dup/Readme"},                                    // exact match first
        {"dup/readme", "dup/README"},  // else first in sorted order
        {"routes/DEMO/../demo/demo.TRK", "routes/Demo/../Demo/Demo.trk"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::ResolvePath(root_, c.relative), root_ / c.expect) << c.relative;
}

// One listing resolves a folder's names as a look-up each would: exact name first, else
// the first match in sorted order, else the caller's spelling.
TEST_F(FilesTest, FolderNamesResolveAsEachLookUpWould) {
    Touch("tiles/-0123abcd.t");
    Touch("tiles/Readme");
    Touch("tiles/README");
    Touch("tiles/readMe");
    Touch("tiles/Sub/x.t");
    const plat::FolderNames names(root_ / "tiles", "*");
    for (const char* name :
         {"-0123ABCD.T", "-0123abcd.t", "Readme", "readme", "README", "sub", "new.t", "x.t"}) {
        // Each name has to resolve as a separate ResolvePath look-up would: "sub" finds the folder
        // Sub, while "x.t" lives only inside Sub and so keeps the caller's spelling.
        EXPECT_EQ(root_ / "tiles" / names.Resolve(name), plat::ResolvePath(root_ / "tiles", name))
            << name;
    }
    EXPECT_EQ(names.Resolve("readme"), "README");
    EXPECT_EQ(names.Resolve("New.T"), "New.T");
    // Only the pattern's names are kept.
    const plat::FolderNames terrain(root_ / "tiles", "*.t");
    EXPECT_EQ(terrain.Resolve("-0123ABCD.T"), "-0123abcd.t");
    // The pattern "*.t" left the readme files out of the listing, so the name comes back as given.
    EXPECT_EQ(terrain.Resolve("readme"), "readme");
    // A folder that does not exist gives an empty listing, so every name comes back as given.
    EXPECT_EQ(plat::FolderNames(root_ / "missing", "*.t").Resolve("A.t"), "A.t");
}

TEST_F(FilesTest, WriteThroughResolvedPathKeepsExistingSpelling) {
    Touch("routes/Demo/tiles/-0123abcd_y.raw", "old");
    fs::path target = plat::ResolvePath(root_, "Routes\\DEMO\\Tiles\\-0123ABCD_Y.RAW");
    // Writing through the resolved path replaces the existing file, leaving one name in the folder
    // and not a second spelling.
    ASSERT_TRUE(plat::WriteFileAtomic(target, "new!", 4));
    EXPECT_EQ(Names(root_ / "routes/Demo/tiles"), std::vector<std::string>{"-0123abcd_y.raw"});
    EXPECT_EQ(Read(root_ / "routes/Demo/tiles/-0123abcd_y.raw"), "new!");

    fs::path fresh = plat::ResolvePath(root_, "ROUTES/demo/TILES/-0123ABCE_Y.RAW");
    ASSERT_TRUE(plat::WriteFileAtomic(fresh, "", 0));
    // Case is ignored when sorting: "abcd" against "abce" differs at 'd' and 'e', so the older
    // file lists first despite its lower-case spelling.
    EXPECT_EQ(Names(root_ / "routes/Demo/tiles"),
              (std::vector<std::string>{"-0123abcd_y.raw", "-0123ABCE_Y.RAW"}));
}

TEST_F(FilesTest, FindFilesMatchesAndSortsWithoutRegardToCase) {
    Touch("t/b_y.raw", "12345");
    Touch("t/A_Y.RAW", "1");
    Touch("t/c_y.Raw");
    Touch("t/c_n.raw");
    Touch("t/Demo.TRK");
    Touch("t/apple.trk");
    Touch("t/noext");
    Touch("t/Sub/inner_y.raw");
    Touch("t/sub2/x");
    struct Case {
        const char* pattern;
        std::vector<std::string> expect;
    };
    // "*.*" also matches "noext" and the folders, so a name without a dot still passes. "*.trk"
    // gives apple before Demo, though byte order would put 'D' first; files inside Sub never
    // appear.
    const Case cases[] = {
        {"*_y.raw", {"A_Y.RAW", "b_y.raw", "c_y.Raw"}},
        {"*.trk", {"apple.trk", "Demo.TRK"}},
        {"?_?.RAW", {"A_Y.RAW", "b_y.raw", "c_n.raw", "c_y.Raw"}},
        {"*",
         {"A_Y.RAW", "apple.trk", "b_y.raw", "c_n.raw", "c_y.Raw", "Demo.TRK", "noext", "Sub",
          "sub2"}},
        {"*.*",
         {"A_Y.RAW", "apple.trk", "b_y.raw", "c_n.raw", "c_y.Raw", "Demo.TRK", "noext", "Sub",
          "sub2"}},
        {"SUB*", {"Sub", "sub2"}},
        {"*.ace", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Names(root_ / "t", c.pattern), c.expect) << c.pattern;

    auto entries = plat::FindFiles(root_ / "t", "*");
    ASSERT_TRUE(entries);
    for (const plat::DirEntry& e : *entries) {
        EXPECT_EQ(e.isDirectory, e.name == "Sub" || e.name == "sub2") << e.name;
        // Folders are expected with size 0; each file reports its length in bytes.
        EXPECT_EQ(e.size, e.name == "b_y.raw" ? 5u : e.name == "A_Y.RAW" ? 1u : 0u) << e.name;
    }

    // An empty folder is an empty list; a folder that cannot be read is no list at all.
    fs::create_directory(root_ / "empty");
    ASSERT_TRUE(plat::FindFiles(root_ / "empty", "*"));
    EXPECT_TRUE(plat::FindFiles(root_ / "empty", "*")->empty());
    EXPECT_FALSE(plat::FindFiles(root_ / "missing", "*"));
    // A path that is a file and not a folder also gives no list.
    EXPECT_FALSE(plat::FindFiles(root_ / "t/noext", "*"));
}

TEST(FilesPattern, Matches) {
    struct Case {
        std::string name;
        const char* pattern;
        bool match;
    };
    // Whole names have to match: "x_y.raw.bak" fails because the pattern ends at ".raw". A '*' may
    // match nothing, as "_y.raw" shows. The last case sets eleven stars against 200 'a' characters
    // with no 'b', so no placement of the stars can succeed.
    const Case cases[] = {
        {"-0C4A1234_Y.RAW", "*_y.raw", true},
        {"x_y.raw.bak", "*_y.raw", false},
        {"_y.raw", "*_y.raw", true},
        {"tilvane_0001.ace", "tilvane_*", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"a\xC3\xBC"
         "c",
         "a?c", true},                    // '?' takes a whole UTF-8 character
        {"\xC3\xBC", "\xC3\x9C", false},  // only ASCII folds
        {"", "*", true},
        {"", "?", false},
        {std::string(200, 'a'), "*a*a*a*a*a*a*a*a*a*a*b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::MatchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(FilesPattern, ContainedRelative) {
    struct Case {
        const char* relative;
        bool inside;
    };
    // "a/../../b" steps into a, back out, then above the start, so it is refused even though it
    // began by descending; "a..b" is an ordinary name. Leading slashes of either kind and a drive
    // prefix count as outside, and an empty path as inside.
    const Case cases[] = {
        {"terrtex\\snow\\a.ace", true},
        {"a/b", true},
        {"", true},
        {"..\\x.ace", false},
        {"a/../../b", false},
        {"/etc/passwd", false},
        {"\\abs", false},
        {"C:\\x", false},
        {"a..b/c", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::IsContainedRelative(c.relative), c.inside) << c.relative;
}

TEST_F(FilesTest, HelpersReportFailure) {
    Touch("a.txt", "alpha");
    Touch("b.txt", "beta");

    EXPECT_TRUE(plat::CopyFile(root_ / "a.txt", root_ / "b.txt"));  // overwrites
    EXPECT_EQ(Read(root_ / "b.txt"), "alpha");
    EXPECT_FALSE(plat::CopyFile(root_ / "missing", root_ / "c.txt"));
    EXPECT_FALSE(fs::exists(root_ / "c.txt"));
    // Copying into a folder that does not exist fails and does not create it.
    EXPECT_FALSE(plat::CopyFile(root_ / "a.txt", root_ / "nofolder/c.txt"));

    Touch("b.txt", "beta");
    // With false as the third argument an existing target is not replaced, and both files keep
    // their contents.
    EXPECT_FALSE(plat::RenameFile(root_ / "a.txt", root_ / "b.txt", false));
    EXPECT_EQ(Read(root_ / "a.txt"), "alpha");
    EXPECT_EQ(Read(root_ / "b.txt"), "beta");
    EXPECT_TRUE(plat::RenameFile(root_ / "a.txt", root_ / "b.txt", true));
    EXPECT_FALSE(fs::exists(root_ / "a.txt"));
    EXPECT_EQ(Read(root_ / "b.txt"), "alpha");
    EXPECT_TRUE(plat::RenameFile(root_ / "b.txt", root_ / "c.txt", false));
    // b.txt was renamed away just before, so the source is absent and even a replacing rename
    // fails.
    EXPECT_FALSE(plat::RenameFile(root_ / "b.txt", root_ / "d.txt", true));

    EXPECT_TRUE(plat::DeleteFile(root_ / "c.txt"));
    // Deleting a name that is not there counts as success, even below folders that do not exist; a
    // folder is refused.
    EXPECT_TRUE(plat::DeleteFile(root_ / "c.txt"));  // already gone
    EXPECT_TRUE(plat::DeleteFile(root_ / "nofolder/x/y"));
    fs::create_directory(root_ / "dir");
    EXPECT_FALSE(plat::DeleteFile(root_ / "dir"));

    EXPECT_TRUE(plat::MakeFolder(root_ / "new"));
    EXPECT_TRUE(plat::MakeFolder(root_ / "new"));
    Touch("file");
    EXPECT_FALSE(plat::MakeFolder(root_ / "file"));
    EXPECT_FALSE(plat::MakeFolder(root_ / "no/parent"));

    Touch("five", "12345");
    EXPECT_EQ(plat::FileSize(root_ / "five"), 5u);
    // FileSize has no answer for a folder or an absent name.
    EXPECT_FALSE(plat::FileSize(root_ / "dir"));
    EXPECT_FALSE(plat::FileSize(root_ / "none"));
}

TEST_F(FilesTest, ReadWholeFileAndAtomicWrite) {
    Touch("five", "12345");
    fs::create_directory(root_ / "dir");
    struct Case {
        const char* name;
        std::uintmax_t max;
        plat::ReadStatus status;
    };
    // The limit is inclusive: five bytes pass with a limit of 5 and are TooLarge at 4. A path
    // below a regular file counts as Missing, like one below an absent folder.
    const Case cases[] = {
        {"five", 5, plat::ReadStatus::Ok},
        {"five", 4, plat::ReadStatus::TooLarge},
        {"none", 100, plat::ReadStatus::Missing},
        {"none/below", 100, plat::ReadStatus::Missing},
        {"five/below", 100, plat::ReadStatus::Missing},
        {"dir", 100, plat::ReadStatus::Unreadable},
    };
    for (const Case& c : cases) {
        plat::FileBytes got = plat::ReadWholeFile(root_ / c.name, c.max);
        EXPECT_EQ(got.status, c.status) << c.name;
        // No bytes are handed back unless the status is Ok.
        EXPECT_EQ(got.bytes.size(), c.status == plat::ReadStatus::Ok ? 5u : 0u) << c.name;
    }

    fs::permissions(root_ / "five", fs::perms(0640));
    std::string big(200000, 'x');
    ASSERT_TRUE(plat::WriteFileAtomic(root_ / "five", big.data(), big.size()));
    EXPECT_EQ(Read(root_ / "five"), big);
    // The replacement keeps the old file's permission bits.
    EXPECT_EQ(fs::status(root_ / "five").permissions(), fs::perms(0640));
    fs::create_symlink("five", root_ / "link");
    // Writing through a link replaces the file it points at and leaves the link itself a link.
    ASSERT_TRUE(plat::WriteFileAtomic(root_ / "link", "via link", 8));
    EXPECT_TRUE(fs::is_symlink(root_ / "link"));
    EXPECT_EQ(Read(root_ / "five"), "via link");
    fs::remove(root_ / "link");
    EXPECT_FALSE(plat::WriteFileAtomic(root_ / "missing/x", "a", 1));
    EXPECT_FALSE(plat::WriteFileAtomic(root_ / "dir", "a", 1));
    EXPECT_TRUE(fs::is_directory(root_ / "dir"));
    EXPECT_EQ(Names(root_), (std::vector<std::string>{"dir", "five"}));  // no temporary left
}

TEST_F(FilesTest, ReplacementBatchRenamesOnlyOnCommit) {
    Touch("a", "old a");
    Touch("b", "old b");
    Touch("gone", "x");
    Touch("locked", "locked");
    fs::permissions(root_ / "locked", fs::perms(0444));
    {
        plat::FileReplacementBatch batch;
        ASSERT_TRUE(batch.Add(root_ / "a", "new a", 5));
        ASSERT_TRUE(batch.Add(root_ / "c", "new c", 5));
        ASSERT_TRUE(batch.Add(root_ / "b", "new b", 5));
        batch.DiscardLast();
        batch.AddRemoval(root_ / "gone");
        batch.AddRemoval(root_ / "never there");
        // Root may write anything, in place or not.
        if (::geteuid() != 0) {
            EXPECT_FALSE(batch.Add(root_ / "locked", "new", 3, true));
        }
        EXPECT_FALSE(batch.Add(root_ / "missing/x", "a", 1));
        // Size counts staged contents only: a and c remain after DiscardLast dropped b, the
        // refused adds add nothing, and the two removals are not counted.
        EXPECT_EQ(batch.Size(), 2u);
        // Nothing changes before the commit.
        EXPECT_EQ(Read(root_ / "a"), "old a");
        EXPECT_FALSE(fs::exists(root_ / "c"));
        EXPECT_TRUE(fs::exists(root_ / "gone"));
        // The removal of a name that never existed does not make the commit fail.
        EXPECT_TRUE(batch.Commit());
        EXPECT_EQ(batch.Size(), 0u);
    }
    EXPECT_EQ(Read(root_ / "a"), "new a");
    EXPECT_EQ(Read(root_ / "b"), "old b");
    EXPECT_EQ(Read(root_ / "c"), "new c");
    EXPECT_EQ(Read(root_ / "locked"), "locked");
    // gone is removed by the commit, and the discarded b keeps its old text.
    EXPECT_EQ(Names(root_), (std::vector<std::string>{"a", "b", "c", "locked"}));

    {  // A batch that goes away uncommitted leaves every file as it was.
        plat::FileReplacementBatch batch;
        ASSERT_TRUE(batch.Add(root_ / "a", "newer", 5));
        batch.AddRemoval(root_ / "b");
    }
    EXPECT_EQ(Read(root_ / "a"), "new a");
    EXPECT_EQ(Names(root_),
              (std::vector<std::string>{"a", "b", "c", "locked"}));  // no temporary left
}

// Reads near the end answer what arrived; the stamp tells a changed file from the one read.
TEST_F(FilesTest, RandomAccessReadsUpToTheEndAndStampsTheChange) {
    Touch("five", "12345");
    auto file = plat::RandomAccessFile::Open(root_ / "five", plat::RandomAccessFile::Mode::Read);
    ASSERT_TRUE(file);
    std::uint8_t buf[8] = {};
    // ReadUpTo returns how many bytes arrived: at offset 3 of "12345" only "45" remains, so 2;
    // past the end, 0. ReadAt needs the whole buffer instead, so 8 bytes at 3 fail while 5 at 0
    // succeed.
    EXPECT_EQ(file->ReadUpTo(3, buf), 2u);
    EXPECT_EQ(std::string(buf, buf + 2), "45");
    EXPECT_EQ(file->ReadUpTo(9, buf), 0u);
    EXPECT_FALSE(file->ReadAt(3, buf));
    EXPECT_TRUE(file->ReadAt(0, std::span(buf, 5)));

    const auto before = file->Modified();
    auto again = plat::RandomAccessFile::Open(root_ / "five", plat::RandomAccessFile::Mode::Read);
    EXPECT_EQ(again->Modified(), before);
    fs::last_write_time(root_ / "five",
                        fs::last_write_time(root_ / "five") + std::chrono::seconds(3));
    again = plat::RandomAccessFile::Open(root_ / "five", plat::RandomAccessFile::Mode::Read);
    // Moving the modification time by three seconds is enough for a newly opened file to report a
    // different stamp.
    EXPECT_FALSE(again->Modified() == before);
}

// A new file is never one that was there, nor the target of a link standing in its place.
TEST_F(FilesTest, NewFileIsCreatedOnlyWhereNothingIs) {
    Touch("old", "keep");
    fs::create_symlink("nowhere", root_ / "dangling");
    plat::NewFile file;
    EXPECT_EQ(file.Create(root_ / "old"), plat::NewFile::CreateStatus::AlreadyExists);
    // The dangling link counts as existing, and its target is not created through it.
    EXPECT_EQ(file.Create(root_ / "dangling"), plat::NewFile::CreateStatus::AlreadyExists);
    EXPECT_FALSE(fs::exists(root_ / "nowhere"));
    EXPECT_EQ(file.Create(root_ / "no/such/folder"), plat::NewFile::CreateStatus::Failed);
    EXPECT_FALSE(file.IsOpen());
    // After a failed Create nothing is open, so writes fail.
    EXPECT_FALSE(file.Write("x", 1));

    ASSERT_EQ(file.Create(root_ / "new"), plat::NewFile::CreateStatus::Created);
    EXPECT_TRUE(file.Write("fresh", 5));
    EXPECT_TRUE(file.SyncAndClose());
    EXPECT_FALSE(file.IsOpen());
    // Closing a second time fails.
    EXPECT_FALSE(file.SyncAndClose());
    EXPECT_EQ(Read(root_ / "new"), "fresh");
    EXPECT_EQ(Read(root_ / "old"), "keep");
}

}  // namespace
