/*
 * Tests how the document loads and resets a route, what it asks before replacing a route, how it
 * numbers textures and how it inserts textures. Each test runs against a demo installation built
 * in a temporary folder. The open, open64, fopen and fopen64 overrides hand every call to the next
 * definition that dlsym finds. While a CountOpens object is counting, they also record each path
 * under a mutex, so the first test can check which files a route load opens and how often. Each
 * test opens the route through the Doc helper, drives the document, then checks its fields, its
 * views' hints and the messages the prompter recorded.
 */
#include <dlfcn.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

#include "editor/app/state/update_hints.h"
#include "editor/model/terrain/terrain_file_reader.h"
#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_piece.h"
#include "editor/track/sections/tsection_reader.h"

#include "doc_test_support.h"

// A counting file system: every file that the test program opens while a counter is
// active is recorded, whoever opens it (the editor's readers, the text reader, the
// texture library), so a test sees exactly what a route load reads.
namespace {
// Taken by Record, the CountOpens constructor and Stop around their reads and writes of gCounting
// and gOpened.
std::mutex gOpensLock;
// True only between a CountOpens construction and its Stop or destruction; outside that window,
// opens pass through unrecorded.
bool gCounting = false;
// Full paths as handed to the open calls, in call order, with duplicates kept so that ByName can
// count repeats.
std::vector<std::string> gOpened;

void Record(const char* path) {
    // A null path is not recorded, but the real call still receives it.
    if (!path) return;
    std::lock_guard<std::mutex> lock(gOpensLock);
    if (gCounting) gOpened.emplace_back(path);
}

// Looks the symbol up with RTLD_NEXT, the next definition after this one in the search order, so
// each override reaches the C library's function instead of calling itself.
template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" {
// Replaces open for the whole test program, so calls made inside other libraries are seen as well.
int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    // The variadic mode argument is only passed when O_CREAT or O_TMPFILE is set, so it is read
    // only then; otherwise mode stays 0.
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = mode_t(va_arg(ap, int));
        va_end(ap);
    }
    // Recorded before the real call, so a path that fails to open is counted too.
    Record(path);
    // Resolved on the first call only; initialisation of a function-local static happens once even
    // with several threads.
    static auto real = Next<int (*)(const char*, int, ...)>("open");
    // The mode is always forwarded; without the creating flags the real open does not use it.
    return real(path, flags, mode);
}
// Same as open, for the large-file entry point that callers may reach instead.
int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = mode_t(va_arg(ap, int));
        va_end(ap);
    }
    Record(path);
    static auto real = Next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}
// Records stdio opens as well, then forwards to the next fopen with the same arguments.
FILE* fopen(const char* path, const char* mode) {
    Record(path);
    static auto real = Next<FILE* (*)(const char*, const char*)>("fopen");
    return real(path, mode);
}
FILE* fopen64(const char* path, const char* mode) {
    Record(path);
    static auto real = Next<FILE* (*)(const char*, const char*)>("fopen64");
    return real(path, mode);
}
}

