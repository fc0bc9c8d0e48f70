#!/bin/sh
# Regenerates gdal_reference.asc and gdal_reference.txt, the tile writer's end-to-end
# check against GDAL: a geographic grid (ESRI ASCII grid, pixel centres on the grid's
# samples) and the heights that gdalwarp's bilinear resampling gives at the height
# samples of one standard tile, sampled as the writer samples it (column 1 on the tile's
# west edge, row 1 on its south edge, 8 m apart on the Goode plane, sphere of radius
# 6370997 m). Needs gdal-bin; run it again only when the grid or the tile changes.
set -eu
cd "$(dirname "$0")"

LL="+proj=longlat +R=6370997 +no_defs"
IGH="+proj=igh +R=6370997 +no_defs"
SPACING=3        # arc-seconds
MARGIN=30        # arc-seconds beyond the tile's corners

# The standard tile under a point near Andermatt.
set -- $(echo "8.6 46.6" | gdaltransform -s_srs "$LL" -t_srs "$IGH")
TX=$(awk -v X="$1" 'BEGIN { v = (X + 20015000) / 2048; f = int(v); if (f > v) f--; print f - 16384 }')
TZ=$(awk -v Y="$2" 'BEGIN { v = 16384 - (8673000 - Y) / 2048; f = int(v); if (f > v) f--; print f }')
X0=$(awk -v x="$TX" 'BEGIN { printf "%.3f", (x + 16384) * 2048 - 20015000 }')
Y0=$(awk -v z="$TZ" 'BEGIN { printf "%.3f", 8673000 - (16384 - z) * 2048 }')

# The tile's corners in degrees, and a grid of whole multiples of the spacing around them.
BOX=$(printf '%s %s\n%s %s\n%s %s\n%s %s\n' "$X0" "$Y0" "$X0" "$(awk -v y="$Y0" 'BEGIN{print y+2048}')" \
        "$(awk -v x="$X0" 'BEGIN{print x+2048}')" "$Y0" \
        "$(awk -v x="$X0" 'BEGIN{print x+2048}')" "$(awk -v y="$Y0" 'BEGIN{print y+2048}')" |
      gdaltransform -s_srs "$IGH" -t_srs "$LL" |
      awk -v s="$SPACING" -v m="$MARGIN" '
        { lon[NR] = $1 * 3600; lat[NR] = $2 * 3600 }
        END {
          w = lon[1]; e = lon[1]; so = lat[1]; n = lat[1]
          for (i = 2; i <= NR; i++) {
            if (lon[i] < w) w = lon[i]; if (lon[i] > e) e = lon[i]
            if (lat[i] < so) so = lat[i]; if (lat[i] > n) n = lat[i]
          }
          w = int((w - m) / s) * s; so = int((so - m) / s) * s
          printf "%d %d %d %d\n", w, so, int((e + m - w) / s) + 2, int((n + m - so) / s) + 2
        }')
set -- $BOX
WEST=$1 SOUTH=$2 COLUMNS=$3 ROWS=$4

# Heights: a ridged surface, to a quarter metre so that every tool reads the same floats.
awk -v w="$WEST" -v so="$SOUTH" -v s="$SPACING" -v nc="$COLUMNS" -v nr="$ROWS" 'BEGIN {
    printf "ncols %d\nnrows %d\nxllcenter %.12f\nyllcenter %.12f\ncellsize %.12f\n", \
        nc, nr, w / 3600, so / 3600, s / 3600
    for (r = nr - 1; r >= 0; r--) {
        line = ""
        for (c = 0; c < nc; c++) {
            h = 1500 + 250 * sin(c * 0.09) * cos(r * 0.07) + 3 * c - 2 * r
            line = line sprintf("%s%.2f", c ? " " : "", int(h * 4 + 0.5) / 4)
        }
        print line
    }
}' > gdal_reference.asc

# The tile's samples as pixel centres of an 8 m raster on the Goode plane.
gdalwarp -q -overwrite -s_srs "$LL" -t_srs "$IGH" -r bilinear -et 0 -tr 8 8 \
    -te "$(awk -v x="$X0" 'BEGIN{print x-4}')" "$(awk -v y="$Y0" 'BEGIN{print y-4}')" \
        "$(awk -v x="$X0" 'BEGIN{print x+2044}')" "$(awk -v y="$Y0" 'BEGIN{print y+2044}')" \
    -ot Float64 gdal_reference.asc warped.tmp.tif
gdal_translate -q -of XYZ warped.tmp.tif warped.tmp.xyz
{
    echo "# tile x z"
    echo "tile $TX $TZ"
    echo "# grid west south spacing columns rows (arc-seconds)"
    echo "grid $WEST $SOUTH $SPACING $COLUMNS $ROWS"
    echo "# column row height: gdalwarp -r bilinear at every 15th sample of the tile"
    awk -v x0="$X0" -v y0="$Y0" '{
        c = int(($1 - x0) / 8 + 0.5) + 1; r = int(($2 - y0) / 8 + 0.5) + 1
        if ((c - 1) % 15 == 0 && (r - 1) % 15 == 0) printf "%d %d %.4f\n", c, r, $3
    }' warped.tmp.xyz | sort -n -k1,1 -k2,2
} > gdal_reference.txt
rm -f warped.tmp.tif warped.tmp.xyz warped.tmp.tif.aux.xml
