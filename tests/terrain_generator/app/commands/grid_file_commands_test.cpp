// Save As and Merge DEM: what they ask, what they remember, the files they write and
// read, and the grid and messages they leave.
#include "terrain_generator/app/commands/grid_file_commands.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "platform/settings/settings_store.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/elevation_file_open.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"
#include "terrain_generator/input/file_open/rvk_file.h"
#include "terrain_generator/input/grid/grid_merge.h"
#include "terrain_generator/input/grid/terrain_document.h"
#include "tests/terrain_generator/app/tile_writing/terrain_file_builder.h"
#include "tests/terrain_generator/app/tile_writing/tile_writer_test_support.h"
#include "tools/fixtures/elevation/elevation_fixtures.h"

namespace {

using namespace ravok;
namespace fs = std::filesystem;

// One app, document, in-memory store and scripted prompter shared by the commands under test.
// Every dialog answer a test expects must be queued on the prompter before the command runs.
struct Fixture {
    terrain_test::TempFolder dir{"gridfile"};
    // A prompt that was not expected, or that does not match what was queued, reaches this
    // callback and fails the test.
    plat::ScriptedPrompter prompter{[](const std::string& m) { ADD_FAILURE() << m; }};
    plat::MemorySettingsStore store;
    CRavok2App app;
    CRavok2Doc doc{prompter};
    int repaints = 0;
    // The hooks count repaints and give the folder the save dialog opens in when no dempath is
    // remembered; SaveAsThenOpen checks that folder.
    CGridFileCommands commands{
        app, doc, store,
        GridFileHooks{[this] { ++repaints; }, [this] { return dir.path().string(); }}};
    plat::CommandMap map;

