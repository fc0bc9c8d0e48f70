/*
 * Tests the recent-file list against an INI file in a temporary folder. The fixture gives the path
 * config/ravok2.ini, reads it back byte for byte, and can write one before a list loads it. The
 * first test drives Add and Remove and checks two things: the order in memory and the exact text
 * that is saved. The second test checks which entries Load accepts from a hand-written file, and
 * how a menu label is built.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terrain_generator/app/state/recent_file_list.h"

#include "support/temp_folder.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;
using Files = std::vector<std::string>;

// folder_ is declared before dir_ and members are built in declaration order, so folder_ exists
// when dir_ reads its path.
class RecentFiles : public testing::Test {
protected:
    fs::path Ini() const { return dir_ / "config" / "ravok2.ini"; }
    std::string IniText() const {
        // Binary mode keeps the line endings exactly as written, so the saved text is compared
        // byte for byte.
        std::ifstream in(Ini(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteIni(const std::string& text) {
        // The temporary folder starts empty, so the config folder must exist before the file can
        // be written.
        fs::create_directories(Ini().parent_path());
        std::ofstream(Ini(), std::ios::binary) << text;
    }
    const test_support::TempFolder folder_{"recent-files"};
    const fs::path dir_ = folder_.path();
};

TEST_F(RecentFiles, KeepsTheFourNewestFirstAndSavesEachChange) {
    RecentFileList list(Ini());
    // Five names go into a list that holds four, so the oldest, /a.dem, drops out.
    for (const char* p : {"/a.dem", "/b.hgt", "/c.rvk", "/d.tif", "/e.xyz"}) list.Add(p);
    EXPECT_EQ(list.files(), (Files{"/e.xyz", "/d.tif", "/c.rvk", "/b.hgt"}));
    list.Add("/c.rvk");
    EXPECT_EQ(list.files(), (Files{"/c.rvk", "/e.xyz", "/d.tif", "/b.hgt"}))
        << "moved up, not repeated";
    EXPECT_EQ(IniText(),
              "[Recent File List]\nFile1=/c.rvk\nFile2=/e.xyz\nFile3=/d.tif\nFile4=/b.hgt\n");

    // Remove takes a 0-based index. Index 1 drops /e.xyz, which leaves c, d, b. Index 7 is out of
    // range and changes nothing.
    list.Remove(1);
    list.Remove(7);  // no such entry
    // A second list reading the same file shows that Remove also saved its change.
    RecentFileList again(Ini());
    again.Load();
    EXPECT_EQ(again.files(), (Files{"/c.rvk", "/d.tif", "/b.hgt"}));

    list.Add("/data/bad\nFile1=/etc/passwd");
    list.Add("");
    EXPECT_EQ(list.files().size(), 3u) << "names that would break the file are not listed";
}

TEST_F(RecentFiles, ReadsOnlyItsOwnSectionAndEntries) {
    // Only the Recent File List section counts, and entries are ordered by their number, not by
    // their place in the file. File5, FileX, the empty File3 and the repeated File4 are all
    // dropped.
    WriteIni(
        "[Other]\r\nFile1=/other\r\n[Recent File List]\r\nFile2=/two words.dem\r\n"
        "File1=/one.hgt\r\nFile5=/five\r\nFileX=/x\r\nFile3=\r\nFile4=/one.hgt\r\n");
    RecentFileList list(Ini());
    list.Load();
    EXPECT_EQ(list.files(), (Files{"/one.hgt", "/two words.dem"}));

    RecentFileList missing(dir_ / "none" / "ravok2.ini");
    missing.Load();
    EXPECT_TRUE(missing.files().empty());

    // Index 0 becomes access key &1, and the & inside the name is doubled so it is not read as a
    // second access key.
    EXPECT_EQ(RecentFileList::MenuText(0, "/data/a&b.dem"), "&1 /data/a&&b.dem");
    EXPECT_EQ(RecentFileList::MenuText(3, "x"), "&4 x");
}

}  // namespace
}  // namespace ravok
