#!/usr/bin/env python3
"""Writes the eight drop-shadow images drawn around previewed pictures.

Each image is RGBA with the colour (0, 1, 1) in every pixel; only the alpha
changes, darkest next to the picture. Run it again after changing a table:

    python3 tools/generators/makeShadowImages.py Corlune/modules/utilsDll/resources/icons/backgroungs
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


def png(rows):
    height = len(rows)
    width = len(rows[0])
    raw = b"".join(b"\x00" + b"".join(bytes((0, 1, 1, a)) for a in row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: makeShadowImages.py <output folder>")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, rows in SHADOWS.items():
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(png(rows))


if __name__ == "__main__":
    main()
