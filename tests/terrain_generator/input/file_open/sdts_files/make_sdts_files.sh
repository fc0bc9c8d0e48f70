#!/bin/sh
# Regenerates the SDTS DEM fixtures: the transfer in transfer/ (written by
# make_sdts_transfer.py), the same modules as a ustar archive (7001.sdts.tar, GNU tar)
# and gzipped (7001.sdts.tar.gz), and gdal_values.txt, which records what GDAL's own
# SDTS driver (Debian package gdal-bin) reports for the transfer: its size, origin and
# cell size, and the value and centre of every cell. The script stops when GDAL cannot
# open the transfer, or reads the archive differently from the folder. Run it again
# only when the transfer changes.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GDAL_PAM_ENABLED=NO              # no .aux.xml files beside the fixtures
export CPL_VSIL_GZIP_WRITE_PROPERTIES=NO  # nor a .properties beside the archive

rm -rf transfer
mkdir transfer
python3 make_sdts_transfer.py transfer
(cd transfer && tar --format=ustar --owner=0 --group=0 --numeric-owner --mtime=@1700000000 \
    -cf ../7001.sdts.tar $(ls))
gzip -9 -n -c 7001.sdts.tar >7001.sdts.tar.gz

gdalinfo transfer/7001CATD.DDF >"$work/info"
grep -q '^Driver: SDTS/' "$work/info"
size=$(sed -n 's/^Size is \([0-9]*\), \([0-9]*\)$/\1 \2/p' "$work/info")
origin=$(sed -n 's/^Origin = (\([^,]*\),\([^)]*\))$/\1 \2/p' "$work/info")
pixel=$(sed -n 's/^Pixel Size = (\([^,]*\),\([^)]*\))$/\1 \2/p' "$work/info")
[ -n "$size" ] && [ -n "$origin" ] && [ -n "$pixel" ]

# Every cell, by pixel and line, with the place of its centre on GDAL's geotransform.
echo "$size $origin $pixel" | awk '{
    for (line = 0; line < $2; ++line)
        for (col = 0; col < $1; ++col)
            printf "%d %d %.3f %.3f\n", col, line, $3 + (col + 0.5) * $5, $4 + (line + 0.5) * $6
}' >"$work/cells"
cut -d' ' -f1,2 "$work/cells" | gdallocationinfo -valonly transfer/7001CATD.DDF >"$work/values"
cut -d' ' -f1,2 "$work/cells" |
    gdallocationinfo -valonly /vsitar//vsigzip/"$PWD"/7001.sdts.tar.gz/7001CATD.DDF >"$work/archived"
[ "$(wc -l <"$work/values")" -eq "$(wc -l <"$work/cells")" ]
cmp "$work/values" "$work/archived"

# The transfer's twin that posts its cells at their top-left corners (LDEF INTR "TL"
# instead of "CE"), the same bytes otherwise; GDAL moves its raster half a cell.
cp -r transfer "$work/tl"
python3 - "$work/tl/7001LDEF.DDF" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
at = data.rindex(b"\x1fCE\x1e")
open(sys.argv[1], "wb").write(data[:at] + b"\x1fTL\x1e" + data[at + 4:])
PY
origin_tl=$(gdalinfo "$work/tl/7001CATD.DDF" | sed -n 's/^Origin = (\([^,]*\),\([^)]*\))$/\1 \2/p')
[ -n "$origin_tl" ]

{
    echo "# What GDAL's SDTS driver reports for transfer/7001CATD.DDF (UTM zone 13, WGS 84)."
    echo "# size columns rows; origin x y (outer north-west corner); pixel dx dy;"
    echo "# origin_tl x y: the origin of the twin whose LDEF INTR is \"TL\""
    echo "# cell column line x y value: GDAL's value of the cell, line 0 the northern one,"
    echo "# and its centre"
    echo "size $size"
    echo "origin $origin"
    echo "pixel $pixel"
    echo "origin_tl $origin_tl"
    paste -d' ' "$work/cells" "$work/values" | sed 's/^/cell /'
} >gdal_values.txt
