#!/usr/bin/env python3
"""Writes CIRC3D.bmp, the radio button's 8 x 8 check dot, as an 8-bit palette BMP (bottom-up rows)."""
import struct
from pathlib import Path

PALETTE = {"W": (255, 255, 255), "K": (0, 0, 0), "O": (96, 64, 0), "N": (128, 64, 0), "G": (0, 64, 0)}
ROWS = [
    "WWWWWWWW",
    "WWOKKWWW",
    "WONGKKWW",
    "WKGKKKWW",
    "WKKKKKWW",
    "WWKKKWWW",
    "WWWWWWWW",
    "WWWWWWWW",
]

keys = list(PALETTE)
palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE.values())
pixels = b"".join(bytes(keys.index(c) for c in row) for row in reversed(ROWS))
offset = 14 + 40 + len(palette)
info = struct.pack("<IiiHHIIiiII", 40, 8, 8, 1, 8, 0, len(pixels), 2835, 2835, len(keys), len(keys))
header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
Path(__file__).with_name("CIRC3D.bmp").write_bytes(header + info + palette + pixels)
