#!/bin/sh
# Regenerates the USGS ASCII DEM fixtures with GDAL's own USGSDEM writer (Debian package
# gdal-bin) and records, in gdal_values.txt, the value GDAL's reader reports at probe
# places and the WGS 84 positions of those places and of the corners, the NAD 27 ones
# moved by PROJ's standard Molodensky (cct, package proj-bin). Run it again only when
# the fixtures below change.
#
#   geo_one.dem    geographic WGS 84, 3", 3 profiles of 146 elevations (one full record)
#   geo_multi.dem  geographic WGS 84, 3", 2 profiles of 200 elevations (two records)
#   utm_one.dem    UTM zone 12 NAD 27, 30 m, 3 profiles of 40 elevations (one record)
#   utm_multi.dem  UTM zone 12 NAD 27, 30 m, 2 profiles of 317 elevations (three records,
#                  the last holding one elevation)
#
# GDAL writes fixed 1024-character records without line ends; each file also gets
# *_lf.dem (every record followed by LF) and *_crlf.dem (trailing blanks cut, CRLF).
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GDAL_PAM_ENABLED=NO  # no .aux.xml files beside the fixtures

# grid name columns rows west south spacing void_column void_row
# An ASCII grid whose cell centres are the DEM's sample places, south-west sample at
# (west, south). Values show any shift: 1000 per column plus the row from the south,
# one negative value, and one void when void_column is not -1.
grid() {
    awk -v nc="$2" -v nr="$3" -v x="$4" -v y="$5" -v d="$6" -v vc="$7" -v vr="$8" 'BEGIN {
        printf "ncols %d\nnrows %d\n", nc, nr
        printf "xllcorner %.15f\nyllcorner %.15f\ncellsize %.15f\nNODATA_value -9999\n", x - d / 2, y - d / 2, d
        for (line = 0; line < nr; ++line) {
            r = nr - 1 - line; out = ""
            for (c = 0; c < nc; ++c) {
                v = 1000 * c + r + 1
                if (c == vc && r == vr) v = -9999
                if (c == nc - 1 && r == 30) v = -12
                out = out " " v
            }
            print out
        }
    }' >"$work/$1.asc"
}

deg3=$(awk 'BEGIN { printf "%.15f", 3 / 3600 }')
grid geo_one 3 146 -100 40 "$deg3" -1 -1
grid geo_multi 2 200 -100.5 40.5 "$deg3" 1 150
grid utm_one 3 40 400000 4400000 30 -1 -1
grid utm_multi 2 317 401000 4401000 30 0 300

for name in geo_one geo_multi; do
    gdal_translate -q -a_srs EPSG:4326 -ot Int16 -of USGSDEM "$work/$name.asc" "$name.dem"
done
for name in utm_one utm_multi; do
    gdal_translate -q -a_srs EPSG:26712 -ot Int16 -of USGSDEM "$work/$name.asc" "$name.dem"
done

python3 - geo_one geo_multi utm_one utm_multi <<'PY'
import sys
for name in sys.argv[1:]:
    data = open(f"{name}.dem", "rb").read()
    assert len(data) % 1024 == 0, name
    records = [data[i:i + 1024] for i in range(0, len(data), 1024)]
    open(f"{name}_lf.dem", "wb").write(b"".join(r + b"\n" for r in records))
    open(f"{name}_crlf.dem", "wb").write(b"".join(r.rstrip(b" ") + b"\r\n" for r in records))
PY

# NAD 27 UTM zone 12 to WGS 84 UTM zone 12 through the program's NAD 27 mean row:
# Clarke 1866 (6378206.4, 294.9786982), centre shift -8 160 176.
nad27_to_wgs84() {
    awk '{ print $1, $2, 0, 0 }' | cct -d 6 +proj=pipeline \
        +step +inv +proj=utm +zone=12 +a=6378206.4 +rf=294.9786982 \
        +step +proj=molodensky +a=6378206.4 +rf=294.9786982 \
        +da=$(awk 'BEGIN { printf "%.17g", 6378137 - 6378206.4 }') \
        +df=$(awk 'BEGIN { printf "%.17g", 1 / 298.257223563 - 1 / 294.9786982 }') \
        +dx=-8 +dy=160 +dz=176 \
        +step +proj=utm +zone=12 +ellps=WGS84 | awk '{ print $1, $2 }'
}

# places name columns rows west south spacing step: the sample places of every column
# in every step-th row, the last row always included.
places() {
    case $1 in geo_*) digits=9 ;; *) digits=3 ;; esac
    awk -v nc="$2" -v nr="$3" -v x="$4" -v y="$5" -v d="$6" -v step="$7" -v f="%.${digits}f %.${digits}f\n" 'BEGIN {
        for (r = 0; r < nr; r = (r + step < nr || r == nr - 1) ? r + step : nr - 1) {
            for (c = 0; c < nc; ++c) printf f, x + c * d, y + r * d
            if (r == nr - 1) break
        }
    }'
}

# probe name columns rows west south spacing step
probe() {
    name=$1; shift
    places "$name" "$@" >"$work/points"
    awk -v x="$3" -v y="$4" -v d="$5" -v nc="$1" -v nr="$2" 'BEGIN {
        printf "%.9f %.9f\n%.9f %.9f\n", x, y, x + (nc - 1) * d, y + (nr - 1) * d }' >"$work/corners"
    case $name in
        utm_*) nad27_to_wgs84 <"$work/points" >"$work/wgs84"
               nad27_to_wgs84 <"$work/corners" >"$work/wgs84corners" ;;
        *) cp "$work/points" "$work/wgs84"; cp "$work/corners" "$work/wgs84corners" ;;
    esac
    gdallocationinfo -valonly -geoloc "$name.dem" <"$work/points" >"$work/values"
    [ "$(wc -l <"$work/values")" -eq "$(wc -l <"$work/points")" ]
    paste -d' ' "$work/points" "$work/values" "$work/wgs84" | sed "s|^|probe $name.dem |"
    echo "corners $name.dem $(tr '\n' ' ' <"$work/wgs84corners" | sed 's/ $//')"
}

{
    echo "# probe file x y value x84 y84: GDAL's value at the file's place (x, y) (degrees,"
    echo "# or NAD 27 UTM metres), that place on WGS 84"
    echo "# corners file west south east north: the south-west and north-east samples on WGS 84"
    probe geo_one 3 146 -100 40 "$deg3" 10
    probe geo_multi 2 200 -100.5 40.5 "$deg3" 10
    probe utm_one 3 40 400000 4400000 30 3
    probe utm_multi 2 317 401000 4401000 30 10
} >gdal_values.txt

# The negative value and the voids lie on probed rows (the tests count on every void
# being probed); GDAL reports its no-data value at a void.
[ "$(grep -c -- ' -12 ' gdal_values.txt)" -eq 4 ]
[ "$(grep -c -- ' -32767 ' gdal_values.txt)" -eq 2 ]
