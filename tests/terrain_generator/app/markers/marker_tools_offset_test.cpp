#include "terrain_generator/app/markers/marker_tools_offset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "editor/model/markers/marker_list.h"
#include "platform/prompts.h"
#include "platform/text.h"
#include "terrain_generator/app/markers/marker_tools.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/input/geodesy/grid_datum_shift.h"
#include "tests/terrain_generator/app/markers/marker_tools_test_support.h"

namespace ravok {
namespace {

using namespace marker_test;
namespace fs = std::filesystem;

// Any prompt message the script does not expect is reported as a test failure.
plat::ScriptedPrompter Prompter() {
    return plat::ScriptedPrompter([](const std::string& m) { ADD_FAILURE() << m; });
}

// Runs Offset Markers with the dialog confirmed as `dialog` (nullptr: cancelled), the
// source and the destination chosen.
void RunOffset(const CRavok2App& app, plat::ScriptedPrompter& prompter,
               const MarkerOffsetDialogData* dialog, MarkerOffsetDialogData* shown = nullptr) {
    // The callback copies what the command offered into *shown before overwriting it. Returning
    // false is how a cancelled dialog is modelled.
    OffsetMarkersCommand(app, prompter, [&](MarkerOffsetDialogData& data) {
        if (shown) *shown = data;
        if (!dialog) return false;
        data = *dialog;
        return true;
    });
}

// Both lists are sorted because directory iteration order is unspecified. An exact match catches
// leftover temporary or backup files.
void ExpectOnly(const Folder& folder, std::vector<std::string> names) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(found, names);
}

TEST(OffsetMarkers, AsksInOrderAndRewritesEveryMarkerKeepingTheOldFileAsBackup) {
    Folder folder("ask");
    fs::create_directories(folder / "Train Simulator/Routes/Demo");
    const fs::path source = folder / "Train Simulator/Routes/Demo/Demo.mkr";
    const fs::path destination = folder / "Train Simulator/Routes/Demo/Out.mkr";
    // The source has a blank line after the signature, a quoted name with a blank in it and a bare
    // name.
    WriteBytes(source, MstsText("SIMISA@@@@@@@@@@JINX0I0t______\r\n\r\n"
                                "Marker ( -105.25 40.5 \"Big Rock\" 2 )\r\n"
                                "Marker ( -1.5 52.25 Depot 1 )\r\n"));
    const Bytes old = MstsText("old destination");
    WriteBytes(destination, old);

    CRavok2App app;
    app.mstsPath = (folder / "Train Simulator").string();
    plat::ScriptedPrompter prompter = Prompter();
    prompter.ExpectOpen({source.string()});
    prompter.ExpectSave(destination.string());
    prompter.ExpectMessage(plat::Answer::Ok);
    MarkerOffsetDialogData shown;
    const MarkerOffsetDialogData confirmed;  // WGS84, both offsets "0"
    RunOffset(app, prompter, &confirmed, &shown);

    // The app has no offsets set here, so the dialog must offer plain "0".
    EXPECT_EQ(shown.eastText, "0") << "never \"-0\" for an unset offset";
    EXPECT_EQ(shown.northText, "0");
    EXPECT_EQ(shown.datumIndex, 0);

    ASSERT_EQ(prompter.shown().size(), 3u);
    const plat::OpenFileRequest& open = *prompter.shown()[0].open;
    EXPECT_EQ(open.title, "Select Source MSTS Marker File");
    EXPECT_EQ(open.defaultExtension, "MKR");
    ASSERT_EQ(open.filters.size(), 1u);
    EXPECT_EQ(open.filters[0].label, "MSTS Marker File");
    EXPECT_EQ(open.filters[0].patterns, "*.MKR");
    EXPECT_TRUE(open.mustExist);
    // The open chooser starts in the Routes folder under the app's mstsPath.
    EXPECT_EQ(open.initialFolder, (folder / "Train Simulator/Routes").string())
        << "the routes folder in the case it was copied with";
    const plat::SaveFileRequest& save = *prompter.shown()[1].save;
    EXPECT_EQ(save.title, "Select Destination MSTS Marker File");
    EXPECT_EQ(save.defaultExtension, "MKR");
    EXPECT_EQ(save.initialFolder, (folder / "Train Simulator/Routes/Demo/").string());
    // No overwrite question is asked: an existing destination is kept as a backup instead.
    EXPECT_FALSE(save.askOverwrite);
    EXPECT_EQ(prompter.MessageTexts(), std::vector<std::string>{"2 waypoints offset."});

    // Each coordinate is written with six decimals, and the closing parenthesis follows two
    // blanks.
    const Bytes expected =
        NewMarkerFile() + Le(u"Marker ( -105.250000 40.500000 \"Big Rock\" 2  )\r\n"
                             u"Marker ( -1.500000 52.250000 Depot 1  )\r\n");
    const Bytes written = ReadBytes(destination);
    EXPECT_EQ(written, expected) << Show(written);
    // The encoding itself, spelt out once: BOM, 'S', the lone LF, CR LF at the end.
    ASSERT_GE(written.size(), 66u);
    EXPECT_EQ((Bytes{written[0], written[1], written[2], written[3]}), (Bytes{0xFF, 0xFE, 'S', 0}));
    // Units 1 to 30 hold the 30-character signature, so bytes 62-63 are its lone LF and bytes
    // 64-65 are the 'M' of the first marker. The source's blank line and its CR are not carried
    // over.
    EXPECT_EQ((Bytes{written[62], written[63], written[64], written[65]}),
              (Bytes{'\n', 0, 'M', 0}));
    EXPECT_EQ((Bytes(written.end() - 4, written.end())), (Bytes{'\r', 0, '\n', 0}));
    EXPECT_EQ(ReadBytes(destination.string() + ".ravok.bak"), old);
    // The temporary file used for writing must be gone after a successful run.
    EXPECT_FALSE(fs::exists(destination.parent_path() / "ravoktempaaa.mkr"));
}

TEST(OffsetMarkers, WritesTheShiftedMarkersOfEachSource) {
    struct Case {
        const char* what;
        const char* records;  // after the signature line
        MarkerOffsetDialogData dialog;
        std::u16string lines;
        int count;
    };
    // In the first case the east offset is added to the longitude (-105.25 + 0.001 = -105.249) and
    // the north offset to the latitude (40.5 - 0.002 = 40.498).
    const Case cases[] = {
        {"the dialog's offsets are added",
         "Marker ( -105.25 40.5 \"Big Rock\" 2 )\r\n",
         {"0.001", "-0.002", 0},
         u"Marker ( -105.249000 40.498000 \"Big Rock\" 2  )\r\n",
         1},
        {"offset text that is no number counts as 0",
         "Marker ( -105.25 40.5 \"a\" 2 )\r\n",
         {"east", "", 0},
         u"Marker ( -105.250000 40.500000 \"a\" 2  )\r\n",
         1},
        {"markers inside another block are not markers of the file",
         "Folder ( Marker ( -105.25 40.5 \"x\" 2 ) )\r\n",
         {},
         u"",
         0},
        {"keywords in any case; each name keeps its case and its quoting",
         "MARKER ( 1 2 Depot 1 )\r\nmarker(3 4 \"Yard\" 7)\r\n",
         {},
         u"Marker ( 1.000000 2.000000 Depot 1  )\r\n"
         u"Marker ( 3.000000 4.000000 \"Yard\" 7  )\r\n",
         2},
        {"names outside Latin-1 are written back unchanged",
         "Marker ( 139.7671 35.6812 \"東京駅 Ω\" 2 )\r\n",
         {},
         u"Marker ( 139.767100 35.681200 \"東京駅 Ω\" 2  )\r\n",
         1},
        {"a fourth value with blanks or parentheses stays one value",
         "Marker ( 1 2 \"n\" \"a (b\" )\r\n",
         {},
         u"Marker ( 1.000000 2.000000 \"n\" \"a (b\"  )\r\n",
         1},
        {"an unterminated last block still counts",
         "Marker ( 1 2 \"a\" 2 )\r\nMarker ( 3 4 \"b\" 2",
         {},
         u"Marker ( 1.000000 2.000000 \"a\" 2  )\r\nMarker ( 3.000000 4.000000 \"b\" 2  )\r\n",
         2},
        {"southern and eastern positions keep their signs",
         "Marker ( 151.2 -33.9 \"Sydney\" 2 )\r\n",
         {"-0.5", "0.5", 0},
         u"Marker ( 150.700000 -33.400000 \"Sydney\" 2  )\r\n",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder("cases");
        const fs::path source = folder / "in.mkr";
        WriteBytes(source, MstsText(std::string("SIMISA@@@@@@@@@@JINX0I0t______\r\n") + c.records));
        CRavok2App app;
        plat::ScriptedPrompter prompter = Prompter();
        prompter.ExpectOpen({source.string()});
        // The file is read back as out.MKR because the chooser supplies the extension.
        prompter.ExpectSave((folder / "out").string());  // the chooser adds ".MKR"
        prompter.ExpectMessage(plat::Answer::Ok);
        RunOffset(app, prompter, &c.dialog);

        EXPECT_EQ(prompter.MessageTexts(),
                  std::vector<std::string>{std::to_string(c.count) + " waypoints offset."});
        const Bytes written = ReadBytes(folder / "out.MKR");
        EXPECT_EQ(written, NewMarkerFile() + Le(c.lines)) << Show(written);
        // No backup appears, since out.MKR did not exist before the run.
        ExpectOnly(folder, {"in.mkr", "out.MKR"});
    }
}

// A marker file as a route builder writes one: bare names in their own case, quoted
// names with blanks and capitals. Moved by nothing, every name comes back as it was, and
// the file written is one the tool itself and the editor read as they read the original.
TEST(OffsetMarkers, ZeroOffsetsKeepEveryNameAsItWasWritten) {
    Folder folder("names");
    const fs::path source = folder / "in.mkr";
    // The source mixes a tab and missing blanks around the parentheses with UTF-8 names; the
    // expected lines hold those names as UTF-16 ü and Ä.
    WriteBytes(source, MstsText("SIMISA@@@@@@@@@@JINX0I0t______\r\n\r\n"
                                "Marker ( 8.59 46.63 Piz_Demo 2 )\r\n"
                                "Marker\t(8.6 46.64 \"Alp Gr\xC3\xBCm\" 2)\r\n"
                                "Marker ( 8.61 46.65 \"ANDERMATT\" 2 )\r\n"
                                "Marker ( 8.62 46.66 Hospental_\xC3\x84ussere 2 )\r\n"
                                "Marker ( 8.63 46.67 \"\" 2 )\r\n"));
    const Bytes expected =
        NewMarkerFile() + Le(u"Marker ( 8.590000 46.630000 Piz_Demo 2  )\r\n"
                             u"Marker ( 8.600000 46.640000 \"Alp Grüm\" 2  )\r\n"
                             u"Marker ( 8.610000 46.650000 \"ANDERMATT\" 2  )\r\n"
                             u"Marker ( 8.620000 46.660000 Hospental_Äussere 2  )\r\n"
                             u"Marker ( 8.630000 46.670000 \"\" 2  )\r\n");
    ASSERT_EQ(OffsetMarkerFile(source, folder / "once.mkr", MarkerShift{}).count, 5);
    const Bytes once = ReadBytes(folder / "once.mkr");
    EXPECT_EQ(once, expected) << Show(once);

    // Read back by the tool itself: nothing changes any more.
    ASSERT_EQ(OffsetMarkerFile(folder / "once.mkr", folder / "twice.mkr", MarkerShift{}).count, 5);
    EXPECT_EQ(ReadBytes(folder / "twice.mkr"), once);

    // The editor finds the same names in the original and in the file written.
    tilvane::CMarkerList original, written;
    ASSERT_EQ(original.Load(source), 1);
    ASSERT_EQ(written.Load(folder / "once.mkr"), 1);
    std::vector<std::string> names, writtenNames;
    for (const tilvane::MapMarker& m : original.markers) names.push_back(m.name);
    for (const tilvane::MapMarker& m : written.markers) writtenNames.push_back(m.name);
    // The editor's list cuts a name at its first blank and keeps quotes, so "Alp Grüm" reads as
    // "\"Alp". The check is that the written file gives the same names, not whole ones.
    EXPECT_EQ(names, (std::vector<std::string>{"Piz_Demo", "\"Alp", "\"ANDERMATT\"",
                                               "Hospental_\xC3\x84ussere", "\"\""}));
    EXPECT_EQ(writtenNames, names);
}

// Source and destination are the same file. The backup then holds the original and replaces the
// earlier backup.
TEST(OffsetMarkers, ReplacesTheSourceItselfAndAnyEarlierBackup) {
    Folder folder("same");
    const fs::path file = folder / "route.mkr";
    const Bytes original = MstsText("SIMISA@@@@@@@@@@JINX0I0t______\r\nMarker ( 5 6 \"a\" 2 )\r\n");
    WriteBytes(file, original);
    WriteBytes(folder / "route.mkr.ravok.bak", MstsText("an earlier backup"));

    CRavok2App app;
    plat::ScriptedPrompter prompter = Prompter();
    prompter.ExpectOpen({file.string()});
    prompter.ExpectSave(file.string());
    prompter.ExpectMessage(plat::Answer::Ok);
    const MarkerOffsetDialogData dialog{"0", "0", 0};
    RunOffset(app, prompter, &dialog);

    EXPECT_EQ(prompter.MessageTexts(), std::vector<std::string>{"1 waypoints offset."});
    EXPECT_EQ(ReadBytes(file), NewMarkerFile() + Le(u"Marker ( 5.000000 6.000000 \"a\" 2  )\r\n"));
    EXPECT_EQ(ReadBytes(folder / "route.mkr.ravok.bak"), original) << "replaced without asking";
    ExpectOnly(folder, {"route.mkr", "route.mkr.ravok.bak"});
}

// The destination is given the name used for the temporary file. The user's file must still end up
// in the backup, and the new markers in its place.
TEST(OffsetMarkers, ADestinationNamedLikeTheTemporaryFileIsBackedUpNotOverwritten) {
    Folder folder("tempname");
    const fs::path source = folder / "in.mkr";
    WriteBytes(source, MstsText("SIMISA@@@@@@@@@@JINX0I0t______\r\nMarker ( 5 6 \"a\" 2 )\r\n"));
    const Bytes old = MstsText("user's own file");
    WriteBytes(folder / "ravoktempaaa.mkr", old);

    const OffsetMarkersResult result =
        OffsetMarkerFile(source, folder / "ravoktempaaa.mkr", MarkerShift{});
    EXPECT_EQ(result.status, OffsetMarkersResult::Status::Written);
    EXPECT_EQ(ReadBytes(folder / "ravoktempaaa.mkr"),
              NewMarkerFile() + Le(u"Marker ( 5.000000 6.000000 \"a\" 2  )\r\n"));
    EXPECT_EQ(ReadBytes(folder / "ravoktempaaa.mkr.ravok.bak"), old);
    ExpectOnly(folder, {"in.mkr", "ravoktempaaa.mkr", "ravoktempaaa.mkr.ravok.bak"});
}

// Each failure must leave the destination exactly as it was and must leave behind only the files
// listed.
TEST(OffsetMarkers, FailuresLeaveTheDestinationAsItWas) {
    const std::string records = "SIMISA@@@@@@@@@@JINX0I0t______\r\nMarker ( 5 6 \"a\" 2 )\r\n";
    const Bytes newFile = NewMarkerFile() + Le(u"Marker ( 5.000000 6.000000 \"a\" 2  )\r\n");
    const Bytes old = MstsText("old destination");
    enum class Path {
        SourceNotUnicode,
        SourceMissing,
        NoDestinationFolder,
        BackupBlocked,
        BackupNameTooLong,
    };
    struct Case {
        const char* what;
        Path path;
        const char* message;
    };
    const Case cases[] = {
        {"a source that is not MSTS Unicode text", Path::SourceNotUnicode, "0 waypoints offset."},
        {"a source that is gone", Path::SourceMissing, "0 waypoints offset."},
        {"a destination folder that does not exist", Path::NoDestinationFolder,
         "An error occured creating marker file."},
        {"a backup that cannot be made", Path::BackupBlocked,
         "An error occured creating marker file."},
        {"a backup name too long for the file system", Path::BackupNameTooLong,
         "An error occured creating marker file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder("fail");
        fs::path source = folder / "in.mkr";
        fs::path destination = folder / "out.mkr";
        std::vector<std::string> left = {"in.mkr", "out.mkr"};
        switch (c.path) {
        case Path::SourceNotUnicode:
            // Written as plain 8-bit text rather than MSTS UTF-16. It yields no markers, and
            // nothing is written.
            WriteText(source, records);
            break;
        case Path::SourceMissing:
            left = {"out.mkr"};
            break;
        case Path::NoDestinationFolder:
            WriteBytes(source, MstsText(records));
            destination = folder / "missing/out.mkr";
            left = {"in.mkr"};
            break;
        case Path::BackupBlocked:
            WriteBytes(source, MstsText(records));
            // A folder that has a child occupies the backup's name, so no backup can be made
            // there.
            fs::create_directories(folder / "out.mkr.ravok.bak/inside");
            left = {"in.mkr", "out.mkr", "out.mkr.ravok.bak", "ravoktempaaa.mkr"};
            break;
        case Path::BackupNameTooLong: {
            WriteBytes(source, MstsText(records));
            // 254 characters is a valid name, but with ".ravok.bak" added the backup name reaches
            // 264, past the 255 allowed for a file name on common file systems.
            const std::string longName = std::string(250, 'd') + ".mkr";
            destination = folder / longName;
            left = {"in.mkr", longName, "ravoktempaaa.mkr"};
            break;
        }
        }
        // Every case except the missing folder starts with an old destination that must survive
        // untouched.
        if (c.path != Path::NoDestinationFolder) WriteBytes(destination, old);

        CRavok2App app;
        plat::ScriptedPrompter prompter = Prompter();
        prompter.ExpectOpen({source.string()});
        prompter.ExpectSave(destination.string());
        prompter.ExpectMessage(plat::Answer::Ok);
        const MarkerOffsetDialogData dialog;
        RunOffset(app, prompter, &dialog);

        EXPECT_EQ(prompter.MessageTexts(), std::vector<std::string>{c.message});
        ExpectOnly(folder, left);
        if (c.path != Path::NoDestinationFolder) {
            EXPECT_EQ(ReadBytes(destination), old);
        }
        // When only the backup step fails, the temporary file with the new markers is left in
        // place.
        if (c.path == Path::BackupBlocked || c.path == Path::BackupNameTooLong) {
            EXPECT_EQ(ReadBytes(folder / "ravoktempaaa.mkr"), newFile)
                << "the new markers are kept";
        }
    }
}

TEST(OffsetMarkers, CancellingAnyStepWritesNothing) {
    Folder folder("cancel");
    const fs::path source = folder / "in.mkr";
    WriteBytes(source, MstsText("SIMISA@@@@@@@@@@JINX0I0t______\r\nMarker ( 5 6 \"a\" 2 )\r\n"));
    CRavok2App app;
    const MarkerOffsetDialogData dialog;
    // Step 0 cancels the dialog, step 1 the source chooser, step 2 the destination chooser. The
    // dialog is not a prompter prompt, so the number of prompts shown equals the step.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        plat::ScriptedPrompter prompter = Prompter();
        if (step == 1) prompter.ExpectCancel(plat::ScriptedPrompter::Kind::OpenFiles);
        if (step == 2) {
            prompter.ExpectOpen({source.string()});
            prompter.ExpectCancel(plat::ScriptedPrompter::Kind::SaveFile);
        }
        RunOffset(app, prompter, step == 0 ? nullptr : &dialog);
        EXPECT_EQ(prompter.shown().size(), std::size_t(step));
        EXPECT_EQ(prompter.remaining(), 0u);
        ExpectOnly(folder, {"in.mkr"});
    }
}

TEST(OffsetMarkers, DialogOpensWithTheNegatedOptionsOffsetsAndMapsItsDatumList) {
    CRavok2App app;
    // The dialog shows the negated options offsets: -0.001 becomes "0.001" and 0.25 becomes
    // "-0.25".
    app.longoffset = -0.001;
    app.latoffset = 0.25;
    const MarkerOffsetDialogData data = MarkerOffsetDialogFromApp(app);
    EXPECT_EQ(data.eastText, "0.001");
    EXPECT_EQ(data.northText, "-0.25");
    EXPECT_EQ(data.datumIndex, 0);

    const std::pair<int, int> rows[] = {{0, 118}, {1, 117}, {2, 77},   {3, 78},
                                        {4, 86},  {5, 118}, {-1, 118}, {1024, 118}};
    for (const auto& [index, row] : rows) EXPECT_EQ(MarkerDatumRow(index), row) << index;
    EXPECT_EQ(kMarkerDatumEntries[4], "OS GRID");
}

// Reference positions from PROJ's Molodensky (make_molodensky_reference.sh).
TEST(OffsetMarkers, ShiftedPositionsAgreeWithProj) {
    std::ifstream in(TEST_SOURCE_DIR "/molodensky_reference.txt");
    ASSERT_TRUE(in) << "molodensky_reference.txt";
    std::string line;
    int rows = 0;
    std::set<int> datums;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int datum = 0;
        double lat = 0, lon = 0, wantLat = 0, wantLon = 0;
        // Lines that do not parse as five numbers are skipped and are not counted as rows.
        if (!(fields >> datum >> lat >> lon >> wantLat >> wantLon)) continue;
        SCOPED_TRACE(line);
        ++rows;
        datums.insert(datum);

        double outLat = 0, outLon = 0, outH = 0;
        ShiftPointToWgs84(lat, lon, 0.0, outLat, outLon, outH, datum);
        EXPECT_NEAR(outLat, wantLat, 1e-9);
        EXPECT_NEAR(outLon, wantLon, 1e-9);

        // Through the dialog's list entry and the written file.
        int index = 0;
        while (index < 5 && MarkerDatumRow(index) != datum) ++index;
        ASSERT_LT(index, 5);
        Folder folder("proj");
        WriteBytes(folder / "in.mkr",
                   MstsText("SIMISA@@@@@@@@@@JINX0I0t______\r\n" +
                            plat::FormatC("Marker ( %.10g %.10g \"p\" 2 )\r\n", lon, lat)));
        MarkerShift shift;
        shift.datum = MarkerDatumRow(index);
        ASSERT_EQ(OffsetMarkerFile(folder / "in.mkr", folder / "out.mkr", shift).count, 1);
        const std::string text =
            plat::Utf16ToUtf8(plat::DecodeUtf16Le(ReadBytes(folder / "out.mkr"), true));
        double fileLon = 0, fileLat = 0;
        ASSERT_EQ(
            std::sscanf(text.c_str() + text.find("Marker"), "Marker ( %lf %lf", &fileLon, &fileLat),
            2);
        // The file holds six decimals, so rounding alone can be off by 5e-7; 6e-7 allows for that.
        EXPECT_NEAR(fileLat, wantLat, 6e-7) << "six decimals";
        EXPECT_NEAR(fileLon, wantLon, 6e-7);
    }
    // Every datum row the dialog offers must appear in the reference table at least once.
    EXPECT_EQ(datums, (std::set<int>{77, 78, 86, 117, 118}));
    EXPECT_GE(rows, 20);
}

}  // namespace
}  // namespace ravok
