#!/usr/bin/env python3
# Writes a minimal SDTS raster DEM transfer (prefix 7001, cell module 7001CEL0.DDF) with
# an ISO 8211 writer of its own, so the reader is checked against modules that neither
# its own fixture writer nor its own assumptions made. Called by make_sdts_files.sh.
#
# The raster: COLUMNS x ROWS cells of 30 m in UTM zone 13 on WGS 84, the first (north-
# west) cell at SADR; heights 1000 per column plus 10 per row from the north, one of
# them negative, stored as big-endian 16-bit integers, one record per row.
import struct
import sys

FT, UT = b"\x1e", b"\x1f"
PREFIX = "7001"
COLUMNS, ROWS = 7, 5
SADR = (501015, 4400985)  # metres; the address is stored in centimetres (SFAX 0.01)


def height(column, row):  # row 0 is the northern one
    return -25 if (column, row) == (6, 2) else 1000 * column + 10 * row + 7


def digits(value, width):
    text = str(value)
    assert len(text) <= width, (value, width)
    return text.rjust(width, "0").encode()


def record(fields, ddr):
    """fields: [(tag, bytes)]; the field data already ends with FT."""
    directory, area = b"", b""
    for tag, data in fields:
        directory += tag.encode() + digits(len(data), 3) + digits(len(area), 4)
        area += data
    directory += FT
    base = 24 + len(directory)
    length = base + len(area)
    if ddr:
        leader = digits(length, 5) + b"2LE1 06" + digits(base, 5) + b" ! 3404"
    else:
        leader = digits(length, 5) + b" D     " + digits(base, 5) + b"   3404"
    assert len(leader) == 24
    return leader + directory + area


def module(title, descriptions, records):
    """descriptions: [(tag, name, labels, formats)]; records: [[(tag, bytes)]]."""
    ddr = [("0000", b"0000;&" + title.encode() + FT),
           ("0001", b"0100;&DDF RECORD IDENTIFIER" + FT)]
    for tag, name, labels, formats in descriptions:
        ddr.append((tag, b"1600;&" + name.encode() + UT + labels.encode() + UT + formats.encode() + FT))
    out = record(ddr, True)
    for number, fields in enumerate(records, 1):
        out += record([("0001", str(number).encode() + FT)] + fields, False)
    return out


def units(*values):
    return b"".join(v.encode() + UT for v in values)[:-1] + FT


def write(folder, name, data):
    with open(f"{folder}/{PREFIX}{name}.DDF", "wb") as f:
        f.write(data)


