#include "msts/route_folders.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(RouteFolderListing, HonoursThePatternAndFindsTheFolderWithoutCase) {
    test_support::TempFolder root("msts_route_folders");
    for (const char* name : {"Demo", "DemoTwo", "Other", ".DemoHidden"})
        fs::create_directories(root / "Routes" / name);
    root.Write("Routes/Demo.txt", "");
    EXPECT_EQ(msts::ListRouteFolders((root / "routes" / "demo*").string()),
              (std::vector<std::string>{"Demo", "DemoTwo"}));
    EXPECT_EQ(msts::ListRouteFolders((root / "ROUTES" / "*").string()),
              (std::vector<std::string>{"Demo", "DemoTwo", "Other"}));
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
        EXPECT_TRUE(search->routes.empty()) << c.pattern;
    }
    EXPECT_FALSE(msts::SearchRouteFolders((root / "NoSuch" / "*").string()));
}

}  // namespace
