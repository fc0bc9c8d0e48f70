// The grid's range rule, its size checks, and the document's resets and entry points.
#include "terrain_generator/input/grid/elevation_grid.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace ravok {
namespace {

ElevationGrid GridWith(std::vector<float> samples) {
    ElevationGrid grid;
    grid.columns = static_cast<std::int32_t>(samples.size());
    grid.rows = 1;
    grid.samples = std::move(samples);
    return grid;
}

TEST(ElevationGrid, RangeIgnoresEmptyCellsOnlyForTheMinimum) {
    struct Case {
        std::vector<float> samples;
        float max, min;
    };
    const Case cases[] = {
        {{}, -32768.0f, 32768.0f},
        {{-32766, -32766}, -32766.0f, 32768.0f},
        {{-32765, 10}, 10.0f, 10.0f},
        {{-32764.5f, 10}, 10.0f, -32764.5f},
        {{-32766, 250.5f, -3, 1200}, 1200.0f, -3.0f},
    };
    for (const Case& c : cases) {
        ElevationGrid grid = GridWith(c.samples);
        ComputeElevationRange(grid);
        EXPECT_EQ(grid.maxElevation, c.max) << c.samples.size();
        EXPECT_EQ(grid.minElevation, c.min) << c.samples.size();
    }
}

TEST(ElevationGrid, RangeEndingAtZeroTakesTheSignOfTheFirstZero) {
    // The range is gathered many samples at a time; an end at zero still carries the
    // sign of the zero met first, as a pass one sample after another gives it, wherever
    // the zeros and the extremes lie among the samples.
    struct Case {
        const char* what;
        std::size_t count, firstZero, secondZero;
        float rest;
        bool negativeFirst;
    };
    const Case cases[] = {
        {"max zero, -0 first", 40, 3, 35, -7.5f, true},
        {"max zero, +0 first", 40, 3, 35, -7.5f, false},
        {"min zero, -0 first in a later block", 40, 20, 21, 12.25f, true},
        {"min zero, +0 first in the short end", 37, 33, 36, 12.25f, false},
    };
    for (const Case& c : cases) {
        std::vector<float> samples(c.count, c.rest);
        samples[c.firstZero] = c.negativeFirst ? -0.0f : 0.0f;
        samples[c.secondZero] = c.negativeFirst ? 0.0f : -0.0f;
        ElevationGrid grid = GridWith(samples);
        ComputeElevationRange(grid);
        const float end = c.rest < 0 ? grid.maxElevation : grid.minElevation;
        const float other = c.rest < 0 ? grid.minElevation : grid.maxElevation;
        EXPECT_EQ(end, 0.0f) << c.what;
        EXPECT_EQ(std::signbit(end), c.negativeFirst) << c.what;
        EXPECT_EQ(other, c.rest) << c.what;
    }
}

TEST(ElevationGrid, RangeFindsItsEndsInEveryPlaceAmongTheSamples) {
    // Every place of a 37-sample grid (two whole blocks of lanes and a short end) holds
    // the highest sample once and the lowest once.
    for (std::size_t high = 0; high < 37; ++high)
        for (std::size_t low = 0; low < 37; ++low) {
            const std::size_t empty = (high + 7) % 37;
            if (low == high || low == empty) continue;
            std::vector<float> samples(37, 5.0f);
            samples[empty] = -32766.0f;  // an empty cell, below the floor
            samples[high] = 900.5f;
            samples[low] = -4.25f;
            ElevationGrid grid = GridWith(samples);
            ComputeElevationRange(grid);
            EXPECT_EQ(grid.maxElevation, 900.5f) << high << " " << low;
            EXPECT_EQ(grid.minElevation, -4.25f) << high << " " << low;
        }
}

TEST(ElevationGrid, SampleCountsAreCheckedIn64Bits) {
    struct Case {
        std::int64_t columns, rows;
        bool accepted;
    };
    const Case cases[] = {
        {3601, 3601, true},
        {1, 1, true},
        {std::int64_t{1} << 31, 1, false},  // a count beyond 32 bits
        {1 << 14, 1 << 14, true},           // exactly the cap
        {kMaxGridSamples, 1, true},
        {kMaxGridSamples + 1, 1, false},
        {(1 << 14) + 1, 1 << 14, false},
        {65536, 65536, false},  // 4 * c * r wraps to 0 in 32 bits
        {0, 100, false},
        {100, -1, false},
        {-65536, -65536, false},
    };
    for (const Case& c : cases) {
        const auto count = CheckedSampleCount(c.columns, c.rows);
        EXPECT_EQ(count.has_value(), c.accepted) << c.columns << " x " << c.rows;
        if (count) {
            EXPECT_EQ(*count, static_cast<std::size_t>(c.columns * c.rows));
        }
    }
    const auto samples = AllocateSamples(3, 2);
    ASSERT_TRUE(samples);
    EXPECT_EQ(*samples, std::vector<float>(6, kEmptyCell));
    EXPECT_FALSE(AllocateSamples(65536, 65536));
}

TEST(ElevationGrid, LoadedNeedsBothCountsAndSamples) {
    ElevationGrid grid;
    EXPECT_FALSE(grid.IsLoaded());
    grid.columns = 10;
    grid.rows = 10;  // a reader stored its header, then failed to allocate
    EXPECT_FALSE(grid.IsLoaded());
    grid.samples.assign(100, 0.0f);
    EXPECT_TRUE(grid.IsLoaded());
    grid.At(3, 7) = 42;
    EXPECT_EQ(grid.samples[3 * 10 + 7], 42);  // column by column, south to north

    for (auto [zone, known] :
         {std::pair{-1, false}, {0, true}, {33, true}, {60, true}, {61, false}, {-100, false}}) {
        grid.utmZone = zone;
        EXPECT_EQ(grid.HasUtmZone(), known) << zone;
    }
}

class DocumentTest : public testing::Test {
protected:
    plat::ScriptedPrompter prompter{[](const std::string& m) { ADD_FAILURE() << m; }};
    CRavok2Doc doc{prompter};

