#!/usr/bin/env python3
"""Draws the program's toolbar strips and the header sort icons.

Writes resources/Toolbar16.bmp (29 images of 16 x 16), resources/Toolbar24.bmp
(29 images of 24 x 24), resources/SortUp.ico and resources/SortDown.ico, the
program's icon resources/Palvor.ico, the login form's resources/LoginBackground.bmp
and the panes' item icons resources/Pane_*.ico (16, 24, 32 and 48 pixels).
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


def magnifier(sign):
    shapes = [circle(6.5, 6.5, 5, BLUE, 1.6), line(10, 10, 15, 15, 2.6, INK), rect(4, 5.8, 9, 7.2, INK)]
    if sign == "+":
        shapes.append(rect(5.8, 4, 7.2, 9, INK))
    return shapes


def arrow(direction, colour=BLUE):
    """A thick arrow across the square, pointing right, left, down or up."""
    right = [(1.5, 6), (9, 6), (9, 2.5), (14.5, 8), (9, 13.5), (9, 10), (1.5, 10)]
    turn = {"right": lambda x, y: (x, y), "left": lambda x, y: (16 - x, y),
            "down": lambda x, y: (y, x), "up": lambda x, y: (y, 16 - x)}[direction]
    return [poly([turn(x, y) for x, y in right], colour)]


def grid_sheet():
    shapes = [rect(1.5, 2.5, 14.5, 13.5, INK), rect(2.5, 3.5, 13.5, 12.5, WHITE), rect(2.5, 3.5, 13.5, 5.5, BLUE)]
    shapes += [rect(2.5, y, 13.5, y + 0.8, INK) for y in (7.7, 10.2)]
    shapes += [rect(x, 3.5, x + 0.8, 12.5, INK) for x in (5.6, 9.6)]
    return shapes


def envelope():
    return [rect(1, 3.5, 15, 12.5, INK), rect(2, 4.5, 14, 11.5, WHITE),
            line(2, 4.8, 8, 9.3, 1.2, INK), line(8, 9.3, 14, 4.8, 1.2, INK)]


def crosshair():
    return [circle(8, 8, 5.5, RED, 1.5), rect(7.3, 0.8, 8.7, 5, INK), rect(7.3, 11, 8.7, 15.2, INK),
            rect(0.8, 7.3, 5, 8.7, INK), rect(11, 7.3, 15.2, 8.7, INK), circle(8, 8, 1.4, RED)]


IMAGES += [
    grid_sheet(),  # 19: the list's extra button
    envelope(),  # 20: e-mail
    magnifier("+"),  # 21: zoom in
    magnifier("-"),  # 22: zoom out
    [],  # 23: no command uses it
    arrow("right"),  # 24: pan right
    arrow("left"),  # 25: pan left
    arrow("down"),  # 26: pan down
    arrow("up"),  # 27: pan up
    crosshair(),  # 28: centre on the position
]
assert len(IMAGES) == 29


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


def bmp8(width, height, rows):
    """An 8-bit bitmap with a colour table: the toolbar maps the table's button face (and only a
    table's) to the real one, so that the pictures stand on the bar's own colour and a disabled
    button greys its shape, not its whole square."""
    palette = sorted({c for row in rows for c in row})
    assert len(palette) <= 256, len(palette)
    index = {c: i for i, c in enumerate(palette)}
    stride = (width + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        data += bytes(index[c] for c in row) + b"\0" * (stride - width)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    start = 54 + len(table)
    header = struct.pack("<2sIHHI", b"BM", start + len(data), 0, 0, start)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835, len(palette), 0)
    return header + info + table + bytes(data)


def strip(size):
    rows = [[] for _ in range(size)]
    for shapes in IMAGES:
        for y, row in enumerate(render(shapes, size, FACE)):
            rows[y] += [c or FACE for c in row]
    return bmp8(size * len(IMAGES), size, rows)


def icon_image(shapes, size):
    """One image of an icon file: its 32-bit colour rows and the AND mask."""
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
    return info + bytes(colour) + bytes(mask)


def icon(shapes, size=16, more_sizes=()):
    """An icon file of the drawing at each size (the first size first)."""
    sizes = (size,) + tuple(more_sizes)
    images = [icon_image(shapes, s) for s in sizes]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, image in zip(sizes, images):
        data += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return data + b"".join(images)


# The program's icon: a map pin over a briefcase, the representative's day.
PROGRAM_ICON = [
    rect(1, 7, 15, 15, BROWN), rect(2, 8, 14, 14, YELLOW), rect(6, 5, 10, 7, BROWN),
    circle(8, 5, 4.2, RED), circle(8, 5, 1.6, WHITE), poly([(5, 7), (11, 7), (8, 12)], RED),
]


ORANGE = (235, 130, 30)
GREY = (120, 120, 120)
SKY = (120, 180, 230)


def person(x, colour, scale=1.0):
    head = circle(x, 5 * scale + (1 - scale) * 8, 2.6 * scale, colour)
    top = 8.5 * scale + (1 - scale) * 10
    body = poly([(x - 4.5 * scale, 15), (x - 4 * scale, top), (x + 4 * scale, top), (x + 4.5 * scale, 15)], colour)
    return [head, body]


def gear(cx=8, cy=8, r=5.2, colour=GREY):
    shapes = [line(cx - (r + 1.6) * dx, cy - (r + 1.6) * dy, cx + (r + 1.6) * dx, cy + (r + 1.6) * dy, 2.6, colour)
              for dx, dy in ((1, 0), (0, 1), (0.707, 0.707), (0.707, -0.707))]
    return shapes + [circle(cx, cy, r, colour), circle(cx, cy, r * 0.4, WHITE)]


def map_pin(cx=8, cy=6, r=4.5):
    return [circle(cx, cy, r, RED), poly([(cx - r * 0.8, cy + r * 0.6), (cx + r * 0.8, cy + r * 0.6), (cx, 15.5)], RED),
            circle(cx, cy, r * 0.4, WHITE)]


def house(wall=YELLOW, roof=RED):
    return [rect(3, 7.5, 13, 15, wall), poly([(1, 8), (8, 1.5), (15, 8)], roof), rect(6.5, 10, 9.5, 15, BROWN)]


# The pictures of the panes' items, by their icon number: the module pane, the settings pane and the
# module settings' pane (50 there is the program's own icon).
PANE_ICONS = {
    94: ("reports", [rect(1, 14, 15, 15, INK), rect(2.5, 8, 5, 14, BLUE), rect(6.5, 4, 9, 14, GREEN),
                     rect(10.5, 10, 13, 14, RED)]),
    100: ("products", [poly([(2, 5), (8, 2), (14, 5), (8, 8)], YELLOW), poly([(2, 5), (8, 8), (8, 15), (2, 12)], BROWN),
                       poly([(8, 8), (14, 5), (14, 12), (8, 15)], ORANGE)]),
    101: ("catalogue", [poly([(1, 3), (6, 3), (7.5, 5), (15, 5), (15, 14), (1, 14)], BROWN),
                        poly([(1, 6.5), (15, 6.5), (15, 14), (1, 14)], YELLOW)]),
    102: ("backup", [rect(1.5, 1.5, 14.5, 14.5, BLUE), rect(4, 1.5, 12, 6.5, WHITE), rect(4, 9, 12, 14.5, INK),
                     poly([(5.5, 9.5), (10.5, 9.5), (8, 13.5)], GREEN)]),
    103: ("vat", [circle(4.5, 4.5, 2.8, RED, 1.4), circle(11.5, 11.5, 2.8, RED, 1.4), line(12.5, 2, 3.5, 14, 1.8, INK)]),
    151: ("visits", house()),
    191: ("sounds", [rect(1.5, 5.5, 5, 10.5, INK), poly([(5, 5.5), (9, 2), (9, 14), (5, 10.5)], INK),
                     line(10.5, 5.5, 11.8, 8, 1.3, BLUE), line(11.8, 8, 10.5, 10.5, 1.3, BLUE),
                     line(12.5, 3, 14.8, 8, 1.3, BLUE), line(14.8, 8, 12.5, 13, 1.3, BLUE)]),
    202: ("clients", person(8, BLUE)),
    213: ("activity_types", [rect(2, 1, 14, 15, INK), rect(3, 2, 13, 14, WHITE)]
          + [line(4, y, 5.5, y + 1.5, 1.2, GREEN) for y in (4, 8, 12)]
          + [line(5.5, y + 1.5, 7.5, y - 1.2, 1.2, GREEN) for y in (4, 8, 12)]
          + [rect(8.5, y - 0.3, 12, y + 0.9, INK) for y in (4.5, 8.5, 12.5)]),
    400: ("exchange", [poly([(1, 4), (10, 4), (10, 1.5), (15, 5.5), (10, 9.5), (10, 7), (1, 7)], BLUE),
                       poly([(15, 9), (6, 9), (6, 6.5), (1, 10.5), (6, 14.5), (6, 12), (15, 12)], GREEN)]),
    450: ("users", person(5.5, GREEN, 0.8) + person(10.5, BLUE)),
    500: ("visit_plan", [rect(1.5, 2.5, 14.5, 15, INK), rect(2.5, 3.5, 13.5, 14, WHITE), rect(2.5, 3.5, 13.5, 6, RED),
                         rect(4, 1, 5.5, 4.5, INK), rect(10.5, 1, 12, 4.5, INK)]
          + [rect(x, y, x + 2, y + 2, BLUE) for x in (4, 7, 10) for y in (7.5, 10.8)]),
    550: ("price_lists", [poly([(1, 8), (7, 2), (15, 2), (15, 14), (7, 14)], YELLOW), circle(11.5, 5.5, 1.4, INK),
                          rect(7, 7, 12.5, 8.3, INK), rect(7, 10, 12.5, 11.3, INK)]),
    601: ("documents", page([rect(5.5, 4.5, 10.5, 5.5, INK), rect(5.5, 7.5, 10.5, 8.5, INK),
                             rect(5.5, 10.5, 10.5, 11.5, INK), line(8, 13, 12, 9, 1.4, BLUE)])),
    655: ("delivery_types", [rect(1, 4, 10, 12, BLUE), poly([(10, 6), (13, 6), (15, 9), (15, 12), (10, 12)], RED),
                             circle(4, 12.5, 2, INK), circle(12, 12.5, 2, INK)]),
    701: ("marketing", [poly([(2, 6), (9, 3), (14, 1), (14, 15), (9, 13), (2, 10)], ORANGE), rect(1, 6, 4, 10, INK),
                        poly([(4, 10), (7, 11), (7.5, 15), (5, 15)], INK)]),
    904: ("stock", [rect(1.5, 6, 14.5, 15, BROWN), poly([(0.5, 6.5), (8, 1.5), (15.5, 6.5)], RED),
                    rect(4, 9, 12, 15, YELLOW), rect(4, 11.5, 12, 12.3, BROWN)]),
    901: ("stock_out", [rect(1, 7, 9, 15, BROWN), rect(2.5, 9, 7.5, 15, YELLOW),
                        poly([(7, 3), (11.5, 3), (11.5, 0.5), (15.5, 4.5), (11.5, 8.5), (11.5, 6), (7, 6)], RED)]),
    902: ("stock_in", [rect(7, 7, 15, 15, BROWN), rect(8.5, 9, 13.5, 15, YELLOW),
                       poly([(0.5, 3), (5, 3), (5, 0.5), (9, 4.5), (5, 8.5), (5, 6), (0.5, 6)], GREEN)]),
    903: ("inventory", [rect(2, 2, 14, 15.5, BROWN), rect(3, 3.5, 13, 14.5, WHITE), rect(5.5, 0.5, 10.5, 3.5, INK)]
          + [line(4, y, 5.5, y + 1.5, 1.2, GREEN) for y in (6, 10)]
          + [line(5.5, y + 1.5, 7.5, y - 1.2, 1.2, GREEN) for y in (6, 10)]
          + [rect(8.5, y - 0.3, 12, y + 0.9, INK) for y in (6.5, 10.5)]),
    905: ("stock_move", [rect(0.5, 9, 6, 15, BROWN), rect(10, 9, 15.5, 15, BROWN),
                         poly([(3, 4), (10, 4), (10, 1.5), (14, 5), (10, 8.5), (10, 6), (3, 6)], BLUE)]),
    1600: ("cash", [circle(6, 10, 4.8, YELLOW), circle(6, 10, 4.8, BROWN, 0.8), circle(10, 6, 4.8, YELLOW),
                    circle(10, 6, 4.8, BROWN, 0.8), rect(9.3, 3.5, 10.7, 8.5, BROWN)]),
    1700: ("settings", gear()),
    1701: ("module_settings", [rect(1, 1.5, 13, 12, INK), rect(2, 4, 12, 11, WHITE), rect(2, 2.5, 12, 3.5, BLUE)]
           + gear(11.5, 11.5, 2.6)),
    1702: ("database", [rect(2, 4, 14, 13, BLUE),
                        poly([(2, 4), (8, 1.5), (14, 4), (8, 6.5)], SKY), rect(2, 8, 14, 9, WHITE),
                        poly([(2, 13), (8, 15.5), (14, 13)], BLUE)]),
    1708: ("scanner", [rect(x, 2, x + w, 14, INK) for x, w in ((1, 1.5), (3.5, 0.7), (5, 1.5), (7.5, 0.7),
                                                                 (9, 0.7), (10.5, 1.5), (13, 0.7), (14.2, 1))]
           + [rect(0.5, 7.4, 15.5, 8.6, RED)]),
    1712: ("maps", [poly([(1, 4), (5.5, 2), (10.5, 4), (15, 2), (15, 14), (10.5, 16), (5.5, 14), (1, 16)], SKY),
                    line(1, 11, 15, 7, 1.2, GREEN)] + map_pin(8, 6, 3.8)),
    3751: ("journeys", [poly([(1, 8), (3.5, 4), (11, 4), (13.5, 8), (15, 8.5), (15, 12), (1, 12)], RED),
                        rect(4.5, 5, 7.5, 7.8, SKY), rect(8.5, 5, 11, 7.8, SKY),
                        circle(4.5, 12, 2.2, INK), circle(11.5, 12, 2.2, INK)]),
}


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
    for number, (name, shapes) in sorted(PANE_ICONS.items()):
        (out / f"Pane_{name}.ico").write_bytes(icon(shapes, 32, (16, 24, 48)))


if __name__ == "__main__":
    main()
