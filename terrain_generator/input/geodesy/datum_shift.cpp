/*
 * Moves geographic points from a local datum to WGS 84. DatumShiftToWgs84 takes a row of
 * DatumTable, which holds a datum's name, its row in EllipsoidTable and the offset of its centre
 * in metres. It looks up that ellipsoid's semi-major axis and inverse flattening and passes them,
 * with the offset, to MolodenskyShift. MolodenskyShift always targets kWgs84A and kWgs84InvF. No
 * state is kept between calls, and the tables are constant.
 */
#include "terrain_generator/input/geodesy/datum_shift.h"

#include <cmath>

namespace ravok {

// Three-parameter shifts to WGS 84. Rows 77, 78, 81, 86, 91, 117 and 118 are the ones
// the program's readers and marker tools pass; the others complete the classic table.
const std::array<Datum, 122> DatumTable{{
    {"Adindan", 6, -162, -12, 206},
    {"AFG", 18, -43, -163, 45},
    {"Ain-El-Abd", 17, -150, -251, -2},
    {"Alaska-NAD27", 5, -5, 135, 172},
    {"Alaska-Canada", 5, -9, 151, 185},
    {"Anna-1-Astro", 2, -491, -22, 435},
    {"ARC 1950 Mean", 6, -143, -90, -294},
    {"ARC 1960 Mean", 6, -160, -8, -300},
    {"Asc Island 58", 17, -207, 107, 52},
    {"Astro B4", 17, 114, -116, -333},
    {"Astro Beacon E", 17, 145, 75, -272},
    {"Astro pos 71/4", 17, -320, 550, -494},
    {"Astro stn 52", 17, 124, -234, -25},
    {"Australia Geo 1984", 2, -134, -48, 149},
    {"Bahamas NAD27", 5, -4, 154, 178},
    {"Bellevue IGN", 17, -127, -769, 472},
    {"Bermuda 1957", 5, -73, 213, 296},
    {"Bukit Rimpah", 4, -384, 664, -48},
    {"Camp_Area_Astro", 17, -104, -129, 239},
    {"Campo_Inchauspe", 17, -148, 136, 90},
    {"Canada_Mean(NAD27)", 5, -10, 158, 187},
    {"Canal_Zone_(NAD27)", 5, 0, 125, 201},
    {"Canton_Island_1966", 17, 298, -304, -375},
    {"Cape", 6, -136, -108, -292},
    {"Cape_Canaveral_mean", 5, -2, 150, 181},
    {"Carribean NAD27", 5, -7, 152, 178},
    {"Carthage", 6, -263, 6, 431},
    {"Cent America NAD27", 5, 0, 125, 194},
    {"Chatham 1971", 17, 175, -38, 113},
    {"Chua Astro", 17, -134, 229, -29},
    {"Corrego Alegre", 17, -206, 172, -6},
    {"Cuba NAD27", 5, -9, 152, 178},
    {"Cyprus", 17, -104, -101, -140},
    {"Djakarta(Batavia)", 4, -377, 681, -50},
    {"DOS 1968", 17, 230, -199, -752},
    {"Easter lsland 1967", 17, 211, 147, 111},
    {"Egypt", 17, -130, -117, -151},
    {"European 1950", 17, -87, -96, -120},
    {"European 1950 mean", 17, -87, -98, -121},
    {"European 1979 mean", 17, -86, -98, -119},
    {"Finnish Nautical", 17, -78, -231, -97},
    {"Gandajika Base", 17, -133, -321, 50},
    {"Geodetic Datum 49", 17, 84, -22, 209},
    {"Ghana", 26, 0, 0, 0},
    {"Greenland NAD27", 5, 11, 114, 195},
    {"Guam 1963", 5, -100, -248, 259},
    {"Gunung Segara", 4, -403, 684, 41},
    {"Gunung Serindung 1962", 26, 0, 0, 0},
    {"GUX1 Astro", 17, 252, -209, -751},
    {"Herat North", 17, -333, -222, 114},
    {"Hjorsey 1955", 17, -73, 46, 86},
    {"Hong Kong 1963", 17, -156, -271, -189},
    {"Hu-Tzu-Shan", 17, -634, -549, -201},
    {"Indian", 7, 289, 734, 257},
    {"Iran", 17, -117, -132, -164},
    {"Ireland 1965", 1, 506, -122, 611},
    {"ISTS 073 Astro 69", 17, 208, -435, -229},
    {"Johnston Island 61", 17, 191, -77, -204},
    {"Kandawala", 7, -97, 787, 86},
    {"Kerguelen Island", 17, 145, -187, 103},
    {"Kertau 48", 11, -11, 851, 5},
    {"L.C. 5 Astro", 5, 42, 124, 147},
    {"La Reunion", 17, 94, -948, -1262},
    {"Liberia 1964", 6, -90, 40, 88},
    {"Luzon", 5, -133, -77, -51},
    {"Mahe 1971", 6, 41, -220, -134},
    {"Marco Astro", 17, -289, -124, 60},
    {"Masirah Is. Nahrwan", 6, -247, -148, 369},
    {"Massawa", 4, 639, 405, 60},
    {"Merchich", 6, 31, 146, 47},
    {"Mexico NAD27", 5, -12, 130, 190},
    {"Midway Astro 61", 17, 912, -58, 1227},
    {"Mindanao", 5, -133, -79, -72},
    {"Minna", 6, -92, -93, 122},
    {"Montjong Lowe", 26, 0, 0, 0},
    {"Nahrwan", 6, -231, -196, 482},
    {"Naparima BWI", 17, -2, 374, 172},
    {"North America 83", 21, 0, 0, 0},
    {"N. America 1927 mean", 5, -8, 160, 176},
    {"Observatorio 1966", 17, -425, -169, 81},
    {"Old Egyptian", 14, -130, 110, -13},
    {"Old Hawaiian_mean", 5, 89, -279, -183},
    {"Old Hawaiian Kauai", 5, 45, -290, -172},
    {"Old Hawaiian Maui", 5, 65, -290, -190},
    {"Old Hawaiian Oahu", 5, 56, -284, -181},
    {"Oman", 6, -346, -1, 224},
    {"OSGB36", 0, 375, -111, 431},
    {"Pico De Las Nieves", 17, -307, -92, 127},
    {"Pitcairn Astro 67", 17, 185, 165, 42},
    {"S. Am. 1956 mean(P)", 17, -288, 175, -376},
    {"S. Chilean 1963 (P)", 17, 16, 196, 93},
    {"Puerto Rico", 5, 11, 72, -101},
    {"Pulkovo 1942", 18, 28, -130, -95},
    {"Qornoq", 17, 164, 138, -189},
    {"Quatar National", 17, -128, -283, 22},
    {"Rome 1940", 17, -225, -65, 9},
    {"S-42(Pulkovo1942)", 18, 28, -121, -77},
    {"S.E.Asia_(Indian)", 7, 173, 750, 264},
    {"SAD-69/Brazil", 22, -60, -2, -41},
    {"Santa Braz", 17, -203, 141, 53},
    {"Santo (DOS)", 17, 170, 42, 84},
    {"Sapper Hill 43", 17, -355, 16, 74},
    {"Schwarzeck", 3, 616, 97, -251},
    {"Sicily", 17, -97, -88, -135},
    {"Sierra Leone 1960", 26, 0, 0, 0},
    {"S. Am. 1969 mean", 22, -57, 1, -41},
    {"South Asia", 13, 7, -10, -26},
    {"Southeast Base", 17, -499, -249, 314},
    {"Southwest Base", 17, -104, 167, -38},
    {"Tananarive Obs 25", 17, -189, -242, -91},
    {"Thai/Viet (Indian)", 7, 214, 836, 303},
    {"Timbalai 1948", 8, -689, 691, -46},
    {"Tokyo mean", 4, -128, 481, 664},
    {"Tristan Astro 1968", 17, -632, 438, -609},
    {"Unites Arab Emirates", 6, -249, -156, 381},
    {"Viti Levu 1916", 6, 51, 391, -36},
    {"Wake Eniwetok 60", 15, 101, 52, -39},
    {"WGS 72", 25, 0, 0, 5},
    {"WGS 84", 26, 0, 0, 0},
    {"Yacare", 17, -155, 171, 37},
    {"Zanderij", 17, -265, 120, -358},
    {"Sweden", 4, 414.1, 41.3, 603.1},
}};

// Latitude and longitude come in and go out in degrees, and height in metres. The angles are
// turned to radians once here and back once at the end, so every correction below is in radians or
// metres. Each delta is a first-order correction evaluated at the source point and applied once,
// without iteration.
void MolodenskyShift(double latitude, double longitude, double height, double a, double invf,
                     double& outLatitude, double& outLongitude, double& outHeight, double targetA,
                     double targetInvF, double dX, double dY, double dZ) {
    const double f = 1.0 / invf;
    // First eccentricity squared from the flattening, e2 = f(2 - f). For WGS 84, f is about
    // 1/298.257 and e2 is about 0.00669.
    const double e2 = f * (2.0 - f);
    const double phi = DegToRad(latitude);
    const double lambda = DegToRad(longitude);
    const double h = height;
    // Differences of the target ellipsoid minus the source. For datum rows on ellipsoid 26
    // (WGS84), both are exactly 0, so only the centre offset moves the point.
    const double da = targetA - a;
    const double df = 1.0 / targetInvF - f;

    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
    // Rn is the radius of curvature in the prime vertical and Rm is the meridian radius, both
    // taken at the source latitude on the source ellipsoid.
    const double w = 1.0 - e2 * sinPhi * sinPhi;
    const double Rn = a / std::sqrt(w);
    const double Rm = a * (1.0 - e2) * std::pow(w, -1.5);

    // The numerator is a northward distance in metres, and dividing by the meridian radius plus
    // height gives the latitude change in radians. Example: a pure dZ of 100 m at the equator (phi
    // 0) gives 100 / (Rm + h) radians north, about 0.0009 degrees.
    const double dPhi = (-dX * sinPhi * cosLambda - dY * sinPhi * sinLambda + dZ * cosPhi +
                         da * Rn * e2 * sinPhi * cosPhi / a +
                         df * (Rm / (1.0 - f) + Rn * (1.0 - f)) * sinPhi * cosPhi) /
                        (Rm + h);
    // The eastward displacement divided by the radius of the parallel, (Rn + h) cos phi, gives the
    // longitude change in radians. dZ and the change of ellipsoid do not move the longitude.
    const double dLambda = (-dX * sinLambda + dY * cosLambda) / ((Rn + h) * cosPhi);
    // Height change in metres along the ellipsoid normal. With an input height of 0, the output
    // height is this change alone.
    const double dH = dX * cosPhi * cosLambda + dY * cosPhi * sinLambda + dZ * sinPhi -
                      da * a / Rn + df * (1.0 - f) * Rn * sinPhi * sinPhi;

    // Every input has been read, so the outputs may be the caller's input variables.
    outLatitude = RadToDeg(phi + dPhi);
    outLongitude = RadToDeg(lambda + dLambda);
    outHeight = h + dH;
}

void DatumShiftToWgs84(double latitude, double longitude, double height, double& outLatitude,
                       double& outLongitude, double& outHeight, int datum) {
    // Falling back to row 118 makes the shift a no-op. That row uses ellipsoid 26, whose a and
    // invf equal kWgs84A and kWgs84InvF, and its offsets are 0, 0, 0. Every delta is therefore 0,
    // and only the degree-radian round trip touches the point.
    if (datum < 0 || datum >= static_cast<int>(DatumTable.size())) datum = kDatumWgs84;
    const Datum& d = DatumTable[static_cast<std::size_t>(datum)];
    // Every row's ellipsoid index in DatumTable lies between 0 and 26, so this lookup stays within
    // the 27 rows.
    const Ellipsoid& e = EllipsoidTable[static_cast<std::size_t>(d.ellipsoid)];
    MolodenskyShift(latitude, longitude, height, e.a, e.invf, outLatitude, outLongitude, outHeight,
                    kWgs84A, kWgs84InvF, d.dX, d.dY, d.dZ);
}

}  // namespace ravok
