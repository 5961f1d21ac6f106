#!/usr/bin/env python3
"""Reference rendering of the film looks: applies every look of a
FilmLooks.lua to one photograph, the way data/engine/README.md describes
(grain left out), and writes a labelled contact sheet. A tool for tuning the
looks and for checking an engine against; the build does not run it.

Usage: look_sheet.py FILMLOOKS.lua PHOTO OUT.png [--size 220] [--only ID ...]
"""

import argparse
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import numpy as np  # noqa: E402
from PIL import Image, ImageDraw, ImageOps  # noqa: E402

import imaging  # noqa: E402
import luadata  # noqa: E402

LUMA = np.array([0.2126, 0.7152, 0.0722], np.float32)
SLICES = np.array([0, 30, 60, 120, 180, 240, 270, 300, 360], np.float32)


def hsv_hue(c):
    r, g, b = c[..., 0], c[..., 1], c[..., 2]
    mx, mn = c.max(-1), c.min(-1)
    d = np.maximum(mx - mn, 1e-8)
    h = np.where(mx == r, ((g - b) / d) % 6, np.where(mx == g, (b - r) / d + 2, (r - g) / d + 4)) * 60
    return h, (mx - mn) / np.maximum(mx, 1e-8)


def by_hue(values, hue):
    v = np.append(np.asarray(values, np.float32), values[0])
    return np.interp(hue, SLICES, v)


def rotate_about_grey(d, deg):
    """Rodrigues rotation of vectors d (..., 3) about (1,1,1)/sqrt(3)."""
    t = np.radians(deg)[..., None]
    k = np.full(3, 1 / math.sqrt(3), np.float32)
    kxd = np.cross(k, d)
    kd = (d @ k)[..., None]
    return d * np.cos(t) + kxd * np.sin(t) + k * kd * (1 - np.cos(t))


def apply_lut(x, lut):
    v = imaging.linear_to_srgb(np.clip(x, 0, 1)) * (len(lut) - 1)
    return np.interp(v, np.arange(len(lut), dtype=np.float32), np.asarray(lut, np.float32))


def tone_gains(out, tone):
    L = imaging.linear_to_srgb(np.clip(out @ LUMA, 0, 1))[..., None]
    ws, wh = 1 - L, L
    return 1 + ws * (np.asarray(tone["shadows"]) - 1) + wh * (np.asarray(tone["highlights"]) - 1)


def halation(out, h, diag):
    if h["amount"] <= 0:
        return out
    thr = 0.18 * 2 ** h["threshold"]
    bright = np.clip(out @ LUMA - thr, 0, None)
    glow = imaging.blur(bright, max(1, int(h["radius"] * diag)))
    glow = imaging.blur(glow, max(1, int(h["radius"] * diag)))
    return out + h["amount"] * glow[..., None] * np.asarray(h["color"], np.float32)


def colour_response(c, look):
    """Bias, matrix, then hue-dependent hue rotation and saturation with the
    luminance kept; chroma is limited so that no channel goes negative."""
    c = c * np.asarray(look["bias"], np.float32)
    c = np.clip(c @ np.asarray(look["matrix"], np.float32).reshape(3, 3).T, 0, None)
    hue, _ = hsv_hue(c)
    m = c.mean(-1, keepdims=True)
    c = m + rotate_about_grey(c - m, by_hue(look["hueShift"], hue))
    y = np.clip(c @ LUMA, 0, None)[..., None]
    s = (look["saturation"] * by_hue(look["hueSat"], hue))[..., None]
    c = y + s * (c - y)
    low = c.min(-1, keepdims=True)
    k = np.where(low < 0, y / np.maximum(y - low, 1e-8), 1.0)
    return np.clip(y + k * (c - y), 0, None)


def render(c, look, intensity=1.0):
    src = c
    c = colour_response(c, look)
    if look["mono"]:
        y = np.clip(c @ np.asarray(look["bw"]["weights"], np.float32), 0, None)
        y = apply_lut(y, look["curveLut"][0])
        out = np.repeat(y[..., None], 3, -1)
    else:
        out = np.stack([apply_lut(c[..., i], look["curveLut"][i]) for i in range(3)], -1)
    out = out * tone_gains(out, look["tone"])
    out = halation(out, look["halation"], math.hypot(*out.shape[:2]))
    return src + intensity * (np.clip(out, 0, None) - src)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("looks")
    ap.add_argument("photo")
    ap.add_argument("out")
    ap.add_argument("--size", type=int, default=220)
    ap.add_argument("--only", nargs="*")
    a = ap.parse_args()
    looks = luadata.load(a.looks)["FilmLooks"]
    ids = a.only or list(looks)
    img = ImageOps.exif_transpose(Image.open(a.photo)).convert("RGB")
    img.thumbnail((a.size, a.size), Image.LANCZOS)
    lin = imaging.srgb_to_linear(np.asarray(img, np.float32) / 255.0)
    cols = 8
    tw, th = img.width, img.height + 14
    sheet = Image.new("RGB", (cols * tw, ((len(ids) + 1 + cols - 1) // cols) * th), (32, 32, 32))
    d = ImageDraw.Draw(sheet)
    for i, lid in enumerate(["(original)"] + ids):
        out = lin if i == 0 else render(lin, looks[lid])
        tile = Image.fromarray(imaging.to_u8(imaging.linear_to_srgb(out)), "RGB")
        x, y = (i % cols) * tw, (i // cols) * th
        sheet.paste(tile, (x, y))
        d.text((x + 2, y + img.height + 1), (lid if i else lid)[:34], fill=(230, 230, 230))
    sheet.save(a.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
