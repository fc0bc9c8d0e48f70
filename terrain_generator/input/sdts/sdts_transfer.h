// What the SDTS DEM reader gathers from the modules of one transfer before it reads the
// cells, and the readers of those modules.
//
// A fresh SdtsTransfer is made for every transfer, and each value records whether a
// module supplied it, so nothing of an earlier transfer can stand in for a missing one.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace plat {
class Prompter;
}

namespace ravok {

struct SdtsPoint {
    double x = 0, y = 0;
};

struct SdtsTransfer {
    std::filesystem::path folder;
    std::string prefix;
    std::string cellNumber;
    std::int32_t hostByteOrder = 0;

    std::int32_t elevationUnits = 2;   // DDSH UNIT: 1 feet, 2 metres
    std::int32_t datumCode = 3;        // XREF HDAT: 1 NAD 27, 2 WGS 72, 3 WGS 84, 4 NAD 83
    std::optional<std::int32_t> zone;  // XREF ZONE
    std::optional<double> xResolution, yResolution;  // IREF XHRS, YHRS
    // IREF: how spatial addresses are stored and scaled to metres.
    std::string addressFormat;                                // HFMT, e.g. "BI32" or "R"
    double scaleX = 1, scaleY = 1, originX = 0, originY = 0;  // SFAX, SFAY, XORG, YORG
    std::optional<SdtsPoint> upperLeft;                       // RSDF SADR, scaled: the first cell
    std::array<std::optional<SdtsPoint>, 4> corners;          // SPDM DMSA
    std::optional<std::int32_t> rows, columns;                // LDEF NROW, NCOL
    // LDEF INTR: which point of its cell a cell's address gives, "CE" the centre (also
    // when absent) or "TL" the top-left corner.
    std::string intracellReference;

    // "<folder>/<prefix><module>", found without regard to case as on the system where
    // the transfers were written; the exact name when no file matches.
    std::filesystem::path ModulePath(const std::string& module) const;
    std::filesystem::path CellModulePath() const { return ModulePath("CE" + cellNumber + ".DDF"); }
};

// The module readers, in the order the DEM reader runs them. Each shows its own message
// on a failure and keeps what it read before it. ReadSdtsDdsh answers false when the
// module cannot be opened: without it the heights' unit is unknown.
bool ReadSdtsDdsh(SdtsTransfer& t, plat::Prompter& prompter);
void ReadSdtsIden(SdtsTransfer& t, plat::Prompter& prompter);
void ReadSdtsDdom(SdtsTransfer& t, plat::Prompter& prompter);
void ReadSdtsIref(SdtsTransfer& t, plat::Prompter& prompter);
void ReadSdtsXref(SdtsTransfer& t, plat::Prompter& prompter);
void ReadSdtsRsdf(SdtsTransfer& t, plat::Prompter& prompter);
void ReadSdtsSpdm(SdtsTransfer& t, plat::Prompter& prompter);
void ReadSdtsLdef(SdtsTransfer& t, plat::Prompter& prompter);

// The datum row of the datum table for the transfer's HDAT code.
int SdtsDatumRow(const SdtsTransfer& t);

}  // namespace ravok
