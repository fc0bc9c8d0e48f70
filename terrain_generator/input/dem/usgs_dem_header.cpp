#include "terrain_generator/input/dem/usgs_dem_header.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/prompts.h"
#include "terrain_generator/input/dem/dem_text_fields.h"
#include "terrain_generator/input/dem/usgs_dem_reader.h"
#include "terrain_generator/input/geodesy/datum_shift.h"
#include "terrain_generator/input/grid/grid_merge.h"

namespace ravok {
namespace {

constexpr std::size_t kOptionalFieldsStart = 864;
constexpr std::size_t kDatumDigit = 891;  // the optional fields are there when it is set

std::string_view Field(const std::string& record, std::size_t position, std::size_t width) {
    return std::string_view(record).substr(position, width);
}

// A "%Nhd" field: blank gives `blank`; a field that holds no number leaves `value` as
// it was (its preset) and answers false.
bool IntField(const std::string& record, std::size_t position, std::size_t width,
              std::int32_t blank, std::int32_t& value) {
    const std::string_view field = Field(record, position, width);
    if (IsBlankField(field)) {
        value = blank;
        return true;
    }
    const std::optional<std::int32_t> v = ScanInt(field, width);
    if (!v) return false;
    value = *v;
    return true;
}

template <typename Real>
bool RealField(const std::string& record, std::size_t position, std::size_t width, Real blank,
               Real& value) {
    const std::string_view field = Field(record, position, width);
    if (IsBlankField(field)) {
        value = blank;
        return true;
    }
    const std::optional<double> v = ScanReal(field);
    if (!v) return false;
    // A value beyond the type's range becomes an infinity, which the checks refuse.
    constexpr double kMax = std::numeric_limits<Real>::max();
    value = std::fabs(*v) <= kMax || std::isnan(*v)
                ? static_cast<Real>(*v)
                : static_cast<Real>(std::copysign(std::numeric_limits<Real>::infinity(), *v));
    return true;
}

// Fortran writes exponents with D. They become E from the projection parameters on,
// up to and including the first D found among the optional fields.
void FortranExponents(std::string& record) {
    for (std::size_t i = 168; i < record.size(); ++i) {
        if (record[i] != 'D') continue;
        record[i] = 'E';
        if (i >= kOptionalFieldsStart) break;
    }
}

// A date as two two-digit numbers; a first part of 1 to 21 is a century.
void DateField(const std::string& record, std::size_t position, std::array<std::int32_t, 2>& date) {
    if (IsBlankField(Field(record, position, 4))) {
        date = {-1, -1};
        return;
    }
    IntField(record, position, 2, 0, date[0]);
    IntField(record, position + 2, 2, 0, date[1]);
    if (date[0] > 21) {
        date[0] += 1900;
    } else if (date[0] >= 1) {
        date[0] = date[0] * 100 + date[1];
        date[1] = 0;
    }
}

void OptionalFields(const std::string& record, DemARecord& a) {
    IntField(record, 864, 5, 0, a.largestContourInterval);
    IntField(record, 869, 1, 0, a.largestContourUnits);
    IntField(record, 870, 5, 0, a.smallestContourInterval);
    IntField(record, 875, 1, 0, a.smallestContourUnits);
    DateField(record, 876, a.sourceDate);
    DateField(record, 880, a.revisionDate);
    a.inspectionFlag = record[884];
    IntField(record, 885, 1, -1, a.validationFlag);
    IntField(record, 886, 2, -1, a.suspectVoidFlag);
    IntField(record, 888, 2, 0, a.verticalDatum);
    IntField(record, 890, 2, 0, a.horizontalDatum);
    IntField(record, 892, 4, 0, a.dataEdition);
    IntField(record, 896, 4, 0, a.percentVoid);
}

bool Refuse(plat::Prompter& prompter, std::string_view message) {
    prompter.Message(message);
    return false;
}

}  // namespace

int UsgsDatumRow(int horizontalDatum) {
    switch (horizontalDatum) {
    case 1:
        return kDatumNad27;
    case 2:
        return kDatumWgs72;
    case 3:
        return kDatumWgs84;
    case 4:
        return kDatumNad83;
    case 5:
        return kDatumOldHawaiian;
    case 6:
        return kDatumPuertoRico;
    default:
        return kDatumWgs84;
    }
}

bool IsPlausibleDemPoint(int isGeographic, double x, double y) {
    if (isGeographic != 0) return std::fabs(x) <= 360.0 * 3600.0 && std::fabs(y) <= 90.0 * 3600.0;
    return std::fabs(x) <= 1e7 && std::fabs(y) <= 3e7;
}

std::optional<std::int64_t> BytesLeftInFile(std::FILE* file) {
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return std::nullopt;
    const long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0) return std::nullopt;
    return end > here ? static_cast<std::int64_t>(end - here) : 0;
}

