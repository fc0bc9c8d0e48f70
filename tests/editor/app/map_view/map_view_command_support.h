// A map view controller for the key, command and clipboard tests: the fakes of the mouse
// tests, a document that also has a patch clipboard and a free texture number, an
// in-memory system clipboard and scripted messages; tiles read by the editor's reader
// from fixture-written terrain files, "loaded" in memory with textures of one colour.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/app/map_view/map_view_controller.h"
#include "editor/model/selection/patch_selection.h"
#include "editor/model/terrain/terrain_tile.h"
#include "platform/clipboard.h"
#include "platform/prompts.h"
#include "tests/editor/app/edit_ops/route_edit_test_support.h"
#include "tests/editor/app/map_view/map_view_test_support.h"

#include "support/pillow_picture.h"

namespace map_view_command_test {

using namespace tilvane;

struct CommandDocument : map_view_test::FakeDocument {
    CPatchSelection patchClipboard;
    // The first number answered, then one more for each call (as the document, which
    // counts the records it made, answers); -1 for none at all.
    int freeNumber = 0;
    mutable int freeNumberCalls = 0;
    CPatchSelection* PatchClipboard() override { return &patchClipboard; }
    int FindFreeTextureNumber() const override {
        return freeNumber < 0 ? -1 : freeNumber + freeNumberCalls++;
    }
};

struct CommandRig {
    CTilvaneAppSettings settings;
    int editorMode = kEditorModeTexture;
    int terrainSet = kTerrainSetStandard;
    map_view_test::FakeWindow window;
    map_view_test::FakeFrame frame;
    CommandDocument doc;
    plat::MemoryClipboard clipboard;
    plat::ScriptedPrompter prompter{[](const std::string& m) { ADD_FAILURE() << m; }};
    std::vector<bool> busy;
    map_view_test::RecordingView other;
    CMapViewController view{MapViewAppState{settings, editorMode, terrainSet}, window, frame};

    CommandRig() {
        view.SetDocument(&doc);
        view.SetCommandPlatform({&clipboard, &prompter, [this](bool on) { busy.push_back(on); }});
        doc.views.AddObserver(&view);
        doc.views.AddObserver(&other);
        doc.ops.SetTrackNetwork(&doc.route.tracks);
    }

    // Standard tiles east of each other from tile x0, their patches using the textures
    // in turn; every texture is a picture of `side` pixels of its own colour.
    void AddTiles(int count, std::vector<std::string> textures, std::vector<int> pattern,
                  int x0 = 0, int side = 8) {
        doc.route.tiles.tiles.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            doc.route.tiles.tiles.push_back(route_edit_test::ReadTile(
                route_edit_test::FileLayout(16, textures, pattern), doc.textures, x0 + i, 0));
            CTerrainTile& t = doc.route.tiles.tiles.back();
            t.heights.assign(std::size_t(t.gridCount) * std::size_t(t.gridCount), 0);
            t.normals.assign(t.heights.size(), 0);
            route_edit_test::MarkLoaded(t);
        }
        for (std::size_t i = 0; i < textures.size(); ++i) {
            CTextureRecord* r = doc.textures.FindTexture(textures[i]);
            ASSERT_NE(r, nullptr);
            r->bitmap[0] = plat::PixelBuffer(side, side);
            r->bitmap[0].Fill(TextureColour(int(i)));
            r->status[0] = kTextureLoaded;
        }
        doc.extent = {x0, 0, x0 + count, 1};
        view.SetupTransform();
    }
    static plat::Colour TextureColour(int i) {
        return plat::Rgb(std::uint8_t(40 + 50 * i), std::uint8_t(200 - 30 * i), 90);
    }
    CTerrainTile& Tile(int i) { return doc.route.tiles.tiles[std::size_t(i)]; }
    // Selects the block of patches, columns c0..c1 and rows r0..r1 (from the north) of
    // the tiles laid east of each other.
    void SelectBlock(CPatchSelection& selection, int c0, int r0, int c1, int r1) {
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) selection.AddPatch(&Tile(c / 16), c % 16 + 16 * r);
    }
};

// Pictures as Pillow reads them, and a buffer's pixels in the same order.
using test_support::PillowPicture;
using test_support::PillowPython;
using test_support::ReadWithPillow;
using test_support::RgbBytes;

}  // namespace map_view_command_test
