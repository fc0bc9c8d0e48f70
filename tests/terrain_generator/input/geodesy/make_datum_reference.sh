#!/bin/sh
# Regenerates datum_reference.txt, the expected WGS 84 positions the datum tests read.
# Needs PROJ's cct (Debian package proj-bin). The ellipsoid and datum rows are taken
# from the program's own tables, so PROJ's standard Molodensky runs with exactly the
# parameters the program uses; rerun when a table row changes.
set -eu
cd "$(dirname "$0")"
src=../../../../terrain_generator/input/geodesy

# "index a invf" for each ellipsoid row, "index ellipsoid dX dY dZ" for each datum row.
sed -n '/EllipsoidTable{{/,/}};/p' "$src/datum_shift.h" | grep '{"' |
    awk -F'"' '{ split($3, v, /[ ,}]+/); print NR - 1, v[2], v[3] }' > ellipsoids.tmp
sed -n '/DatumTable{{/,/}};/p' "$src/datum_shift.cpp" | grep '{"' |
    awk -F'"' '{ split($3, v, /[ ,}]+/); print NR - 1, v[2], v[3], v[4], v[5] }' > datums.tmp

molodensky() {  # ellipsoid-row dX dY dZ lat lon h -> "lat lon h" on WGS 84
    row=$(awk -v e="$1" '$1 == e' ellipsoids.tmp)
    a=$(echo "$row" | awk '{ print $2 }')
    rf=$(echo "$row" | awk '{ print $3 }')
    params=$(awk -v a="$a" -v rf="$rf" 'BEGIN {
        printf "+da=%.17g +df=%.17g", 6378137.0 - a, 1 / 298.257223563 - 1 / rf }')
    # cct reads and writes longitude before latitude.
    echo "$6 $5 $7 0" | cct -d 12 +proj=molodensky +a="$a" +rf="$rf" $params \
        +dx="$2" +dy="$3" +dz="$4" | awk '{ print $2, $1, $3 }'
}

{
    echo "# datum latitude longitude height -> latitude longitude height (cct +proj=molodensky)"
    while read -r index ellipsoid dx dy dz; do
        for point in "52 -1 0" "40 -100 0" "-33.9 18.4 250" "21.3 -157.9 0"; do
            set -- $point
            echo "D $index $1 $2 $3 $(molodensky "$ellipsoid" "$dx" "$dy" "$dz" "$1" "$2" "$3")"
        done
    done < datums.tmp
    # Ellipsoid rows no datum refers to (except 19 and 20, which hold b, not 1/f),
    # through the shift itself with one set of centre shifts.
    for ellipsoid in 9 10 12 16 23 24; do
        echo "E $ellipsoid 35.5 72.25 0 $(molodensky "$ellipsoid" 100 -50 25 35.5 72.25 0)"
    done
} > datum_reference.txt
rm -f ellipsoids.tmp datums.tmp