def main(folder):
    catalogue = [("IDEN", "Identification"), ("CATD", "Catalog/Directory"),
                 ("IREF", "Internal Spatial Reference"), ("XREF", "External Spatial Reference"),
                 ("SPDM", "Spatial Domain"), ("DDDF", "Data Dictionary/Definition"),
                 ("DDOM", "Data Dictionary/Domain"), ("DDSH", "Data Dictionary/Schema"),
                 ("LDEF", "Layer Definition"), ("RSDF", "Raster Definition"),
                 ("CEL0", "Cell Values")]
    write(folder, "CATD", module("Catalog/Directory",
        [("CATD", "Catalog/Directory", "MODN!RCID!NAME!TYPE!FILE", "(A,I,3A)")],
        [[("CATD", units("CATD", str(i), name, kind, f"{PREFIX}{name}.DDF"))]
         for i, (name, kind) in enumerate(catalogue, 1)]))
    write(folder, "IDEN", module("Identification",
        [("IDEN", "Identification", "MODN!RCID!STID!STVS!DOCU!PRID!PRVS!PDOC!TITL!DAST!MPDT!DCDT!SCAL",
          "(A,I,11A)")],
        [[("IDEN", units("IDEN", "1", "SPATIAL DATA TRANSFER STANDARD", "1994 JUNE 10",
                         "FIPS 173", "SDTS RASTER PROFILE", "VERSION 1.0", "FIPS 173 PART 4",
                         "TEST DEM", "DEM", "1999", "19991231", "24000"))]]))
    write(folder, "IREF", module("Internal Spatial Reference",
        [("IREF", "Internal Spatial Reference",
          "MODN!RCID!SATP!XLBL!YLBL!HFMT!SFAX!SFAY!XORG!YORG!XHRS!YHRS", "(A,I,4A,6R)")],
        [[("IREF", units("IREF", "1", "2-TUPLE", "EASTING", "NORTHING", "BI32", "0.01", "0.01",
                         "0.0", "0.0", "30.0", "30.0"))]]))
    write(folder, "XREF", module("External Spatial Reference",
        [("XREF", "External Spatial Reference", "MODN!RCID!RDOC!RSNM!ZONE!HDAT", "(A,I,2A,I,A)")],
        [[("XREF", units("XREF", "1", "DOD TM 8358.2", "UTM", "13", "WGE"))]]))
    # The quadrangle corners SW, NW, NE, SE, a little outside the raster as real ones are.
    west, north = SADR
    east, south = west + 30 * (COLUMNS - 1), north - 30 * (ROWS - 1)
    corners = [(west - 6.2, south - 1.4), (west - 4.0, north + 3.0), (east + 5.0, north + 4.0),
               (east + 6.0, south - 2.0)]
    write(folder, "SPDM", module("Spatial Domain",
        [("SPDM", "Spatial Domain", "MODN!RCID!DTYP!DSTP", "(A,I,2A)"),
         ("DMSA", "Domain Spatial Address", "*X!Y", "(2B(32))")],
        [[("SPDM", units("SPDM", "1", "MINMAX", "2-TUPLE")),
          ("DMSA", b"".join(struct.pack(">ii", round(x * 100), round(y * 100)) for x, y in corners) + FT)]]))
    write(folder, "DDDF", module("Data Dictionary/Definition",
        [("DDDF", "Data Dictionary/Definition", "MODN!RCID!EORA!EALB!SRCE!DFIN!AUTH!ADSC", "(A,I,6A)")],
        [[("DDDF", units("DDDF", "1", "ATTRIBUTE", "ELEVATION", "", "Height above sea level",
                         "", ""))]]))
    write(folder, "DDOM", module("Data Dictionary/Domain",
        [("DDOM", "Data Dictionary/Domain", "MODN!RCID!ATLB!AUTH!ATYP!ADVF!ADMU!RAVA!DVAL!DVDF",
          "(A,I,8A)")],
        [[("DDOM", units("DDOM", "1", "ELEVATION", "", "INTEGER", "I", "METERS", "MIN", "-100",
                         "")),
          ],
         [("DDOM", units("DDOM", "2", "ELEVATION", "", "INTEGER", "I", "METERS", "MAX", "7000",
                         ""))]]))
    write(folder, "DDSH", module("Data Dictionary/Schema",
        [("DDSH", "Data Dictionary/Schema", "MODN!RCID!NAME!TYPE!ETLB!EUTH!ATLB!AUTH!FMT!UNIT!PREC!MXLN!KEY",
          "(A,I,11A)")],
        [[("DDSH", units("DDSH", "1", "CEL0", "CELL", "", "", "ELEVATION", "", "BI16", "METERS",
                         "1.000000", "5", ""))]]))
    write(folder, "LDEF", module("Layer Definition",
        [("LDEF", "Layer Definition",
          "MODN!RCID!CMNM!LYID!RCRC!RCWF!NROW!NCOL!SORI!SCOL!RWXT!CLXT!INTR", "(A,I,4A,2I,A,3I,A)")],
        [[("LDEF", units("LDEF", "1", "CEL0", "ELEVATIONS", "ROW", "", str(ROWS), str(COLUMNS),
                         "1", "1", str(ROWS), str(COLUMNS), "CE"))]]))
    write(folder, "RSDF", module("Raster Definition",
        [("RSDF", "Raster Definition",
          "MODN!RCID!OBRP!AREP!CCOT!RWXT!CLXT!SCOR!TIDX!CTIX",
          "(A,I,4A,2I,A,I)"),
         ("SADR", "Spatial Address", "X!Y", "(2B(32))"),
         ("LYID", "Layer Identifier", "MODN!RCID", "(A,I)")],
        [[("RSDF", units("RSDF", "1", "G2", "", "TR", str(ROWS), str(COLUMNS), "TL", "", "1")),
          ("SADR", struct.pack(">ii", SADR[0] * 100, SADR[1] * 100) + FT),
          ("LYID", units("LDEF", "1"))]]))
    write(folder, "CEL0", module("Cell Values",
        [("CELL", "Cell", "MODN!RCID!ROWI!COLI", "(A,3I)"),
         ("CVLS", "Cell Values", "*ELEVATION", "(B(16))")],
        [[("CELL", units("CEL0", str(row + 1), str(row + 1), "1")),
          ("CVLS", b"".join(struct.pack(">h", height(c, row)) for c in range(COLUMNS)) + FT)]
         for row in range(ROWS)]))


if __name__ == "__main__":
    main(sys.argv[1])
