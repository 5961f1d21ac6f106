"""Texture recipes. Each returns a modulation map m in -1..1 (mono, h x w) or
per channel (h x w x 3); 0 leaves the picture unchanged, -1 darkens it by the
texture's full strength, +1 lightens it as much."""

import numpy as np
from PIL import Image

from imaging import (blur, draw_mask, fbm, grid, resize_f, smoothstep, value_noise)

W, H = 2400, 1600


def paper(rng, fine):
    cells = (2, 4, 8, 16) if fine else (4, 8, 16, 32, 64)
    n = fbm(rng, H, W, cells, 0.7)
    fibres = fbm(rng, H, W, (3, 6), 0.6, aspect=12.0) if fine else fbm(rng, H, W, (5, 10), 0.6, aspect=9.0)
    blotch = fbm(rng, H, W, (300, 150), 0.6)
    return np.clip((0.16 if fine else 0.22) * n + 0.1 * fibres + 0.08 * blotch, -1, 1)


def creases(rng, count, width, amp):
    h, w = H // 2, W // 2
    y, x = grid(h, w)
    m = np.zeros((h, w), np.float32)
    wobble = value_noise(rng, h, w, 120) * 10
    for _ in range(count):
        x0, y0 = rng.uniform(0, w), rng.uniform(0, h)
        ang = rng.uniform(0, np.pi)
        nx, ny = -np.sin(ang), np.cos(ang)
        d = (x - x0) * nx + (y - y0) * ny + wobble
        # a fold only runs part of the way across now and then
        along = (x - x0) * ny - (y - y0) * nx
        reach = rng.uniform(0.5, 1.6) * max(w, h)
        fade = smoothstep(reach, reach * 0.7, np.abs(along))
        p = d / (width * rng.uniform(0.6, 1.4))
        ridge = -p * np.exp(-p * p) * 1.6
        line = -np.exp(-(d / 1.2) ** 2) * 0.6
        m += amp * rng.uniform(0.5, 1.0) * fade * (ridge + line)
    m = resize_f(m, W, H)
    return np.clip(m + 0.12 * fbm(rng, H, W, (2, 4, 8), 0.7), -1, 1)


def scratches(rng):
    def draw(d, s):
        for _ in range(45):
            x = rng.uniform(0, W)
            pts = []
            y = rng.uniform(-200, H * 0.6)
            end = min(H + 50, y + rng.uniform(H * 0.3, H * 1.2))
            drift = rng.normal(0, 0.03)
            while y < end:
                pts.append((x * s, y * s))
                y += 40
                x += drift * 40 + rng.normal(0, 0.6)
            if len(pts) > 1:
                d.line(pts, fill=int(rng.uniform(120, 255)), width=max(1, int(rng.uniform(1, 3.5) * s)))
        for _ in range(12):  # hairs
            x, y = rng.uniform(0, W), rng.uniform(0, H)
            pts = [(x * s, y * s)]
            ang = rng.uniform(0, 6.28)
            for _ in range(30):
                ang += rng.normal(0, 0.25)
                x += 6 * np.cos(ang)
                y += 6 * np.sin(ang)
                pts.append((x * s, y * s))
            d.line(pts, fill=200, width=max(1, int(1.5 * s)))
    bright = draw_mask(H, W, draw)

    def dust(d, s):
        for _ in range(900):
            x, y, r = rng.uniform(0, W), rng.uniform(0, H), rng.uniform(0.8, 4) ** 1.3
            d.ellipse(((x - r) * s, (y - r * rng.uniform(0.5, 1)) * s, (x + r) * s, (y + r) * s), fill=int(rng.uniform(120, 255)))
    dark = draw_mask(H, W, dust)
    m = 0.9 * blur(bright, 1) - 0.75 * dark + 0.05 * fbm(rng, H, W, (3, 6), 0.6)
    return np.clip(m, -1, 1)


