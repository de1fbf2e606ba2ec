#!/usr/bin/env python3
"""Draws the program's toolbar strips and the header sort icons.

Writes resources/Toolbar16.bmp (29 images of 16 x 16), resources/Toolbar24.bmp
(29 images of 24 x 24), resources/SortUp.ico and resources/SortDown.ico, the
program's icon resources/Palvor.ico and the login form's resources/LoginBackground.bmp.
Each picture is a few shapes in a 16-unit square, sampled 4 x 4 per pixel, so
both sizes come from the one drawing. The strips' background is the classic
button face (192, 192, 192), which the toolbar maps to the real one.
"""
import struct
import sys
from pathlib import Path

FACE = (192, 192, 192)
INK = (32, 32, 32)
BLUE = (30, 90, 200)
GREEN = (20, 150, 40)
RED = (200, 30, 30)
WHITE = (255, 255, 255)
YELLOW = (230, 190, 40)
BROWN = (150, 100, 50)


def poly(points, colour):
    return ("poly", points, colour)


def rect(x0, y0, x1, y1, colour):
    return poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], colour)


def line(x0, y0, x1, y1, width, colour):
    dx, dy = x1 - x0, y1 - y0
    length = (dx * dx + dy * dy) ** 0.5 or 1.0
    nx, ny = -dy / length * width / 2, dx / length * width / 2
    return poly([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], colour)


def circle(cx, cy, r, colour, ring=None):
    return ("circle", (cx, cy, r, ring), colour)


def page(extra=()):
    return [rect(3, 1, 13, 15, INK), rect(4, 2, 12, 14, WHITE)] + list(extra)


def cross(colour=RED, x=8, y=8, s=5):
    return [line(x - s, y - s, x + s, y + s, 2.2, colour), line(x - s, y + s, x + s, y - s, 2.2, colour)]


def funnel(colour=BLUE):
    return [poly([(1.5, 2), (14.5, 2), (9.5, 8), (9.5, 14), (6.5, 12), (6.5, 8)], colour)]


def tri_left(x0, x1, colour=BLUE):
    return poly([(x1, 3), (x1, 13), (x0, 8)], colour)


def tri_right(x0, x1, colour=BLUE):
    return poly([(x0, 3), (x0, 13), (x1, 8)], colour)


def box(checked):
    shapes = [rect(2, 2, 14, 14, INK), rect(3, 3, 13, 13, WHITE)]
    if checked:
        shapes += [line(4.5, 8, 7, 11, 2, GREEN), line(7, 11, 12, 4.5, 2, GREEN)]
    return shapes


IMAGES = [
    [poly([(1, 8), (7, 2), (7, 5.5), (14, 5.5), (14, 10.5), (7, 10.5), (7, 14)], BLUE)],  # back
    page([rect(9, 9, 16, 11, GREEN), rect(11.5, 6.5, 13.5, 13.5, GREEN)]),  # new
    cross(),  # delete
    funnel(),  # filter
    funnel() + cross(RED, 11.5, 11.5, 3.2),  # cancel filter
    [rect(2, 3, 4, 13, BLUE), tri_left(4, 13)],  # first
    [tri_left(3, 12)],  # previous
    [tri_right(4, 13)],  # next
    [tri_right(3, 12), rect(12, 3, 14, 13, BLUE)],  # last
    box(True),  # select all
    box(False),  # clear all
    [poly([(2, 2), (14, 8), (2, 14)], GREEN)],  # go
    [circle(6.5, 6.5, 5, BLUE, 1.6), line(10, 10, 15, 15, 2.6, INK)],  # preview
    [rect(1.5, 1.5, 14.5, 14.5, BLUE), rect(4, 1.5, 12, 6.5, WHITE), rect(4, 9, 12, 14.5, INK)],  # save
    [rect(4, 1, 12, 6, WHITE), rect(1, 6, 15, 12, INK), rect(4, 10, 12, 15, WHITE)],  # print
    page([rect(5.5, 4.5, 10.5, 5.5, INK), rect(5.5, 7.5, 10.5, 8.5, INK), rect(5.5, 10.5, 10.5, 11.5, INK)]),  # properties
    [rect(1.5, 5, 14.5, 14.5, BROWN), poly([(1.5, 5), (8, 1.5), (14.5, 5)], YELLOW)],  # on stock only
    [poly([(1, 8), (7, 2), (15, 2), (15, 14), (7, 14)], YELLOW), circle(11, 8, 1.5, INK)],  # in price list only
    [line(3, 13, 13, 3, 3, YELLOW), poly([(1.5, 14.5), (2, 11.5), (4.5, 14)], INK)],  # edit
]
IMAGES += [[]] * (29 - len(IMAGES))


