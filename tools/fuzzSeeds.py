#!/usr/bin/env python3
"""Writes fuzz seeds that the test photos carry inside them.

fuzzSeeds.py <photo folder> <out folder>
  <out>/icc/<photo>.icc  each embedded ICC profile (JPEG APP2 ICC_PROFILE chunks)
  <out>/xmp/<photo>.xmp  each embedded XMP packet (<x:xmpmeta ...> ... </x:xmpmeta>)
"""
import pathlib
import re
import sys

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


def main() -> int:
    photos, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    for kind in ("icc", "xmp"):
        (out / kind).mkdir(parents=True, exist_ok=True)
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
