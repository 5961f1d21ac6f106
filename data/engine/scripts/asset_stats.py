#!/usr/bin/env python3
"""Simple statistics of the generated texture, light-leak and frame images, to
find degenerate ones (blank, flat, a plain shape instead of an effect).

Usage: asset_stats.py BIN_DIR          prints one line per image, flags last

For each image, on a 400-pixel-wide grey copy (luminance; for frames the
alpha, which is where the frame covers the picture):
  mean, std      of the values 0..255
  levels         distinct values
  plateau        share of the lit pixels (above a tenth of the range) that lie
                 on a flat patch: the 5 x 5 neighbourhood spans at most one
                 level. A soft leak or a grainy texture has next to none; a
                 shape filled with one colour has a lot.
  edge           leaks only: mean of the leftmost tenth / mean of the whole
                 (most leaks come in at the left edge, so above 1; streaks
                 across the frame may not)

Flagged: nearly blank or few-level images, and light leaks with flat patches
(a leak is soft light; textures may hold flat burns and stains, frames are
drawn shapes).
"""

import os
import sys

import numpy as np
from PIL import Image

FOLDERS = (("Textures", "texture"), ("Defects", "leak"), ("Framing", "frame"))


def grey_of(path, kind):
    with Image.open(path) as img:
        if kind == "frame":
            img = img.getchannel("A")
        else:
            img = img.convert("L")
        w, h = img.size
        img = img.resize((400, max(1, round(400 * h / w))), Image.BILINEAR)
        return np.asarray(img, np.float32)


def stats(a, kind):
    lo, hi = float(a.min()), float(a.max())
    pad = np.pad(a, 2, mode="edge")
    windows = np.lib.stride_tricks.sliding_window_view(pad, (5, 5))
    span = windows.max(axis=(-1, -2)) - windows.min(axis=(-1, -2))
    if kind == "texture":
        lit = np.abs(a - 128) > 0.1 * max(1.0, np.abs(a - 128).max())
    else:
        lit = a > lo + 0.1 * (hi - lo)
    plateau = float((span[lit] <= 1).mean()) if lit.any() else 1.0
    result = {"mean": float(a.mean()), "std": float(a.std()), "levels": int(len(np.unique(a.astype(np.uint8)))),
              "plateau": plateau}
    if kind == "leak":
        tenth = max(1, a.shape[1] // 10)
        result["edge"] = float(a[:, :tenth].mean() / max(1e-6, a.mean()))
    return result


def problems(s, kind):
    """Why an image looks degenerate; empty when it looks like an effect."""
    found = []
    if s["std"] < 2:
        found.append("nearly blank")
    if kind != "frame" and s["levels"] < 16:
        found.append("few levels")
    # Textures may hold flat burns and stains; light leaks are soft light.
    if kind == "leak" and s["plateau"] > 0.35:
        found.append("flat patches")
    return found


def survey(bin_dir):
    """(folder, file, kind, stats, problems) for every asset image."""
    rows = []
    for folder, kind in FOLDERS:
        path = os.path.join(bin_dir, "Resources", folder)
        for name in sorted(os.listdir(path)):
            if not name.endswith(".png"):
                continue
            s = stats(grey_of(os.path.join(path, name), kind), kind)
            rows.append((folder, name, kind, s, problems(s, kind)))
    return rows


def main():
    rows = survey(sys.argv[1])
    for folder, name, kind, s, found in rows:
        extra = f" edge {s['edge']:5.2f}" if "edge" in s else ""
        print(f"{folder}/{name:24s} mean {s['mean']:6.1f} std {s['std']:5.1f} levels {s['levels']:3d} "
              f"plateau {s['plateau']:.2f}{extra}{'  <- ' + ', '.join(found) if found else ''}")
    bad = [r for r in rows if r[4]]
    print(f"{len(rows)} images, {len(bad)} flagged")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
