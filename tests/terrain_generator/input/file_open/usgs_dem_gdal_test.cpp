// USGS ASCII DEMs written by GDAL's own USGSDEM driver (usgs_dem_files/, made by
// make_usgs_dem_files.sh): geographic WGS 84 and UTM NAD 27 files, with profiles of one
// and of several records, as written and with LF or CRLF after each record, load without
// a message, with every probed sample in the cell that holds the place where GDAL's
// reader reports it and the NAD 27 corners where PROJ's Molodensky puts them.
#include <cstdio>
#include <memory>

#include "terrain_generator/input/dem/usgs_dem_reader.h"

#include "elevation_reader_support.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;
using testing::ReaderHarness;

const fs::path kFiles = fs::path(TEST_SOURCE_DIR) / "usgs_dem_files";

// GDAL's no-data value, which its writer stores for a void.
constexpr double kGdalVoid = -32767;

ReaderHarness UsgsHarness() {
    return ReaderHarness([](const std::string& path, CRavok2Doc& doc, plat::Progress& progress,
                            const ReaderSettings& settings) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"),
                                                          &std::fclose);
        if (!f) return 0;
        DemARecord header;
        return ReadUsgsAsciiDem(f.get(), header, doc, progress, settings) == 0 ? 1 : 0;
    });
}

struct Probe {
    double value = 0;
    double x84 = 0, y84 = 0;  // the place on WGS 84: degrees, or UTM metres
};

struct Reference {
    std::vector<Probe> probes;
    double west = 0, south = 0, east = 0, north = 0;
};

Reference ReadReference(const std::string& file) {
    std::ifstream in(kFiles / "gdal_values.txt");
    Reference ref;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, name;
        if (!(fields >> kind >> name) || name != file) continue;
        Probe p;
        double x = 0, y = 0;
        if (kind == "probe" && fields >> x >> y >> p.value >> p.x84 >> p.y84)
            ref.probes.push_back(p);
        if (kind == "corners") fields >> ref.west >> ref.south >> ref.east >> ref.north;
    }
    return ref;
}

struct GdalDem {
    const char* name;
    bool geographic;
    int columns, rows;
};

TEST(UsgsDemGdal, EveryVariantLoadsWithEachSampleWhereGdalPlacesIt) {
    const GdalDem dems[] = {
        {"geo_one", true, 3, 146},    // one full record per profile
        {"geo_multi", true, 2, 200},  // two records
        {"utm_one", false, 3, 40},
        {"utm_multi", false, 2, 317},  // three records, the last with one elevation
    };
    for (const GdalDem& dem : dems) {
        const std::string base = std::string(dem.name) + ".dem";
        const Reference ref = ReadReference(base);
        ASSERT_GE(ref.probes.size(), 40u) << base;
        // Geographic grids are in arc-seconds. The program's UTM uses its own rounded
        // constants, a metre from PROJ's after a shift of some 200 m.
        const double unit = dem.geographic ? 3600.0 : 1.0;
        const double cornerTolerance = dem.geographic ? 1e-4 : 1.0;
        std::vector<float> baseSamples;
        for (const char* variant : {"", "_lf", "_crlf"}) {
            const std::string file = std::string(dem.name) + variant + ".dem";
            ReaderHarness h = UsgsHarness();
            ASSERT_TRUE(h.Open(kFiles / file)) << file << ::testing::PrintToString(h.Messages());
            const ElevationGrid& g = h.grid();
            ASSERT_EQ(g.columns, dem.columns) << file;
            ASSERT_EQ(g.rows, dem.rows) << file;
            EXPECT_EQ(g.isGeographic, dem.geographic ? 1 : 0) << file;
            EXPECT_EQ(g.utmZone, dem.geographic ? 0 : 12) << file;
            EXPECT_EQ(g.hemisphere, 'N') << file;
            EXPECT_EQ(g.spacing, dem.geographic ? 3.0 : 30.0) << file;
            EXPECT_NEAR(g.west, ref.west * unit, cornerTolerance) << file;
            EXPECT_NEAR(g.south, ref.south * unit, cornerTolerance) << file;
            EXPECT_NEAR(g.east, ref.east * unit, cornerTolerance) << file;
            EXPECT_NEAR(g.north, ref.north * unit, cornerTolerance) << file;

            // Samples are placed at the nearest cell, so each place is looked up so too.
            std::size_t voids = 0;
            for (const Probe& p : ref.probes) {
                const std::int64_t c =
                    CellIndex((p.x84 * unit - g.west) / g.spacing, CellRule::Nearest);
                const std::int64_t r =
                    CellIndex((p.y84 * unit - g.south) / g.spacing, CellRule::Nearest);
                ASSERT_TRUE(c >= 0 && c < g.columns && r >= 0 && r < g.rows)
                    << file << " " << p.x84 << " " << p.y84;
                const float want = p.value == kGdalVoid ? kEmptyCell : static_cast<float>(p.value);
                voids += p.value == kGdalVoid;
                EXPECT_EQ(g.At(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r)), want)
                    << file << " " << p.x84 << " " << p.y84;
            }
            // Every void is probed, so no other cell may be empty: no sample was lost
            // to a collision or dropped off an edge.
            const auto filled = std::count_if(g.samples.begin(), g.samples.end(),
                                              [](float v) { return v != kEmptyCell; });
            EXPECT_EQ(static_cast<std::size_t>(filled),
                      static_cast<std::size_t>(dem.columns) * dem.rows - voids)
                << file;

            // Line ends, and blanks cut before them, change nothing.
            if (baseSamples.empty())
                baseSamples = g.samples;
            else
                EXPECT_TRUE(g.samples == baseSamples) << file;
        }
    }
}

}  // namespace
}  // namespace ravok
