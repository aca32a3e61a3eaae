#!/usr/bin/env python3
"""Draws the program's icon, the wizard's release badge alone, and writes ORVLInstaller.ico beside this
script: 16, 32 and 48 pixels, each a 32-bit picture with alpha and the 1-bit mask older systems read.
Also writes the 48-pixel badge as resources/APPICON.png, the icon the Linux window carries.
Uses the drawing helpers of resources/make_app_pictures.py. Standard library only."""
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "resources"))
from make_app_pictures import Canvas, circle, polygon, ring, vertical  # noqa: E402

SIZES = (16, 32, 48)


def badge(size):
    """The badge's rows of red, green, blue and alpha bytes."""
    return badge_canvas(size).rgba_rows()


def badge_canvas(size):
    """The badge of the version emblem, filling a 32-unit square."""
    c = Canvas(size, size, design=32)
    cx, cy = 16, 16
    c.shape(circle(cx, cy, 15.5), vertical((255, 170, 60), (200, 80, 0), 0.5, 31.5))
    c.shape(ring(cx, cy, 15.5, 14.5), (255, 214, 150))
    c.shape(circle(cx, cy, 12), vertical((56, 56, 56), (26, 26, 26), 4, 28))
    c.shape(ring(cx - 0.5, cy + 0.5, 8.5, 4.8), vertical((255, 255, 255), (225, 225, 225), 8, 25))
    star = [(0, -5), (1.5, -1.5), (5, 0), (1.5, 1.5), (0, 5), (-1.5, 1.5), (-5, 0), (-1.5, -1.5)]
    c.shape(polygon([(cx + 5.5 + x * 0.95, cy - 5.5 + y * 0.95) for x, y in star]), (255, 196, 90))
    return c


def icon_image(size):
    """One icon entry: a bitmap header of twice the height, bottom-up BGRA rows, then the AND mask."""
    rows = badge(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = row[4 * x:4 * x + 4]
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def main():
    images = [icon_image(size) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    out += b"".join(images)
    Path(__file__).with_name("ORVLInstaller.ico").write_bytes(out)
    badge_canvas(48).save("APPICON")


if __name__ == "__main__":
    main()
