#!/usr/bin/env python3
"""make-gui-pictures.py [OUT_DIR]: draws the handheld's interface pictures.

The device's own pictures are not ours to use, so every picture the program
loads from its "GUI\\" folder is drawn here from simple shapes (rectangles,
circles, rings, polygons and thick lines), anti-aliased by 4 x 4 supersampling,
and written as 32-bit BMP files with alpha (top-down rows, BI_RGB), which the
program's own BMP reader loads. Sizes are reference pixels (the 240 x 320
design); the toolkit scales pictures to the screen when it draws them.

Writes into resources/GUI/ by default. Run it again after changing a picture
here and commit the result; never edit the BMP files by hand.
"""
import math
import os
import struct
import sys

SAMPLES = 4


# ---- shapes: each is (kind, colour (r, g, b, a), parameters) ------------------------
def rect(x0, y0, x1, y1, colour):
    return ("rect", colour, (x0, y0, x1, y1))


def circle(cx, cy, r, colour):
    return ("circle", colour, (cx, cy, r))


def ring(cx, cy, r, width, colour):
    return ("ring", colour, (cx, cy, r, width))


def poly(points, colour):
    return ("poly", colour, tuple(points))


def line(x0, y0, x1, y1, width, colour):
    return ("line", colour, (x0, y0, x1, y1, width))


def frame(x0, y0, x1, y1, width, colour):
    return [rect(x0, y0, x1, y0 + width, colour), rect(x0, y1 - width, x1, y1, colour),
            rect(x0, y0, x0 + width, y1, colour), rect(x1 - width, y0, x1, y1, colour)]


