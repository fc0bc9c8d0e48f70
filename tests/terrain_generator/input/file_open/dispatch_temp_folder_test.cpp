// The private folder of a load: made fresh and private in the current folder (or the
// system's temporary folder when the current one cannot take it), removed whole, links
// inside it removed without touching what they point at.
#include <sys/stat.h>

#include "terrain_generator/input/archives/private_temp_folder.h"

#include "elevation_reader_support.h"

namespace ravok {
namespace {

using testing::InFolder;
using testing::TempFolder;
namespace fs = std::filesystem;

TEST(PrivateTempFolder, FreshPrivateFoldersInTheCurrentFolderRemovedWhole) {
    TempFolder tmp;
    const fs::path outside = tmp.Write("user file.dem", "keep me");
    fs::create_directory(tmp / "ravok_temp");  // a user's folder of that name is not used
    const fs::path userFile = tmp.Write("ravok_temp/keep.dem", "keep me too");
    InFolder here(tmp.path());

    std::optional<PrivateTempFolder> a = PrivateTempFolder::Create();
    std::optional<PrivateTempFolder> b = PrivateTempFolder::Create();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->path(), b->path());
    EXPECT_EQ(a->path().parent_path(), fs::current_path());
    EXPECT_EQ(a->path().filename().string().rfind("ravok_temp.", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(a->path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const fs::path folder = a->path();
    fs::create_directory(folder / "members");
    std::ofstream(folder / "members" / "x.ddf") << "x";
    fs::create_symlink(outside, folder / "link.dem");
    fs::create_directory_symlink(tmp.path(), folder / "members" / "up");
    {
        PrivateTempFolder moved = std::move(*a);
        a.reset();
        EXPECT_TRUE(fs::exists(folder));  // the moved-from object removed nothing
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(b->path()));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(userFile));
}

TEST(PrivateTempFolder, FallsBackToTheSystemTemporaryFolder) {
    TempFolder tmp;
    const fs::path gone = tmp / "gone";
    fs::create_directory(gone);
    InFolder here(gone);
    fs::remove(gone);  // nothing can be created in a removed current folder
    std::optional<PrivateTempFolder> folder = PrivateTempFolder::Create();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->path().parent_path(), fs::temp_directory_path());
    EXPECT_TRUE(fs::is_directory(folder->path()));
}

}  // namespace
}  // namespace ravok