    // A loader that leaves a small southern UTM grid behind, as a reader would.
    void LoadSouthernGrid() {
        doc.SetFileLoader([](CRavok2Doc& d, const std::string&) {
            ElevationGrid& g = d.grid();
            g.isGeographic = 0;
            g.hemisphere = 'S';
            g.utmZone = 33;
            g.columns = g.rows = 2;
            g.samples.assign(4, 100.0f);
            ComputeElevationRange(g);
            return LoadOutcome::Loaded;
        });
        ASSERT_TRUE(doc.OnOpenDocument("south.rvk"));
    }
};

TEST_F(DocumentTest, StartsAndRenewsWithNoGrid) {
    const ElevationGrid& g = doc.grid();
    EXPECT_EQ(g.isGeographic, 1);
    EXPECT_EQ(g.hemisphere, 'N');
    EXPECT_EQ(g.utmZone, -1);
    EXPECT_EQ(g.viewScale, 1.0);
    EXPECT_EQ(g.reserved, 0);
    EXPECT_FALSE(g.IsLoaded());

    LoadSouthernGrid();
    doc.grid().viewScale = 4.0;
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(g.columns, 0);
    EXPECT_EQ(g.samples.capacity(), 0u);  // the old grid's memory is given back
    EXPECT_EQ(g.isGeographic, 1);
    EXPECT_EQ(g.hemisphere, 'N');
    EXPECT_EQ(g.utmZone, -1);
    EXPECT_EQ(g.viewScale, 1.0);
    EXPECT_TRUE(prompter.MessageTexts().empty());
}

TEST_F(DocumentTest, OpenResetsWhatAnEarlierFileLeft) {
    LoadSouthernGrid();
    const ElevationGrid* before = &doc.grid();
    ElevationGrid seen;
    std::size_t capacityWhileLoading = 1;
    doc.SetFileLoader([&](CRavok2Doc& d, const std::string&) {
        seen = d.grid();
        // Not held while the next file's grid is made: two large grids at once may not fit.
        capacityWhileLoading = d.grid().samples.capacity();
        return LoadOutcome::Failed;
    });
    prompter.ExpectMessage(plat::Answer::Ok);
    EXPECT_TRUE(doc.OnOpenDocument("next.dem"));  // the document stays open
    EXPECT_EQ(&doc.grid(), before);               // one persistent grid
    EXPECT_EQ(seen.hemisphere, 'N');
    EXPECT_EQ(seen.utmZone, -1);
    EXPECT_EQ(seen.isGeographic, 0);
    EXPECT_EQ(seen.columns, 0);
    EXPECT_TRUE(seen.samples.empty());
    EXPECT_EQ(capacityWhileLoading, 0u);
    EXPECT_EQ(seen.maxElevation, -32768.0f);
    EXPECT_EQ(seen.minElevation, 32768.0f);
    EXPECT_EQ(prompter.MessageTexts(), std::vector<std::string>{"Loading DEM data failed"});
}

TEST_F(DocumentTest, OpenOutcomes) {
    struct Case {
        LoadOutcome outcome;
        bool result;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {LoadOutcome::Loaded, true, {}},
        {LoadOutcome::Failed, true, {"Loading DEM data failed"}},
        {LoadOutcome::Cancelled, false, {}},
    };
    for (const Case& c : cases) {
        plat::ScriptedPrompter p{[](const std::string& m) { ADD_FAILURE() << m; }};
        for (std::size_t i = 0; i < c.messages.size(); ++i) p.ExpectMessage(plat::Answer::Ok);
        CRavok2Doc d{p};
        d.SetFileLoader([&c](CRavok2Doc&, const std::string&) { return c.outcome; });
        EXPECT_EQ(d.OnOpenDocument("a.hgt"), c.result);
        EXPECT_EQ(p.MessageTexts(), c.messages);
    }
}

TEST_F(DocumentTest, MergeKeepsMergeModeUntilTheCommandEnds) {
    LoadSouthernGrid();
    std::vector<int> modes;
    doc.SetFileLoader([&modes](CRavok2Doc& d, const std::string& path) {
        modes.push_back(d.grid().mergeMode);
        return path == "bad.dem" ? LoadOutcome::Failed : LoadOutcome::Loaded;
    });
    prompter.ExpectMessage(plat::Answer::Ok);
    EXPECT_EQ(doc.MergeElevationFile("a.dem"), LoadOutcome::Loaded);
    EXPECT_EQ(doc.MergeElevationFile("bad.dem"), LoadOutcome::Failed);
    EXPECT_EQ(doc.MergeElevationFile("c.dem"), LoadOutcome::Loaded);
    EXPECT_EQ(doc.grid().mergeMode, 1);
    doc.EndMerge();
    EXPECT_EQ(doc.grid().mergeMode, 0);
    EXPECT_EQ(modes, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(doc.grid().hemisphere, 'S');  // a merge leaves the grid's own frame
    EXPECT_EQ(prompter.MessageTexts(), std::vector<std::string>{"Merging DEM data failed"});
}

}  // namespace
}  // namespace ravok
