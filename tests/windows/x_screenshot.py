#!/usr/bin/env python3
"""The UI test form in a real window of the Windows program under Wine, photographed by the X server's own
screenshot tool (xwd), equals the frame the same program composes headless, in every pixel.

Usage: x_screenshot.py WINE_RUN TESTFORM.exe WORK_DIR   (needs DISPLAY; ctest runs it under xvfb-run)
The screenshot is kept in WORK_DIR as window.png beside the headless frame.png, to be looked at."""
import os
import struct
import subprocess
import sys
import time
import zlib
from pathlib import Path


def read_png(path):
    """Width, height and rows of (r, g, b) tuples of an 8-bit RGB or RGBA PNG without interlacing."""
    data = Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG format"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, up_left = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else up_left)) & 255
        rows.append(bytes(line[x * channels + c] for x in range(width) for c in range(3)))
        previous = line
    return width, height, rows


def read_xwd(path):
    """Width, height and rows of r, g, b bytes of a true-colour ZPixmap xwd file."""
    data = Path(path).read_bytes()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
    assert pixmap_format == 2 and bits_per_pixel in (24, 32), "expected a true-colour ZPixmap, got %r" % (fields,)
    # Pixels are packed by their size; lines are padded to bytes_per_line.
    size = bits_per_pixel // 8
    endian = "little" if byte_order == 0 else "big"
    at = header_size + 12 * ncolors
    shift = {m: (m & -m).bit_length() - 1 for m in (red_mask, green_mask, blue_mask)}
    # A DirectColor screen looks each channel's index up in the colour map the file carries.
    direct = fields[13] == 5
    table = [struct.unpack(">IHHHBB", data[header_size + 12 * i:header_size + 12 * i + 12]) for i in range(ncolors)]
    lookup = [[e[1 + c] >> 8 for e in table] for c in range(3)] if direct else None
    rows = []
    for y in range(height):
        line = data[at + y * bytes_per_line:at + y * bytes_per_line + size * width]
        values = [int.from_bytes(line[i:i + size], endian) for i in range(0, len(line), size)]
        channels = [((v & m) >> shift[m]) for v in values for m in (red_mask, green_mask, blue_mask)]
        if direct:
            channels = [lookup[i % 3][c] for i, c in enumerate(channels)]
        rows.append(bytes(c & 255 for c in channels))
    return width, height, rows


def find(frame, screen):
    """Every top-left corner where the frame's first row of more than one colour lies on the screen."""
    fw, fh, frows = frame
    sw, sh, srows = screen
    anchor = next((y for y, row in enumerate(frows) if len(set(struct.iter_unpack("3B", row))) > 1), 0)
    for y in range(anchor, sh - fh + anchor + 1):
        start = 0
        while (x := srows[y].find(frows[anchor], start)) >= 0:
            if x % 3 == 0 and x // 3 + fw <= sw:
                yield x // 3, y - anchor
            start = x + 1


def main():
    wine_run, testform, work = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    work.mkdir(parents=True, exist_ok=True)
    script = work / "script.txt"
    env = dict(os.environ)

    # The frame as the program composes it with no window at all.
    script.write_text("shot Z:%s\n" % (work / "frame.png"))
    env.update(ORVL_BACKEND="headless", ORVL_SCRIPT="Z:%s" % script)
    subprocess.run([wine_run, testform], env=env, check=True, stdout=subprocess.DEVNULL, timeout=120)
    frame = read_png(work / "frame.png")

    # The same form in its window, held open while the screen is photographed.
    script.write_text("wait 20000\n")
    env.update(ORVL_BACKEND="win32")
    program = subprocess.Popen([wine_run, testform], env=env, stdout=subprocess.DEVNULL)
    try:
        best = None
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            time.sleep(0.5)
            subprocess.run(["xwd", "-root", "-silent", "-out", str(work / "screen.xwd")], check=True)
            screen = read_xwd(work / "screen.xwd")
            for left, top in find(frame, screen):
                rows = [screen[2][top + y][3 * left:3 * (left + frame[0])] for y in range(frame[1])]
                differing = sum(a != b for y in range(frame[1]) for a, b in
                                zip(struct.iter_unpack("3B", rows[y]), struct.iter_unpack("3B", frame[2][y])))
                if best is None or differing < best[0]:
                    best = (differing, left, top, rows)
            if best and best[0] == 0:
                break
    finally:
        program.kill()
        program.wait()
    if best is None:
        print("x_screenshot: the window never showed the frame's first row")
        return 1
    differing, left, top, rows = best
    save_png(work / "window.png", frame[0], frame[1], rows)
    print("x_screenshot: window at %d,%d, %d of %d pixels differ from the headless frame" %
          (left, top, differing, frame[0] * frame[1]))
    return 0 if differing == 0 else 1


def save_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    Path(path).write_bytes(png + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    sys.exit(main())
