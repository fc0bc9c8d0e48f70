/*
 * Runs the USAPhotoMaps marker command and the show-markers toggle end to end, against a temporary
 * folder, a memory settings store and a scripted prompter. Each run scripts the prompts in the
 * order the command shows them: the optional datum-offset question, the waypoint chooser, the
 * marker chooser and the closing message. The marker file is then compared byte for byte with the
 * UTF-16LE the support header builds. The waypoint table and its expected lines are shared by the
 * tests, so a change to the naming or the number format must be made in both.
 */
#include "terrain_generator/app/markers/marker_tools_waypoints.h"

#include <cstring>

#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "platform/settings/settings_store.h"
#include "terrain_generator/app/markers/marker_tools.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"
#include "tests/terrain_generator/app/markers/marker_tools_test_support.h"

namespace ravok {
namespace {

using namespace marker_test;
namespace fs = std::filesystem;

// Each message the scripted prompter reports through this callback becomes a non-fatal test
// failure carrying that text, so the test still goes on to its own checks.
plat::ScriptedPrompter Prompter() {
    return plat::ScriptedPrompter([](const std::string& m) { ADD_FAILURE() << m; });
}

// Every case of the waypoint table, and the marker lines they make with no offset.
const char kWaypoints[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<waypoints>\r\n"
    "<wpt lat=\"40.5\" lon=\"-105.25\"><cmt>Big Rock</cmt></wpt>\r\n"
    "<wpt lat=\"40.6\" lon=\"-105.3\"><cmt>Big Rock </cmt></wpt>\r\n"
    "<wpt lat=\"-33.9\" lon=\"151.2\"><cmt>Harbour (east)</cmt></wpt>\r\n"
    "<wpt lat=\"1\" lon=\"2\"><cmt>Two\r\nlines</cmt></wpt>\r\n"
    "<wpt lat=\"35.6812\" lon=\"139.7671\"><cmt>東京 Zürich</cmt></wpt>\r\n"
    "</waypoints>\r\n";
// Longitude comes before latitude, each with six decimals, then the name, a 2 and CR LF: lat 40.5,
// lon -105.25 gives -105.250000 40.500000. Blanks and each of CR and LF become underscores and
// parentheses become brackets, but the trailing blank of the second comment is kept.
const char16_t kLines[] =
    u"Marker ( -105.250000 40.500000 Big_Rock 2 ) \r\n"
    u"Marker ( -105.300000 40.600000 Big_Rock  2 ) \r\n"
    u"Marker ( 151.200000 -33.900000 Harbour_[east] 2 ) \r\n"
    u"Marker ( 2.000000 1.000000 Two__lines 2 ) \r\n"
    u"Marker ( 139.767100 35.681200 東京_Zürich 2 ) \r\n";

// The text of each message box, and every prompt (choosers included) in the order shown, so a test
// can inspect the chooser requests.
struct Outcome {
    std::vector<std::string> messages;
    std::vector<plat::ScriptedPrompter::Shown> shown;
};

// Runs the command choosing `waypoints` and `markers`, answering OK to every message.
Outcome CreateMarkers(CRavok2App& app, plat::SettingsStore& store, const fs::path& waypoints,
                      const fs::path& markers, bool expectQuestion = false) {
    // The expectations are queued in the order the command shows its prompts, so the offset
    // question must come before both choosers and the closing message must come last.
    plat::ScriptedPrompter prompter = Prompter();
    if (expectQuestion) prompter.ExpectMessage(plat::Answer::Ok);
    prompter.ExpectOpen({waypoints.string()});
    prompter.ExpectOpen({markers.string()});
    prompter.ExpectMessage(plat::Answer::Ok);
    CreateUsaPhotoMapsMarkersCommand(app, prompter, store, "/start/here");
    // Non-zero means the command returned before showing every scripted prompt.
    EXPECT_EQ(prompter.remaining(), 0u);
    return Outcome{prompter.MessageTexts(), prompter.shown()};
}

TEST(UsaPhotoMapsMarkers, CreatesThenAppendsWithAnEmptyLineBeforeEachBatch) {
    Folder folder("create");
    fs::create_directories(folder / "msts/ROUTES");
    const fs::path xml = folder / "trip.xml";
    WriteText(xml, kWaypoints);
    const fs::path markers = folder / "msts/ROUTES/new.mkr";
    CRavok2App app;
    app.mstsPath = (folder / "msts").string();
    plat::MemorySettingsStore store;

    const Outcome first = CreateMarkers(app, store, xml, markers);
    EXPECT_EQ(first.messages, std::vector<std::string>{"5 waypoints created in new Marker file."});
    // A new file is the signature line ending in a lone LF, then one more LF (the empty line that
    // opens each batch), then the five CR LF marker lines.
    const Bytes created = NewMarkerFile() + Le(u"\n") + Le(kLines);
    EXPECT_EQ(ReadBytes(markers), created) << Show(ReadBytes(markers));

    ASSERT_EQ(first.shown.size(), 3u);
    const plat::OpenFileRequest& waypointChooser = *first.shown[0].open;
    EXPECT_EQ(waypointChooser.title, "Select USAPhotoMaps Waypoint File");
    EXPECT_EQ(waypointChooser.defaultExtension, "XML");
    ASSERT_EQ(waypointChooser.filters.size(), 1u);
    EXPECT_EQ(waypointChooser.filters[0].label, "USAPhotoMaps Waypoint File");
    EXPECT_EQ(waypointChooser.filters[0].patterns, "*.XML");
    EXPECT_TRUE(waypointChooser.mustExist);
    EXPECT_EQ(waypointChooser.initialFolder, "/start/here") << "no usapath yet";
    const plat::OpenFileRequest& markerChooser = *first.shown[1].open;
    EXPECT_EQ(markerChooser.title, "Select MSTS Marker File");
    EXPECT_EQ(markerChooser.defaultExtension, "MKR");
    EXPECT_EQ(markerChooser.filters[0].patterns, "*.MKR");
    EXPECT_FALSE(markerChooser.mustExist) << "a new marker file is named here";
    EXPECT_EQ(markerChooser.initialFolder, (folder / "msts/ROUTES").string());

    // usapath is the waypoint file's folder with a trailing slash, and the command writes it to
    // the store itself during the run.
    const std::string folderName = folder.path().string() + "/";
    EXPECT_EQ(app.usapath, folderName);
    EXPECT_EQ(plat::ReadStringValue(store, kRavokKey, "usapath"), folderName) << "stored at once";

    const Outcome second = CreateMarkers(app, store, xml, markers);
    EXPECT_EQ(second.messages, std::vector<std::string>{"5 waypoints appended to Marker file."});
    EXPECT_EQ(second.shown[0].open->initialFolder, folderName);
    // Appending keeps the earlier bytes and adds the same empty line and five lines again. The
    // waypoint chooser now starts in the saved usapath instead of the default folder.
    EXPECT_EQ(ReadBytes(markers), created + Le(u"\n") + Le(kLines)) << Show(ReadBytes(markers));
}

TEST(UsaPhotoMapsMarkers, AnOptionsOffsetIsAskedAboutThenSubtracted) {
    Folder folder("offset");
    const fs::path xml = folder / "trip.xml";
    WriteText(xml, "<wpt lat=\"40.5\" lon=\"-105.25\"><cmt>Big Rock</cmt></wpt>");
    CRavok2App app;
    app.longoffset = -0.001;  // the Options dialog shows 0.001
    plat::MemorySettingsStore store;

    // Only longoffset is set here, and that alone is enough to raise the question.
    plat::ScriptedPrompter cancelled = Prompter();
    cancelled.ExpectMessage(plat::Answer::Cancel);
    CreateUsaPhotoMapsMarkersCommand(app, cancelled, store, folder.path().string());
    // Cancelling the offset question ends the command before any chooser, so only that one message
    // is shown and no usapath is stored.
    ASSERT_EQ(cancelled.shown().size(), 1u);
    EXPECT_EQ(cancelled.shown()[0].text,
              "A datum offset has been set in the Options screen.\nContinuing will offset all "
              "markers generated.\nContinue?");
    EXPECT_EQ(cancelled.shown()[0].buttons, plat::MessageButtons::OkCancel);
    EXPECT_FALSE(store.Get(kRavokKey, "usapath"));

    app.latoffset = 0.5;
    // The last argument scripts an OK answer to the offset question ahead of the choosers.
    const Outcome run = CreateMarkers(app, store, xml, folder / "m.mkr", true);
    EXPECT_EQ(run.messages.back(), "1 waypoints created in new Marker file.");
    // Each offset is subtracted from its coordinate: latitude 40.5 - 0.5 = 40.0 and longitude
    // -105.25 - (-0.001) = -105.249.
    EXPECT_EQ(ReadBytes(folder / "m.mkr"),
              NewMarkerFile() + Le(u"\nMarker ( -105.249000 40.000000 Big_Rock 2 ) \r\n"));
}

TEST(UsaPhotoMapsMarkers, FileThatCannotTakeTheMarkersIsLeftAsItWas) {
    // Each value picks how the marker path or the waypoint path is spoiled before the run.
    enum class Path { NotUnicode, BigEndian, OddLength, NoFolder, IsFolder, NoWaypointFile };
    struct Case {
        const char* what;
        Path path;
        const char* message;
    };
    const Case cases[] = {
        {"an 8-bit marker file", Path::NotUnicode,
         "The marker file is not an MSTS Unicode text file.\nNo waypoints were added to it."},
        {"a big-endian marker file", Path::BigEndian,
         "The marker file is not an MSTS Unicode text file.\nNo waypoints were added to it."},
        {"a marker file of odd length", Path::OddLength,
         "The marker file is not an MSTS Unicode text file.\nNo waypoints were added to it."},
        {"a marker file in a folder that does not exist", Path::NoFolder,
         "An error occured creating marker file."},
        {"a folder named as the marker file", Path::IsFolder,
         "An error occured creating marker file."},
        {"a waypoint file that has gone: the new file has no markers", Path::NoWaypointFile,
         "0 waypoints created in new Marker file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder("refuse");
        fs::path xml = folder / "trip.xml";
        WriteText(xml, kWaypoints);
        fs::path markers = folder / "m.mkr";
        Bytes before;
        switch (c.path) {
        case Path::NotUnicode:
            // There is no FF FE mark at the start, so the file is not read as UTF-16LE.
            before = {'M', 'a', 'r', 'k', 'e', 'r', '\r', '\n'};
            break;
        case Path::BigEndian:
            // FE FF is the big-endian byte-order mark, which gets the same refusal as a file with
            // no mark.
            before = {0xFE, 0xFF, 0, 'S'};
            break;
        case Path::OddLength:
            // A valid mark and text plus one stray byte give an odd byte count, which cannot be
            // whole UTF-16 units.
            before = MstsText("SIMISA") + Bytes{'\n'};
            break;
        case Path::NoFolder:
            markers = folder / "missing/m.mkr";
            break;
        case Path::IsFolder:
            fs::create_directory(markers);
            break;
        case Path::NoWaypointFile:
            xml = folder / "gone.xml";
            break;
        }
        // Only the three encoding cases write a file beforehand. The others leave before empty,
        // which also skips the unchanged-bytes check below.
        if (!before.empty()) WriteBytes(markers, before);

        CRavok2App app;
        plat::MemorySettingsStore store;
        // Every case, refusals included, still ends in exactly one message answered OK, so the one
        // script in CreateMarkers fits them all.
        const Outcome run = CreateMarkers(app, store, xml, markers);
        EXPECT_EQ(run.messages, std::vector<std::string>{c.message});
        if (!before.empty()) {
            EXPECT_EQ(ReadBytes(markers), before);
        }
        if (c.path == Path::NoFolder) {
            EXPECT_FALSE(fs::exists(markers));
        }
        if (c.path == Path::NoWaypointFile) {
            // A missing waypoint file reads as no waypoints, yet the new marker file is still
            // written with its signature and the batch's empty line.
            EXPECT_EQ(ReadBytes(markers), NewMarkerFile() + Le(u"\n"));
        }
    }
}

TEST(UsaPhotoMapsMarkers, CancellingAChooserWritesNothing) {
    Folder folder("cancel");
    WriteText(folder / "trip.xml", kWaypoints);
    CRavok2App app;
    plat::MemorySettingsStore store;

    plat::ScriptedPrompter first = Prompter();
    // Cancelling the waypoint chooser ends the command before any folder is noted.
    first.ExpectCancel(plat::ScriptedPrompter::Kind::OpenFiles);
    CreateUsaPhotoMapsMarkersCommand(app, first, store, folder.path().string());
    EXPECT_FALSE(store.Get(kRavokKey, "usapath"));

    plat::ScriptedPrompter second = Prompter();
    second.ExpectOpen({(folder / "trip.xml").string()});
    // This run picks the waypoint file and then cancels the marker chooser. No closing message
    // follows, so only the two choosers are shown.
    second.ExpectCancel(plat::ScriptedPrompter::Kind::OpenFiles);
    CreateUsaPhotoMapsMarkersCommand(app, second, store, folder.path().string());
    EXPECT_EQ(second.shown().size(), 2u);
    EXPECT_TRUE(store.Get(kRavokKey, "usapath")) << "the waypoint folder is kept all the same";
    // The folder still holds only trip.xml, so no marker file was created.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(ShowMarkers, TogglesAndStoresAtOnce) {
    CRavok2App app;
    plat::MemorySettingsStore store;
    const std::int32_t start = app.showmarkers;
    ShowMarkersCommand(app, store);
    EXPECT_EQ(app.showmarkers, 0);
    std::int32_t stored = -1;
    ASSERT_TRUE(plat::ReadRawValue(store, kRavokKey, "showmarkers", stored));
    EXPECT_EQ(stored, 0);
    // Toggling from 0 must give back the start value, which the last step's anything-but-1 rule
    // implies is 1.
    ShowMarkersCommand(app, store);
    EXPECT_EQ(app.showmarkers, start);
    ASSERT_TRUE(plat::ReadRawValue(store, kRavokKey, "showmarkers", stored));
    EXPECT_EQ(stored, start);
    app.showmarkers = 7;  // anything but 1 counts as off
    ShowMarkersCommand(app, store);
    EXPECT_EQ(app.showmarkers, 1);
}

}  // namespace
}  // namespace ravok