def blobs(rng, count, rmin, rmax, rim, inner, region=None, aspect=1.0):
    """Stain shapes at half resolution: soft inside, darker rim."""
    h, w = H // 2, W // 2
    m = np.zeros((h, w), np.float32)
    for _ in range(count):
        r = rng.uniform(rmin, rmax) / 2
        if region:
            cx, cy = rng.uniform(*region[0]) * w, rng.uniform(*region[1]) * h
        else:
            cx, cy = rng.uniform(0, w), rng.uniform(0, h)
        x0, x1 = int(max(0, cx - 2 * r * aspect)), int(min(w, cx + 2 * r * aspect))
        y0, y1 = int(max(0, cy - 2 * r)), int(min(h, cy + 2 * r))
        if x1 - x0 < 3 or y1 - y0 < 3:
            continue
        y, x = np.mgrid[y0:y1, x0:x1].astype(np.float32)
        hh, ww = y1 - y0, x1 - x0
        n = (value_noise(rng, hh, ww, max(4, r / 1.5)) * 0.28 + value_noise(rng, hh, ww, max(3, r / 4)) * 0.1
             + value_noise(rng, hh, ww, max(2, r / 12)) * 0.04)
        d = np.hypot((x - cx) / aspect, y - cy) / r + n
        body = smoothstep(1.0, 0.8, d) * inner * rng.uniform(0.5, 1)
        edge = np.exp(-((d - 1.0) / 0.05) ** 2) * rim * rng.uniform(0.5, 1)
        m[y0:y1, x0:x1] = np.maximum(m[y0:y1, x0:x1], body + edge)
    return resize_f(m, W, H)


def tint(mask, per_channel):
    return np.stack([mask * c for c in per_channel], axis=-1)


def stains(rng, colour):
    s = blobs(rng, 9, 120, 420, 0.8, 0.35)
    s = s * (0.85 + 0.3 * fbm(rng, H, W, (40, 20), 0.6)[...])
    return np.clip(tint(-s, (0.45, 0.65, 1.0)) if colour else -s * 0.8, -1, 1)


def foxing(rng):
    s = blobs(rng, 260, 6, 60, 0.5, 0.7) + 0.6 * blobs(rng, 6, 300, 700, 0.2, 0.25)
    return np.clip(tint(-s, (0.35, 0.6, 1.0)), -1, 1)


def mottling(rng):
    n = fbm(rng, H, W, (220, 110, 55, 27, 12), 0.55)
    blot = smoothstep(0.4, 1.6, n)
    return np.clip(-0.7 * blot - 0.06 * fbm(rng, H, W, (3, 6), 0.6), -1, 1)


def droplets(rng, count, rmin, rmax, fog):
    """Drops on glass: a dark crescent where the drop bends the light away
    (lower side), a bright glint and a lighter body."""
    def draw_dark(d, s):
        for x, y, r in drops:
            d.ellipse(((x - r) * s, (y - r) * s, (x + r) * s, (y + r) * s), fill=190)
            d.ellipse(((x - r * 0.92) * s, (y - r * 1.08) * s, (x + r * 0.92) * s, (y + r * 0.62) * s), fill=0)

    def draw_bright(d, s):
        for x, y, r in drops:
            d.ellipse(((x - r * 0.85) * s, (y - r * 0.95) * s, (x + r * 0.85) * s, (y + r * 0.6) * s), fill=70)
            k = max(0.8, r * 0.18)
            gx, gy = x - r * 0.4, y - r * 0.45
            d.ellipse(((gx - k) * s, (gy - k) * s, (gx + k) * s, (gy + k) * s), fill=255)
    drops = [(rng.uniform(0, W), rng.uniform(0, H), rng.uniform(rmin, rmax)) for _ in range(count)]
    dark = blur(draw_mask(H, W, draw_dark, 2), 2)
    bright = blur(draw_mask(H, W, draw_bright, 2), 1)
    m = 0.75 * bright - 0.6 * dark
    if fog:
        m += fog * (0.6 + 0.4 * fbm(rng, H, W, (300, 150), 0.5))
    return np.clip(m, -1, 1)