def inside(shape, x, y):
    kind, _, p = shape
    if kind == "rect":
        return p[0] <= x < p[2] and p[1] <= y < p[3]
    if kind == "circle":
        return (x - p[0]) ** 2 + (y - p[1]) ** 2 <= p[2] ** 2
    if kind == "ring":
        d = math.hypot(x - p[0], y - p[1])
        return p[2] - p[3] <= d <= p[2]
    if kind == "line":
        x0, y0, x1, y1, w = p
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= w / 2
    if kind == "poly":
        crossings = False
        pts = p
        for i in range(len(pts)):
            (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
            if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                crossings = not crossings
        return crossings
    raise ValueError(kind)


def render(width, height, shapes, samples=SAMPLES):
    """Rows of (r, g, b, a) bytes, each pixel the shapes painted in order over transparency."""
    pixels = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = px + (sx + 0.5) / samples
                    y = py + (sy + 0.5) / samples
                    colour = (0, 0, 0, 0)
                    for shape in shapes:
                        if inside(shape, x, y):
                            colour = shape[1]
                    a = colour[3] / 255.0
                    acc[0] += colour[0] * a
                    acc[1] += colour[1] * a
                    acc[2] += colour[2] * a
                    acc[3] += a
            n = samples * samples
            alpha = acc[3] / n
            if alpha > 0:
                row.append(tuple(int(round(c / acc[3])) for c in acc[:3]) + (int(round(alpha * 255)),))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def write_bmp(path, pixels):
    height = len(pixels)
    width = len(pixels[0])
    data = bytearray()
    for row in pixels:
        for r, g, b, a in row:
            data += bytes((b, g, r, a))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height, 1, 32, 0, len(data), 3780, 3780, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


# ---- colours --------------------------------------------------------------------------
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
BLUE = (49, 106, 197, 255)
DARK = (40, 48, 64, 255)
GREY = (128, 128, 128, 255)
LIGHT = (235, 235, 235, 255)
RED = (200, 40, 40, 255)
GREEN = (40, 150, 60, 255)
YELLOW = (240, 190, 20, 255)
SEA = (70, 130, 190, 255)
LAND = (230, 210, 150, 255)


def triangle_right(s, colour, margin=0.25):
    m = s * margin
    return poly([(m, m), (s - m, s / 2), (m, s - m)], colour)


def triangle_left(s, colour, margin=0.25):
    m = s * margin
    return poly([(s - m, m), (m, s / 2), (s - m, s - m)], colour)


def triangle_up(s, colour, margin=0.25):
    m = s * margin
    return poly([(m, s - m), (s / 2, m), (s - m, s - m)], colour)


def triangle_down(s, colour, margin=0.25):
    m = s * margin
    return poly([(m, m), (s / 2, s - m), (s - m, m)], colour)


def cross(s, colour, width):
    m = s * 0.25
    return [line(m, m, s - m, s - m, width, colour), line(s - m, m, m, s - m, width, colour)]


def tick(s, colour, width):
    return [line(s * 0.2, s * 0.55, s * 0.42, s * 0.75, width, colour),
            line(s * 0.42, s * 0.75, s * 0.8, s * 0.28, width, colour)]


def magnifier(s, colour, sign=None):
    shapes = [ring(s * 0.42, s * 0.42, s * 0.28, s * 0.08, colour),
              line(s * 0.62, s * 0.62, s * 0.88, s * 0.88, s * 0.12, colour)]
    if sign in ("+", "-"):
        shapes.append(line(s * 0.3, s * 0.42, s * 0.54, s * 0.42, s * 0.07, colour))
    if sign == "+":
        shapes.append(line(s * 0.42, s * 0.3, s * 0.42, s * 0.54, s * 0.07, colour))
    return shapes


def chart(s):
    return [rect(s * 0.12, s * 0.18, s * 0.88, s * 0.82, SEA),
            poly([(s * 0.12, s * 0.18), (s * 0.55, s * 0.18), (s * 0.4, s * 0.45), (s * 0.12, s * 0.55)], LAND)]


def speaker(s):
    return [rect(s * 0.15, s * 0.38, s * 0.33, s * 0.62, DARK),
            poly([(s * 0.3, s * 0.38), (s * 0.52, s * 0.18), (s * 0.52, s * 0.82), (s * 0.3, s * 0.62)], DARK)]


def satellite(s):
    return [rect(s * 0.38, s * 0.38, s * 0.62, s * 0.62, DARK),
            rect(s * 0.1, s * 0.42, s * 0.34, s * 0.58, BLUE), rect(s * 0.66, s * 0.42, s * 0.9, s * 0.58, BLUE),
            ring(s * 0.5, s * 0.5, s * 0.2, s * 0.05, DARK)]


def boat(s, colour):
    return poly([(s * 0.5, s * 0.15), (s * 0.7, s * 0.75), (s * 0.5, s * 0.65), (s * 0.3, s * 0.75)], colour)


def stacked(s, front_colour, back_colour):
    return [rect(s * 0.1, s * 0.1, s * 0.6, s * 0.6, back_colour)] + frame(s * 0.1, s * 0.1, s * 0.6, s * 0.6, 1, DARK) + \
           [rect(s * 0.4, s * 0.4, s * 0.9, s * 0.9, front_colour)] + frame(s * 0.4, s * 0.4, s * 0.9, s * 0.9, 1, DARK)


def flag(stripes, horizontal=True):
    w, h = 32, 22
    shapes = []
    for i, colour in enumerate(stripes):
        if horizontal:
            shapes.append(rect(0, h * i / len(stripes), w, h * (i + 1) / len(stripes), colour))
        else:
            shapes.append(rect(w * i / len(stripes), 0, w * (i + 1) / len(stripes), h, colour))
    return shapes + frame(0, 0, w, h, 1, DARK)


def union_flag():
    w, h = 32, 22
    return [rect(0, 0, w, h, (1, 33, 105, 255)), line(0, 0, w, h, 4, WHITE), line(w, 0, 0, h, 4, WHITE),
            line(0, 0, w, h, 1.5, (200, 16, 46, 255)), line(w, 0, 0, h, 1.5, (200, 16, 46, 255)),
            rect(w / 2 - 4, 0, w / 2 + 4, h, WHITE), rect(0, h / 2 - 4, w, h / 2 + 4, WHITE),
            rect(w / 2 - 2, 0, w / 2 + 2, h, (200, 16, 46, 255)), rect(0, h / 2 - 2, w, h / 2 + 2, (200, 16, 46, 255))] + \
        frame(0, 0, w, h, 1, DARK)


def round_icon(s, colour, inner):
    return [circle(s / 2, s / 2, s * 0.45, colour)] + inner


def info_mark(s, colour):
    return [circle(s * 0.5, s * 0.28, s * 0.07, colour), rect(s * 0.44, s * 0.42, s * 0.56, s * 0.78, colour)]


def bang(s, colour):
    return [rect(s * 0.45, s * 0.32, s * 0.55, s * 0.64, colour), circle(s * 0.5, s * 0.74, s * 0.06, colour)]


def splash():
    # The picture area of the splash form: 210 x 165 reference pixels.
    w, h = 210, 165

    def at(x, y):                                      # scene drawn on 240 x 320
        return (105 + (x - 120) * 0.85, (y - 55) * 0.85)

    def box(x0, y0, x1, y1, colour):
        return poly([at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)], colour)

    shapes = [rect(0, 0, w, h, (24, 60, 110, 255)), rect(0, at(0, 198)[1], w, h, SEA)]
    for i in range(6):                                             # light beams
        shapes.append(poly([at(120, 96), at(120 - 110 + i * 6, 60 + i * 8), at(120 - 110 + i * 6, 70 + i * 8)],
                           (255, 240, 160, 90)))
    shapes += [poly([at(108, 200), at(132, 200), at(126, 110), at(114, 110)], WHITE),            # tower
               box(111, 140, 129, 152, RED), box(109, 172, 131, 184, RED),
               box(110, 94, 130, 110, (255, 230, 120, 255)), poly([at(106, 94), at(134, 94), at(120, 80)], RED),
               poly([at(60, 210), at(180, 210), at(200, 230), at(40, 230)], LAND)]
    return w, h, shapes, 2


