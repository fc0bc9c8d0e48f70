// An SDTS DEM transfer written by a script with an ISO 8211 writer of its own
// (sdts_files/, made by make_sdts_files.sh) and opened by GDAL's SDTS driver: read from
// its folder, and through File Open as the same modules tarred and tarred and gzipped,
// every cell lands where GDAL places it with GDAL's value.
#include <algorithm>

#include "terrain_generator/input/file_open/elevation_dispatch.h"
#include "terrain_generator/input/sdts/sdts_dem_reader.h"

#include "elevation_reader_support.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;

const fs::path kFiles = fs::path(TEST_SOURCE_DIR) / "sdts_files";

struct GdalCell {
    int column = 0, line = 0;  // line 0 is the northern row
    double x = 0, y = 0;       // the cell's centre
    double value = 0;
};

struct GdalTransfer {
    int columns = 0, rows = 0;
    double originX = 0, originY = 0;      // the outer north-west corner
    double tlOriginX = 0, tlOriginY = 0;  // the same of the twin posted at top-left corners
    double dx = 0, dy = 0;
    std::vector<GdalCell> cells;
};

GdalTransfer ReadGdalValues() {
    std::ifstream in(kFiles / "gdal_values.txt");
    GdalTransfer t;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "size") fields >> t.columns >> t.rows;
        if (kind == "origin") fields >> t.originX >> t.originY;
        if (kind == "pixel") fields >> t.dx >> t.dy;
        if (kind == "origin_tl") fields >> t.tlOriginX >> t.tlOriginY;
        GdalCell c;
        if (kind == "cell" && fields >> c.column >> c.line >> c.x >> c.y >> c.value)
            t.cells.push_back(c);
    }
    return t;
}

// The grid holds GDAL's raster: same size and spacing, the west column and north row
// at GDAL's centres of the north-west cell, and every cell's value in the grid cell
// nearest its centre, with no cell left empty.
void ExpectGdalRaster(const ElevationGrid& g, const GdalTransfer& ref) {
    ASSERT_EQ(g.columns, ref.columns);
    ASSERT_EQ(g.rows, ref.rows);
    EXPECT_EQ(g.isGeographic, 0);
    EXPECT_EQ(g.utmZone, 13);
    EXPECT_EQ(g.hemisphere, 'N');
    EXPECT_DOUBLE_EQ(g.spacing, ref.dx);
    EXPECT_DOUBLE_EQ(g.west, ref.originX + ref.dx / 2);
    EXPECT_DOUBLE_EQ(g.north, ref.originY + ref.dy / 2);
    EXPECT_DOUBLE_EQ(g.east, ref.originX + (ref.columns - 0.5) * ref.dx);
    EXPECT_DOUBLE_EQ(g.south, ref.originY + (ref.rows - 0.5) * ref.dy);
    for (const GdalCell& c : ref.cells) {
        const std::int64_t column = CellIndex((c.x - g.west) / g.spacing, CellRule::Nearest);
        const std::int64_t row = CellIndex((c.y - g.south) / g.spacing, CellRule::Nearest);
        ASSERT_TRUE(column >= 0 && column < g.columns && row >= 0 && row < g.rows)
            << c.x << " " << c.y;
        EXPECT_EQ(g.At(static_cast<std::int32_t>(column), static_cast<std::int32_t>(row)),
                  static_cast<float>(c.value))
            << "GDAL cell " << c.column << "," << c.line;
    }
    EXPECT_EQ(std::count(g.samples.begin(), g.samples.end(), kEmptyCell), 0);
}

TEST(SdtsGdal, TransferFolderLoadsEveryCellWhereGdalPlacesIt) {
    const GdalTransfer ref = ReadGdalValues();
    ASSERT_EQ(ref.cells.size(), static_cast<std::size_t>(ref.columns) * ref.rows);
    ASSERT_GT(ref.cells.size(), 0u);
    // The fixture holds a negative height, which must not read as a void or wrap.
    ASSERT_TRUE(std::any_of(ref.cells.begin(), ref.cells.end(),
                            [](const GdalCell& c) { return c.value < 0; }));

    plat::ScriptedPrompter prompter(
        [](const std::string& m) { ADD_FAILURE() << "unexpected prompt: " << m; });
    plat::RecordingProgress progress;
    ElevationGrid grid;
    ASSERT_EQ(ReadSdtsDem(kFiles / "transfer", "7001", "L0", grid, prompter, progress), 1);
    ExpectGdalRaster(grid, ref);
}

// A transfer whose cell addresses name their cells' top-left corners (LDEF INTR "TL")
// sits half a cell east and south of its centre-registered twin, as GDAL places it.
TEST(SdtsGdal, TopLeftPostedTwinSitsHalfACellFromTheCentredOne) {
    const GdalTransfer ref = ReadGdalValues();
    ASSERT_NE(ref.tlOriginX, 0.0);
    testing::TempFolder tmp;
    const fs::path twin = tmp / "tl";
    fs::copy(kFiles / "transfer", twin);
    {
        std::ifstream in(twin / "7001LDEF.DDF", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t at = bytes.rfind(
            "\x1f"
            "CE\x1e");
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at + 1, 2, "TL");
        std::ofstream(twin / "7001LDEF.DDF", std::ios::binary) << bytes;
    }
    plat::ScriptedPrompter prompter(
        [](const std::string& m) { ADD_FAILURE() << "unexpected prompt: " << m; });
    plat::RecordingProgress progress;
    ElevationGrid centred, topLeft;
    ASSERT_EQ(ReadSdtsDem(kFiles / "transfer", "7001", "L0", centred, prompter, progress), 1);
    ASSERT_EQ(ReadSdtsDem(twin, "7001", "L0", topLeft, prompter, progress), 1);
    EXPECT_DOUBLE_EQ(topLeft.west, ref.tlOriginX + ref.dx / 2);
    EXPECT_DOUBLE_EQ(topLeft.north, ref.tlOriginY + ref.dy / 2);
    EXPECT_DOUBLE_EQ(topLeft.west, centred.west + ref.dx / 2);
    EXPECT_DOUBLE_EQ(topLeft.south, centred.south + ref.dy / 2);
    EXPECT_EQ(topLeft.columns, centred.columns);
    EXPECT_EQ(topLeft.rows, centred.rows);
    EXPECT_EQ(topLeft.samples, centred.samples);
}

TEST(SdtsGdal, TarredAndGzippedTransferOpensTheSame) {
    const GdalTransfer ref = ReadGdalValues();
    testing::TempFolder tmp;
    for (const char* archive : {"7001.sdts.tar", "7001.sdts.tar.gz"}) {
        SCOPED_TRACE(archive);
        const fs::path file = tmp / archive;
        fs::copy_file(kFiles / archive, file);
        plat::ScriptedPrompter prompter(
            [](const std::string& m) { ADD_FAILURE() << "unexpected prompt: " << m; });
        CRavok2Doc doc(prompter);
        doc.SetFileLoader(MakeElevationFileLoader([] { return ReaderSettings{}; }));
        ASSERT_TRUE(doc.OnOpenDocument(file.string()));
        ExpectGdalRaster(doc.grid(), ref);
        EXPECT_GE(doc.grid().maxElevation, 6047.0f);
        EXPECT_LE(doc.grid().minElevation, -25.0f);
    }
}

}  // namespace
}  // namespace ravok
