/*
 * Tests the route-folder and height-file listings against folders built on disk for each test.
 * ListRouteFolders is checked for matching the pattern's folders without regard to case, listing
 * folder names only and leaving out hidden ones, with a false result for a missing parent or a
 * parent that is a file. SearchRouteFolders is checked for telling whether the pattern matched
 * anything at all. The height-file test writes each case's names into a fresh folder, lists it,
 * and compares the listed names, the passed-over pairs, the heap use and the folder's contents
 * before and after.
 */
#include "msts/route_folders.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"

#include "support/allocation_watch.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(RouteFolderListing, HonoursThePatternAndFindsTheFolderWithoutCase) {
    test_support::TempFolder root("msts_route_folders");
    // The hidden folder and the file Demo.txt also match "demo*" and "*", so the expected lists
    // show that both are left out.
    for (const char* name : {"Demo", "DemoTwo", "Other", ".DemoHidden"})
        fs::create_directories(root / "Routes" / name);
    root.Write("Routes/Demo.txt", "");
    // The pattern spells "routes" and "demo" in lower case while the folder on disk is "Routes",
    // so a match here depends on ignoring case.
    EXPECT_EQ(msts::ListRouteFolders((root / "routes" / "demo*").string()),
              (std::vector<std::string>{"Demo", "DemoTwo"}));
    EXPECT_EQ(msts::ListRouteFolders((root / "ROUTES" / "*").string()),
              (std::vector<std::string>{"Demo", "DemoTwo", "Other"}));
    // A folder that exists but holds no subfolders gives an empty list, which is not the false
    // result given below for a parent that is a file or does not exist.
    EXPECT_EQ(msts::ListRouteFolders((root / "Routes" / "Demo" / "*").string()),
              std::vector<std::string>{});
    EXPECT_FALSE(msts::ListRouteFolders((root / "Routes" / "Demo.txt" / "*").string()));
    EXPECT_FALSE(msts::ListRouteFolders((root / "NoSuch" / "*").string()));
}

// Whether the search found anything at all: files and hidden folders count, and so do
// "." and ".." when the pattern matches them, as in the installation's own search.
TEST(RouteFolderListing, TellsWhetherTheSearchFoundAnything) {
    test_support::TempFolder root("msts_route_search");
    fs::create_directories(root / "Routes" / ".hidden");
    fs::create_directories(root / "Empty");
    root.Write("Routes/demo.txt", "");
    struct Case {
        const char* pattern;
        bool foundAnything;
    };
    const Case cases[] = {
        {"Routes/demo*", true}, {"Routes/.h*", true}, {"Routes/x*", false},
        {"Empty/*", true},      {"Empty/x*", false},  {"Empty/.*", true},
    };
    for (const Case& c : cases) {
        const auto search = msts::SearchRouteFolders((root / c.pattern).string());
        ASSERT_TRUE(search) << c.pattern;
        EXPECT_EQ(search->foundAnything, c.foundAnything) << c.pattern;
        // No case has a visible folder that matches, so routes stays empty even where the search
        // found a file, a hidden folder or the dot entries.
        EXPECT_TRUE(search->routes.empty()) << c.pattern;
    }
    EXPECT_FALSE(msts::SearchRouteFolders((root / "NoSuch" / "*").string()));
}