def pictures():
    s32, s24, s20, s16, s14, s13, s12, s9 = 32, 24, 20, 16, 14, 13, 12, 9
    p = {}
    for n in (1, 2):
        colour = BLUE if n == 1 else GREY
        p[f"btn_arrow_left_{n}"] = (s16, s16, [triangle_left(s16, colour)])
        p[f"btn_arrow_right_{n}"] = (s16, s16, [triangle_right(s16, colour)])
    p["btn_arrow_scrollbar_up"] = (s9, s9, [triangle_up(s9, BLACK, 0.2)])
    p["btn_arrow_scrollbar_down"] = (s9, s9, [triangle_down(s9, BLACK, 0.2)])
    p["btn_arrow_scrollbar_left"] = (s9, s9, [triangle_left(s9, BLACK, 0.2)])
    p["btn_arrow_scrollbar_right"] = (s9, s9, [triangle_right(s9, BLACK, 0.2)])
    box = [rect(0.5, 0.5, s13 - 0.5, s13 - 0.5, WHITE)] + frame(0.5, 0.5, s13 - 0.5, s13 - 0.5, 1, BLACK)
    p["btn_check_unchecked"] = (s13, s13, box)
    p["btn_check_checked"] = (s13, s13, box + tick(s13, BLACK, 1.6))
    p["btn_check_mixed"] = (s13, s13, box + [rect(3.5, 3.5, 9.5, 9.5, GREY)])
    p["btn_chart_border_on"] = (s32, s32, chart(s32) + frame(s32 * 0.12, s32 * 0.18, s32 * 0.88, s32 * 0.82, 2, RED))
    p["btn_chart_border_off"] = (s32, s32, chart(s32) + cross(s32, RED, 2.5))
    p["btn_chart_order_front"] = (s32, s32, stacked(s32, SEA, LIGHT))
    p["btn_chart_order_back"] = (s32, s32, stacked(s32, LIGHT, SEA))
    p["btn_chart_order_reset"] = (s32, s32, stacked(s32, LIGHT, LIGHT) + [ring(16, 16, 7, 2, BLUE)])
    p["btn_chart_upright"] = (s32, s32, chart(s32) + [poly([(16, 4), (21, 16), (11, 16)], RED)])
    p["btn_chart_zoom100"] = (s32, s32, chart(s32) + [rect(9, 12, 12, 22, BLACK), rect(20, 12, 23, 22, BLACK),
                                                      rect(15, 13, 17, 15, BLACK), rect(15, 19, 17, 21, BLACK)])
    p["btn_gps_com_start"] = (s32, s32, satellite(s32) + [poly([(20, 20), (30, 25), (20, 30)], GREEN)])
    p["btn_gps_com_stop"] = (s32, s32, satellite(s32) + [rect(20, 20, 30, 30, RED)])
    p["btn_gps_find"] = (s32, s32, satellite(s32) + magnifier(s32, DARK))
    p["btn_gps_log"] = (s32, s32, [rect(7, 4, 25, 28, WHITE)] + frame(7, 4, 25, 28, 1, DARK) +
                        [rect(10, 9 + 4 * i, 22, 10 + 4 * i, DARK) for i in range(4)])
    p["btn_gps_position"] = (s32, s32, [ring(16, 16, 11, 2, DARK), line(16, 2, 16, 30, 2, DARK),
                                        line(2, 16, 30, 16, 2, DARK), circle(16, 16, 4, RED)])
    p["btn_gps_settings"] = (s32, s32, satellite(s32) + [ring(24, 24, 6, 3, GREY)])
    p["btn_lang_dutch"] = (32, 22, flag([(174, 28, 40, 255), WHITE, (33, 70, 139, 255)]))
    p["btn_lang_german"] = (32, 22, flag([BLACK, (221, 0, 0, 255), (255, 206, 0, 255)]))
    p["btn_lang_english"] = (32, 22, union_flag())
    p["btn_main_about"] = (s32, s32, round_icon(s32, BLUE, info_mark(s32, WHITE)))
    p["btn_main_chartfind"] = (s32, s32, chart(s32) + magnifier(s32, DARK))
    p["btn_main_chartset"] = (s32, s32, stacked(s32, SEA, LAND))
    p["btn_main_close"] = (s32, s32, round_icon(s32, RED, cross(s32, WHITE, 3.5)))
    p["btn_main_gps"] = (s32, s32, satellite(s32))
    p["btn_main_regional"] = (s32, s32, [circle(16, 16, 13, SEA), ring(16, 16, 13, 1.5, DARK),
                                         line(3, 16, 29, 16, 1.2, DARK), ring(16, 16, 6, 1.2, DARK)])
    p["btn_main_sound_on"] = (s32, s32, speaker(s32) + [ring(15, 16, 10, 1.8, DARK), ring(15, 16, 14, 1.8, DARK)] +
                              [rect(0, 0, 16, 32, (0, 0, 0, 0))] + speaker(s32))
    p["btn_main_sound_off"] = (s32, s32, speaker(s32) + [line(20, 11, 29, 21, 2.5, RED), line(29, 11, 20, 21, 2.5, RED)])
    p["btn_main_view"] = (s32, s32, [poly([(3, 16), (16, 7), (29, 16), (16, 25)], WHITE), ring(16, 16, 6, 2, DARK),
                                     circle(16, 16, 3, DARK), line(3, 16, 16, 7, 1.5, DARK), line(16, 7, 29, 16, 1.5, DARK),
                                     line(29, 16, 16, 25, 1.5, DARK), line(16, 25, 3, 16, 1.5, DARK)])
    p["btn_menu_close"] = (s20, s20, cross(s20, DARK, 2.5))
    p["btn_menu_ok"] = (s20, s20, tick(s20, DARK, 2.5))
    p["btn_menu_prev"] = (s20, s20, [triangle_left(s20, DARK)])
    p["btn_menu_next"] = (s20, s20, [triangle_right(s20, DARK)])
    p["btn_menu_small"] = (s20, s20, [rect(4, 13, 16, 16, WHITE)])
    p["btn_nav_expand"] = (s24, s24, [line(6, 9, 12, 15, 3, DARK), line(12, 15, 18, 9, 3, DARK)])
    p["btn_nav_collapse"] = (s24, s24, [line(6, 15, 12, 9, 3, DARK), line(12, 9, 18, 15, 3, DARK)])
    p["btn_sim_close"] = (s16, s16, cross(s16, DARK, 2.5))
    p["btn_view_tracking_chart_up"] = (s32, s32, chart(s32) + [boat(s32, RED)])
    p["btn_view_tracking_none"] = (s32, s32, chart(s32) + [boat(s32, GREY)] + cross(s32, DARK, 2))
    p["btn_zoom_in"] = (s24, s24, magnifier(s24, DARK, "+"))
    p["btn_zoom_out"] = (s24, s24, magnifier(s24, DARK, "-"))
    p["img_mt_warning"] = (s32, s32, [poly([(16, 2), (30, 28), (2, 28)], YELLOW)] + bang(s32, BLACK))
    p["img_mt_error"] = (s32, s32, round_icon(s32, RED, cross(s32, WHITE, 3.5)))
    p["img_mt_information"] = (s32, s32, round_icon(s32, BLUE, info_mark(s32, WHITE)))
    p["img_mt_confirmation"] = (s32, s32, round_icon(s32, GREEN, tick(s32, WHITE, 3.5)))
    p["img_overlay_dialog"] = (s12, s12, [rect(1, 2, 11, 10, WHITE)] + frame(1, 2, 11, 10, 1, DARK) + [rect(1, 2, 11, 4, BLUE)])
    p["img_overlay_menu"] = (s12, s12, [rect(1, 1, 11, 11, WHITE)] + frame(1, 1, 11, 11, 1, DARK) +
                             [rect(3, 3.5 + 2 * i, 9, 4.5 + 2 * i, DARK) for i in range(3)])
    p["img_status_communication"] = (s14, s14, [circle(7, 7, 3, GREEN), ring(7, 7, 6.5, 1.3, GREEN)])
    p["img_status_mute"] = (s14, s14, [rect(2, 5, 5, 9, DARK), poly([(4, 5), (8, 2), (8, 12), (4, 9)], DARK),
                                       line(9, 4, 13, 10, 1.5, RED), line(13, 4, 9, 10, 1.5, RED)])
    p["img_status_sim"] = (s14, s14, [rect(1, 2, 13, 12, (255, 255, 255, 255))] + frame(1, 2, 13, 12, 1, DARK) +
                           [poly([(5, 4), (10, 7), (5, 10)], BLUE)])
    p["img_status_tracking"] = (s14, s14, [boat(s14, RED)])
    p["img_status_unsaved"] = (s14, s14, [poly([(7, 1), (13.5, 13), (0.5, 13)], YELLOW)] + bang(s14, BLACK))
    # Track points that wait in memory: a track line with a pause sign.
    p["img_status_track_waiting"] = (s14, s14, [line(1, 12, 5, 6, 1.5, RED), line(5, 6, 8, 9, 1.5, RED),
                                                rect(9, 2, 10.5, 8, DARK), rect(12, 2, 13.5, 8, DARK)])
    p["img_status_zoom100"] = (s14, s14, [rect(3, 3, 4.5, 11, BLACK), rect(9.5, 3, 11, 11, BLACK),
                                          rect(6.3, 4.5, 7.7, 6, BLACK), rect(6.3, 8, 7.7, 9.5, BLACK)])
    return p


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "GUI")
    os.makedirs(out, exist_ok=True)
    for name, (w, h, shapes) in sorted(pictures().items()):
        write_bmp(os.path.join(out, name + ".bmp"), render(w, h, shapes))
    w, h, shapes, samples = splash()
    write_bmp(os.path.join(out, "form_splash.bmp"), render(w, h, shapes, samples))
    print(f"wrote {len(pictures()) + 1} pictures to {out}")


if __name__ == "__main__":
    main()
