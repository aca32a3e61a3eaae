#!/usr/bin/env python3
"""Draws the wizard window's pictures and writes them beside this script as PNG files with alpha.

VERSIONEMBLEM (48 x 48)        the release emblem on the dark left panel
IDE_*.png (16 x 16)            one tile per IDE release on the target page
TASKINSTALL, TASKREBUILD,      the task page's glyphs (20 x 20, drawn on a 32 x 32 grid), small enough
TASKDELETE                     that the longest task text fits beside its glyph
TREEPACKAGE, TREECOMPONENT     the package tree's node icons (16 x 16)
OPENLOG (16 x 16)              the end page's link to the run's log: a written page
TREESTATES (45 x 15)           the tree's state images: blank, empty box, ticked box

Shapes are sampled 4 x 4 times per pixel, so edges are smooth at these small sizes. Standard library only.
"""
import math
import struct
import zlib
from pathlib import Path

SAMPLES = 4


class Canvas:
    """Premultiplied RGBA floats; shapes are composed over what is there."""

    def __init__(self, width, height, design=None):
        """design: the size the shapes are given in, when it differs from the picture's width."""
        self.width, self.height = width, height
        self.scale = width / design if design else 1.0
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(width)] for _ in range(height)]

    def shape(self, inside, color, box=None):
        """Covers every pixel by the fraction of its samples for which inside(x, y) holds.
        color is (r, g, b) or (r, g, b, a), or a function of (x, y) giving one."""
        k = self.scale
        x0, y0, x1, y1 = [v * k for v in box] if box else (0, 0, self.width, self.height)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside((x + (sx + 0.5) / SAMPLES) / k, (y + (sy + 0.5) / SAMPLES) / k):
                            hits += 1
                if hits:
                    c = color((x + 0.5) / k, (y + 0.5) / k) if callable(color) else color
                    a = (c[3] if len(c) > 3 else 255) / 255 * hits / SAMPLES**2
                    self.over(x, y, c, a)

    def over(self, x, y, c, a):
        r, g, b, da = self.px[y][x]
        k = 1 - a
        self.px[y][x] = (c[0] / 255 * a + r * k, c[1] / 255 * a + g * k, c[2] / 255 * a + b * k, a + da * k)

    def rgba_rows(self):
        rows = []
        for row in self.px:
            out = bytearray()
            for r, g, b, a in row:
                if a <= 0:
                    out += b"\0\0\0\0"
                    continue
                out += bytes(min(255, round(v / a * 255)) for v in (r, g, b)) + bytes([round(a * 255)])
            rows.append(bytes(out))
        return rows

    def save(self, name):
        raw = b"".join(b"\0" + row for row in self.rgba_rows())

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
        png += chunk(b"IEND", b"")
        Path(__file__).with_name(name + ".png").write_bytes(png)


# Shapes: predicates over a point.
def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def rounded_rect(l, t, r, b, radius):
    def inside(x, y):
        if not (l <= x <= r and t <= y <= b):
            return False
        dx = max(l + radius - x, 0, x - (r - radius))
        dy = max(t + radius - y, 0, y - (b - radius))
        return dx * dx + dy * dy <= radius * radius

    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit

    return inside


def thick_line(x0, y0, x1, y1, width):
    length = math.hypot(x1 - x0, y1 - y0)

    def inside(x, y):
        t = max(0, min(1, ((x - x0) * (x1 - x0) + (y - y0) * (y1 - y0)) / (length * length)))
        return math.hypot(x - (x0 + t * (x1 - x0)), y - (y0 + t * (y1 - y0))) <= width / 2

    return inside