    Fixture() {
        commands.Register(map);
        // The real RVK reader behind the document's load entry.
        doc.SetFileLoader([](CRavok2Doc& d, const std::string& path) {
            // A read counts as Loaded only when ReadRvkFile returns 1; any other result is Failed
            // and never Cancelled.
            const auto status = d.statusWindows().OpenStatus(kStatusBeginning);
            return ReadRvkFile(path, d, *status, {}) == 1 ? LoadOutcome::Loaded
                                                          : LoadOutcome::Failed;
        });
    }
    bool Enabled(int id) {
        plat::CommandUi ui;
        // EXPECT_TRUE fails the test when the map has no update handler for the id.
        EXPECT_TRUE(map.OnUpdateCommandUi(id, ui));
        return ui.enabled;
    }
    std::string StoredDempath() const {
        return ReadStringValue(store, kRavokKey, "dempath").value_or("<none>");
    }
    std::string WriteRvk(const std::string& name, const fixtures::RvkFields& fields) {
        const fs::path path = dir.path() / name;
        // Written in binary mode, so the fixture's bytes reach the file unchanged.
        std::ofstream(path, std::ios::binary) << fixtures::RvkBytes(fields);
        return path.string();
    }
};

// A geographic RVK grid of 1" cells: columns x rows from (west, south) arc-seconds.
fixtures::RvkFields GeoRvk(double west, double south, int columns, int rows, float base) {
    fixtures::RvkFields f;
    f.west = west;
    f.south = south;
    f.columns = columns;
    f.rows = rows;
    // Samples rise by one per cell from `base`. For example, GeoRvk(6, 0, 3, 3, 500) holds 500 to
    // 508.
    for (int i = 0; i < columns * rows; ++i) f.samples.push_back(base + float(i));
    return f;
}

TEST(GridFileCommands, EnabledOnlyWithALoadedGridAndNoRunGoingOn) {
    Fixture f;
    EXPECT_FALSE(f.Enabled(ids::kSaveAs));
    EXPECT_FALSE(f.Enabled(ids::kMergeDem));
    f.doc.grid().columns = 100;  // a load that failed to allocate its samples
    f.doc.grid().rows = 100;
    EXPECT_FALSE(f.Enabled(ids::kSaveAs));
    EXPECT_FALSE(f.Enabled(ids::kMergeDem));
    // A grid that has its samples enables both commands.
    f.doc.grid() = writer_test::MakeGrid(true, 0, 0, 1, 3, 3, [](double, double) { return 1.0; });
    EXPECT_TRUE(f.Enabled(ids::kSaveAs));
    EXPECT_TRUE(f.Enabled(ids::kMergeDem));
    {
        // While this scope lives, a run counts as going on and both commands report themselves
        // disabled.
        LongCommandScope run(f.app);
        EXPECT_FALSE(f.Enabled(ids::kSaveAs));
        EXPECT_FALSE(f.Enabled(ids::kMergeDem));
        f.map.OnCommand(ids::kSaveAs);  // already queued: does nothing, asks nothing
    }
    // Nothing was queued, so any prompt raised inside the scope would have failed the fixture.
    EXPECT_TRUE(f.prompter.shown().empty());
}

TEST(GridFileCommands, SaveAsThenOpenGivesTheSameGrid) {
    Fixture f;
    ElevationGrid& grid = f.doc.grid();
    // A fractional origin, a zone, the southern hemisphere, a reserved value and one empty cell
    // let the round trip cover every header field and the empty-cell marker, not only the samples.
    grid = writer_test::MakeGrid(false, 412345.5, 5123456.25, 30, 7, 5,
                                 [](double x, double y) { return 0.01 * x - 0.003 * y; });
    grid.utmZone = 33;
    grid.hemisphere = 'S';
    grid.reserved = 7;
    grid.At(3, 2) = kEmptyCell;
    fs::create_directories(f.dir.path() / "out");
    const std::string path = (f.dir.path() / "out" / "merged.RVK").string();
    // The chosen file lies in a subfolder, so the checks below show that dempath becomes that
    // file's folder, not the dialog's starting folder.
    f.prompter.ExpectSave(path);
    f.map.OnCommand(ids::kSaveAs);

    ASSERT_EQ(f.prompter.shown().size(), 1u);
    const plat::SaveFileRequest& asked = *f.prompter.shown()[0].save;
    EXPECT_EQ(asked.title, "Save DEM data");
    EXPECT_EQ(asked.defaultExtension, "RVK");
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0].label, "RAVOK RVK data");
    EXPECT_EQ(asked.filters[0].patterns, "*.RVK");
    EXPECT_EQ(asked.initialFolder, f.dir.path().string())
        << "no folder remembered: the current one";
    EXPECT_TRUE(asked.askOverwrite);
    // The remembered folder keeps a trailing "/".
    const std::string folder = (f.dir.path() / "out").string() + "/";
    EXPECT_EQ(f.app.dempath, folder);
    EXPECT_EQ(f.StoredDempath(), folder);

    plat::ScriptedPrompter quiet;
    // A second document with its own prompter reads the file back. Nothing is queued on `quiet`,
    // so a message during the open fails the check at the end.
    CRavok2Doc reopened(quiet);
    reopened.SetFileLoader([](CRavok2Doc& d, const std::string& p) {
        const auto status = d.statusWindows().OpenStatus(kStatusBeginning);
        return ReadRvkFile(p, d, *status, {}) == 1 ? LoadOutcome::Loaded : LoadOutcome::Failed;
    });
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    const ElevationGrid& back = reopened.grid();
    EXPECT_EQ(back.samples, grid.samples);
    EXPECT_EQ(back.columns, grid.columns);
    EXPECT_EQ(back.rows, grid.rows);
    EXPECT_DOUBLE_EQ(back.west, grid.west);
    EXPECT_DOUBLE_EQ(back.south, grid.south);
    EXPECT_DOUBLE_EQ(back.east, grid.east);
    EXPECT_DOUBLE_EQ(back.north, grid.north);
    EXPECT_DOUBLE_EQ(back.spacing, grid.spacing);
    EXPECT_EQ(back.utmZone, 33);
    EXPECT_EQ(back.hemisphere, 'S');
    EXPECT_EQ(back.isGeographic, 0);
    EXPECT_EQ(back.reserved, 7);
    EXPECT_FLOAT_EQ(back.maxElevation, grid.maxElevation);
    EXPECT_FLOAT_EQ(back.minElevation, grid.minElevation);
    EXPECT_TRUE(quiet.shown().empty());
}

