// The main window's own commands without the window: Show DEM, the tools, the help page.
#include "terrain_generator/app/commands/frame_commands.h"

#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/settings/settings_store.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"
#include "tests/terrain_generator/app/tile_writing/terrain_file_builder.h"

namespace {

using namespace ravok;

// Reads back what the store holds for "showdem": exactly four bytes of binary data copied into an
// int32. It returns -1 when the value is absent, has another type or has another length, so a
// missing or malformed write fails the comparisons below instead of passing as 0.
std::int32_t StoredShowDem(const plat::SettingsStore& store) {
    const std::optional<plat::RegValue> v = store.Get(kRavokKey, "showdem");
    if (!v || v->data.size() != 4 || v->type != plat::RegType::Binary) return -1;
    std::int32_t value = 0;
    std::memcpy(&value, v->data.data(), 4);
    return value;
}

TEST(FrameCommands, ShowDemTogglesAndStoresAtOnce) {
    plat::MemorySettingsStore store;
    CRavok2App app;
    plat::CommandMap map;
    RegisterFrameCommandStates(map, app);
    // The first command must give 0 and each later one flips the value. The app and the store are
    // checked after every step, so the value is stored at once and not only when the program ends.
    const std::int32_t expected[] = {0, 1, 0, 1};
    for (std::int32_t shown : expected) {
        ShowDemCommand(app, store);
        EXPECT_EQ(app.showdem, shown);
        EXPECT_EQ(StoredShowDem(store), shown);
        plat::CommandUi ui;
        // The check mark comes from the state RegisterFrameCommandStates put on the map. It is
        // read through the update handler and follows app.showdem: checked only when it is 1.
        ASSERT_TRUE(map.OnUpdateCommandUi(ids::kShowDem, ui));
        EXPECT_EQ(ui.checked, shown == 1);
    }
    app.showdem = 5;  // a stored value that is neither 0 nor 1 turns the picture off
    // From 5 the command gives 1, the same result it gives from 0.
    ShowDemCommand(app, store);
    EXPECT_EQ(app.showdem, 1);
}

TEST(FrameCommands, ToolsSetTheirCursorsAndCheckMarks) {
    CRavok2App app;
    plat::CommandMap map;
    RegisterFrameCommandStates(map, app);
    // Reads a command's check state through the map's update handler; a handler that leaves
    // `checked` unset reads as unchecked.
    const auto checked = [&](int id) {
        plat::CommandUi ui;
        map.OnUpdateCommandUi(id, ui);
        return ui.checked.value_or(false);
    };
    EXPECT_EQ(app.toolCursor, ToolCursor::None) << "the framework's cursors until a tool is chosen";
    EXPECT_TRUE(checked(ids::kTileSelectTool));
    EXPECT_FALSE(checked(ids::kZoomTool));
    // Choosing zoom sets both the current tool and the tool cursor, while the arrow cursor is
    // Arrow.
    SelectZoomTool(app);
    EXPECT_EQ(app.currentTool, kToolZoom);
    EXPECT_EQ(app.toolCursor, ToolCursor::Zoom);
    EXPECT_EQ(app.arrowCursor, ToolCursor::Arrow);
    EXPECT_FALSE(checked(ids::kTileSelectTool));
    EXPECT_TRUE(checked(ids::kZoomTool));
    // Going back to tile select sets the tool cursor to Arrow, not None, so once a tool has been
    // chosen the framework's cursors do not come back.
    SelectTileTool(app);
    EXPECT_EQ(app.currentTool, kToolTileSelect);
    EXPECT_EQ(app.toolCursor, ToolCursor::Arrow);
    EXPECT_TRUE(checked(ids::kTileSelectTool));
}

// FindHelpPage looks for ravok.htm in the start folder first, then in the program's folder, and
// gives an empty path when neither has it.
TEST(FrameCommands, HelpPageFromTheStartFolderElseBesideTheProgram) {
    terrain_test::TempFolder start("helpstart"), program("helpprog");
    EXPECT_TRUE(FindHelpPage(start.path(), program.path()).empty());
    std::ofstream(program.path() / "ravok.htm") << "<html></html>";
    EXPECT_EQ(FindHelpPage(start.path(), program.path()), program.path() / "ravok.htm");
    // An empty start folder goes straight to the program's folder.
    EXPECT_EQ(FindHelpPage({}, program.path()), program.path() / "ravok.htm");
    std::ofstream(start.path() / "ravok.htm") << "<html></html>";
    // With the page in both folders, the start folder's copy wins.
    EXPECT_EQ(FindHelpPage(start.path(), program.path()), start.path() / "ravok.htm");
}

}  // namespace