def light_stains(rng, style):
    if style == 1:
        s = blobs(rng, 10, 150, 500, 0.25, 0.6)
    elif style == 2:
        s = blobs(rng, 14, 120, 300, 0.15, 0.6, aspect=3.0)
    else:
        s = blobs(rng, 140, 8, 70, 0.3, 0.7) + 0.5 * blobs(rng, 4, 250, 500, 0.1, 0.4)
    return np.clip(0.85 * s + 0.04 * fbm(rng, H, W, (4, 8), 0.6), -1, 1)


def concrete(rng, rough, light):
    n = 0.6 * fbm(rng, H, W, (200, 96, 48, 24, 12), 0.75 if rough else 0.65) + 0.5 * fbm(rng, H, W, (1.5, 3, 6), 0.7)

    def pits(d, s):
        for _ in range(5000 if rough else 2500):
            x, y, r = rng.uniform(0, W), rng.uniform(0, H), rng.uniform(0.8, 5 if rough else 3)
            d.ellipse(((x - r) * s, (y - r) * s, (x + r) * s, (y + r) * s), fill=int(rng.uniform(100, 255)))
    p = blur(draw_mask(H, W, pits), 1)
    if light:
        return np.clip(0.15 + 0.17 * n - 0.35 * p, -1, 1)
    return np.clip((0.38 if rough else 0.3) * n - 0.7 * p, -1, 1)


