#!/usr/bin/env python3
"""Writes the seeds of the GarminRecords and Wave fuzz targets.

GarminRecords: byte 0 the packet id, then the data (fuzz/GarminRecordsFuzz.cpp).
Wave: whole RIFF wave images.
Run from the repository root: tools/make-navmsg-fuzz-seeds.py
"""
import math
import os
import struct

ROOT = os.path.join(os.path.dirname(__file__), "..", "fuzz", "corpus")


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def semicircles(degrees):
    return int(math.floor(degrees / 180.0 * 2**31 + 0.5))


# D800: altitude, epe, eph, epv, fix, tow, lat, lon, east, north, up, msl, leap, week days.
pvt = struct.pack("<ffffhddd", 12.5, 5.0, 3.0, 4.0, 3, 90000.0, math.radians(52.96), math.radians(4.78))
pvt += struct.pack("<ffffhI", 1.0, 2.0, 0.0, -47.0, 18, 12782)
assert len(pvt) == 64
write("GarminRecords", "d800_3d_fix", bytes([51]) + pvt)
write("GarminRecords", "product_data", bytes([255]) + struct.pack("<Hh", 410, 250) + b"eTrex\0VER 2.50\0\0X")
d100 = b"MARS  " + struct.pack("<ii", semicircles(52.96), semicircles(4.78)) + b"\0" * 4 + b"Den Helder".ljust(40)
write("GarminRecords", "d100_waypoint", bytes([35]) + d100)
d108 = bytes([0, 0xFF, 0, 0x60, 0, 0]) + b"\0" * 6 + b"\xff" * 12
d108 += struct.pack("<iifff", semicircles(53.0), semicircles(4.8), 1e25, 1e25, -1.0) + b"    "
d108 += b"TEXEL\0North point\0\0\0\0\0"
write("GarminRecords", "d108_waypoint", bytes([35]) + d108)
track = struct.pack("<iiIffB", semicircles(53.0), semicircles(4.8), 0x7FFFFFFF, 1e25, 1e25, 1)
write("GarminRecords", "d301_track_point", bytes([34]) + track)
write("GarminRecords", "d202_route_header", bytes([29]) + b"To Vlieland\0")
write("GarminRecords", "dle_bytes", bytes([0x10]) + b"\x10" * 20)


def wave(samples, rate=22050, extra_chunk=b""):
    data = struct.pack("<%dh" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + extra_chunk
    body += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


tone = [int(8000 * math.sin(2 * math.pi * 880 * i / 22050)) for i in range(200)]
write("Wave", "tone", wave(tone))
write("Wave", "list_chunk_odd", wave(tone[:20], extra_chunk=b"LIST" + struct.pack("<I", 3) + b"abc\0"))
write("Wave", "no_samples", wave([]))