// Names that differ only in letter case are one file on the installation's own system:
// a tile folder holding both spellings lists one tile, the one any other spelling of the
// name finds (the first in the listing's order), and names the other as passed over.
// Folders are no height files, and names that differ in more than case stay apart. The
// listing asks the heap for little and leaves the folder as it was.
TEST(HeightFileListing, OneTileOfNamesThatDifferOnlyInCase) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> listed;
        std::vector<std::pair<std::string, std::string>> passedOver;  // left out, kept
        std::vector<std::string> folders = {};
    };
    // Three more tiles are added to most cases so the twins are resolved among other names rather
    // than alone.
    const std::vector<std::string> others = {"-11f77285_y.raw", "-11f77286_y.raw",
                                             "-11f77287_y.raw"};
    const auto with = [&](std::vector<std::string> names) {
        names.insert(names.end(), others.begin(), others.end());
        return names;
    };
    // In "three spellings" the kept name, -11F77284_Y.raw, sorts first by byte value ('F' before
    // 'f', 'Y' before 'y'), and the passed-over pairs come in that same order; the .t files in the
    // first case are not height files and are not listed.
    const Case cases[] = {
        {"a tile's height file in two spellings, each with its own terrain file",
         with({"-11F77284_y.raw", "-11f77284_y.raw", "-11F77284.t", "-11f77284.t"}),
         with({"-11F77284_y.raw"}),
         {{"-11f77284_y.raw", "-11F77284_y.raw"}}},
        {"the ending in two spellings",
         with({"-11f77284_y.raw", "-11f77284_Y.RAW"}),
         with({"-11f77284_Y.RAW"}),
         {{"-11f77284_y.raw", "-11f77284_Y.RAW"}}},
        {"three spellings",
         with({"-11f77284_y.raw", "-11F77284_y.raw", "-11F77284_Y.raw"}),
         with({"-11F77284_Y.raw"}),
         {{"-11F77284_y.raw", "-11F77284_Y.raw"}, {"-11f77284_y.raw", "-11F77284_Y.raw"}}},
        {"names that are no tile names",
         {"ABC_y.raw", "abc_y.raw"},
         {"ABC_y.raw"},
         {{"abc_y.raw", "ABC_y.raw"}}},
        {"four tiles, one spelling each", with({"-11F77284_y.raw"}), with({"-11F77284_y.raw"}), {}},
        {"a folder of the other spelling",
         with({"-11F77284_y.raw"}),
         with({"-11F77284_y.raw"}),
         {},
         {"-11f77284_y.raw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder root("msts_height_twins");
        fs::create_directories(root / "tiles");
        // Every height file holds the same eight bytes, so only the names tell them apart.
        for (const std::string& name : c.files) root.Write("tiles/" + name, std::string(8, 'h'));
        for (const std::string& name : c.folders) fs::create_directories(root / "tiles" / name);
        const auto entries = [&] {
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(root / "tiles"))
                names.push_back(e.path().filename().string());
            // Sorting makes the before-and-after comparison independent of the order the directory
            // iterator returns entries in.
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<std::string> before = entries();

        std::vector<msts::PassedOverHeightFile> passed;
        // Reset so the largest-request check sees only requests made by the listing below.
        test_support::largestRequest = 0;
        const test_support::RequestsSince requests;
        const std::vector<msts::HeightFile> files = msts::ListHeightFiles(root / "tiles", &passed);
        // No single request may exceed 4096 bytes, and all requests together may not exceed 64 KiB
        // (64 << 10).
        EXPECT_LE(test_support::largestRequest.load(), std::size_t(4096));
        EXPECT_LE(requests.Bytes(), std::size_t(64) << 10);

        std::vector<std::string> listed;
        for (const msts::HeightFile& f : files) listed.push_back(f.fileName);
        std::vector<std::string> expected = c.listed;
        // The listing comes back in case-insensitive name order, so the expected names are put
        // into that order before comparing.
        std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
            return plat::NameLessNoCase(a, b);
        });
        EXPECT_EQ(listed, expected);
        std::vector<std::pair<std::string, std::string>> passedNames;
        for (const auto& p : passed) passedNames.emplace_back(p.fileName, p.keptName);
        EXPECT_EQ(passedNames, c.passedOver);
        // Calling without the passed-over vector must still leave out the same names and list the
        // same number of files.
        EXPECT_EQ(msts::ListHeightFiles(root / "tiles").size(), files.size())
            << "the same list without asking what was passed over";
        EXPECT_EQ(entries(), before) << "the folder is as it was";
    }
}

}  // namespace
