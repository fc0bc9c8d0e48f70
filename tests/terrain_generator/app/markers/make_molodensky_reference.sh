#!/bin/sh
# Regenerates molodensky_reference.txt: positions moved to WGS 84 by PROJ's standard
# Molodensky transformation, for the source datums the marker dialog offers. Needs
# proj-bin (cct); run it again only when the points or the datums change.
# Each line: datum row, latitude, longitude in, latitude, longitude out (degrees).
set -eu
cd "$(dirname "$0")"

WGS84_A=6378137.0
WGS84_RF=298.257223563

# row  a  1/f  dx dy dz
DATUMS='
118 6378137.0 298.257223563 0 0 0
117 6378135.0 298.26 0 0 5
77 6378137.0 298.257222101 0 0 0
78 6378206.4 294.9786982 -8 160 176
86 6377563.396 299.3249646 375 -111 431
'

# latitude longitude
POINTS='
40.5 -105.25
52 -1
-33.9 151.2
0.25 0.5
61.1 -149.9
'

{
    echo "$DATUMS" | while read -r row a rf dx dy dz; do
        [ -n "$row" ] || continue
        da=$(awk -v A="$WGS84_A" -v a="$a" 'BEGIN { printf "%.10f", A - a }')
        df=$(awk -v R="$WGS84_RF" -v r="$rf" 'BEGIN { printf "%.17g", 1 / R - 1 / r }')
        echo "$POINTS" | while read -r lat lon; do
            [ -n "$lat" ] || continue
            set -- $(echo "$lon $lat 0 0" | cct -d 10 +proj=molodensky +a="$a" +rf="$rf" \
                        +da="$da" +df="$df" +dx="$dx" +dy="$dy" +dz="$dz")
            echo "$row $lat $lon $2 $1"
        done
    done
} > molodensky_reference.txt
