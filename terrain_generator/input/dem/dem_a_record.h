// The header record of a USGS DEM (its "A record"), as the DEM readers fill it. The
// archive dispatch creates one before each read; the member initialisers below are the
// presets every field keeps when the file leaves it out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ravok {

struct DemARecord {
    // The first 144 characters of the file, kept with a terminating zero.
    std::array<char, 145> fileName = BlankName();
    std::int32_t levelCode = 0;
    std::int32_t elevationPattern = 1;  // 1: regular grid
    std::int32_t referenceSystem = 0;   // 0 geographic, 1 UTM
    std::int32_t zone = 0;
    std::array<double, 15> projectionParameters{};
    std::int32_t planimetricUnits = 0;  // 3: arc-seconds
    std::int32_t elevationUnits = 0;    // 1 feet, 2 metres
    std::int32_t polygonSides = 4;
    std::array<std::array<double, 2>, 4> corners{};  // each x, y
    double minElevation = 0;
    double maxElevation = 0;
    double angle = 0;  // counter-clockwise, radians
    std::int32_t accuracyCode = 0;
    float xResolution = 0;
    float yResolution = 0;
    float zResolution = 0;
    std::int32_t profileRows = 0;
    std::int32_t profileColumns = 0;
    std::int32_t largestContourInterval = 0;
    std::int32_t largestContourUnits = 0;
    std::int32_t smallestContourInterval = 0;
    std::int32_t smallestContourUnits = 0;
    // Years with their second two-digit part; -1 when absent.
    std::array<std::int32_t, 2> sourceDate{-1, -1};
    std::array<std::int32_t, 2> revisionDate{-1, -1};
    char inspectionFlag = ' ';
    std::int32_t validationFlag = 0;
    std::int32_t suspectVoidFlag = 0;
    std::int32_t verticalDatum = 0;
    std::int32_t horizontalDatum = 0;  // 1 NAD 27, 2 WGS 72, 3 WGS 84, 4 NAD 83, ...
    std::int32_t dataEdition = 1;
    std::int32_t percentVoid = 0;
    // Elevation fields of the profiles that were blank.
    std::int64_t blankElevations = 0;

private:
    static constexpr std::array<char, 145> BlankName() {
        std::array<char, 145> name{};
        for (std::size_t i = 0; i + 1 < name.size(); ++i) name[i] = ' ';
        return name;
    }
};

}  // namespace ravok
