// Renaming a texture: what is refused (with the user's message) and what a rename
// changes in the records, the tiles and the seasons' save marks.
#include <gtest/gtest.h>

#include "editor/app/edit_ops/route_edit_ops.h"
#include "tests/editor/app/edit_ops/route_edit_test_support.h"
#include "tests/editor/model/terrain/terrain_test_support.h"

namespace {

using namespace tilvane;
using namespace route_edit_test;

// Checks CRouteEditOps::RenameTexture on a route whose temporary folder holds texture files in
// terrtex and terrtex/Snow. Each refused name must return the user's exact message. A refused
// rename must also leave the record's name, the tile slots, the modified flags and the status
// unchanged. An accepted rename must update the record, the texture lookup and every tile that
// uses the texture. It must turn a loaded season's status into kTextureLoadedChanged and a season
// without a file into kTextureMissing.
struct RenameRoute : Route {
    terrain_test::TempFolder temp;
    CTerrainTile* standard;
    CTerrainTile* distant;
    CTerrainTile* other;
    RenameRoute() {
        folder = temp.path();
        // Stone.ACE differs from stone.ace only in case, yet stone.ace must be refused, so the
        // folder check ignores case.
        terrain_test::WriteBytes(folder / "terrtex" / "Stone.ACE", {1, 2, 3});
        // A file in the Snow subfolder also blocks a name; the message spells that folder
        // terrtex\snow.
        terrain_test::WriteBytes(folder / "terrtex" / "Snow" / "slate.ace", {1, 2, 3});
        terrain_test::WriteBytes(folder / "terrtex" / "rock.ace", {1, 2, 3});
        standard = &AddTile(FileLayout(16, {"grass.ace", "rock.ace"}, {0, 1}), 0, 0);
        // The distant and standard tiles both sit at 0, 0, so a rename must reach both kinds of
        // tile.
        distant = &AddTile(FileLayout(4, {"rock.ace"}, {0}), 0, 0);
        other = &AddTile(FileLayout(16, {"grass.ace"}, {0}), 1, 0);
    }
};

TEST(RenameTexture, RefusesNamesThatWouldBreakOrOverwriteFiles) {
    const std::string unsafe =
        "A texture name cannot contain \\, /, :, quotes or control characters, and cannot be \".\" "
        "or \"..\".";
    // Each case gives a name the rename must refuse and its exact message; GRASS.ACE clashes with
    // grass.ace despite the difference in case.
    const struct {
        std::string name;
        std::string message;
    } cases[] = {
        {"../rock.ace", unsafe},
        {"sub\\rock.ace", unsafe},
        {"..", unsafe},
        {"a\"b.ace", unsafe},
        {"tab\t.ace", unsafe},
        {"", unsafe},
        {AceName(96, 'r'), "A texture name can have at most 99 characters."},
        {"GRASS.ACE", "The route already has a texture named GRASS.ACE."},
        {"stone.ace", "The file stone.ace already exists in the route's terrtex folder."},
        {"slate.ace", "The file slate.ace already exists in the route's terrtex\\snow folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RenameRoute route;
        CRouteEditOps ops(route.Parts());
        CTextureRecord* rock = route.textures.FindTexture("rock.ace");
        const TextureRenameResult result = ops.RenameTexture(*rock, c.name);
        EXPECT_FALSE(result.renamed);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(rock->name, "rock.ace");
        EXPECT_EQ(route.standard->shaders[1].slots[0].fileName.utf8, "rock.ace");
        EXPECT_FALSE(route.standard->modified);
        EXPECT_FALSE(route.modified);
        // A refused rename also leaves the summer status as kTextureNotLoaded.
        EXPECT_EQ(rock->status[0], kTextureNotLoaded);
    }
}

TEST(RenameTexture, RenamesEverySlotAndMarksThePicturesForTheSave) {
    RenameRoute route;
    CRouteEditOps ops(route.Parts());
    CTextureRecord* rock = route.textures.FindTexture("rock.ace");
    rock->status[0] = kTextureLoaded;  // summer is in memory; snow has no file
    const TextureRenameResult result = ops.RenameTexture(*rock, "boulder.ace");
    EXPECT_TRUE(result.renamed);
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(rock->name, "boulder.ace");
    EXPECT_EQ(route.textures.FindTexture("boulder.ace"), rock);
    EXPECT_EQ(route.textures.FindTexture("rock.ace"), nullptr);
    EXPECT_EQ(MainTextures(*route.standard),
              (std::vector<std::string>{"grass.ace", "boulder.ace", "grass.ace", "boulder.ace"}));
    EXPECT_EQ(MainTextures(*route.distant), (std::vector<std::string>{"boulder.ace"}));
    EXPECT_TRUE(route.standard->modified);
    EXPECT_TRUE(route.distant->modified);
    // The other tile uses only grass.ace, so it stays unmodified.
    EXPECT_FALSE(route.other->modified);
    EXPECT_TRUE(route.modified);
    EXPECT_EQ(rock->status[0], kTextureLoadedChanged);
    EXPECT_EQ(rock->status[1], kTextureMissing);
}

TEST(RenameTexture, AChangeOfCaseOnlyIsNoOtherTexture) {
    // The dialog lower-cases names, and the texture's own file matches its new name.
    RenameRoute route;
    CRouteEditOps ops(route.Parts());
    CTextureRecord* grass = route.textures.FindTexture("grass.ace");
    // Renamed through the texture list directly, so the record becomes Grass.ace without the ops'
    // checks.
    route.textures.RenameTexture(*grass, "Grass.ace");
    terrain_test::WriteBytes(route.folder / "terrtex" / "Grass.ace", {1});
    // The file Grass.ace and the name grass.ace differ only in case and belong to this same
    // texture, so neither the duplicate check nor the file check refuses the rename.
    EXPECT_TRUE(ops.RenameTexture(*grass, "grass.ace").renamed);
    EXPECT_EQ(route.textures.FindTexture("grass.ace"), grass);
}

}  // namespace
