// Builds small SDTS DEM transfers for the reader tests: the modules a DEM transfer has,
// each a real ISO 8211 file with the fields and labels the reader looks for.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/fixtures/elevation/iso8211_writer.h"
#include "tools/fixtures/elevation/tar_writer.h"

namespace sdts_test {

using fixtures::kFt;
using fixtures::kUt;

struct Xy {
    double x, y;
};

struct DemFixture {
    std::string prefix = "1234";
    std::string cell = "01";
    std::int32_t rows = 3, columns = 4;
    std::string xres = "30.0", yres = "30.0";
    std::string zone = "13";
    std::string hdat = "WGE";
    std::string unit = "METERS";
    // The first cell's address, written as BI32 integers scaled by 0.01.
    std::optional<Xy> firstCell = Xy{666030.0, 5040720.0};
    // SW, NW, NE, SE of the quadrangle, as real numbers.
    std::array<Xy, 4> corners{{{666023.80, 5026588.58},
                               {666020.0, 5040725.0},
                               {666125.0, 5040730.0},
                               {666130.0, 5026585.0}}};
    // Heights of the cells in file order: the northern row first, each row west to east.
    std::vector<float> heights;
    bool floatCells = false;
    int extraCells = 0;                 // subfields after the last expected one
    std::set<std::string> omit;         // module names left out, e.g. "LDEF"
    std::string ldefRows, ldefColumns;  // LDEF's counts when they must differ from the cells
};

inline std::string Int32BigEndian(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
            static_cast<char>(u)};
}

inline std::string CellBytes(float h, bool asFloat) {
    if (asFloat) {
        std::uint32_t bits;
        std::memcpy(&bits, &h, 4);
        return Int32BigEndian(static_cast<std::int32_t>(bits));
    }
    const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(h));
    return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

// A module of one field description (plus 0001) and one record per entry of `records`.
inline std::string Module(const fixtures::Iso8211FieldLayout& fixture,
                          const std::vector<std::string>& records) {
    std::string file = fixtures::Iso8211Ddr({fixture});
    int n = 1;
    for (const auto& r : records) file += fixtures::Iso8211DataRecord(n++, {{fixture.tag, r}});
    return file;
}