def arc(cx, cy, r_out, r_in, start_deg, end_deg):
    """A ring sector, angles counter-clockwise from the right, y pointing down."""

    def inside(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if not r_in * r_in <= d2 <= r_out * r_out:
            return False
        angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return (angle - start_deg) % 360 <= (end_deg - start_deg) % 360

    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


def vertical(top_color, bottom_color, top, bottom):
    def color(x, y):
        t = max(0, min(1, (y - top) / (bottom - top)))
        return tuple(round(a + (b - a) * t) for a, b in zip(top_color, bottom_color))

    return color


# A 3 x 5 pixel font for the release tiles.
FONT = {
    "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"],
    "3": ["###", "..#", ".##", "..#", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"],
    "5": ["###", "#..", "###", "..#", "###"],
    "6": ["###", "#..", "###", "#.#", "###"],
    "7": ["###", "..#", ".#.", ".#.", ".#."],
    "8": ["###", "#.#", "###", "#.#", "###"],
    "9": ["###", "#.#", "###", "..#", "###"],
    ".": [".", ".", ".", ".", "#"],
    "X": ["#.#", "#.#", ".#.", "#.#", "#.#"],
    "E": ["###", "#..", "##.", "#..", "###"],
}


def text_width(text):
    """Glyphs one pixel apart; the point is one column wide."""
    return sum(len(FONT[ch][0]) + 1 for ch in text) - 1


def pixel_text(canvas, text, left, top, color):
    for ch in text:
        for row, bits in enumerate(FONT[ch]):
            for col, bit in enumerate(bits):
                if bit == "#":
                    canvas.over(left + col, top + row, color, 1.0)
        left += len(FONT[ch][0]) + 1


WHITE = (255, 255, 255)
ORANGE = (255, 128, 0)


def version_emblem():
    """A badge in the picture's top-right corner: the name "rvalisVCL" runs below its left half."""
    c = Canvas(48, 48)
    cx, cy = 31, 16
    c.shape(circle(cx, cy, 15), vertical((255, 170, 60), (200, 80, 0), 1, 31))
    c.shape(ring(cx, cy, 15, 14), (255, 214, 150))
    c.shape(circle(cx, cy, 11.5), vertical((56, 56, 56), (26, 26, 26), 5, 28))
    # The library's initial as a bold ring with a spark at its upper right.
    c.shape(ring(cx - 0.5, cy + 0.5, 8, 4.6), vertical((255, 255, 255), (225, 225, 225), 8, 25))
    s = 0.75
    star = [(0, -5), (1.5, -1.5), (5, 0), (1.5, 1.5), (0, 5), (-1.5, 1.5), (-5, 0), (-1.5, -1.5)]
    c.shape(polygon([(cx + 5 + x * s * 1.2, cy - 5 + y * s * 1.2) for x, y in star]), (255, 196, 90))
    c.save("VERSIONEMBLEM")


# Release tiles: the colour tells the era, the text the release.
IDE_TILES = [
    ("IDE_D6", "6", (178, 34, 34)),
    ("IDE_D7", "7", (178, 34, 34)),
    ("IDE_D2005", "05", (46, 84, 160)),
    ("IDE_D2006", "06", (46, 84, 160)),
    ("IDE_D2007", "07", (46, 84, 160)),
    ("IDE_D2009", "09", (206, 84, 20)),
    ("IDE_D2010", "10", (206, 84, 20)),
    ("IDE_DXE", "XE", (0, 122, 122)),
    ("IDE_DXE2", "XE2", (0, 122, 122)),
    ("IDE_DXE3", "XE3", (0, 122, 122)),
    ("IDE_DXE4", "XE4", (0, 122, 122)),
    ("IDE_DXE5", "XE5", (0, 122, 122)),
    ("IDE_DXE6", "XE6", (0, 122, 122)),
    ("IDE_DXE7", "XE7", (0, 122, 122)),
    ("IDE_DXE8", "XE8", (0, 122, 122)),
    ("IDE_D10", "10", (176, 28, 52)),
    ("IDE_D10_1", "10.1", (176, 28, 52)),
    ("IDE_D10_2", "10.2", (176, 28, 52)),
    ("IDE_D10_3", "10.3", (176, 28, 52)),
    ("IDE_D10_4", "10.4", (176, 28, 52)),
    ("IDE_D11", "11", (104, 58, 168)),
    ("IDE_D12", "12", (104, 58, 168)),
    ("IDE_D13", "13", (104, 58, 168)),
]


def ide_tile(name, text, color):
    c = Canvas(16, 16)
    light = tuple(min(255, v + 60) for v in color)
    c.shape(rounded_rect(0, 0, 16, 16, 3), vertical(light, color, 0, 16))
    # A column capital over the text: the tiles read as one family.
    c.shape(polygon([(4, 5), (8, 2), (12, 5)]), WHITE)
    c.shape(rounded_rect(4, 5, 12, 6, 0), WHITE)
    pixel_text(c, text, (16 - text_width(text)) // 2, 8, WHITE)
    c.save(name)


def box(c, l, t, r, b, lid):
    """A closed cardboard box seen from the front, lid band at the top."""
    c.shape(rounded_rect(l, t, r, b, 1.5), vertical((222, 178, 112), (176, 124, 60), t, b))
    c.shape(rounded_rect(l, t, r, t + lid, 1.5), vertical((236, 200, 140), (206, 160, 96), t, t + lid))
    tape = (r - l) / 7
    mid = (l + r) / 2
    c.shape(lambda x, y: mid - tape / 2 <= x <= mid + tape / 2 and t <= y <= b, (250, 236, 200))
    c.shape(minus(rounded_rect(l, t, r, b, 1.5), rounded_rect(l + 1, t + 1, r - 1, b - 1, 1)), (120, 80, 30))


def task_install():
    c = Canvas(20, 20, design=32)
    box(c, 5, 14, 27, 30, 5)
    c.shape(polygon([(12, 2), (20, 2), (20, 9), (25, 9), (16, 18), (7, 9), (12, 9)]),
            vertical((120, 210, 90), (40, 150, 40), 2, 18))
    c.shape(minus(polygon([(12, 2), (20, 2), (20, 9), (25, 9), (16, 18), (7, 9), (12, 9)]),
                  polygon([(13, 3), (19, 3), (19, 10), (22.6, 10), (16, 16.6), (9.4, 10), (13, 10)])),
            (30, 110, 30))
    c.save("TASKINSTALL")


def task_rebuild():
    c = Canvas(20, 20, design=32)
    blue = vertical((110, 170, 235), (40, 100, 180), 3, 29)
    c.shape(arc(16, 16, 12.5, 8, 20, 160), blue)
    c.shape(arc(16, 16, 12.5, 8, 200, 340), blue)
    # Arrow heads at the ends that run clockwise.
    c.shape(polygon([(1.5, 12), (10.5, 12), (6, 19)]), blue)
    c.shape(polygon([(21.5, 20), (30.5, 20), (26, 13)]), blue)
    c.save("TASKREBUILD")


def task_delete():
    c = Canvas(20, 20, design=32)
    box(c, 3, 10, 23, 26, 5)
    c.shape(circle(23, 22, 8.5), vertical((240, 90, 80), (180, 30, 30), 13, 31))
    c.shape(ring(23, 22, 8.5, 7.5), (140, 20, 20))
    c.shape(union(thick_line(19.5, 18.5, 26.5, 25.5, 2.4), thick_line(26.5, 18.5, 19.5, 25.5, 2.4)), WHITE)
    c.save("TASKDELETE")


def open_log():
    c = Canvas(16, 16)
    page = polygon([(2.5, 0.5), (10, 0.5), (13.5, 4), (13.5, 15.5), (2.5, 15.5)])
    c.shape(page, vertical((255, 255, 255), (228, 234, 242), 0.5, 15.5))
    c.shape(minus(page, polygon([(3.5, 1.5), (9.5, 1.5), (12.5, 4.5), (12.5, 14.5), (3.5, 14.5)])), (90, 100, 120))
    c.shape(polygon([(9.5, 0.5), (13.5, 4.5), (9.5, 4.5)]), (170, 180, 196))
    for top in (6, 8.5, 11):
        c.shape(lambda x, y, t=top: 5 <= x <= 11 and t <= y <= t + 1, (57, 108, 166))
    c.save("OPENLOG")


def tree_package():
    c = Canvas(16, 16)
    box(c, 1, 3, 15, 14, 3)
    c.save("TREEPACKAGE")


def tree_component():
    c = Canvas(16, 16)
    piece = union(rounded_rect(2, 5, 12, 15, 1), circle(7, 4, 2.6), circle(13, 10, 2.6))
    hole = circle(2, 10, 2.2)
    c.shape(minus(piece, hole), vertical((120, 180, 240), (40, 100, 190), 1, 15))
    edge = minus(minus(piece, hole), minus(union(rounded_rect(3, 6, 11, 14, 0.5), circle(7, 4, 1.6),
                                                 circle(13, 10, 1.6)), circle(2, 10, 3.2)))
    c.shape(edge, (30, 70, 140))
    c.save("TREECOMPONENT")


def tree_states():
    c = Canvas(45, 15)
    for left in (15, 30):
        c.shape(lambda x, y, l=left: l + 1 <= x <= l + 14 and 1 <= y <= 14, (80, 80, 80))
        c.shape(lambda x, y, l=left: l + 2 <= x <= l + 13 and 2 <= y <= 13,
                vertical((255, 255, 255), (226, 232, 240), 2, 13))
    c.shape(union(thick_line(34, 7.5, 36.5, 10.5, 2.2), thick_line(36.5, 10.5, 41, 4.5, 2.2)), (30, 90, 170))
    c.save("TREESTATES")


if __name__ == "__main__":
    version_emblem()
    for tile in IDE_TILES:
        ide_tile(*tile)
    task_install()
    task_rebuild()
    task_delete()
    open_log()
    tree_package()
    tree_component()
    tree_states()