def inside(shape, x, y):
    kind, data, _ = shape
    if kind == "circle":
        cx, cy, r, ring = data
        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
        return d <= r and (ring is None or d >= r - ring)
    hit = False
    n = len(data)
    for i in range(n):
        (x0, y0), (x1, y1) = data[i], data[(i + 1) % n]
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit


def render(shapes, size, background):
    """Rows top down of (r, g, b) or None for background."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc, hits = [0, 0, 0], 0
            for sy in range(4):
                for sx in range(4):
                    x = (px + (sx + 0.5) / 4) * 16 / size
                    y = (py + (sy + 0.5) / 4) * 16 / size
                    colour = None
                    for shape in shapes:
                        if inside(shape, x, y):
                            colour = shape[2]
                    if colour is not None:
                        hits += 1
                        for c in range(3):
                            acc[c] += colour[c]
            if hits == 0:
                row.append(None)
            elif background is None:  # icons: a hard edge, the mask does the rest
                row.append(tuple(a // hits for a in acc) if hits >= 8 else None)
            else:
                row.append(tuple((acc[c] + background[c] * (16 - hits)) // 16 for c in range(3)))
        rows.append(row)
    return rows


def bmp(width, height, rows):
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line_bytes = bytearray()
        for r, g, b in row:
            line_bytes += bytes((b, g, r))
        line_bytes += b"\0" * (stride - len(line_bytes))
        data += line_bytes
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def strip(size):
    rows = [[] for _ in range(size)]
    for shapes in IMAGES:
        for y, row in enumerate(render(shapes, size, FACE)):
            rows[y] += [c or FACE for c in row]
    return bmp(size * len(IMAGES), size, rows)


def icon(shapes, size=16):
    rows = render(shapes, size, None)
    colour = bytearray()
    for row in reversed(rows):
        for c in row:
            colour += bytes((c[2], c[1], c[0], 255)) if c else b"\0\0\0\0"
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, c in enumerate(row):
            if c is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = info + bytes(colour) + bytes(mask)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    return header + entry + image


# The program's icon: a map pin over a briefcase, the representative's day.
PROGRAM_ICON = [
    rect(1, 7, 15, 15, BROWN), rect(2, 8, 14, 14, YELLOW), rect(6, 5, 10, 7, BROWN),
    circle(8, 5, 4.2, RED), circle(8, 5, 1.6, WHITE), poly([(5, 7), (11, 7), (8, 12)], RED),
]


def login_background(width=240, height=350):
    """The login form's backdrop: a vertical blue gradient with a pale band
    behind the fields; every column is the same, so the form can widen it by
    repeating its edge strips."""
    rows = []
    for y in range(height):
        t = y / (height - 1)
        top, bottom = (18, 60, 130), (200, 220, 245)
        colour = tuple(int(top[c] + (bottom[c] - top[c]) * t) for c in range(3))
        if 150 <= y < 320:
            colour = tuple(min(255, c + 40) for c in colour)
        rows.append([colour] * width)
    return bmp(width, height, rows)


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "resources")
    (out / "Palvor.ico").write_bytes(icon(PROGRAM_ICON, 32))
    (out / "LoginBackground.bmp").write_bytes(login_background())
    (out / "Toolbar16.bmp").write_bytes(strip(16))
    (out / "Toolbar24.bmp").write_bytes(strip(24))
    (out / "SortUp.ico").write_bytes(icon([poly([(8, 4), (14, 12), (2, 12)], INK)]))
    (out / "SortDown.ico").write_bytes(icon([poly([(2, 4), (14, 4), (8, 12)], INK)]))


if __name__ == "__main__":
    main()
