#!/usr/bin/env python3
"""Regenerates utm_formula_reference.txt: UTM coordinates of a few points worked out
with the series this program uses and its own constants (pi as 3.14159265, the WGS-84
row's e^2 of 0.00669438 and radius 6378137), in Python's doubles. The results depend on
those constants: the script checks that the exact pi, or the published e^2, moves the
results by more than ten times the test's tolerance, so a "more exact" constant fails."""
import math
import os

PI = 3.14159265
A, E2 = 6378137.0, 0.00669438
K0 = 0.9996
TOL_METRES, TOL_DEGREES = 1e-6, 1e-10


def forward(lat, lon, zone, pi=PI, e2=E2, a=A):
    d2r = pi / 180
    ep2 = e2 / (1 - e2)
    phi, lam, lam0 = lat * d2r, lon * d2r, (6 * zone - 183) * d2r
    n = a / math.sqrt(1 - e2 * math.sin(phi) ** 2)
    t = math.tan(phi) ** 2
    c = ep2 * math.cos(phi) ** 2
    aa = math.cos(phi) * (lam - lam0)
    m = a * ((1 - e2 / 4 - 3 * e2 ** 2 / 64 - 5 * e2 ** 3 / 256) * phi
             - (3 * e2 / 8 + 3 * e2 ** 2 / 32 + 45 * e2 ** 3 / 1024) * math.sin(2 * phi)
             + (15 * e2 ** 2 / 256 + 45 * e2 ** 3 / 1024) * math.sin(4 * phi)
             - (35 * e2 ** 3 / 3072) * math.sin(6 * phi))
    east = K0 * n * (aa + (1 - t + c) * aa ** 3 / 6
                     + (5 - 18 * t + t * t + 72 * c - 58 * ep2) * aa ** 5 / 120) + 500000
    north = K0 * (m + n * math.tan(phi) * (aa * aa / 2 + (5 - t + 9 * c + 4 * c * c) * aa ** 4 / 24
                                           + (61 - 58 * t + t * t + 600 * c - 330 * ep2) * aa ** 6 / 720))
    if lat < 0:
        north += 10000000
    return north, east


def inverse(north, east, zone, hemisphere, pi=PI, e2=E2, a=A):
    r2d = 180 / pi
    ep2 = e2 / (1 - e2)
    x, y = east - 500000, north if hemisphere in "Nn" else north - 10000000
    lon0 = 6 * zone - 183
    e1 = (1 - math.sqrt(1 - e2)) / (1 + math.sqrt(1 - e2))
    mu = (y / K0) / (a * (1 - e2 / 4 - 3 * e2 ** 2 / 64 - 5 * e2 ** 3 / 256))
    p1 = (mu + (3 * e1 / 2 - 27 * e1 ** 3 / 32) * math.sin(2 * mu)
          + (21 * e1 ** 2 / 16 - 55 * e1 ** 4 / 32) * math.sin(4 * mu)
          + (151 * e1 ** 3 / 96) * math.sin(6 * mu))
    n1 = a / math.sqrt(1 - e2 * math.sin(p1) ** 2)
    t1 = math.tan(p1) ** 2
    c1 = ep2 * math.cos(p1) ** 2
    r1 = a * (1 - e2) / (1 - e2 * math.sin(p1) ** 2) ** 1.5
    d = x / (n1 * K0)
    lat = r2d * (p1 - (n1 * math.tan(p1) / r1) * (d * d / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * ep2) * d ** 4 / 24
                                                 + (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * ep2 - 3 * c1 * c1) * d ** 6 / 720))
    lon = lon0 + r2d * (d - (1 + 2 * t1 + c1) * d ** 3 / 6
                        + (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * ep2 + 24 * t1 * t1) * d ** 5 / 120) / math.cos(p1)
    return lat, lon


POINTS = [(46.6, 8.6, 32), (45.0, -75.0, 18), (45.0, -72.0, 18), (-33.9, 18.4, 34),
          (60.0, 5.0, 32), (0.5, -0.5, 30), (71.0, 25.0, 35)]

lines = ["# latitude longitude zone northing easting (forward); then the inverse of that"
         " northing and easting: latitude longitude",
         "# pi 3.14159265, WGS-84 a 6378137 e2 0.00669438, k0 0.9996 (make_utm_formula_reference.py)"]
moved = {"exact pi": 0.0, "published e2": 0.0, "inverse with exact pi": 0.0}
for lat, lon, zone in POINTS:
    north, east = forward(lat, lon, zone)
    hemi = "N" if lat >= 0 else "S"
    ilat, ilon = inverse(north, east, zone, hemi)
    for name, pi, e2 in (("exact pi", math.pi, E2), ("published e2", PI, 0.00669437999014)):
        n2, e_2 = forward(lat, lon, zone, pi, e2)
        moved[name] = max(moved[name], abs(n2 - north), abs(e_2 - east))
    la2, lo2 = inverse(north, east, zone, hemi, math.pi)
    moved["inverse with exact pi"] = max(moved["inverse with exact pi"], abs(la2 - ilat), abs(lo2 - ilon))
    lines.append(f"{lat!r} {lon!r} {zone} {north:.9f} {east:.9f} {hemi} {ilat:.13f} {ilon:.13f}")

assert moved["exact pi"] > 10 * TOL_METRES and moved["published e2"] > 10 * TOL_METRES, moved
assert moved["inverse with exact pi"] > 10 * TOL_DEGREES, moved
print(moved)
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "utm_formula_reference.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
