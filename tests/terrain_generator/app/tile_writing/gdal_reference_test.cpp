// The tile writer against GDAL: heights written for a tile from a grid match what
// gdalwarp's bilinear resampling gives at the same sample points of the same grid
// (gdal_reference.txt, made once by make_gdal_reference.sh), within one quantisation
// step.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "terrain_generator/app/tile_writing/tile_height_writer.h"
#include "tests/terrain_generator/app/tile_writing/tile_writer_test_support.h"

namespace {

// Everything the test needs from the reference files: the tile to write, the source grid, and the
// column, row and height of each point gdalwarp sampled for that tile.
struct Reference {
    writer_test::TilePlace tile;
    ravok::ElevationGrid grid;
    struct Point {
        int column, row;
        double height;
    };
    std::vector<Point> points;
};

// Reads gdal_reference.txt one line at a time: blank and '#' lines are skipped, a "tile" line
// gives the tile's x and z, a "grid" line gives the grid's west and south edges, spacing, columns
// and rows, and every other line is one sample point. The .asc heights are read only after the
// whole text is parsed, because their count comes from the grid line.
Reference LoadReference() {
    Reference ref;
    std::ifstream txt(TEST_SOURCE_DIR "/gdal_reference.txt");
    // EXPECT rather than ASSERT: a missing file leaves no points, and the test's check for more
    // than 300 points then stops it.
    EXPECT_TRUE(txt) << "gdal_reference.txt";
    double west = 0, south = 0, spacing = 0;
    int columns = 0, rows = 0;
    for (std::string line; std::getline(txt, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string word;
        if (line.rfind("tile", 0) == 0) {
            in >> word >> ref.tile.x >> ref.tile.z;
        } else if (line.rfind("grid", 0) == 0) {
            in >> word >> west >> south >> spacing >> columns >> rows;
        } else {
            Reference::Point p{};
            in >> p.column >> p.row >> p.height;
            ref.points.push_back(p);
        }
    }
    ref.tile.name =
        fixtures::EncodeTileName(ref.tile.x, ref.tile.z, 1, fixtures::TileKind::Standard);

    // The ESRI ASCII grid: five header lines, then rows from the north.
    std::ifstream asc(TEST_SOURCE_DIR "/gdal_reference.asc");
    std::string key;
    double value = 0;
    // The five header pairs are read and dropped; the grid's place and size come from the text
    // file's grid line instead.
    for (int i = 0; i < 5; ++i) asc >> key >> value;
    std::vector<float> northFirst(std::size_t(columns) * rows);
    for (float& v : northFirst) asc >> v;
    EXPECT_TRUE(asc) << "gdal_reference.asc";
    // The zero height function only fills the grid; each height is overwritten from the file just
    // below.
    ref.grid = writer_test::MakeGrid(true, west, south, spacing, columns, rows,
                                     [](double, double) { return 0.0; });
    // Grid row r takes file row rows-1-r, so with 4 rows grid row 0 gets the file's last,
    // southernmost row.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            ref.grid.At(c, r) = northFirst[std::size_t(rows - 1 - r) * columns + c];
    // Runs after the heights are filled in, so the range comes from the loaded heights and not
    // from the zero fill.
    ravok::ComputeElevationRange(ref.grid);
    return ref;
}

TEST(GdalReference, WrittenHeightsMatchGdalwarpsBilinearSamples) {
    const Reference ref = LoadReference();
    ASSERT_FALSE(ref.tile.name.empty());
    ASSERT_GT(ref.points.size(), 300u);
    terrain_test::TempFolder dir("gdal");
    // A terrain file and a flat height file are written first so the generator has an existing
    // tile to update.
    const auto f =
        writer_test::WriteTileFiles(dir.path(), ref.tile, writer_test::RouteTerrainFile(ref.tile),
                                    writer_test::FlatHeightFile(256, 100));
    // Any prompt the generator raises fails the test.
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    ravok::TileRunCounters counters;
    std::string name = f.fileName;
    ASSERT_EQ(ravok::GenerateTileTerrain(dir.path(), name, ref.grid, prompter, 0, {}, counters), 1);
    ASSERT_EQ(counters.updatedTileCount, 1);
    const auto rb = writer_test::ReadTile(f);
    // The tile's scale is the height of one quantisation step; each point may differ by one step
    // plus 0.1% and 1 mm, e.g. a step of 0.01 m allows 0.01101 m.
    const double step = rb.tile.scale;
    EXPECT_LT(step, 0.02);
    double worst = 0;
    for (const auto& p : ref.points) {
        EXPECT_NEAR(rb.Height(p.column, p.row), p.height, step * 1.001 + 0.001)
            << "column " << p.column << " row " << p.row;
        worst = std::max(worst, std::fabs(rb.Height(p.column, p.row) - p.height));
    }
    // The worst difference and the step are recorded with the test result.
    RecordProperty("worst_metres", std::to_string(worst));
    RecordProperty("step_metres", std::to_string(step));
}

}  // namespace
