#!/bin/sh
# Regenerates the ISO 8211 fixtures with GDAL's own writers (Debian package gdal-bin):
#   ABCDEF01.GEN, ABCDEF01.IMG, TRANSH01.THF  ADRG (gdal_translate -of ADRG) of a 16 x 12
#       image of three bands, 0.001 degrees a pixel from (10 E, 46 N), held in one tile
#   test.000  S-57 (ogr2ogr -f S57) of two isolated nodes and two landmarks on them
# and records in gdal_values.txt the values GDAL's readers report for them (gdalinfo,
# ogrinfo), named by the field and subfield that hold them:
#   value FILE RECORD TAG LABEL KIND VALUE
# RECORD selects the one record holding field TAG, or, as TAG.LABEL=VALUE, the one whose
# subfield has that value. KIND says how the subfield is compared: text (blanks at the
# end dropped), number (decimal text, or a binary little-endian integer: "b1" unsigned,
# "b2" signed), dms (an ADRG angle [+-]DDDMMSS.SS, against degrees) or name (a 40-bit
# record pointer, RCNM:RCID).
#   pixels FILE TAG VALUE COUNT   COUNT subfields of field TAG (ADRG's pixel field is
#       SCN) hold the byte VALUE
# No pixel is 30 or 31: those bytes are ISO 8211's field and unit terminators.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GDAL_PAM_ENABLED=NO  # no .aux.xml files beside the fixtures

rm -f ABCDEF01.GEN ABCDEF01.IMG TRANSH01.THF test.000
gdal_create -q -of GTiff -outsize 16 12 -bands 3 -ot Byte -a_srs EPSG:4326 \
    -a_ullr 10 46 10.016 45.988 -burn 10 -burn 20 -burn 40 "$work/rgb.tif"
gdal_translate -q -of ADRG "$work/rgb.tif" ABCDEF01.GEN

cat >"$work/nodes.geojson" <<'JSON'
{"type": "FeatureCollection", "name": "IsolatedNode", "features": [
{"type": "Feature", "properties": {"RCNM": 110, "RCID": 21, "RVER": 1, "RUIN": 1},
 "geometry": {"type": "Point", "coordinates": [10.5, 46.25]}},
{"type": "Feature", "properties": {"RCNM": 110, "RCID": 22, "RVER": 1, "RUIN": 1},
 "geometry": {"type": "Point", "coordinates": [10.75, 46.125]}}]}
JSON
cat >"$work/landmarks.geojson" <<'JSON'
{"type": "FeatureCollection", "name": "LNDMRK", "features": [
{"type": "Feature", "properties": {"RCID": 11, "PRIM": 1, "GRUP": 2, "OBJL": 74, "RVER": 1,
  "AGEN": 540, "FIDN": 1001, "FIDS": 1, "NAME_RCNM": [110], "NAME_RCID": [21], "ORNT": [255],
  "USAG": [255], "MASK": [255], "OBJNAM": "North Tower", "CATLMK": "17"},
 "geometry": {"type": "Point", "coordinates": [10.5, 46.25]}},
{"type": "Feature", "properties": {"RCID": 12, "PRIM": 1, "GRUP": 2, "OBJL": 74, "RVER": 1,
  "AGEN": 540, "FIDN": 1002, "FIDS": 1, "NAME_RCNM": [110], "NAME_RCID": [22], "ORNT": [255],
  "USAG": [255], "MASK": [255], "OBJNAM": "South Mast", "CATLMK": "7"},
 "geometry": {"type": "Point", "coordinates": [10.75, 46.125]}}]}
JSON
cat >"$work/layers.vrt" <<VRT
<OGRVRTDataSource>
  <OGRVRTLayer name="IsolatedNode"><SrcDataSource>$work/nodes.geojson</SrcDataSource></OGRVRTLayer>
  <OGRVRTLayer name="LNDMRK"><SrcDataSource>$work/landmarks.geojson</SrcDataSource></OGRVRTLayer>
</OGRVRTDataSource>
VRT
ogr2ogr -q -f S57 test.000 "$work/layers.vrt"

gdalinfo -hist ABCDEF01.GEN >"$work/gen"
grep -q '^Driver: ADRG/' "$work/gen"
grep -q '^Driver: ADRG/' "$(gdalinfo TRANSH01.THF >"$work/thf" && echo "$work/thf")"
OGR_S57_OPTIONS=RETURN_PRIMITIVES=ON,RETURN_LINKAGES=ON ogrinfo -ro -al test.000 >"$work/s57"