inline void WriteDem(const std::filesystem::path& folder, const DemFixture& d) {
    std::filesystem::create_directories(folder);
    auto write = [&](const std::string& module, const std::string& bytes) {
        if (!d.omit.count(module))
            fixtures::WriteBytes(folder / (d.prefix + module + ".DDF"), bytes);
    };
    auto units = [](std::vector<std::string> parts) {
        std::string out;
        for (const auto& p : parts) out += p + kUt;
        return out;
    };
    write("CATD",
          Module(
              {"CATD", "MODN!RCID!NAME!TYPE!FILE", "(A,I,3A)"},
              {units({"CATD", "1", "IREF", "Internal Spatial Reference", d.prefix + "IREF.DDF"})}));
    write("DDSH", Module({"DDSH", "NAME!TYPE!ETYP!ATLB!AUTH!FMT!UNIT!PREC!MXLN!KEY", "(10A)"},
                         {units({"ELEVATION", "ATTRIBUTE", "", "ELEVATION", "USER", "BI16", d.unit,
                                 "1", "5", ""})}));
    write("IDEN",
          Module({"IDEN", "MODN!RCID!TITL", "(A,I,A)"}, {units({"IDEN", "1", "TEST DEM"})}));
    write("DDOM", Module({"DDOM", "NAME!ATLB!RAVA!DVAL", "(4A)"},
                         {units({"ELEVATION", "ELEVATION", "MIN", "-100"})}));
    write("IREF", Module({"IREF", "MODN!RCID!SATP!XLBL!YLBL!HFMT!SFAX!SFAY!XORG!YORG!XHRS!YHRS",
                          "(A,I,4A,6R)"},
                         {units({"IREF", "1", "2-TUPLE", "EASTING", "NORTHING", "BI32", "0.01",
                                 "0.01", "0.0", "0.0", d.xres, d.yres})}));
    write("XREF", Module({"XREF", "MODN!RCID!RDOC!RSNM!ZONE!HDAT", "(A,I,2A,I,A)"},
                         {units({"XREF", "1", "", "UTM", d.zone, d.hdat})}));
    std::string sadr = d.firstCell
                           ? Int32BigEndian(static_cast<std::int32_t>(d.firstCell->x * 100)) +
                                 Int32BigEndian(static_cast<std::int32_t>(d.firstCell->y * 100))
                           : std::string();
    std::string rsdf =
        fixtures::Iso8211Ddr({{"RSDF", "MODN!RCID!OBRP", "(A,I,A)"}, {"SADR", "X!Y", "(2B(32))"}});
    std::vector<fixtures::Iso8211Field> rsdfFields{{"RSDF", units({"RSDF", "1", "G2"})}};
    if (d.firstCell) rsdfFields.push_back({"SADR", sadr});
    rsdf += fixtures::Iso8211DataRecord(1, rsdfFields);
    write("RSDF", rsdf);
    std::string dmsa;
    for (const auto& c : d.corners) dmsa += std::to_string(c.x) + kUt + std::to_string(c.y) + kUt;
    write("SPDM", Module({"DMSA", "*X!Y", "(R)"}, {dmsa}));
    write("LDEF",
          Module(
              {"LDEF", "MODN!RCID!CMNM!NROW!NCOL", "(A,I,A,2I)"},
              {units({"LDEF", "1", "CELL", d.ldefRows.empty() ? std::to_string(d.rows) : d.ldefRows,
                      d.ldefColumns.empty() ? std::to_string(d.columns) : d.ldefColumns})}));

    std::string cells =
        fixtures::Iso8211Ddr({{"CELL", "MODN!RCID!ROWI!COLI", "(A,3I)"},
                              {"CVLS", "*ELEVATION", d.floatCells ? "(B(32))" : "(B(16))"}});
    std::size_t next = 0;
    for (int r = 0; r < d.rows; ++r) {
        std::string values;
        for (int c = 0; c < d.columns; ++c, ++next)
            values += CellBytes(next < d.heights.size() ? d.heights[next] : 0.0f, d.floatCells);
        if (r + 1 == d.rows)
            for (int e = 0; e < d.extraCells; ++e) values += CellBytes(7.0f, d.floatCells);
        cells += fixtures::Iso8211DataRecord(
            r + 1, {{"CELL", units({"CELL", std::to_string(r + 1), std::to_string(r + 1), "1"})},
                    {"CVLS", values}});
    }
    write("CE" + d.cell, cells);
}

// A transfer claiming `rows` x `columns` in LDEF with `cells` cells of 100 m in its cell
// module (one row), packed as a tar archive after `emptyMembers` empty members; `scratch`
// is a folder the modules are written into first, removed again.
inline std::string ClaimingTransferTar(const std::filesystem::path& scratch, std::int32_t rows,
                                       std::int32_t columns, int cells, int emptyMembers = 0) {
    DemFixture d;
    d.rows = 1;
    d.columns = cells;
    d.heights.assign(static_cast<std::size_t>(cells), 100.0f);
    d.ldefRows = std::to_string(rows);
    d.ldefColumns = std::to_string(columns);
    d.firstCell.reset();
    WriteDem(scratch, d);
    std::vector<fixtures::TarMember> members;
    for (int i = 0; i < emptyMembers; ++i)
        members.emplace_back("EMPTY" + std::to_string(i) + ".TXT");
    for (const auto& e : std::filesystem::directory_iterator(scratch)) {
        std::ifstream in(e.path(), std::ios::binary);
        members.emplace_back(e.path().filename().string(),
                             std::string(std::istreambuf_iterator<char>(in), {}));
    }
    std::filesystem::remove_all(scratch);
    return fixtures::TarArchive(members);
}

}  // namespace sdts_test
