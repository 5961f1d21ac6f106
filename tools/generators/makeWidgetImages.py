#!/usr/bin/env python3
"""Writes the small images of the shared widgets into the resource folder.

- icons/backgroungs/preview-shadow-*.png: the drop shadow drawn around
  previewed pictures; RGBA with the colour (0, 1, 1) in every pixel, only the
  alpha changes, darkest next to the picture.
- icons/processing/processing{1,2,3}.png: the three 24 x 8 frames of the
  processing animation, a highlighted dot moving along three dots.

Run it again after changing a table:

    python3 tools/generators/makeWidgetImages.py Corlune/modules/utilsDll/resources
"""
import os
import struct
import sys
import zlib

# name: rows of alpha values, top to bottom, left to right
SHADOWS = {
    "preview-shadow-left-top": [[1, 2, 3]],
    "preview-shadow-left": [[8, 24, 48]],
    "preview-shadow-left-bottom": [[7, 20, 39], [5, 15, 30], [3, 9, 18], [2, 5, 9], [1, 2, 3]],
    "preview-shadow-bottom": [[104], [80], [48], [24], [8]],
    "preview-shadow-right-bottom": [[39, 20, 7], [30, 15, 5], [18, 9, 3], [9, 5, 2], [3, 2, 1]],
    "preview-shadow-right": [[48, 24, 8]],
    "preview-shadow-right-top": [[3, 2, 1]],
    "preview-shadow-top": [[8]],
}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


# Processing frames: three round dots, the n-th one lit in frame n.
DOT_IDLE = (0x99, 0x99, 0x99, 110)
DOT_LIT = (0xA3, 0x3F, 0x12, 255)
DOT_MASK = ["..##..", ".####.", "######", "######", ".####.", "..##.."]


def processing_frame(lit):
    rows = [[(0, 0, 0, 0)] * 24 for _ in range(8)]
    for dot in range(3):
        colour = DOT_LIT if dot == lit else DOT_IDLE
        for y, line in enumerate(DOT_MASK):
            for x, mark in enumerate(line):
                if mark == "#":
                    rows[1 + y][1 + dot * 8 + x] = colour
    return rows


def shadow_rows(alphas):
    return [[(0, 1, 1, a) for a in row] for row in alphas]


def png(rows):
    height = len(rows)
    width = len(rows[0])
    raw = b"".join(b"\x00" + b"".join(bytes(pixel) for pixel in row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def write(path, rows):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(png(rows))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: makeWidgetImages.py <resources folder>")
    root = sys.argv[1]
    for name, alphas in SHADOWS.items():
        write(os.path.join(root, "icons", "backgroungs", name + ".png"), shadow_rows(alphas))
    for frame in range(3):
        write(os.path.join(root, "icons", "processing", "processing%d.png" % (frame + 1)), processing_frame(frame))


if __name__ == "__main__":
    main()