bool FileCanFillGrid(std::int64_t columns, std::int64_t rows, std::optional<std::int64_t> bytesLeft,
                     std::int64_t bytesPerSample) {
    if (!bytesLeft) return true;
    if (columns <= 0 || rows <= 0) return true;  // refused elsewhere
    const std::int64_t held = *bytesLeft / bytesPerSample;
    if (held > std::numeric_limits<std::int64_t>::max() / (2 * kDemCellsPerHeldSample)) return true;
    const std::int64_t allowed = held * kDemCellsPerHeldSample + kDemSmallGridCells;
    // columns * rows may not fit in 64 bits; the division keeps it exact.
    return columns <= allowed / rows;
}

bool ReadUsgsDemHeader(std::string& record, DemARecord& a, ElevationGrid& grid,
                       plat::Prompter& prompter) {
    std::memcpy(a.fileName.data(), record.data(), 144);
    a.fileName[144] = '\0';

    if (!IntField(record, 144, 6, 0, a.levelCode)) return Refuse(prompter, kMsgNotDemFormat);
    FortranExponents(record);
    IntField(record, 150, 6, 0, a.elevationPattern);

    // Only geographic and UTM coordinates are understood; a State Plane DEM would
    // otherwise be projected as UTM with its state zone code as the UTM zone.
    if (!IntField(record, 156, 6, -1, a.referenceSystem) ||
        (a.referenceSystem != 0 && a.referenceSystem != 1))
        return Refuse(prompter, kMsgNotDemFormat);
    const int isGeographic = a.referenceSystem == 0 ? 1 : 0;
    if (grid.mergeMode == 1) {
        if (!CheckMergeKind(grid, isGeographic, prompter)) return false;
    } else {
        grid.isGeographic = isGeographic;
    }

    IntField(record, 162, 6, 0, a.zone);
    if (grid.mergeMode != 1) grid.utmZone = a.zone;

    for (std::size_t i = 0; i < a.projectionParameters.size(); ++i)
        RealField(record, 168 + 24 * i, 24, 0.0, a.projectionParameters[i]);
    IntField(record, 528, 6, -1, a.planimetricUnits);
    IntField(record, 534, 6, 0, a.elevationUnits);
    IntField(record, 540, 6, 0, a.polygonSides);
    for (std::size_t i = 0; i < 8; ++i) {
        const std::string_view field = Field(record, 546 + 24 * i, 24);
        const std::optional<double> v = IsBlankField(field) ? std::nullopt : ScanReal(field);
        if (!v) return Refuse(prompter, kMsgDemCornerMissing);
        a.corners[i / 2][i % 2] = *v;
    }

    RealField(record, 738, 24, -1.0, a.minElevation);
    RealField(record, 762, 24, -1.0, a.maxElevation);
    RealField(record, 786, 24, 0.0, a.angle);
    IntField(record, 810, 6, 0, a.accuracyCode);
    if (!RealField(record, 816, 12, 0.0f, a.xResolution)) a.xResolution = 0;
    if (!RealField(record, 828, 12, 0.0f, a.yResolution)) a.yResolution = 0;
    if (!IsValidSpacing(a.xResolution) || !IsValidSpacing(a.yResolution))
        return Refuse(prompter, kMsgDemNoSpacing);
    RealField(record, 840, 12, 0.0f, a.zResolution);
    IntField(record, 852, 6, 0, a.profileRows);
    IntField(record, 858, 6, 0, a.profileColumns);

    const char datumDigit = record[kDatumDigit];
    if (datumDigit != '\0' && datumDigit != ' ') {
        OptionalFields(record, a);
    } else {
        a.dataEdition = -1;
        // One-degree DEMs of the old layout are on WGS 72.
        a.horizontalDatum = isGeographic == 1 && a.planimetricUnits == 3 && a.yResolution > 2.9f &&
                                    a.yResolution < 3.1f
                                ? 2
                                : -1;
    }

    if (a.elevationPattern != 1) return Refuse(prompter, kMsgDemRandomPattern);
    if (a.elevationUnits != 1 && a.elevationUnits != 2) return Refuse(prompter, kMsgDemUnits);
    if (a.profileRows != 1) return Refuse(prompter, kMsgDemRectangular);

    // Sizes and places no DEM has: nothing could be placed from them, and a projection
    // of a UTM zone outside 1..60 or of a point far off the earth means nothing.
    bool sound = a.profileColumns > 0 && std::isfinite(a.zResolution) &&
                 (isGeographic == 1 || (a.zone >= 1 && a.zone <= 60));
    for (const auto& corner : a.corners)
        sound = sound && IsPlausibleDemPoint(isGeographic, corner[0], corner[1]);
    if (!sound) return Refuse(prompter, kMsgNotDemFormat);
    return true;
}

}  // namespace ravok
