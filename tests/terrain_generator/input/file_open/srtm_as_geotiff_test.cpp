// One SRTM tile written by GDAL three ways, as the .hgt itself and as GeoTIFFs of area
// and of point pixels: each loads onto the same cells with the same heights, and a
// GeoTIFF merged into the .hgt's grid lands on the cells it came from.
#include "terrain_generator/input/file_open/geotiff_reader.h"
#include "terrain_generator/input/file_open/srtm_reader.h"
#include "tools/fixtures/elevation/elevation_fixtures.h"

#include "elevation_reader_support.h"

namespace ravok {
namespace {

using testing::ReaderHarness;
using testing::TempFolder;
namespace fs = std::filesystem;

ReaderHarness ByExtension() {
    return ReaderHarness([](const std::string& path, CRavok2Doc& doc, plat::Progress& progress,
                            const ReaderSettings& settings) {
        return path.ends_with(".hgt") ? ReadSrtmHgt(path, doc, progress, settings)
                                      : ReadGeoTiffDem(path, doc, progress, settings);
    });
}

bool IsNoHeight(float v) {
    return v < kMissingInput;
}

// Same frame, and every cell the same height (a void is no height in both).
void ExpectSameCells(const ElevationGrid& a, const ElevationGrid& b, const std::string& what) {
    ASSERT_EQ(a.columns, b.columns) << what;
    ASSERT_EQ(a.rows, b.rows) << what;
    EXPECT_NEAR(a.west, b.west, 1e-6) << what;
    EXPECT_NEAR(a.south, b.south, 1e-6) << what;
    EXPECT_NEAR(a.east, b.east, 1e-6) << what;
    EXPECT_NEAR(a.north, b.north, 1e-6) << what;
    EXPECT_NEAR(a.spacing, b.spacing, 1e-9) << what;
    int voids = 0;
    for (int c = 0; c < a.columns; ++c)
        for (int r = 0; r < a.rows; ++r) {
            const float va = a.At(c, r), vb = b.At(c, r);
            if (IsNoHeight(va) || IsNoHeight(vb)) {
                ASSERT_TRUE(IsNoHeight(va) && IsNoHeight(vb)) << what << " cell " << c << "," << r;
                ++voids;
            } else {
                ASSERT_EQ(va, vb) << what << " cell " << c << "," << r;
            }
        }
    EXPECT_EQ(voids, 3) << what;  // the fixture's three voids
}

TEST(SrtmAsGeoTiff, HgtAndBothGeoTiffsLoadOntoTheSameCells) {
    TempFolder tmp;
    const fs::path hgt = tmp / "N45W122.hgt";
    ASSERT_TRUE(fixtures::GunzipFile(testing::kElevationFiles / "N45W122.hgt.gz", hgt));
    ReaderHarness fromHgt = ByExtension();
    ASSERT_TRUE(fromHgt.Open(hgt));
    EXPECT_EQ(fromHgt.grid().west, -122 * 3600.0);
    EXPECT_EQ(fromHgt.grid().north, 46 * 3600.0);

    for (const char* tif : {"N45W122_area.tif", "N45W122_point.tif"}) {
        SCOPED_TRACE(tif);
        ReaderHarness fromTif = ByExtension();
        ASSERT_TRUE(fromTif.Open(testing::kElevationFiles / tif))
            << ::testing::PrintToString(fromTif.Messages());
        ExpectSameCells(fromHgt.grid(), fromTif.grid(), tif);

        // Merged over the .hgt's grid, the GeoTIFF's heights go back to their own cells:
        // nothing grows, nothing moves.
        ReaderHarness merged = ByExtension();
        ASSERT_TRUE(merged.Open(hgt));
        ASSERT_TRUE(merged.Merge(testing::kElevationFiles / tif))
            << ::testing::PrintToString(merged.Messages());
        ExpectSameCells(fromHgt.grid(), merged.grid(), std::string(tif) + " merged");
    }
}

}  // namespace
}  // namespace ravok
