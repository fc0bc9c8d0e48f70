// Horizontal datum shift of geographic points to WGS 84 (standard Molodensky).
//
// This module has its own ellipsoid table (semi-major axis and inverse flattening),
// separate from the UTM module's table, and its own, more precise angle factors.
#pragma once

#include <array>
#include <cstdint>

namespace ravok {

struct Ellipsoid {
    const char* name;
    double a;     // semi-major axis, metres
    double invf;  // inverse flattening 1/f
};

// Rows 19 and 20 hold the semi-minor axis b in the invf column; no datum refers to them.
inline constexpr std::array<Ellipsoid, 27> EllipsoidTable{{
    {"Airy 1830", 6377563.396, 299.3249646},
    {"Airy 1830 Modified", 6377340.189, 299.3249646},
    {"Australian National", 6378160.0, 298.25},
    {"Bessel 1841 (Namibia)", 6377483.865, 299.1528128},
    {"Bessel 1841", 6377397.155, 299.1528128},
    {"Clarke 1866", 6378206.4, 294.9786982},
    {"Clarke 1880", 6378249.145, 293.465},
    {"Everest (India 1830)", 6377276.345, 300.8017},
    {"Everest (Sabah Sarawak)", 6377298.556, 300.8017},
    {"Everest (India 1956)", 6377301.243, 300.8017},
    {"Everest (Malaysia 1969)", 6377295.664, 300.8017},
    {"Everest (Malay & Sing)", 6377304.063, 300.8017},
    {"Everest (Pakistan)", 6377309.613, 300.8017},
    {"Modified Fischer 1960", 6378155.0, 298.3},
    {"Helmert 1906", 6378200.0, 298.3},
    {"Hough 1960", 6378270.0, 297.0},
    {"Indonesian 1974", 6378160.0, 298.247},
    {"International 1924", 6378388.0, 297.0},
    {"Krassovsky 1940", 6378245.0, 298.3},
    {"GRS67", 6378160.0, 6356774.516},
    {"GRS75", 6378140.0, 6356755.288},
    {"GRS80", 6378137.0, 298.257222101},
    {"S. American 1969", 6378160.0, 298.25},
    {"WGS60", 6378165.0, 298.3},
    {"WGS66", 6378145.0, 298.25},
    {"WGS72", 6378135.0, 298.26},
    {"WGS84", 6378137.0, 298.257223563},
}};

struct Datum {
    const char* name;
    std::int32_t ellipsoid;  // row of EllipsoidTable
    double dX, dY, dZ;       // shift of the datum's centre to WGS 84, metres
};

// Datum rows chosen by the readers and the marker tools.
inline constexpr int kDatumNad83 = 77;
inline constexpr int kDatumNad27 = 78;
inline constexpr int kDatumOldHawaiian = 81;
inline constexpr int kDatumOsgb36 = 86;
inline constexpr int kDatumPuertoRico = 91;
inline constexpr int kDatumWgs72 = 117;
inline constexpr int kDatumWgs84 = 118;

extern const std::array<Datum, 122> DatumTable;

// WGS 84, the target of every shift.
inline constexpr double kWgs84A = 6378137.0;
inline constexpr double kWgs84InvF = 298.257223563;

inline constexpr double DegToRad(double degrees) {
    return degrees * 0.01745329251993889;
}
inline constexpr double RadToDeg(double radians) {
    return radians * 57.29577951309679;
}

// One application of the standard (not abridged) Molodensky formulas from the source
// ellipsoid (a, invf) to the target (targetA, targetInvF).
void MolodenskyShift(double latitude, double longitude, double height, double a, double invf,
                     double& outLatitude, double& outLongitude, double& outHeight, double targetA,
                     double targetInvF, double dX, double dY, double dZ);

// Shifts a point on datum row `datum` to WGS 84. The outputs may alias the inputs. A
// datum index outside the table is treated as WGS 84 (the point is left where it is).
void DatumShiftToWgs84(double latitude, double longitude, double height, double& outLatitude,
                       double& outLongitude, double& outHeight, int datum);

}  // namespace ravok