TEST(GridFileCommands, SaveThatCannotWriteSaysSoAndCancelChangesNothing) {
    Fixture f;
    f.doc.grid() = writer_test::MakeGrid(true, 0, 0, 1, 3, 3, [](double, double) { return 1.0; });
    f.app.dempath = "/remembered/";

    // When the save dialog is cancelled, the remembered folder is still what the dialog was given.
    // Neither the app's dempath nor the store changes.
    f.prompter.ExpectCancel(plat::ScriptedPrompter::Kind::SaveFile);
    f.map.OnCommand(ids::kSaveAs);
    EXPECT_EQ(f.app.dempath, "/remembered/");
    EXPECT_EQ(f.StoredDempath(), "<none>");
    EXPECT_EQ(f.prompter.shown().back().save->initialFolder, "/remembered/");

    // The folder "missing" does not exist, so the write must fail after the dialog has been
    // answered.
    const std::string path = (f.dir.path() / "missing" / "x.rvk").string();
    f.prompter.ExpectSave(path);
    f.prompter.ExpectMessage(plat::Answer::Ok);
    f.map.OnCommand(ids::kSaveAs);
    // A failed write shows a single "Error Saving File" message, answered Ok, and leaves no file
    // behind.
    EXPECT_EQ(f.prompter.MessageTexts(), std::vector<std::string>{"Error Saving File"});
    EXPECT_EQ(f.app.dempath, (f.dir.path() / "missing").string() + "/")
        << "the folder is remembered first";
    EXPECT_FALSE(fs::exists(path));
}

TEST(GridFileCommands, MergeReadsEveryFileAndReportsTheRefusedOneOnce) {
    Fixture f;
    // a is geographic, 4 by 3 from (0, 0) with samples 100 to 111. b is in UTM zone 32, which the
    // reader refuses to join to a geographic grid. c is geographic, 3 by 3 from 6" east with
    // samples 500 to 508.
    const std::string a = f.WriteRvk("a.rvk", GeoRvk(0, 0, 4, 3, 100));
    fixtures::RvkFields utm = GeoRvk(500000, 5000000, 2, 2, 0);
    utm.isGeographic = 0;
    utm.utmZone = 32;
    const std::string b = f.WriteRvk("b.rvk", utm);
    const std::string c = f.WriteRvk("c.rvk", GeoRvk(6, 0, 3, 3, 500));
    ASSERT_TRUE(f.doc.OnOpenDocument(a));
    ASSERT_EQ(f.doc.grid().columns, 4);

    // Both files are picked in one dialog. The refused file costs two messages, and reading goes
    // on to c afterwards.
    f.prompter.ExpectOpen({b, c});
    f.prompter.ExpectMessage(plat::Answer::Ok);  // the reader's refusal
    f.prompter.ExpectMessage(plat::Answer::Ok);  // "Merging DEM data failed"
    f.map.OnCommand(ids::kMergeDem);

    const plat::OpenFileRequest& asked = *f.prompter.shown()[0].open;
    EXPECT_EQ(asked.title, "Merge DEM data");
    EXPECT_EQ(asked.defaultExtension, "DEM");
    EXPECT_TRUE(asked.multiSelect);
    const auto filters = plat::ParseFilterList(
        "Any valid DEM data|*.XYZ;*.DEM;*.RVK;*.sdts.tar.gz;*.sdts.tar;*.tif;*.hgt|MICRODEM XYZ "
        "data|*.XYZ|MICRODEM or ASCII DEM data|*.DEM|NED Geotiff data|*.TIF|RAVOK RVK data|*.RVK|"
        "SRTM HGT data|*.hgt|SDTS DEM data|*.sdts.tar.gz;*.sdts.tar||");
    ASSERT_EQ(asked.filters.size(), filters.size());
    for (std::size_t i = 0; i < filters.size(); ++i) {
        EXPECT_EQ(asked.filters[i].label, filters[i].label);
        EXPECT_EQ(asked.filters[i].patterns, filters[i].patterns);
    }
    EXPECT_EQ(f.prompter.MessageTexts(),
              (std::vector<std::string>{
                  "UTM coordinate DEM cannot be merged with geographic coordinates.",
                  "Merging DEM data failed"}));
    // The merge spans 0" to 8", so nine 1" columns. Columns 0 to 3 come from a, columns 4 and 5
    // stay empty, and columns 6 to 8 come from c, whose last sample 508 is the new maximum.
    const ElevationGrid& g = f.doc.grid();
    EXPECT_EQ(g.columns, 9) << "a and c merged, b refused";
    EXPECT_EQ(g.rows, 3);
    EXPECT_FLOAT_EQ(g.At(0, 0), 100);
    EXPECT_FLOAT_EQ(g.At(6, 0), 500);
    EXPECT_FLOAT_EQ(g.At(5, 0), kEmptyCell);
    EXPECT_FLOAT_EQ(g.maxElevation, 508);
    // The merge mode is reset once the merge is done, and the view is repainted once however many
    // files were picked.
    EXPECT_EQ(g.mergeMode, 0);
    EXPECT_EQ(f.repaints, 1);
    // dempath becomes the folder of the merged files, in the app and in the store alike.
    EXPECT_EQ(f.app.dempath, f.dir.path().string() + "/");
    EXPECT_EQ(f.StoredDempath(), f.app.dempath);
}

