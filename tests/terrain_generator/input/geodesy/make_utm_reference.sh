#!/bin/sh
# Regenerates utm_reference.txt, the expected UTM coordinates the UTM tests read.
# Needs GeographicLib's GeoConvert (Debian package geographiclib-tools), whose exact
# transverse Mercator is accurate to nanometres; run it again only when the lattice
# below changes.
set -eu
cd "$(dirname "$0")"

points() {
    # Ordinary zones: a spread of zones, offsets across each zone up to its edges, and
    # latitudes over the whole UTM band, both hemispheres and the equator.
    for zone in 1 8 15 22 29 36 43 50 57 60; do
        for offset in -2.99 -1.7 -0.4 0 0.85 2.2 2.99; do
            for lat in -80 -71.3 -57.9 -44.2 -30.6 -17.1 -3.4 -0.2 0 0.2 9.8 23.5 37.1 \
                       50.6 64.2 77.7 83.9; do
                awk -v lat="$lat" -v zone="$zone" -v off="$offset" \
                    'BEGIN { printf "%s %.10g\n", lat, 6 * zone - 183 + off }'
            done
        done
    done
    # Southern Norway (zone 32 from 3 to 12 degrees east) and Svalbard (31, 33, 35, 37),
    # with the points just outside their bounds.
    cat <<'POINTS'
56 3
56.5 3
60 5
63.99 11.99
59 8.5
60 2.99
60 12
55.99 5
64 5
72 0
75 8.99
75 9
75 10
75 20.99
75 21
78 32.99
78 33
80 41.99
75 42
83.99 15
71.99 10
75 -0.01
79 26
81.5 39.5
POINTS
}

points > points.tmp
GeoConvert -u -p 5 < points.tmp > utm.tmp
{
    echo "# latitude longitude zone+hemisphere easting northing (GeoConvert -u -p 5)"
    paste -d ' ' points.tmp utm.tmp
} > utm_reference.txt
rm -f points.tmp utm.tmp
