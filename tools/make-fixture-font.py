#!/usr/bin/env python3
"""make-fixture-font.py OUT.ttf: writes a small TrueType font whose family
is "Arial" and whose every letter is a wide box, for the test pass that
installs another "Arial" next to DejaVu (tests/fixtures/fonts/). Any screen
that picked it up would re-flow and change its picture at once.

The font is written table by table with the standard library only, so the
fixture can be made again on any machine: head, hhea, maxp, OS/2, name,
cmap (format 4: U+0020..U+007E and U+00A0..U+00FF), glyf and loca (short),
hmtx and post (version 3, no glyph names).
"""
import struct
import sys

FAMILY = "Arial"
UNITS_PER_EM = 1000
ASCENT = 905
DESCENT = 212
ADVANCE = 1200
BOX = (100, 0, 1100, 700)          # xMin, yMin, xMax, yMax of every letter
RANGES = [(0x20, 0x7E), (0xA0, 0xFF)]


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def box_glyph():
    x0, y0, x1, y1 = BOX
    points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    data = struct.pack(">hhhhh", 1, x0, y0, x1, y1)
    data += struct.pack(">HH", len(points) - 1, 0)          # end point, no instructions
    data += bytes([0x01] * len(points))                      # on-curve, long coordinates
    previous = (0, 0)
    xs, ys = b"", b""
    for x, y in points:
        xs += struct.pack(">h", x - previous[0])
        ys += struct.pack(">h", y - previous[1])
        previous = (x, y)
    data += xs + ys
    return data + b"\0" * (len(data) % 2)


def cmap_table(first_glyph):
    segments = []
    glyph = first_glyph
    for start, end in RANGES:
        segments.append((start, end, (glyph - start) & 0xFFFF))
        glyph += end - start + 1
    segments.append((0xFFFF, 0xFFFF, 1))
    count = len(segments)
    search = 2 ** (count.bit_length() - 1)
    sub = struct.pack(">HHHHHHH", 4, 0, 0, count * 2, search * 2, search.bit_length() - 1, count * 2 - search * 2)
    sub += b"".join(struct.pack(">H", s[1]) for s in segments) + struct.pack(">H", 0)
    sub += b"".join(struct.pack(">H", s[0]) for s in segments)
    sub += b"".join(struct.pack(">H", s[2]) for s in segments)
    sub += b"".join(struct.pack(">H", 0) for _ in segments)
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def name_table():
    names = {1: FAMILY, 2: "Regular", 3: FAMILY + " fixture", 4: FAMILY, 6: FAMILY}
    records, strings = b"", b""
    for name_id, text in names.items():
        encoded = text.encode("utf-16-be")
        records += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(encoded), len(strings))
        strings += encoded
    return struct.pack(">HHH", 0, len(names), 6 + len(records)) + records + strings


def os2_table(first_char, last_char):
    return struct.pack(
        ">HhHHHhhhhhhhhhhh10s4I4sHHHhhhHHII",
        4, ADVANCE, 400, 5, 0,                      # version, avg width, weight, width, type flags
        650, 700, 0, 140, 650, 700, 0, 480, 50, 250, 0,
        b"\0" * 10, 1, 0, 0, 0, b"QVTS", 0x40,      # panose, unicode ranges (Basic Latin), vendor, regular
        first_char, last_char, ASCENT, -DESCENT, 0, ASCENT, DESCENT,
        1, 0) + struct.pack(">hhHHH", 500, 700, 0, 0x20, 0)


def font_bytes():
    glyph_count = 1 + sum(end - start + 1 for start, end in RANGES)
    box = box_glyph()
    glyf = b"" + box * (glyph_count - 1)                    # glyph 0 (.notdef) is empty
    loca = struct.pack(">H", 0) + b"".join(struct.pack(">H", len(box) * i // 2) for i in range(glyph_count))
    hmtx = struct.pack(">Hh", ADVANCE, 0) + struct.pack(">Hh", ADVANCE, BOX[0]) * (glyph_count - 1)
    x0, y0, x1, y1 = BOX
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, UNITS_PER_EM,
                       0, 0, x0, y0, x1, y1, 0, 8, 2, 0, 0)
    hhea = struct.pack(">Ihhh" + "Hhhh" + "hhh" + "hhhh" + "hH", 0x00010000, ASCENT, -DESCENT, 0,
                       ADVANCE, 0, 0, x1, 1, 0, 0, 0, 0, 0, 0, 0, glyph_count)
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, glyph_count, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
    post = struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)
    tables = {
        b"OS/2": os2_table(RANGES[0][0], RANGES[-1][1]),
        b"cmap": cmap_table(1),
        b"glyf": glyf,
        b"head": head,
        b"hhea": hhea,
        b"hmtx": hmtx,
        b"loca": loca,
        b"maxp": maxp,
        b"name": name_table(),
        b"post": post,
    }
    count = len(tables)
    search = 2 ** (count.bit_length() - 1)
    header = struct.pack(">IHHHH", 0x00010000, count, search * 16, search.bit_length() - 1, count * 16 - search * 16)
    offset = len(header) + 16 * count
    directory, body = b"", b""
    for tag in sorted(tables):
        data = tables[tag]
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(header + directory + body)
    adjustment = (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF
    head_offset = None
    for i in range(count):
        tag, _, table_offset, _ = struct.unpack_from(">4sIII", font, len(header) + 16 * i)
        if tag == b"head":
            head_offset = table_offset
    struct.pack_into(">I", font, head_offset + 8, adjustment)
    return bytes(font)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make-fixture-font.py OUT.ttf")
    with open(sys.argv[1], "wb") as out:
        out.write(font_bytes())
