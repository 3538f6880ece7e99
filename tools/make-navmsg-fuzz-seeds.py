#!/usr/bin/env python3
"""Writes the seeds of the GarminRecords, GarminTransfers and Wave fuzz targets.

GarminRecords: byte 0 the packet id, then the data (fuzz/GarminRecordsFuzz.cpp).
GarminTransfers: byte 0 the transfer, byte 1 the chunk size, then what the
unit sends (fuzz/GarminTransfersFuzz.cpp).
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


# GarminTransfers: byte 0 the transfer, port and protocol array, byte 1 the
# chunk size, then the unit's bytes (fuzz/GarminTransfersFuzz.cpp).
def garmin_frame(packet_id, data=b""):
    body = bytes([packet_id, len(data)]) + data
    checksum = (-sum(body)) & 0xFF
    escaped = b"".join(bytes([b, b]) if b == 0x10 else bytes([b]) for b in body + bytes([checksum]))
    return b"\x10" + escaped + b"\x10\x03"


def ack(packet_id):
    return garmin_frame(6, bytes([packet_id, 0]))


def u16(value):
    return struct.pack("<H", value)


CONNECT, DOWNLOAD, UPLOAD = 0, 1, 2
USB, EXPIRE = 4, 0x20
A200_ARRAY, A201_ARRAY, NO_ROUTE_ARRAY = 0 << 3, 1 << 3, 2 << 3
array = b"".join(bytes([ord(e[0])]) + u16(int(e[1:])) for e in
                 ["P000", "L001", "A010", "A100", "D100", "A200", "D201", "D100", "A300", "D300"])
write("GarminTransfers", "connect", bytes([CONNECT, 7]) + ack(254) + garmin_frame(255, struct.pack("<Hh", 77, 361) + b"GPS\0")
      + garmin_frame(253, array))
write("GarminTransfers", "download_waypoint", bytes([DOWNLOAD | A200_ARRAY, 16]) + ack(10) + garmin_frame(27, u16(1))
      + garmin_frame(35, d100) + garmin_frame(12, u16(7)))
track_point = struct.pack("<iiIffB", semicircles(53.0), semicircles(4.8), 0x7FFFFFFF, 1e25, 1e25, 1)
write("GarminTransfers", "download_track_log", bytes([DOWNLOAD | A200_ARRAY | 0x40, 64]) + ack(10) + garmin_frame(27, u16(1))
      + garmin_frame(35, d100) + garmin_frame(12, u16(7)) + ack(10) + garmin_frame(27, u16(2))
      + garmin_frame(34, track_point) + garmin_frame(34, track_point) + garmin_frame(12, u16(6)))
# Waypoints, proximity waypoints, then routes: a unit without a route
# protocol ends the upload with an error instead of throwing.
write("GarminTransfers", "upload_no_route_protocol",
      bytes([UPLOAD | NO_ROUTE_ARRAY, 8]) + b"".join(ack(i) for i in [27, 35, 35, 12, 27, 19, 12]))
write("GarminTransfers", "upload_a201_route",
      bytes([UPLOAD | A201_ARRAY, 8]) + b"".join(ack(i) for i in [27, 35, 35, 12, 27, 19, 12, 27, 29, 30, 98, 30, 98, 30, 12]))


def usb_block(packet_type, packet_id, data=b""):
    return bytes([packet_type, 0, 0, 0, packet_id, 0, 0, 0]) + struct.pack("<I", len(data)) + data


write("GarminTransfers", "usb_download_with_timer", bytes([DOWNLOAD | USB | EXPIRE, 255]) + usb_block(0, 6, b"\x78\x56\x34\x12")
      + usb_block(20, 27, u16(1)) + usb_block(20, 35, d100) + usb_block(20, 12, u16(7)))
