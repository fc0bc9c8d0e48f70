#include <gtest/gtest.h>

#include "msts/route_folders.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(RouteFolderListing, HonoursThePatternAndFindsTheFolderWithoutCase) {
    test_support::TempFolder root("msts_route_folders");
    for (const char* name : {"Demo", "DemoTwo", "Other", ".DemoHidden"}) fs::create_directories(root / "Routes" / name);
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

}  // namespace