TEST(GridFileCommands, MergeEndsAtADeclinedHeightUnitAndAlwaysRedraws) {
    // For each case: what the loader returns for each file, how many files it is called for, and
    // how many "Merging DEM data failed" messages follow.
    struct Case {
        std::vector<LoadOutcome> outcomes;  // of the files in turn
        std::size_t filesRead;
        std::size_t failures;
    } cases[] = {
        {{LoadOutcome::Loaded, LoadOutcome::Cancelled, LoadOutcome::Loaded}, 2, 0},
        {{LoadOutcome::Failed, LoadOutcome::Failed}, 2, 2},
        {{LoadOutcome::Cancelled, LoadOutcome::Loaded}, 1, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.doc.grid() =
            writer_test::MakeGrid(true, 0, 0, 1, 3, 3, [](double, double) { return 1.0; });
        std::vector<std::string> files, read;
        std::vector<int> modes;
        for (std::size_t i = 0; i < c.outcomes.size(); ++i)
            files.push_back(
                (f.dir.path() / std::string("f").append(std::to_string(i)).append(".xyz"))
                    .string());
        // The loader records the grid's merge mode at every call and returns the scripted outcome
        // for that file.
        f.doc.SetFileLoader([&](CRavok2Doc& d, const std::string& path) {
            modes.push_back(d.grid().mergeMode);
            read.push_back(path);
            return c.outcomes[read.size() - 1];
        });
        f.prompter.ExpectOpen(files);
        for (std::size_t i = 0; i < c.failures; ++i) f.prompter.ExpectMessage(plat::Answer::Ok);
        f.map.OnCommand(ids::kMergeDem);
        // Reading stops at the first Cancelled: in the first case the third file is never read.
        // Failed reports a message and goes on.
        EXPECT_EQ(read.size(), c.filesRead);
        // Every read happens with merge mode 1, and afterwards the mode is back to 0.
        EXPECT_EQ(modes, std::vector<int>(c.filesRead, 1));
        EXPECT_EQ(f.prompter.MessageTexts(),
                  std::vector<std::string>(c.failures, "Merging DEM data failed"));
        EXPECT_EQ(f.doc.grid().mergeMode, 0);
        // The view is repainted once even when every file failed or the merge stopped early.
        EXPECT_EQ(f.repaints, 1);
    }

    // Cancelling the chooser leaves everything as it was, without a redraw.
    Fixture f;
    f.doc.grid() = writer_test::MakeGrid(true, 0, 0, 1, 3, 3, [](double, double) { return 1.0; });
    f.prompter.ExpectCancel(plat::ScriptedPrompter::Kind::OpenFiles);
    f.map.OnCommand(ids::kMergeDem);
    // Cancelling the chooser leaves the merge mode unchanged and the store unwritten.
    EXPECT_EQ(f.repaints, 0);
    EXPECT_EQ(f.doc.grid().mergeMode, 0);
    EXPECT_EQ(f.StoredDempath(), "<none>");
}

}  // namespace

