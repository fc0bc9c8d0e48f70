#!/bin/sh
# Regenerates the elevation fixtures of the reader tests with GDAL's own writers
# (Debian package gdal-bin) and records, in gdal_values.txt, the value GDAL reports at
# each probe point, so the tests can check that every sample lands where GDAL puts it.
# The source rasters are written here by Python's standard library; GDAL turns them
# into SRTM tiles and GeoTIFFs. Run it again only when the fixtures below change.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]

def hgt_value(c, r, offset):
    if (c, r) in ((5, 7), (600, 600), (1200, 0)):
        return -32768                       # voids
    if c == r:
        return 30000 + c % 100              # a diagonal that shows any shift
    return offset + (c % 250) + 250 * (r % 12) - 500

for name, offset in (("N45W122", 0), ("N45W121", 1000)):
    with open(f"{work}/{name}.raw", "wb") as f:
        for r in range(1201):
            f.write(struct.pack(">1201h", *(hgt_value(c, r, offset) for c in range(1201))))

def tif_value(c, line, offset):
    return offset + c + 1000.0 * line + 0.25

for name, w, h, offset in (("area", 24, 18, 0), ("west", 16, 12, 0), ("east", 16, 12, 50000)):
    with open(f"{work}/{name}.raw", "wb") as f:
        for line in range(h):
            f.write(struct.pack(f"<{w}f", *(tif_value(c, line, offset) for c in range(w))))

# A raster of odd sizes for the strip layouts, with one NaN (no height) at column 5,
# scan line 7.
def layout_value(c, line):
    if (c, line) == (5, 7):
        return float("nan")
    return (c - 18) * 3.25 + (line - 20) * 100.0 + 0.125

with open(f"{work}/layout.raw", "wb") as f:
    for line in range(43):
        f.write(struct.pack("<37f", *(layout_value(c, line) for c in range(37))))

# An RVK grid written from the documented layout alone.
cols, rows = 6, 5
samples = []
for c in range(cols):
    for r in range(rows):
        samples.append(-32766.0 if (c, r) == (2, 3) else c * 10 + r + 0.5)
with open("formula.rvk", "wb") as f:
    f.write(b"RAVOK\0" + struct.pack("<i", 45))
    f.write(struct.pack("<diiddii", 30.0, 7, 33, 500000.5, 4000000.25, cols, rows))
    f.write(b"S" + struct.pack("<i", 0))
    f.write(struct.pack(f"<{cols * rows}f", *samples))
PY

raw_vrt() {  # raw_vrt out.vrt raw type width height lon0 lat0 xres yres byteorder
    cat >"$1" <<VRT
<VRTDataset rasterXSize="$4" rasterYSize="$5">
  <SRS>EPSG:4326</SRS>
  <GeoTransform>$6, $8, 0, $7, 0, -$9</GeoTransform>
  <VRTRasterBand dataType="$3" band="1" subClass="VRTRawRasterBand">
    <SourceFilename relativeToVRT="0">$2</SourceFilename>
    <ByteOrder>${10}</ByteOrder>
  </VRTRasterBand>
</VRTDataset>
VRT
}

