// What a reader must not take from a file: a non-finite height (NaN passes every
// "below -20000" test and would be written into tiles as a height), and a pipe or
// device named like an elevation file, whose open would wait for ever.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <limits>

#include <sys/stat.h>

#include "terrain_generator/input/file_open/elevation_dispatch.h"
#include "terrain_generator/input/file_open/geotiff_reader.h"
#include "terrain_generator/input/file_open/rvk_file.h"
#include "terrain_generator/input/file_open/srtm_reader.h"
#include "tools/fixtures/elevation/elevation_fixtures.h"

#include "elevation_reader_support.h"

namespace ravok {
namespace {

using testing::ReaderHarness;
using testing::TempFolder;
namespace fs = std::filesystem;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// 3 x 3 samples of 100 + 10c + r, with NaN at (1, 1) and +inf at (2, 0).
float Sample(int c, int r) {
    if (c == 1 && r == 1) return kNaN;
    if (c == 2 && r == 0) return kInf;
    return 100.0f + 10.0f * c + r;
}

fs::path WriteTif(const TempFolder& tmp, const std::string& name) {
    fixtures::GeoTiffFixture s;
    s.width = 3;
    s.length = 3;
    s.value = [](std::uint32_t c, std::uint32_t line) { return Sample(int(c), 2 - int(line)); };
    EXPECT_TRUE(fixtures::WriteGeoTiff(tmp / name, s));
    return tmp / name;
}

fs::path WriteRvk(const TempFolder& tmp, const std::string& name) {
    ElevationGrid g;
    g.west = -106 * 3600.0 + 0.5;
    g.south = 40 * 3600.0 - 2.5;
    g.spacing = 1;
    g.columns = g.rows = 3;
    g.isGeographic = 1;
    g.samples.resize(9);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) g.At(c, r) = Sample(c, r);
    EXPECT_EQ(SaveRvkFile((tmp / name).string(), g), 1);
    return tmp / name;
}

TEST(HostileInput, NonFiniteHeightsAreStoredAsEmptyCellsOnLoadsAndMerges) {
    struct Case {
        const char* what;
        testing::Reader reader;
        fs::path (*write)(const TempFolder&, const std::string&);
        const char* name;
    };
    const Case cases[] = {
        {"GeoTIFF", ReadGeoTiffDem, WriteTif, "nan.tif"},
        {"RVK", ReadRvkFile, WriteRvk, "nan.rvk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        const fs::path file = c.write(tmp, c.name);
        ReaderHarness h(c.reader);
        ASSERT_TRUE(h.Open(file)) << ::testing::PrintToString(h.Messages());
        const ElevationGrid& g = h.grid();
        ASSERT_EQ(g.columns, 3);
        EXPECT_EQ(g.At(1, 1), kEmptyCell);
        EXPECT_EQ(g.At(2, 0), kEmptyCell);
        EXPECT_EQ(g.At(2, 1), 121.0f);
        EXPECT_EQ(g.maxElevation, 122.0f);
        EXPECT_EQ(g.minElevation, 100.0f);

        // Merged over heights already there, a non-finite value leaves them standing.
        for (float& v : h.grid().samples) v = 5.0f;
        ASSERT_TRUE(h.Merge(file)) << ::testing::PrintToString(h.Messages());
        EXPECT_EQ(g.At(1, 1), 5.0f);
        EXPECT_EQ(g.At(2, 0), 5.0f);
        EXPECT_EQ(g.At(0, 0), 100.0f);
        EXPECT_EQ(g.maxElevation, 122.0f);
    }
}

// Runs `open` and answers whether it came back within a few seconds. A call stuck in
// the FIFO's open is released by opening the FIFO's other end, so the test ends.
bool ReturnsAtOnce(const fs::path& fifo, const std::function<void()>& open) {
    auto done = std::async(std::launch::async, open);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    done.wait();
    return false;
}

TEST(HostileInput, PipesNamedLikeElevationFilesAreRefusedAtOnce) {
    struct Case {
        const char* name;
        testing::Reader reader;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"N45W122.hgt", ReadSrtmHgt, {"Not a valid HGT file."}},
        {"grid.rvk", ReadRvkFile, {}},
        {"ned.tif", ReadGeoTiffDem, {"Tiff load failure."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const fs::path fifo = tmp / c.name;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        ReaderHarness h(c.reader);
        for (std::size_t i = 0; i < c.messages.size(); ++i) h.Expect();
        int result = -1;
        EXPECT_TRUE(ReturnsAtOnce(
            fifo, [&] { result = c.reader(fifo.string(), h.doc, h.progress, h.settings); }));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(h.Messages(), c.messages);
        EXPECT_TRUE(h.grid().samples.empty());
    }
}

}  // namespace
}  // namespace ravok
