#!/usr/bin/env python3
"""Writes fuzz seeds that the test photos carry inside them.

fuzzSeeds.py <photo folder> <out folder>
  <out>/icc/<photo>.icc  each embedded ICC profile (JPEG APP2 ICC_PROFILE chunks)
  <out>/xmp/<photo>.xmp  each embedded XMP packet (<x:xmpmeta ...> ... </x:xmpmeta>)
  <out>/png/*.png        small plain PNGs (grey, RGB, RGBA; every row filter) like the pack images
"""
import pathlib
import re
import struct
import sys
import zlib

ICC_MARKER = b"ICC_PROFILE\0"
XMP_PACKET = re.compile(rb"<x:xmpmeta.*?</x:xmpmeta>", re.DOTALL)


def jpeg_icc(data: bytes) -> bytes:
    """The ICC profile of a JPEG, joined from its APP2 chunks in sequence order."""
    chunks = {}
    pos = 2
    while pos + 4 <= len(data) and data[pos] == 0xFF:
        marker = data[pos + 1]
        if marker in (0xD9, 0xDA):  # end of image, start of scan: no more markers
            break
        length = int.from_bytes(data[pos + 2:pos + 4], "big")
        body = data[pos + 4:pos + 2 + length]
        if marker == 0xE2 and body.startswith(ICC_MARKER) and len(body) > len(ICC_MARKER) + 2:
            chunks[body[len(ICC_MARKER)]] = body[len(ICC_MARKER) + 2:]
        pos += 2 + length
    return b"".join(chunks[index] for index in sorted(chunks))


def png_chunk(kind: bytes, body: bytes) -> bytes:
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def plain_png(width: int, height: int, channels: int) -> bytes:
    """A small 8-bit PNG whose rows use the five filter types in turn."""
    colour_type = {1: 0, 3: 2, 4: 6}[channels]
    raw = b"".join(bytes([y % 5]) + bytes((x * 37 + y * 11 + c * 5) & 0xFF
                                          for x in range(width) for c in range(channels))
                   for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(raw))
            + png_chunk(b"IEND", b""))


def main() -> int:
    photos, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    for kind in ("icc", "xmp", "png"):
        (out / kind).mkdir(parents=True, exist_ok=True)
    for channels in (1, 3, 4):
        (out / "png" / f"plain{channels}.png").write_bytes(plain_png(13, 7, channels))
        # the fuzzer wraps inputs not starting like a PNG: width, height, kind, then the filtered rows
        kind = {1: 0, 3: 1, 4: 2}[channels]
        rows = b"".join(bytes([y % 5]) + bytes((x * 29 + y) & 0xFF for x in range(12 * channels)) for y in range(6))
        (out / "png" / f"rows{channels}.bin").write_bytes(bytes([11, 5, kind]) + rows)
    for photo in sorted(photos.iterdir()):
        data = photo.read_bytes()
        icc = jpeg_icc(data) if data.startswith(b"\xff\xd8") else b""
        if icc:
            (out / "icc" / (photo.name + ".icc")).write_bytes(icc)
        for index, packet in enumerate(XMP_PACKET.findall(data)):
            (out / "xmp" / f"{photo.name}.{index}.xmp").write_bytes(packet)
    return 0


if __name__ == "__main__":
    sys.exit(main())
