#!/usr/bin/env python3
"""Writes the seed files of the TrackFile fuzz target (fuzz/corpus/TrackFile):
one small file of every track file version and of every escape, built field
by field from the layout in QvLibC/Nav/QvTrackFileFormat.h."""
import math
import os
import struct

OUT = os.path.join(os.path.dirname(__file__), '..', 'fuzz', 'corpus', 'TrackFile')
T0 = 45429.5            # 2024-05-17 12:00 UTC
STEPS_PER_DAY = 17280000
TAG = b'VRLO4R_TrackFile'


def header13(name=b'', timed=1, colour=0xFFFF0000):
    return TAG + struct.pack('<I', 0x01030000) + bytes([len(name)]) + name + bytes([timed]) + struct.pack('<I', colour)


def extended(x):
    """80-bit extended: 64-bit significand with explicit integer bit, then sign and exponent."""
    if x == 0:
        return b'\0' * 10
    m, e = math.frexp(abs(x))
    return struct.pack('<QH', int(m * (1 << 64)), (e - 1 + 16383) | (0x8000 if x < 0 else 0))


def v10_record(t, lat, lon):
    return struct.pack('<d', t) + extended(lat) + extended(lon) + b'\0' * 8


SEEDS = {
    'v13-three-points.trk': header13(b'Seed') + struct.pack('<dii', T0, 0, 0)
    + struct.pack('<HhhH', 2000, 1000, 0, 999) + struct.pack('<HhhH', 2000, 0, 1000, 999)
    + struct.pack('<dII', T0 + 4000 / STEPS_PER_DAY, 1998, 3),
    'v13-escapes.trk': header13(b'Esc') + struct.pack('<dii', T0, 100, 200)
    + struct.pack('<Hd', 0xFFFF, T0 + 65535 / STEPS_PER_DAY) + struct.pack('<hhH', 10, 10, 5)
    + struct.pack('<H', 1) + struct.pack('<hii', 0x7FFF, 110 + 32767, 210) + struct.pack('<HI', 0xFFFF, 65540)
    + struct.pack('<HhhH', 2, -32766, 32766, 65534)
    + struct.pack('<dII', T0 + 65538 / STEPS_PER_DAY, 65540 + 65534, 4),
    'v13-untimed.trk': header13(b'', 0) + struct.pack('<ii', 5, 5) + struct.pack('<hhH', 3, 4, 50)
    + struct.pack('<dII', 0.0, 50, 2),
    'v12.trk': TAG + struct.pack('<I', 0x01020000) + bytes([3]) + b'Old' + bytes([1])
    + struct.pack('<dii', T0, -500, 700) + struct.pack('<HhhH', 200, 30, -40, 123)
    + struct.pack('<dII', T0 + 200 / STEPS_PER_DAY, 123, 2),
    'v11.trk': TAG + struct.pack('<I', 0x01010000) + struct.pack('<I', 6) + b'Eleven'
    + struct.pack('<dii', T0, -500, 700) + struct.pack('<HhhH', 200, 30, -40, 123)
    + struct.pack('<idi', 123, T0 + 200 / STEPS_PER_DAY, 2),
    'v1001.trk': TAG + struct.pack('<I', 0x01000001) + struct.pack('<I', 3) + b'Ten'
    + v10_record(T0, 0.9, 0.1) + v10_record(T0 + 1 / 1440, 0.90001, 0.10002),
}

if __name__ == '__main__':
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), 'wb') as f:
            f.write(data)
