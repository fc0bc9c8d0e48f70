/*
 * Checks the application state a new CTilvaneApp starts with, and that TheApp returns whichever
 * instance SetTheApp installed, falling back to a built-in instance when given null.
 */
#include "editor/app/state/tilvane_app.h"

#include <gtest/gtest.h>

namespace tilvane {
namespace {

TEST(TilvaneApp, StartsInTheTextureEditorOnStandardTiles) {
    const CTilvaneApp app;
    EXPECT_EQ(app.terrainSet, kTerrainSetStandard);
    EXPECT_EQ(app.editorMode, kEditorModeTexture);
    EXPECT_EQ(app.trackShapeChoice, -1);
    EXPECT_EQ(app.screenBitsPerPixel, 0);
    EXPECT_EQ(app.initialising, 0);
    EXPECT_EQ(app.document, nullptr);
    EXPECT_EQ(app.trackSectionCount, 0);
    EXPECT_EQ(app.trackShapeCount, 0);
    EXPECT_TRUE(app.globalTracks.trackSections.empty());
    EXPECT_FALSE(app.settings.Loaded());
    EXPECT_EQ(app.settings.colors[kColorBackground], 0xFFFFFFu);
}

TEST(TilvaneApp, TheAppIsTheInstalledApplication) {
    CTilvaneApp& builtIn = TheApp();
    CTilvaneApp mine;
    mine.terrainSet = kTerrainSetDistantMountain;
    // SetTheApp returns the instance it replaces, and nothing is installed before this, so null
    // comes back.
    EXPECT_EQ(SetTheApp(&mine), nullptr);
    EXPECT_EQ(&TheApp(), &mine);
    EXPECT_EQ(TheApp().terrainSet, kTerrainSetDistantMountain);

    CTilvaneApp other;
    EXPECT_EQ(SetTheApp(&other), &mine);
    EXPECT_EQ(SetTheApp(nullptr), &other);
    EXPECT_EQ(&TheApp(), &builtIn);  // back to the built-in defaults
}

}  // namespace
}  // namespace tilvane