{
    sed -n '2,/^set -eu$/p' "$(basename "$0")" | sed '$d'

    # ADRG: the data set name, scale and zone, the origin, the pixel size (360 degrees over
    # ARV and BRV pixels) and the size (of the one tile), on the general information record
    # and, where it has them, the overview record.
    awk -F'[=(), ]+' '
        /ADRG_NAM=/ { nam = $NF } /ADRG_SCA=/ { sca = $NF } /ADRG_ZNA=/ { zna = $NF }
        /^Origin =/ { lon = $2; lat = $3 }
        /^Pixel Size =/ { arv = 360 / $3; brv = -360 / $4 }
        /^Size is/ { pnc = $3; pnl = $4 }
        END {
            f = "value ABCDEF01.GEN"
            for (i = 0; i < 2; ++i) {
                rec = i ? "001.RTY=OVV" : "001.RTY=GIN"
                field = i ? "OVI" : "GEN"
                print f, rec, "DSI NAM text", nam
                printf "%s %s %s ARV number %.0f\n", f, rec, field, arv
                printf "%s %s %s BRV number %.0f\n", f, rec, field, brv
                print f, rec, field, "LSO dms", lon
                print f, rec, field, "PSO dms", lat
                print f, rec, "SPR PNC number", pnc
                print f, rec, "SPR PNL number", pnl
            }
            print f, "001.RTY=GIN GEN SCA number", sca
            print f, "001.RTY=GIN GEN ZNA number", zna
            print f, "001.RTY=GIN GEN NWO dms", lon
            print f, "001.RTY=GIN GEN NWA dms", lat
        }' "$work/gen"
    # The transmittal header names the data set and its general information file.
    awk '/^Files:/ { getline; sub(/^ *\.\//, ""); sub(/\.GEN$/, ""); print "value TRANSH01.THF 001.RTY=VTH FDR NAM text", $1 }' "$work/thf"
    # Every pixel of each band that GDAL counts, in the image file's pixel field.
    awk '/buckets from -0.5 to 255.5/ { getline; for (i = 1; i <= NF; ++i) if ($i > 0) print "pixels ABCDEF01.IMG SCN", i - 1, $i }' "$work/gen"

    # S-57: the data set records, the two nodes (coordinates as stored: degrees times
    # COMF, latitude first) and the two features with their attributes and node pointers.
    awk '
        function out(rec, tag, label, kind, v) { print "value test.000", rec, tag, label, kind, v }
        /^OGRFeature\(/ { layer = $0; sub(/^OGRFeature\(/, "", layer); sub(/\).*/, "", layer); next }
        layer == "" { next }
        /^  POINT \(/ && layer == "IsolatedNode" {
            x = $2; y = $3; sub(/^\(/, "", x); sub(/\)$/, "", y)
            rec = "VRID.RCID=" rcid
            for (n in values) out(rec, "VRID", n, "number", values[n])
            delete values
            printf "value test.000 %s SG2D YCOO number %.0f\n", rec, y * comf
            printf "value test.000 %s SG2D XCOO number %.0f\n", rec, x * comf
            next
        }
        /^  [A-Z_0-9]+ \(/ {
            name = $1; value = $0; sub(/^[^=]*= ?/, "", value)
            if (value == "(null)") next
            sub(/^\([0-9]+:/, "", value); sub(/\)$/, "", value)
            kind = $2 ~ /String/ ? "text" : "number"
            if (layer == "DSID") {
                tag = substr(name, 1, 4); label = substr(name, 6)
                if (label == "PRED") kind = "text"  # a String to GDAL; STED is a Real
                if (tag == "DSPM" && label == "COMF") comf = value
                out(tag, tag, label, kind, value)
            } else if (layer == "IsolatedNode") {
                if (name == "RCID") rcid = value
                if (name != "RCNM") values[name] = value
            } else if (layer == "LNDMRK") {
                if (name == "RCID") { rcid = value; rec = "FRID.RCID=" value }
                if (name ~ /^(RCID|PRIM|GRUP|OBJL|RVER)$/) out(rec, "FRID", name, "number", value)
                if (name ~ /^(AGEN|FIDN|FIDS)$/) out(rec, "FOID", name, "number", value)
                if (name == "NAME_RCNM") rcnm = value
                if (name == "NAME_RCID") out(rec, "FSPT", "NAME", "name", rcnm ":" value)
                if (name ~ /^(ORNT|USAG|MASK)$/) out(rec, "FSPT", name, "number", value)
                if (name == "OBJNAM" || name == "CATLMK") out(rec, "ATTF", "ATVL", "text", value)
            }
            next
        }' "$work/s57"
} >gdal_values.txt

# The fixtures must not hold terminator bytes as pixels, and every kind of value is there.
! grep -q '^pixels .* 3[01] ' gdal_values.txt
for kind in text number dms name; do grep -q " $kind " gdal_values.txt; done