# SRTM samples are points on whole multiples of 3"; GDAL's pixels are centred on them.
half=$(awk 'BEGIN { printf "%.15f", 1.5 / 3600 }')
res=$(awk 'BEGIN { printf "%.15f", 3 / 3600 }')
for tile in N45W122:-122 N45W121:-121; do
    name=${tile%%:*}; lon=${tile##*:}
    raw_vrt "$work/$name.vrt" "$work/$name.raw" Int16 1201 1201 \
        "$(awk -v l="$lon" -v h="$half" 'BEGIN { printf "%.15f", l - h }')" \
        "$(awk -v h="$half" 'BEGIN { printf "%.15f", 46 + h }')" "$res" "$res" MSB
    gdal_translate -q -of SRTMHGT "$work/$name.vrt" "$work/$name.hgt"
    gzip -9 -n -c "$work/$name.hgt" >"$name.hgt.gz"
done
# The same SRTM tile as GeoTIFFs of 32-bit floats, written by GDAL from the .hgt: with
# area pixels (tie point on the outer corner, half a pixel from the first sample) and
# with point pixels (tie point on the first sample).
for kind in area point; do
    gdal_translate -q -of GTiff -ot Float32 -co COMPRESS=DEFLATE -co PREDICTOR=3 \
        -mo AREA_OR_POINT=$(echo $kind | sed 's/^a/A/; s/^p/P/') \
        "$work/N45W122.hgt" "N45W122_$kind.tif"
done

# NED-style GeoTIFFs: area pixels of 1" written with the rounded scale NED carries.
scale=0.000277777777777778
raw_vrt "$work/area.vrt" "$work/area.raw" Float32 24 18 -106.0 40.0 $scale $scale LSB
gdal_translate -q -of GTiff -co BLOCKYSIZE=7 "$work/area.vrt" strips.tif
gdal_translate -q -of GTiff -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 \
    -co COMPRESS=LZW "$work/area.vrt" tiled.tif
gdal_translate -q -of GTiff -co COMPRESS=DEFLATE -co PREDICTOR=3 -co BLOCKYSIZE=30 \
    "$work/area.vrt" deflate_one_strip.tif
gdal_translate -q -of GTiff -mo AREA_OR_POINT=Point "$work/area.vrt" point.tif
# Two neighbours tied as NED ties them; the east tile starts 9 columns east of the west
# one, so the two share 7 columns.
raw_vrt "$work/west.vrt" "$work/west.raw" Float32 16 12 -107.000555555556 40.000555555556 $scale $scale LSB
raw_vrt "$work/east.vrt" "$work/east.raw" Float32 16 12 -106.998055555556 40.000555555556 $scale $scale LSB
gdal_translate -q -of GTiff "$work/west.vrt" ned_west.tif
gdal_translate -q -of GTiff "$work/east.vrt" ned_east.tif
# The odd-sized raster in strips of several heights, each with a short last strip, with
# and without a predictor.
raw_vrt "$work/layout.vrt" "$work/layout.raw" Float32 37 43 -106.0 40.0 $scale $scale LSB
layout() {  # layout name creation-options...
    name=$1; shift
    gdal_translate -q -of GTiff "$@" "$work/layout.vrt" "layout_$name.tif"
}
layout strips1_deflate_predictor3 -co BLOCKYSIZE=1 -co COMPRESS=DEFLATE -co PREDICTOR=3
layout strips3_deflate_predictor2 -co BLOCKYSIZE=3 -co COMPRESS=DEFLATE -co PREDICTOR=2
layout strips16_deflate -co BLOCKYSIZE=16 -co COMPRESS=DEFLATE
layout strips17 -co BLOCKYSIZE=17
layout one_strip_lzw_predictor3 -co BLOCKYSIZE=43 -co COMPRESS=LZW -co PREDICTOR=3

# Probe points: the centres of GDAL's pixels, whose value GDAL reports for that place.
probe_geo() {  # probe_geo file columns rows step
    gdalinfo "$1" | awk -F'[(,)]' '/^Origin/ { printf "%.15f %.15f\n", $2, $3 }
                                   /^Pixel Size/ { printf "%.15f %.15f\n", $2, $3 }' >"$work/gt"
    set -- "$1" "$2" "$3" "$4" $(cat "$work/gt")
    awk -v w="$2" -v h="$3" -v step="$4" -v x0="$5" -v y0="$6" -v dx="$7" -v dy="$8" 'BEGIN {
        for (line = 0; line < h; line += (line + step < h || line == h - 1) ? step : h - 1 - line) {
            for (c = 0; c < w; c += (c + step < w || c == w - 1) ? step : w - 1 - c) {
                printf "%.10f %.10f\n", x0 + (c + 0.5) * dx, y0 + (line + 0.5) * dy
                if (c == w - 1) break
            }
            if (line == h - 1) break
        }
    }' >"$work/points"
    gdallocationinfo -valonly -geoloc "$1" <"$work/points" >"$work/values"
    paste -d' ' "$work/points" "$work/values" | sed "s|^|$(basename "$1") |"
}

{
    echo "# file longitude latitude value (GDAL's value at that place)"
    for name in N45W122 N45W121; do
        cp "$work/$name.hgt" "$work/probe_$name.hgt"
        probe_geo "$work/$name.hgt" 1201 1201 53 | sed "s|^$name.hgt|$name.hgt.gz|"
    done
    for f in strips.tif tiled.tif deflate_one_strip.tif point.tif ned_west.tif ned_east.tif; do
        case $f in ned_*) probe_geo $f 16 12 1 ;; *) probe_geo $f 24 18 1 ;; esac
    done
    for f in layout_*.tif; do probe_geo $f 37 43 3; done
} >gdal_values.txt

# The RVK file read through GDAL's raw band: column c, scan line 0 the north row.
cat >"$work/formula.vrt" <<VRT
<VRTDataset rasterXSize="6" rasterYSize="5">
  <VRTRasterBand dataType="Float32" band="1" subClass="VRTRawRasterBand">
    <SourceFilename relativeToVRT="0">$(pwd)/formula.rvk</SourceFilename>
    <ImageOffset>$((55 + 4 * 4))</ImageOffset>
    <PixelOffset>20</PixelOffset>
    <LineOffset>-4</LineOffset>
    <ByteOrder>LSB</ByteOrder>
  </VRTRasterBand>
</VRTDataset>
VRT
awk 'BEGIN { for (line = 0; line < 5; ++line) for (c = 0; c < 6; ++c) print c, line }' >"$work/pixels"
gdallocationinfo -valonly "$work/formula.vrt" <"$work/pixels" >"$work/rvkvalues"
{
    echo "# column scanline value (GDAL's raw band over formula.rvk)"
    paste -d' ' "$work/pixels" "$work/rvkvalues"
} >rvk_values.txt