namespace {

// A merge that read a file leaves the grid modified (a refused one does not); before the
// grid goes, a modified grid asks to be saved as RVK: Yes saves through Save As, No lets
// it go, Cancel keeps it, and a Save As that did not happen keeps it too.
TEST(GridFileCommands, AMergedGridIsModifiedAndAsksToBeSavedBeforeItGoes) {
    constexpr char kSaveMergedGrid[] =
        "The merged DEM has not been saved.\nSave it as an RVK file?";
    // NotAsked: no save dialog is shown. Chosen: a writable path is picked. Cancelled: the dialog
    // is dismissed. Unwritable: a path in a missing folder is picked.
    enum class Save { NotAsked, Chosen, Cancelled, Unwritable };
    struct Case {
        const char* what;
        bool mergeRead;  // the merged file was read (else refused)
        plat::Answer answer;
        Save save;
        // mayGoOn is SaveModified's result, which tells the caller whether the grid may be let go.
        bool mayGoOn;
        bool modifiedAfter;
    };
    const Case cases[] = {
        {"a refused merge leaves the grid as it was", false, plat::Answer::Ok, Save::NotAsked, true,
         false},
        {"yes, saved", true, plat::Answer::Yes, Save::Chosen, true, false},
        {"yes, Save As cancelled", true, plat::Answer::Yes, Save::Cancelled, false, true},
        {"yes, the file cannot be written", true, plat::Answer::Yes, Save::Unwritable, false, true},
        {"no", true, plat::Answer::No, Save::NotAsked, true, true},
        {"cancel", true, plat::Answer::Cancel, Save::NotAsked, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        std::vector<bool> reported;
        // The listener receives every change of the modified flag, in order.
        f.doc.SetModifiedListener([&](bool m) { reported.push_back(m); });
        const std::string a = f.WriteRvk("a.rvk", GeoRvk(0, 0, 4, 3, 100));
        fixtures::RvkFields other = GeoRvk(6, 0, 3, 3, 500);
        // A non-geographic b is refused against the geographic a, so the merge reads nothing and
        // leaves the grid unmodified.
        if (!c.mergeRead) other.isGeographic = 0;
        const std::string b = f.WriteRvk("b.rvk", other);
        ASSERT_TRUE(f.doc.OnOpenDocument(a));
        EXPECT_FALSE(f.doc.IsModified());
        f.prompter.ExpectOpen({b});
        if (!c.mergeRead) {
            f.prompter.ExpectMessage(plat::Answer::Ok);  // the reader's refusal
            f.prompter.ExpectMessage(plat::Answer::Ok);  // "Merging DEM data failed"
        }
        f.map.OnCommand(ids::kMergeDem);
        EXPECT_EQ(f.doc.IsModified(), c.mergeRead);
        // Messages shown up to here are counted, so only the ones SaveModified raises are compared
        // below.
        const std::size_t before = f.prompter.MessageTexts().size();

        const fs::path saved =
            f.dir.path() / (c.save == Save::Unwritable ? "no/such/x.rvk" : "merged.rvk");
        // The question is asked only for a modified grid. After a refused merge, SaveModified goes
        // on with no prompt at all.
        if (c.mergeRead) f.prompter.ExpectMessage(c.answer);
        if (c.save == Save::Chosen || c.save == Save::Unwritable)
            f.prompter.ExpectSave(saved.string());
        if (c.save == Save::Cancelled)
            f.prompter.ExpectCancel(plat::ScriptedPrompter::Kind::SaveFile);
        if (c.save == Save::Unwritable) f.prompter.ExpectMessage(plat::Answer::Ok);
        // Only a refused merge, Yes with a successful save, or No give true. Cancel and a Save As
        // that did not write give false.
        EXPECT_EQ(f.commands.SaveModified(), c.mayGoOn);
        const std::vector<std::string> texts = f.prompter.MessageTexts();
        std::vector<std::string> asked(texts.begin() + long(before), texts.end());
        std::vector<std::string> expected;
        if (c.mergeRead) expected.push_back(kSaveMergedGrid);
        if (c.save == Save::Unwritable) expected.push_back("Error Saving File");
        EXPECT_EQ(asked, expected);
        EXPECT_EQ(fs::exists(saved), c.save == Save::Chosen);
        EXPECT_EQ(f.doc.IsModified(), c.modifiedAfter);
        // Every queued answer must have been used, so no expected prompt was skipped.
        EXPECT_EQ(f.prompter.remaining(), 0u);
        EXPECT_EQ(f.doc.grid().columns, c.mergeRead ? 9 : 4) << "the grid itself is never dropped";
        // The title follows every change: cleared by the open, set by the merge, cleared
        // by the save.
        if (c.mergeRead) {
            // The open's false comes first and the last report matches the final state, so the
            // title shows each change.
            ASSERT_GE(reported.size(), 2u);
            EXPECT_FALSE(reported.front());
            EXPECT_EQ(reported.back(), c.modifiedAfter);
        }
        // A new grid or an open starts unmodified.
        f.doc.OnNewDocument();
        // A new document starts unmodified even when the merged grid was kept unsaved.
        EXPECT_FALSE(f.doc.IsModified());
    }
}

}  // namespace