namespace doc_test {
namespace {

// A scoped switch for recording. Constructing one clears earlier records and starts counting; Stop
// or the destructor ends counting. All instances share the same globals, so a second one clears
// the first one's records.
struct CountOpens {
    CountOpens() {
        std::lock_guard<std::mutex> lock(gOpensLock);
        gOpened.clear();
        gCounting = true;
    }
    // Stopping in the destructor as well keeps counting off if a failed ASSERT leaves the scope
    // before Stop is reached.
    ~CountOpens() { Stop(); }
    void Stop() {
        std::lock_guard<std::mutex> lock(gOpensLock);
        gCounting = false;
    }
    // Opens per file name, lower-cased.
    std::map<std::string, int> ByName() const {
        std::map<std::string, int> count;
        for (const std::string& p : gOpened) {
            // Keys are the final path component only, so one name in two folders counts as one.
            // Lower-casing folds the mixed-case copy, e.g. DEMO.TRK and demo.trk both count under
            // demo.trk.
            std::string name = fs::path(p).filename().string();
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            ++count[name];
        }
        return count;
    }
};

// An empty end always matches, and an s shorter than end never does.
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Walks the network's singly linked chain list from chains until it reaches a null next.
int Chains(const CTrackNetwork& network) {
    int n = 0;
    for (const CTrackChain* c = network.chains; c; c = c->next) ++n;
    return n;
}

// Adds up the pieces of every chain, following each chain's firstPiece list to its end.
int Pieces(const CTrackNetwork& network) {
    int n = 0;
    for (const CTrackChain* c = network.chains; c; c = c->next)
        for (const CTrackPiece* p = c->firstPiece; p; p = p->next) ++n;
    return n;
}

// Gives the installation's folders and files the mixed cases of a copy from Windows.
void MixCases(const fixtures::Installation& inst) {
    const fs::path route = inst.routeFolder;
    // One rename for each kind of file the load opens: route file, marker file, section file,
    // terrain files, and both tile folders below.
    fs::rename(route / "Demo.trk", route / "DEMO.TRK");
    fs::rename(route / "Demo.mkr", route / "demo.MKR");
    fs::rename(route / "tsection.dat", route / "TSECTION.DAT");
    // Only names ending in lower-case .t are renamed, e.g. a tile file x.t becomes x.T. The tiles
    // folder is renamed only after this loop, because the loop lists it under its old name.
    for (const auto& e : fs::directory_iterator(route / "tiles")) {
        const std::string name = e.path().filename().string();
        if (EndsWith(name, ".t"))
            fs::rename(e.path(), route / "tiles" / (name.substr(0, name.size() - 2) + ".T"));
    }
    fs::rename(route / "tiles", route / "TILES");
    fs::rename(route / "lo_tiles", route / "Lo_Tiles");
    // The Routes folder goes last so that the route paths used above stay valid while they are
    // renamed.
    fs::rename(inst.root / "Routes", inst.root / "ROUTES");
}

TEST(TilvaneDoc, NewEditSessionLoadsTheDemoRouteWholeReadingEachTerrainFileOnce) {
    // Runs once on the demo as built and once on its mixed-case copy; both must load the same way.
    for (const bool mixedCase : {false, true}) {
        SCOPED_TRACE(mixedCase ? "mixed-case copy" : "demo");
        test_support::TempFolder dir("doc_load");
        const fixtures::Installation inst = BuildDemo(dir / "MSTS");
        if (mixedCase) MixCases(inst);
        Doc d;
        // The global section tables are loaded before counting starts, so their file is not among
        // the opens checked below.
        GlobalTrackTables global;
        ASSERT_EQ(LoadGlobalTrackSections(inst.root, global), 1);
        d.app().trackSectionCount = global.trackSectionCount;
        d.doc.trackEnvironment.SetGlobalTables(&global);

        // Counting covers only the Open call; Stop right after it keeps later reads out of the
        // tally.
        CountOpens opens;
        ASSERT_TRUE(d.Open(inst.root, "Demo"));
        opens.Stop();

        // The expected pattern keeps the Routes spelling even in the mixed-case run, where the
        // folder on disk is ROUTES.
        EXPECT_EQ(d.chooser.patterns,
                  std::vector<std::string>{(inst.root / "Routes" / "*").string()});
        EXPECT_EQ(d.doc.routeName, "Demo");
        EXPECT_EQ(d.doc.GetTitle(), "Demo");
        EXPECT_EQ(d.doc.routeLoaded, 1);
        EXPECT_FALSE(d.doc.IsModified());
        // The load sends exactly one hint to the views: a full repaint.
        EXPECT_EQ(d.views.hints, std::vector<int>{kHintRepaintAll});
        EXPECT_EQ(TheApp().document, &d.doc);

        ASSERT_EQ(d.doc.routeData.tiles.Count(), inst.tiles.size());
        ASSERT_EQ(d.doc.routeData.loTiles.Count(), inst.distantTiles.size());
        // The bounds start far outside any tile coordinate so that the first tile sets each of
        // them.
        int minX = 1 << 30, minZ = 1 << 30, maxX = -(1 << 30), maxZ = -(1 << 30);
        for (const CTileList* list : {&d.doc.routeData.tiles, &d.doc.routeData.loTiles})
            for (const CTerrainTile& t : list->tiles) {
                EXPECT_TRUE(t.readable) << t.tileName << ": " << t.problem;
                EXPECT_FALSE(t.loaded) << "samples wait until the tile is drawn";
                minX = std::min(minX, t.x), minZ = std::min(minZ, t.z);
                // Max bounds are far edges, x plus size, so a tile of size 2 at x 10 pushes maxX
                // to 12.
                maxX = std::max(maxX, t.x + t.size), maxZ = std::max(maxZ, t.z + t.size);
            }
        // The extent is held in the order maxX, maxZ, minZ, minX.
        EXPECT_EQ(d.doc.tileExtent, (std::array<int, 4>{maxX, maxZ, minZ, minX}));
        // The map size is the extent in tile units times 256; e.g. tiles spanning x 0 to 4 give a
        // width of 1024.
        EXPECT_EQ(d.doc.mapSize, (std::array<int, 2>{(maxX - minX) * 256, (maxZ - minZ) * 256}));
        // routeStart is stored with z first, then x.
        EXPECT_EQ(d.doc.routeStart, (std::array<int, 2>{inst.originTileZ, inst.originTileX}));
        EXPECT_EQ(d.doc.routeData.markers.Count(), int(inst.markers.size()));
        EXPECT_GT(d.doc.routeData.markers.Count(), 0);
        EXPECT_EQ(d.doc.routeSections.routeSectionCount, 2);
        EXPECT_EQ(d.doc.firstRouteSectionId, 40000) << "the route file's first section";
        // Each network has one chain, and its pieces, counted one by one, match the sections the
        // fixture wrote.
        EXPECT_EQ(Chains(d.doc.routeData.tracks), 1);
        EXPECT_EQ(Chains(d.doc.routeData.roads), 1);
        EXPECT_EQ(Pieces(d.doc.routeData.tracks), inst.trackSections);
        EXPECT_EQ(Pieces(d.doc.routeData.roads), inst.roadSections);
        EXPECT_TRUE(d.doc.routeData.roads.IsRoad());
        EXPECT_FALSE(d.doc.routeData.tracks.IsRoad());
        EXPECT_GT(d.doc.textures.Count(), 0u);
        for (const auto& r : d.doc.textures.Records())
            EXPECT_EQ(r->status[0], kTextureNotLoaded) << r->name << ": textures wait until drawn";

        // Only file names matter here, together with how often each was opened during the load.
        const std::map<std::string, int> byName = opens.ByName();
        int terrainFiles = 0;
        for (const auto& [name, count] : byName) {
            // No file ending in _y.raw or _n.raw and no .ace texture may be opened during the
            // load.
            EXPECT_FALSE(EndsWith(name, "_y.raw") || EndsWith(name, "_n.raw") ||
                         EndsWith(name, ".ace"))
                << name << " opened while loading";
            // Each terrain file must open exactly once; lower-casing lets the mixed-case run's .T
            // names match too.
            if (EndsWith(name, ".t")) {
                EXPECT_EQ(count, 1) << name;
                ++terrainFiles;
            }
        }
        // Every high and distant tile's terrain file was opened, so none was skipped.
        EXPECT_EQ(terrainFiles, int(inst.tiles.size() + inst.distantTiles.size()));
    }
}

// A route file written as the test needs it.
void WriteTrk(const fs::path& file, const std::string& routeFileBody) {
    // Writes a fixed header line, then the body wrapped in Tr_RouteFile ( ... ), with CRLF line
    // ends. An ASSERT inside a void helper returns only from the helper, so the calling test goes
    // on after a failed write.
    ASSERT_TRUE(WriteText(
        file, "SIMISA@@@@@@@@@@JINX0t1t______\r\nTr_RouteFile ( " + routeFileBody + " )\r\n"));
}

TEST(TilvaneDoc, RouteFileRules) {
    struct Case {
        const char* what;
        const char* trkName;  // empty: no route file at all
        const char* body;
        // What a second LoadRoute of the same route must return.
        bool loadAnswer;
        bool markers;
        bool networks;
        // When set, routeStart must come from RouteStart's first two numbers, given here as startX
        // and startZ.
        bool startFromFile;
        int startX, startZ;
    };
    // The first case names another .trk; the second has no route file; the last two have a route
    // file with no usable FileName.
    const Case cases[] = {
        {"another .trk stands in for the missing own one", "Other.trk",
         "RouteID ( Demo ) FileName ( Demo ) RouteStart ( -5000 14000 0 0 )", true, true, true,
         true, -5000, 14000},
        {"no route file: tiles only, centred on them", "", "", false, false, false, false, 0, 0},
        {"no file name: no markers, no networks", "Demo.trk",
         "RouteID ( Demo ) RouteStart ( 7 9 0 0 )", true, false, false, true, 7, 9},
        {"a file name reaching outside the route is not used", "Demo.trk",
         "FileName ( \"../Demo/Demo\" ) RouteStart ( 7 9 0 0 )", true, false, false, true, 7, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder dir("doc_trk");
        fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
        // Each case builds the demo without its own route file and without textures, then writes
        // the case's route file, if any.
        options.trkFile = false;
        options.textures = false;
        const fixtures::Installation inst = BuildDemo(dir / "MSTS", options);
        if (*c.trkName) WriteTrk(inst.routeFolder / c.trkName, c.body);
        Doc d;
        // A previous route's values must not survive.
        d.doc.mapSize = {1, 1};
        d.doc.routeStart = {5, 5};
        // OnNewDocument takes the installation path from settings and the route name from the
        // chooser's answer.
        d.app().settings.mstsPath = inst.root.string();
        d.chooser.answer = "Demo";
        ASSERT_TRUE(d.doc.OnNewDocument());
        // LoadRoute runs again after OnNewDocument has already loaded the route. It answers 1
        // whenever a route file was found and 0 when only tiles were there.
        EXPECT_EQ(d.doc.LoadRoute(), c.loadAnswer ? 1 : 0) << "a second load of the same route";
        const auto& e = d.doc.tileExtent;
        // Whatever the route file holds, the map size follows the tile extent and not the {1, 1}
        // set above.
        EXPECT_EQ(d.doc.mapSize, (std::array<int, 2>{(e[kExtentMaxX] - e[kExtentMinX]) * 256,
                                                     (e[kExtentMaxZ] - e[kExtentMinZ]) * 256}));
        EXPECT_GT(d.doc.mapSize[0], 0);
        if (c.startFromFile) {
            // The file gives x then z, e.g. RouteStart ( -5000 14000 0 0 ) becomes routeStart
            // {14000, -5000}.
            EXPECT_EQ(d.doc.routeStart, (std::array<int, 2>{c.startZ, c.startX}));
        } else {
            // Without a start from a file, the start is the extent's midpoint with integer
            // division; e.g. z from 2 to 7 gives 2 + 5 / 2 = 4.
            EXPECT_EQ(d.doc.routeStart,
                      (std::array<int, 2>{e[kExtentMinZ] + (e[kExtentMaxZ] - e[kExtentMinZ]) / 2,
                                          e[kExtentMinX] + (e[kExtentMaxX] - e[kExtentMinX]) / 2}))
                << "centred on the tiles";
        }
        // Markers and both networks appear only when the route file names a file inside the route.
        EXPECT_EQ(d.doc.routeData.markers.Count() > 0, c.markers);
        EXPECT_EQ(Chains(d.doc.routeData.tracks) > 0, c.networks);
        EXPECT_EQ(Chains(d.doc.routeData.roads) > 0, c.networks);
        EXPECT_EQ(d.doc.routeData.tiles.Count(), inst.tiles.size());
    }
}

// After a full open, ResetRoute must leave no start, sections, tiles, markers, track chains or
// textures, and the road network still reports itself as a road network.
TEST(TilvaneDoc, ResetEmptiesTheRouteAndItsSectionCount) {
    test_support::TempFolder dir("doc_reset");
    const fixtures::Installation inst = BuildDemo(dir / "MSTS");
    Doc d;
    ASSERT_TRUE(d.Open(inst.root, "Demo"));
    ASSERT_GT(d.doc.routeSections.routeSectionCount, 0);
    d.doc.ResetRoute();
    EXPECT_EQ(d.doc.routeStart, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(d.doc.routeSections.routeSectionCount, 0);
    EXPECT_TRUE(d.doc.routeSections.routeSections.empty());
    EXPECT_EQ(d.doc.routeData.tiles.Count(), 0u);
    EXPECT_EQ(d.doc.routeData.loTiles.Count(), 0u);
    EXPECT_EQ(d.doc.routeData.markers.Count(), 0);
    EXPECT_EQ(Chains(d.doc.routeData.tracks), 0);
    EXPECT_TRUE(d.doc.routeData.roads.IsRoad());
    EXPECT_EQ(d.doc.textures.Count(), 0u);
    EXPECT_EQ(d.doc.currentTexture, nullptr);
}

TEST(TilvaneDoc, TheSaveQuestionAndACancelledChooserKeepTheRouteItsFlagAndItsTitle) {
    test_support::TempFolder dir("doc_new");
    const fixtures::Installation inst = BuildDemo(dir / "MSTS");
    Doc d;
    ASSERT_TRUE(d.Open(inst.root, "Demo"));
    EXPECT_TRUE(d.prompter.shown().empty()) << "an unmodified document asks nothing";
    // Marking the document modified adds a star to its title.
    d.doc.SetModified(true);
    EXPECT_EQ(d.doc.GetTitle(), "Demo*");
    const std::size_t tiles = d.doc.routeData.tiles.Count();

    // Cancel at the question: no chooser.
    d.prompter.ExpectMessage(plat::Answer::Cancel);
    // The patterns are cleared so that any use of the chooser in this step would show up.
    d.chooser.patterns.clear();
    EXPECT_FALSE(d.doc.FileNew());
    EXPECT_TRUE(d.chooser.patterns.empty());
    // The question is asked once, with Yes, No and Cancel buttons.
    ASSERT_EQ(d.prompter.MessageTexts(),
              std::vector<std::string>{
                  "Terrain Tiles have been edited.\n Do you wish to save your changes?"});
    EXPECT_EQ(d.prompter.shown()[0].buttons, plat::MessageButtons::YesNoCancel);

    // No at the question, then Cancel in the chooser.
    d.prompter.ExpectMessage(plat::Answer::No);
    // With no answer queued, the chooser is cancelled.
    d.chooser.answer.reset();
    EXPECT_FALSE(d.doc.FileNew());
    // The chooser was shown once this time, because No goes past the question.
    EXPECT_EQ(d.chooser.patterns.size(), 1u);
    EXPECT_TRUE(d.doc.IsModified()) << "the edits are still protected by the exit question";
    EXPECT_EQ(d.doc.GetTitle(), "Demo*");
    EXPECT_EQ(d.doc.routeData.tiles.Count(), tiles);

    // An empty name confirmed is no route either.
    d.prompter.ExpectMessage(plat::Answer::No);
    // An empty name confirmed in the chooser is handled like a cancel: the route and its modified
    // flag stay.
    d.chooser.answer = "";
    EXPECT_FALSE(d.doc.FileNew());
    EXPECT_TRUE(d.doc.IsModified());
    EXPECT_EQ(d.doc.routeData.tiles.Count(), tiles);

    // The exit question: No goes on, Cancel stays.
    d.prompter.ExpectMessage(plat::Answer::No);
    // SaveModified returns true after No, so the caller goes on, and false after Cancel.
    EXPECT_TRUE(d.doc.SaveModified());
    d.prompter.ExpectMessage(plat::Answer::Cancel);
    EXPECT_FALSE(d.doc.SaveModified());
    // Every queued answer was consumed, so no expected question was skipped.
    EXPECT_EQ(d.prompter.remaining(), 0u);
}

TEST(TilvaneDoc, ATypedNameOfNoRouteLoadsAnEmptyRouteOfTheEmptySize) {
    test_support::TempFolder dir("doc_none");
    const fixtures::Installation inst = BuildDemo(dir / "MSTS");
    Doc d;
    ASSERT_TRUE(d.Open(inst.root, "Demo"));
    // Opening a name that has no route folder still succeeds and titles the document with that
    // name.
    ASSERT_TRUE(d.Open(inst.root, "No Such Route"));
    EXPECT_EQ(d.doc.GetTitle(), "No Such Route");
    EXPECT_EQ(d.doc.routeData.tiles.Count(), 0u);
    EXPECT_EQ(d.doc.routeData.markers.Count(), 0);
    // {800, 900} is also the size the start-up test below expects for a document with no route.
    EXPECT_EQ(d.doc.mapSize, (std::array<int, 2>{800, 900})) << "not the previous route's size";
    EXPECT_EQ(d.doc.routeStart, (std::array<int, 2>{0, 0}));
}

TEST(TilvaneDoc, WhileStartingNoChooserIsShown) {
    Doc d;
    // While initialising is set, OnNewDocument neither shows the chooser nor loads a route.
    d.app().initialising = 1;
    EXPECT_TRUE(d.doc.OnNewDocument());
    EXPECT_TRUE(d.chooser.patterns.empty());
    EXPECT_EQ(d.doc.GetTitle(), "Untitled");
    EXPECT_EQ(d.doc.mapSize, (std::array<int, 2>{800, 900}));
}

TEST(TilvaneDoc, FreeTextureNumberSkipsFilesSlotsAndUnsavedRecords) {
    test_support::TempFolder dir("doc_free");
    const fixtures::Installation inst = BuildDemo(dir / "MSTS");
    const fs::path terrtex = inst.routeFolder / "terrtex";
    // Empty files are enough here, since only their names count.
    std::FILE* f = std::fopen((terrtex / "tilvane_0000.ace").c_str(), "wb");
    std::fclose(f);
    f = std::fopen((terrtex / "snow" / "TILVANE_0002.ACE").c_str(), "wb");
    std::fclose(f);
    Doc d;
    ASSERT_TRUE(d.Open(inst.root, "Demo"));
    // 0 is taken by the file in terrtex, so 1 is the first free number.
    EXPECT_EQ(d.doc.FindFreeTextureNumber(), 1);
    CTerrainTile& tile = d.doc.routeData.tiles.tiles.front();
    tile.shaders.front().slots.front().fileName = TerrainString::FromUtf8("tilvane_0001.ace");
    // With 1 now named by a slot and 2 taken by the upper-case file in snow, the answer moves on
    // to 3; names are matched without regard to case.
    EXPECT_EQ(d.doc.FindFreeTextureNumber(), 3);
    // A pasted texture that no slot names any more is still written by the next save.
    d.doc.textures.AddTexture("tilvane_0003.ace")->status[0] = kTextureLoadedChanged;
    // The unsaved record of 3 is counted as taken, so 4 is next.
    EXPECT_EQ(d.doc.FindFreeTextureNumber(), 4);
}

TEST(TilvaneDoc, InsertAceTextureJoinsThePaletteOnce) {
    test_support::TempFolder dir("doc_insert");
    const fixtures::Installation inst = BuildDemo(dir / "MSTS");
    Doc d;
    ASSERT_TRUE(d.Open(inst.root, "Demo"));
    ASSERT_FALSE(inst.textures.empty());
    const fs::path file = inst.routeFolder / "terrtex" / inst.textures.front();
    fs::create_directories(dir / "elsewhere");
    fs::copy_file(file, dir / "elsewhere" / "Outside.ace");
    // The open dialog will return two files: one in the route's terrtex folder and a copy outside
    // the route.
    d.prompter.ExpectOpen({file.string(), (dir / "elsewhere" / "Outside.ace").string()});
    d.views.hints.clear();
    d.doc.OnInsertAceTexture();
    ASSERT_EQ(d.prompter.shown().size(), 1u);
    const auto& request = *d.prompter.shown()[0].open;
    EXPECT_EQ(request.title, "Select ACE file");
    EXPECT_TRUE(request.multiSelect);
    EXPECT_EQ(request.defaultExtension, "ACE");
    EXPECT_EQ(request.initialFolder, (inst.routeFolder / "terrtex").string());
    // Insertion sends one palette-changed hint; the hints were cleared just above to isolate it.
    EXPECT_EQ(d.views.hints, std::vector<int>{HintPaletteChanged});

    CTextureRecord* inRoute = d.doc.textures.FindTexture(inst.textures.front());
    CTextureRecord* outside = d.doc.textures.FindTexture("Outside.ace");
    ASSERT_TRUE(inRoute && outside);
    EXPECT_TRUE(inRoute->InPalette());
    EXPECT_TRUE(outside->InPalette());
    EXPECT_EQ(inRoute->status[0], kTextureLoaded);
    EXPECT_EQ(outside->status[0], kTextureLoaded) << "loaded from where it was picked";
    // Picking an already inserted file again must not add another use to its record.
    const int uses = inRoute->useCount;
    d.prompter.ExpectOpen({file.string()});
    d.doc.OnInsertAceTexture();
    EXPECT_EQ(inRoute->useCount, uses) << "already in the palette";
}

// A texture picked outside the route: the route it saves holds the file (and its snow
// twin) once a tile uses it, and never loses a file of its own of that name.
TEST(TilvaneDoc, ATextureInsertedFromOutsideTheRouteIsCopiedIntoItByTheSave) {
    test_support::TempFolder dir("doc_insert_outside");
    const fixtures::Installation inst = BuildDemo(dir / "MSTS");
    ASSERT_GE(inst.textures.size(), 2u);
    Doc d;
    // The save is given a work folder under the test's temporary folder, created before the route
    // is opened.
    d.app().settings.tempBaseDirectory = (dir / "work").string();
    fs::create_directories(dir / "work");
    ASSERT_TRUE(d.Open(inst.root, "Demo"));
    const fs::path library = dir / "library";
    fs::create_directories(library / "snow");
    const fs::path terrtex = inst.routeFolder / "terrtex";
    fs::copy_file(terrtex / inst.textures[0], library / "Outside.ace");
    // The snow twin sits in a snow folder beside the picked file, under the same name, and holds a
    // different picture from the summer file.
    fs::copy_file(terrtex / "snow" / inst.textures[1], library / "snow" / "Outside.ace");
    // Unused.ace is picked but never assigned, which shows that only outside textures a tile uses
    // are copied.
    fs::copy_file(terrtex / inst.textures[0], library / "Unused.ace");
    d.prompter.ExpectOpen({(library / "Outside.ace").string(), (library / "Unused.ace").string()});
    d.doc.OnInsertAceTexture();
    CTextureRecord* outside = d.doc.textures.FindTexture("Outside.ace");
    ASSERT_TRUE(outside && d.doc.textures.FindTexture("Unused.ace"));
    EXPECT_EQ(outside->status[kSeasonSummer], kTextureLoaded);
    EXPECT_EQ(outside->status[kSeasonSnow], kTextureLoaded) << "its snow twin came along";

    // Assigned to a patch and saved: the terrain file names it, and the route has it.
    ASSERT_FALSE(d.doc.routeData.tiles.tiles.empty());
    CTerrainTile& tile = d.doc.routeData.tiles.tiles.front();
    // Selecting patch 0 of the first tile and assigning the outside texture marks the document
    // modified.
    d.doc.routeData.selection.AddPatch(&tile, 0);
    d.doc.editOps().AssignSelected(outside, 0);
    ASSERT_TRUE(d.doc.IsModified());
    EXPECT_TRUE(d.doc.SaveRouteEdits());
    EXPECT_TRUE(d.prompter.MessageTexts().empty()) << d.prompter.MessageTexts().front();
    EXPECT_FALSE(d.doc.IsModified());
    // No conversion runs; the save copies the picked files as they are, as the byte comparisons
    // below check.
    EXPECT_TRUE(d.converter.Calls().empty()) << "the picked files are copied as they are";
    CTerrainTile back;
    // The terrain file is read back from disk to prove that the save wrote the slot name.
    ASSERT_TRUE(ReadTerrainFile(tile.terrainFile, back));
    bool named = false;
    for (const TerrainShader& shader : back.shaders)
        for (const TextureSlot& slot : shader.slots)
            named = named || slot.fileName.utf8 == "Outside.ace";
    EXPECT_TRUE(named);
    EXPECT_EQ(FileBytes(terrtex / "Outside.ace"), FileBytes(library / "Outside.ace"));
    EXPECT_EQ(FileBytes(terrtex / "snow" / "Outside.ace"),
              FileBytes(library / "snow" / "Outside.ace"));
    EXPECT_FALSE(fs::exists(terrtex / "Unused.ace")) << "no tile uses it";

    // A file of that name that the route has by then is its own: never replaced, and the
    // save says that the tiles will show it instead of the picture that was chosen.
    const std::vector<std::uint8_t> own = FileBytes(terrtex / inst.textures[1]);
    // The route's file of that name is replaced, behind the document's back, by a different
    // picture.
    fs::remove(terrtex / "Outside.ace");
    fs::copy_file(terrtex / inst.textures[1], terrtex / "Outside.ace");
    // Both the tile and the document are flagged again so that the next save has work to do.
    tile.modified = true;
    d.doc.SetModified(true);
    d.prompter.ExpectMessage(plat::Answer::Ok);
    // The save now fails, keeps the route's bytes and explains in one message.
    EXPECT_FALSE(d.doc.SaveRouteEdits());
    EXPECT_EQ(FileBytes(terrtex / "Outside.ace"), own);
    ASSERT_EQ(d.prompter.MessageTexts().size(), 1u);
    EXPECT_EQ(d.prompter.MessageTexts()[0],
              "Error saving textures - " + (terrtex / "Outside.ace").string() +
                  " holds another picture than " + (library / "Outside.ace").string() +
                  ", which the tiles use under that name; the route's file was kept. Rename the "
                  "texture in the palette to save the picture under a name of its own.");
    EXPECT_TRUE(d.doc.IsModified()) << "the chosen picture is not in the route";
}

// A texture picked outside the route whose name the route's texture folders (or an
// earlier texture from outside) already hold with another picture is not inserted: the
// palette would show the one and the saved route the other. The message names both.
TEST(TilvaneDoc, InsertAceTextureRefusesAnOutsidePictureWhoseNameHoldsAnotherOne) {
    test_support::TempFolder dir("doc_insert_clash");
    const fixtures::Installation inst = BuildDemo(dir / "MSTS");
    ASSERT_GE(inst.textures.size(), 3u);
    Doc d;
    d.app().settings.tempBaseDirectory = (dir / "work").string();
    fs::create_directories(dir / "work");
    ASSERT_TRUE(d.Open(inst.root, "Demo"));
    const fs::path terrtex = inst.routeFolder / "terrtex";
    const fs::path library = dir / "library", other = dir / "other";
    fs::create_directories(library / "snow");
    fs::create_directories(other);
    auto put = [](const fs::path& from, const fs::path& to) { fs::copy_file(from, to); };
    // The route's own files of those names, which no tile uses.
    put(terrtex / inst.textures[1], terrtex / "Clash.ace");
    put(terrtex / inst.textures[0], terrtex / "Same.ace");
    put(terrtex / "snow" / inst.textures[1], terrtex / "snow" / "Twin.ace");
    // The pictures picked: another one, the same one, one whose snow twin is another.
    put(terrtex / inst.textures[0], library / "Clash.ace");
    put(terrtex / inst.textures[0], library / "Same.ace");
    put(terrtex / inst.textures[2], library / "Twin.ace");
    put(terrtex / "snow" / inst.textures[2], library / "snow" / "Twin.ace");
    // Two outside pictures under one name.
    put(terrtex / inst.textures[0], library / "Found.ace");
    put(terrtex / inst.textures[2], other / "Found.ace");
    // Kept so that the end of the test can show that the save left the clashing route file
    // untouched.
    const std::vector<std::uint8_t> routeClash = FileBytes(terrtex / "Clash.ace");

    // Five files are picked at once; the refusals are gathered into one message, one line each, in
    // pick order.
    d.prompter.ExpectOpen({(library / "Clash.ace").string(), (library / "Same.ace").string(),
                           (library / "Twin.ace").string(), (library / "Found.ace").string(),
                           (other / "Found.ace").string()});
    d.prompter.ExpectMessage(plat::Answer::Ok);
    d.doc.OnInsertAceTexture();
    ASSERT_EQ(d.prompter.MessageTexts().size(), 1u);
    EXPECT_EQ(d.prompter.MessageTexts()[0],
              (library / "Clash.ace").string() +
                  " was not inserted: the route already has another picture of that name, " +
                  (terrtex / "Clash.ace").string() +
                  ". Give one of the two files another name to use both.\n" +
                  (library / "snow" / "Twin.ace").string() +
                  " was not inserted: the route already has another picture of that name, " +
                  (terrtex / "snow" / "Twin.ace").string() +
                  ". Give one of the two files another name to use both.\n" +
                  (other / "Found.ace").string() +
                  " was not inserted: the palette already has another picture of that name, "
                  "from " +
                  (library / "Found.ace").string() +
                  ". Give one of the two files another name to use both.");
    // Clash and Twin are refused. Same, whose picture matches the route's own file, is inserted,
    // and so is the first Found; the second Found is refused.
    EXPECT_EQ(d.doc.textures.FindTexture("Clash.ace"), nullptr);
    EXPECT_EQ(d.doc.textures.FindTexture("Twin.ace"), nullptr);
    CTextureRecord* same = d.doc.textures.FindTexture("Same.ace");
    CTextureRecord* found = d.doc.textures.FindTexture("Found.ace");
    ASSERT_TRUE(same && found);
    EXPECT_TRUE(same->InPalette());
    EXPECT_EQ(same->status[kSeasonSummer], kTextureLoaded);

    // Assigned and saved, the picture that is the route's own already stays as it is, the
    // other one is copied, and the clashing name's file is untouched.
    CTerrainTile& tile = d.doc.routeData.tiles.tiles.front();
    d.doc.routeData.selection.AddPatch(&tile, 0);
    d.doc.editOps().AssignSelected(same, 0);
    d.doc.routeData.selection.Clear();
    d.doc.routeData.selection.AddPatch(&tile, 1);
    d.doc.editOps().AssignSelected(found, 0);
    EXPECT_TRUE(d.doc.SaveRouteEdits());
    // Still only the earlier message: the save asked nothing.
    EXPECT_EQ(d.prompter.MessageTexts().size(), 1u);
    EXPECT_EQ(FileBytes(terrtex / "Same.ace"), FileBytes(library / "Same.ace"));
    EXPECT_EQ(FileBytes(terrtex / "Found.ace"), FileBytes(library / "Found.ace"));
    EXPECT_EQ(FileBytes(terrtex / "Clash.ace"), routeClash);
    // The refused Twin never reaches the route's main texture folder.
    EXPECT_FALSE(fs::exists(terrtex / "Twin.ace"));
}

// Names no terrain file or texture folder could hold are refused at once, with why.
TEST(TilvaneDoc, InsertAceTextureRefusesNamesThatCannotBeSavedAndSaysWhy) {
    test_support::TempFolder dir("doc_insert_refused");
    const fixtures::Installation inst = BuildDemo(dir / "MSTS");
    Doc d;
    ASSERT_TRUE(d.Open(inst.root, "Demo"));
    const std::string quoted = "my\"rock.ace";
    // 96 letters plus .ace make 100 characters, one over the 99 allowed.
    std::string longName(96, 'r');
    longName += ".ace";  // 100 characters
    const fs::path library = dir / "library";
    fs::create_directories(library);
    for (const std::string& name : {quoted, longName})
        fs::copy_file(inst.routeFolder / "terrtex" / inst.textures.front(), library / name);
    // The good file is picked last, so it is inserted after both refusals.
    d.prompter.ExpectOpen({(library / quoted).string(), (library / longName).string(),
                           (inst.routeFolder / "terrtex" / inst.textures.front()).string()});
    d.prompter.ExpectMessage(plat::Answer::Ok);
    d.doc.OnInsertAceTexture();
    // Both refusals share one message, in pick order; the good file adds no line.
    EXPECT_EQ(d.prompter.MessageTexts(),
              std::vector<std::string>{
                  "my\"rock.ace was not inserted: a texture name cannot contain \\, /, :, quotes "
                  "or control characters, and cannot be \".\" or \"..\".\n" +
                  longName + " was not inserted: a texture name can have at most 99 characters."});
    EXPECT_EQ(d.doc.textures.FindTexture(quoted), nullptr);
    EXPECT_EQ(d.doc.textures.FindTexture(longName), nullptr);
    ASSERT_TRUE(d.doc.textures.FindTexture(inst.textures.front()));
    EXPECT_TRUE(d.doc.textures.FindTexture(inst.textures.front())->InPalette())
        << "the good one still joins";
}

// No save writes the track database: after a track edit, closing or replacing the route
// says so once, and Cancel keeps the route with its track.
TEST(TilvaneDoc, AfterATrackEditNewEditSessionSaysTrackEditsAreNotSaved) {
    test_support::TempFolder dir("doc_track_prompt");
    const fixtures::Installation inst = BuildDemo(dir / "MSTS");
    Doc d;
    ASSERT_TRUE(d.Open(inst.root, "Demo"));
    // With no track laid, CanCloseRoute allows closing and asks nothing.
    EXPECT_TRUE(d.doc.CanCloseRoute()) << "nothing laid, nothing to say";
    EXPECT_TRUE(d.prompter.shown().empty());

    // PlaceTangent with a null first argument lays a piece at (100, 0, 100), which counts as a
    // track edit for the session.
    CTrackPiece* laid = d.doc.editOps().PlaceTangent(nullptr, {100, 0, 100});
    ASSERT_NE(laid, nullptr);
    const std::string text =
        "Track edits are not saved to the route.\nThe track laid or changed in this session "
        "will be lost.";
    d.prompter.ExpectMessage(plat::Answer::Cancel);
    // After Cancel, FileNew returns false and the laid piece still belongs to a chain of the
    // tracks network.
    EXPECT_FALSE(d.doc.FileNew());
    ASSERT_EQ(d.prompter.MessageTexts(), std::vector<std::string>{text});
    EXPECT_EQ(d.prompter.shown().back().buttons, plat::MessageButtons::OkCancel);
    // The count is still the 1 left by Open, so Cancel showed no chooser.
    EXPECT_EQ(d.chooser.patterns.size(), 1u) << "Cancel: no route chooser";
    EXPECT_NE(d.doc.routeData.tracks.FindChainOfPiece(laid), nullptr);

    // OK goes on to the chooser; the new route starts with nothing to say.
    d.prompter.ExpectMessage(plat::Answer::Ok);
    // After OK, FileNew goes on to the chooser and succeeds.
    EXPECT_TRUE(d.doc.FileNew());
    EXPECT_EQ(d.chooser.patterns.size(), 2u);
    // The warning was shown once for each FileNew. The reloaded route has no track edits, so
    // CanCloseRoute adds no third message.
    EXPECT_EQ(d.prompter.MessageTexts().size(), 2u);
    EXPECT_TRUE(d.doc.CanCloseRoute());
    EXPECT_EQ(d.prompter.MessageTexts().size(), 2u);
}

}  // namespace
}  // namespace doc_test
