#!/usr/bin/env python3
"""Writes the seeds of the OwnShipGPS fuzz target (fuzz/OwnShipGPSFuzz.cpp).

Byte 0 the chunk size, byte 1 the GPS filter switches, then the position
sentences (GGA, GLL, GSA, GSV, RMC, VTG) of public receiver logs
(tests/fixtures/nmea/receivers, GPSD's regression logs, BSD-2-Clause) with
CR LF; and a hand-written set of edge values.
Run from the repository root: tools/make-ownship-gps-fuzz-seeds.py
"""
import functools
import os

HERE = os.path.dirname(__file__)
LOGS = os.path.join(HERE, "..", "tests", "fixtures", "nmea", "receivers")
OUT = os.path.join(HERE, "..", "fuzz", "corpus", "OwnShipGPS")
POSITION_SENTENCES = ("GGA", "GLL", "GSA", "GSV", "RMC", "VTG")


def position_lines(log, count, skip=0):
    lines = []
    with open(os.path.join(LOGS, log), errors="replace") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith("$$"):
                line = line[1:]
            if not line.startswith("$") or line[1:2] == "P" or line[3:6] not in POSITION_SENTENCES:
                continue
            if skip:
                skip -= 1
                continue
            lines.append(line)
            if len(lines) >= count:
                break
    return lines


def with_checksum(body):
    return "$%s*%02X" % (body, functools.reduce(lambda a, c: a ^ ord(c), body, 0))


def write(name, chunk, settings, lines):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([chunk, settings]) + "".join(line + "\r\n" for line in lines).encode())


write("lc79d_constellations", 64, 0, position_lines("quectelLC79D.log", 45))
write("zed_f9p_signal_groups", 200, 1, position_lines("ublox-zed-f9p-nmea.log", 50))
write("um621_signal_groups", 32, 2, position_lines("unicore-um621.log", 50))
write("telit_four_talkers", 128, 4, position_lines("telit-pls83-w.log", 40))
write("garmin17n_nmea2", 16, 8, position_lines("garmin17n.log", 30))
write("bundg_zeus_sailing", 255, 25, position_lines("bundg_zeus_9.log", 60, 100))
write("edge_values", 40, 31, [with_checksum(body) for body in (
    "GPRMC,,,,,,,-2,1",
    "GPVTG,90,T,,M,-2,N,-3.7,K",
    "GPGSV,1,1,02,01,40,083,46,02,17,308,41,1",
    "GLGSV,1,1,02,71,23,216,,72,43,277,,0",
    "GPGSV,1,1,01,07,80,137,44",
    "GAGSV,1,1,01,07,11,134,11,7",
    "GNGSA,A,3,07,,,,,,,,,,,,1.0,0.7,0.7",
    "GPGGA,120000,9000.000,N,18000.000,W,1,04,1e38,1e38,M,,M,,",
    "GPRMC,120001,A,8959.999,S,17959.999,E,1e38,359.9,010120,,,A",
    "GPGSV,9,1,36,01,90,359,99,02,00,000,00,03,,,,04,91,360,256",
)])