def burnt(rng, corners):
    y, x = grid(H // 2, W // 2)
    h, w = H // 2, W // 2
    d = np.full((h, w), 9.0, np.float32)
    for cx, cy, r in corners:
        d = np.minimum(d, np.hypot((x - cx * w) / (r * w), (y - cy * h) / (r * w)))
    n = value_noise(rng, h, w, 60) * 0.5 + value_noise(rng, h, w, 15) * 0.2 + value_noise(rng, h, w, 4) * 0.06
    d = d + n
    char = smoothstep(0.95, 0.85, d)
    scorch = smoothstep(1.35, 0.9, d) - char
    char, scorch = resize_f(char, W, H), resize_f(scorch, W, H)
    return np.clip(np.stack([-char - scorch * c for c in (0.18, 0.3, 0.55)], -1), -1, 1)


def cloth(rng):
    y, x = grid(H, W)
    p = 7.0
    wx = np.sin((x + 1.5 * value_noise(rng, H, W, 30)) * 2 * np.pi / p)
    wy = np.sin((y + 1.5 * value_noise(rng, H, W, 30)) * 2 * np.pi / p)
    over = ((np.floor(x / p) + np.floor(y / p)) % 2).astype(np.float32)
    weave = np.where(over > 0, np.abs(wy), np.abs(wx)) - 0.6
    slub = fbm(rng, H, W, (8, 16), 0.6, aspect=6.0)
    return np.clip(0.45 * weave + 0.06 * slub + 0.04 * fbm(rng, H, W, (100, 50), 0.6), -1, 1)


def straight_lines(rng):
    y, x = grid(H, W)
    jitter = value_noise(rng, H, W, 400, 1200) * 6
    laid = np.sin((y + jitter) * 2 * np.pi / 9.0) ** 8
    chain_x = 170.0
    chain = np.exp(-(((x + jitter * 2) % chain_x - chain_x / 2) / 2.0) ** 2)
    strength = 0.7 + 0.3 * fbm(rng, H, W, (300,), 0.5)
    return np.clip(0.32 * laid * strength + 0.3 * chain - 0.14 + 0.05 * fbm(rng, H, W, (2, 4), 0.6), -1, 1)


def cup_rings(rng):
    s = blobs(rng, 4, 180, 330, 1.0, 0.12, region=((0.1, 0.9), (0.1, 0.9)))
    s += 0.4 * blobs(rng, 5, 20, 80, 0.6, 0.5)
    return np.clip(tint(-s, (0.5, 0.7, 0.95)), -1, 1)


def developer_streaks(rng):
    y, x = grid(H, W)
    m = np.zeros((H, W), np.float32)
    for _ in range(9):
        cx = rng.uniform(0, W)
        width = rng.uniform(15, 90)
        length = rng.uniform(0.25, 0.9) * H
        wob = value_noise(rng, H, W, 200) * 40
        across = np.exp(-((x - cx + wob) / width) ** 2)
        down = smoothstep(length, length * 0.6, y)
        m += across * down * rng.uniform(0.4, 0.9)
    m += 0.5 * blobs(rng, 30, 10, 50, 0.4, 0.6, region=((0, 1), (0, 0.35)))
    m = blur(np.minimum(m, 1.2), 2)
    return np.clip(tint(-0.6 * m, (0.15, 0.4, 1.0)), -1, 1)


def wood(rng, amp):
    y, x = grid(H, W)
    warp = fbm(rng, H, W, (700, 350), 0.5, aspect=4.0) * 22 + fbm(rng, H, W, (40,), 0.5, aspect=6.0) * 3
    rings = np.sin((y + warp) * 2 * np.pi / 30.0 + 0.8 * fbm(rng, H, W, (900, 450), 0.5, aspect=4.0))
    grain = fbm(rng, H, W, (2, 4), 0.6, aspect=30.0)
    knots = np.zeros((H, W), np.float32)
    for _ in range(3):
        kx, ky = rng.uniform(0, W), rng.uniform(0, H)
        d = np.hypot((x - kx) / 3.0, y - ky)
        knots += np.exp(-(d / 25.0) ** 2) * np.cos(d / 4.0)
    return np.clip(amp * (0.8 * rings + 0.25 * grain) - amp * 0.6 * knots, -1, 1)


# identifier -> (recipe, strength in EV at full opacity, tints the picture)
RECIPES = {
    "grain4b": (lambda r: paper(r, True), 1.0, False),
    "grain6": (lambda r: paper(r, False), 1.2, False),
    "plisBW": (lambda r: creases(r, 9, 14, 0.6), 1.5, False),
    "rayures": (scratches, 2.0, False),
    "taches": (lambda r: stains(r, True), 2.0, True),
    "tachesBW": (lambda r: stains(r, False), 2.0, False),
    "taches_2": (foxing, 1.8, True),
    "texture19": (mottling, 1.6, False),
    "texture01": (lambda r: droplets(r, 260, 4, 28, 0.0), 1.5, False),
    "texture02": (lambda r: light_stains(r, 1), 1.5, False),
    "texture03": (lambda r: light_stains(r, 2), 1.5, False),
    "texture04": (lambda r: concrete(r, False, False), 1.4, False),
    "texture05": (lambda r: concrete(r, True, False), 1.6, False),
    "texture06": (lambda r: concrete(r, False, True), 1.2, False),
    "texture07": (lambda r: burnt(r, [(0.0, 0.0, 0.32)]), 7.0, True),
    "texture08": (lambda r: light_stains(r, 3), 1.5, False),
    "texture09": (lambda r: creases(r, 28, 7, 0.45), 1.4, False),
    "texture10": (cloth, 1.2, False),
    "texture11": (straight_lines, 1.0, False),
    "texture12": (lambda r: creases(r, 14, 12, 0.55), 1.5, False),
    "texture13": (cup_rings, 2.0, True),
    "texture14": (lambda r: wood(r, 0.22), 1.0, False),
    "texture15": (lambda r: wood(r, 0.5), 1.3, False),
    "texture16": (lambda r: droplets(r, 6000, 1.5, 7, 0.18), 1.2, False),
    "texture17": (lambda r: burnt(r, [(1.0, 0.0, 0.26), (0.0, 1.0, 0.22)]), 7.0, True),
    "texture18": (developer_streaks, 1.8, True),
    "texture20": (lambda r: creases(r, 5, 24, 0.7), 1.6, False),
}


def make(tid, rng):
    fn, strength, toning = RECIPES[tid]
    m = fn(rng)
    img = np.clip(np.rint(128.0 + 127.0 * m), 0, 255).astype(np.uint8)
    return Image.fromarray(img, "RGB" if img.ndim == 3 else "L"), strength, toning
