#!/usr/bin/env python3
"""Prints texts in the stored form of the program's packed constants.

Usage: packHexString.py <text>...

Each text becomes the lower-case hexadecimal text of qCompress data: a 4-byte
big-endian length of the UTF-8 bytes, then a zlib stream. The program unpacks
such constants with uncompressHexString (modules/keys/textHelpers.h).
"""

import struct
import sys
import zlib


def pack(text):
    data = text.encode("utf-8")
    return (struct.pack(">I", len(data)) + zlib.compress(data)).hex()


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for text in argv[1:]:
        print(pack(text))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
