"""Light-leak recipes. Every leak comes in from the left edge of a landscape
frame (the engine turns it to the side it is asked for); the result is
linear light, black where the leak adds nothing."""

import numpy as np
from PIL import Image

from imaging import (blur, draw_mask, fbm, grid, linear_to_srgb, resize_f, smoothstep, value_noise)

W, H = 2400, 1600
w, h = 1200, 800  # leaks are soft: drawn at half size, then enlarged


def uv():
    y, x = grid(h, w)
    return x / h, y / h  # u across (0 = leaking edge), v down; same scale on both axes


def col(*rgb):
    return np.array(rgb, np.float32)


def paint(layers):
    out = np.zeros((h, w, 3), np.float32)
    for intensity, colour in layers:
        out += intensity[..., None] * colour
    return out


def edge_glow(rng, width, wobble=0.4, cells=(500, 250)):
    u, v = uv()
    n = fbm(rng, h, w, cells, 0.4)
    swell = np.exp(-((v - rng.uniform(0.2, 0.8)) / 0.6) ** 2)  # leaks are strongest where the gap was widest
    return (np.exp(-u / (width * np.maximum(0.5, 1 + wobble * 0.3 * n))) * np.clip(0.8 + 0.12 * n, 0, 1.5)
            * (0.55 + 0.45 * swell))


def spot(u, v, cx, cy, r, soft=1.0):
    return np.exp(-((u - cx) ** 2 + (v - cy) ** 2) / (r * r * soft))


def dots(rng, count, colour, rmin, rmax, spread):
    def draw(d, s):
        for _ in range(count):
            x = rng.exponential(spread) * h
            y = rng.uniform(0, h)
            r = rng.uniform(rmin, rmax) * h
            d.ellipse(((x - r) * s, (y - r) * s, (x + r) * s, (y + r) * s), fill=int(rng.uniform(90, 255)))
    m = blur(draw_mask(h, w, draw, 2), 3)
    return [(m, colour)]


def zoom(rng, cx, cy, c_inner, c_outer, rays=220):
    u, v = uv()
    ang = np.arctan2(v - cy, u - cx)
    idx = (ang + np.pi) / (2 * np.pi) * rays
    table = rng.random(rays + 1).astype(np.float32) ** 3
    i0 = np.floor(idx).astype(int) % rays
    t = idx - np.floor(idx)
    streak = table[i0] * (1 - t) + table[(i0 + 1) % rays] * t
    r = np.hypot(u - cx, v - cy)
    fall = np.exp(-r / 0.55) * smoothstep(0.0, 0.08, r)
    core = np.exp(-r / 0.12)
    return [(streak * fall * 1.4, c_outer), (core * 0.8, c_inner)]


def flare(rng, cx, cy, colour):
    u, v = uv()
    layers = [(spot(u, v, cx, cy, 0.08) * 1.5, col(0.9, 0.95, 1.0)), (spot(u, v, cx, cy, 0.35) * 0.6, colour)]
    streak = np.exp(-((v - cy) / 0.012) ** 2) * np.exp(-np.abs(u - cx) / 0.9)
    layers.append((streak, colour))
    r = np.hypot(u - cx, v - cy)
    layers.append((np.exp(-((r - 0.3) / 0.01) ** 2) * 0.25, colour))
    for k, t in enumerate((0.35, 0.55, 0.8)):
        gx, gy = cx + (0.75 - cx) * t * 1.6, cy + (0.5 - cy) * t * 1.6
        rr = 0.04 + 0.03 * k
        ghost = smoothstep(rr, rr * 0.8, np.hypot(u - gx, v - gy)) * 0.18
        layers.append((ghost, colour * 0.8 + 0.2))
    return layers


def rainbow(rng):
    u, v = uv()
    r = np.hypot(u + 0.35, v - 0.55)
    t = (r - 0.55) / 0.18
    band = smoothstep(0.0, 0.15, t) * smoothstep(1.0, 0.85, t)
    hue = np.clip(t, 0, 1)
    rgb = np.stack([np.clip(1.5 - np.abs(hue * 4 - 0.2) * 1.2, 0, 1),
                    np.clip(1.5 - np.abs(hue * 4 - 2.0) * 1.2, 0, 1),
                    np.clip(1.5 - np.abs(hue * 4 - 3.8) * 1.2, 0, 1)], -1)
    fade = np.exp(-u / 0.7) * (0.8 + 0.2 * fbm(rng, h, w, (150,), 0.5))
    rgb = 0.75 * rgb + 0.25
    return [(np.ones((h, w), np.float32), np.zeros(3, np.float32))], rgb * (band * fade * 0.8)[..., None]


def stripes(rng, count, colour, vertical=False, spread=0.5):
    u, v = uv()
    m = np.zeros((h, w), np.float32)
    for _ in range(count):
        c = rng.exponential(spread) if vertical else rng.uniform(-0.3, 1.0)
        wdt = rng.uniform(0.01, 0.05)
        if vertical:
            d = u - c - 0.03 * value_noise(rng, h, w, 300)
        else:
            d = (u * 0.6 + v * 0.8) - c - 0.5
        m += np.exp(-(d / wdt) ** 2) * rng.uniform(0.3, 1.0)
    return [(m * np.exp(-u / 0.9), colour)]


def cells(rng):
    cw, ch = 600, 400
    y, x = grid(ch, cw)
    pts = np.stack([rng.exponential(0.3, 70) * ch, rng.uniform(0, ch, 70)], -1)
    best = np.full((ch, cw), 1e9, np.float32)
    second = np.full((ch, cw), 1e9, np.float32)
    for px, py in pts:
        d = np.hypot(x - px, y - py)
        second = np.minimum(second, np.maximum(best, d))
        best = np.minimum(best, d)
    edgeness = np.exp(-(second - best) / 6.0)
    m = resize_f(edgeness, w, h)
    u, v = uv()
    fall = np.exp(-u / 0.5)
    return [(m * fall, col(1.0, 0.6, 0.25)), (m * fall * np.exp(-u / 0.15), col(0.2, 0.6, 1.0))]


def fringe(rng, colour, width):
    u, v = uv()
    n = fbm(rng, h, w, (120, 40), 0.5)
    band = np.exp(-u / (width * (1 + 0.3 * n)))
    return [(band * 1.3, colour), (np.exp(-u / (width * 4)) * 0.25, colour)]


def recipes(lid, rng):
    u, v = uv()
    if lid == "fuitelum1":
        g = edge_glow(rng, 0.18)
        return [(g * (1 - g ** 2), col(0.95, 0.15, 0.03)), (g ** 3 * 1.5, col(1.0, 0.75, 0.3))]
    if lid == "fuitelum2":
        return [(spot(u, v, 0.0, 0.25, 0.45), col(1.0, 0.12, 0.3)), (edge_glow(rng, 0.08) * 0.6, col(1.0, 0.4, 0.2))]
    if lid == "fuitelum4d":
        s = np.exp(-u / 0.5) * np.exp(-((v - 0.55) / (0.05 + 0.1 * u)) ** 2)
        return [(s * 1.6, col(1.0, 0.85, 0.45)), (np.exp(-u / 0.3) * np.exp(-((v - 0.55) / 0.3) ** 2), col(1.0, 0.4, 0.05))]
    if lid == "fuitelum5":
        return [(spot(u, v, 0.02, 0.3, 0.3), col(1.0, 0.45, 0.08)), (spot(u, v, 0.1, 0.78, 0.25), col(1.0, 0.3, 0.55))]
    if lid == "fuitelum6b":
        return [(edge_glow(rng, 0.35, 0.8, (600, 300, 150)) * 0.9, col(0.9, 0.12, 0.05))]
    if lid == "fuitelum7a":
        line = np.exp(-((u - 0.12 - 0.05 * (v - 0.5)) / 0.008) ** 2) * smoothstep(0.0, 0.3, v) * smoothstep(1.0, 0.7, v)
        return [(edge_glow(rng, 0.2) * 0.8, col(1.0, 0.45, 0.1)), (line * 1.3, col(1.0, 0.9, 0.7))]
    if lid == "fuitelum1c":
        g = edge_glow(rng, 0.3, 0.6)
        return [(g ** 3 * 1.3, col(0.85, 0.03, 0.02)), (g * (1 - g) * g * 2.5, col(1.0, 0.5, 0.1))]
    if lid == "fuitelum2b":
        return [(edge_glow(rng, 0.22, 0.8) * 0.9, col(0.85, 0.3, 0.85)), (spot(u, v, 0.0, 0.7, 0.2), col(1.0, 0.5, 0.8))]
    if lid == "lightleak01":
        return dots(rng, 45, col(0.35, 1.0, 0.35), 0.005, 0.04, 0.25) + [(edge_glow(rng, 0.06) * 0.3, col(0.3, 0.9, 0.3))]
    if lid == "lightleak02":
        return fringe(rng, col(0.05, 0.8, 0.75), 0.03)
    if lid == "lightleak03":
        return zoom(rng, 0.05, 0.5, col(1.0, 0.85, 0.5), col(1.0, 0.3, 0.05))
    if lid == "lightleak04":
        return flare(rng, 0.1, 0.3, col(0.2, 0.45, 1.0))
    if lid == "lightleak05":
        return stripes(rng, 6, col(1.0, 0.92, 0.8))
    if lid == "lightleak07":
        return dots(rng, 55, col(1.0, 0.12, 0.08), 0.004, 0.03, 0.3)
    if lid == "lightleak08":
        return zoom(rng, 0.0, 0.4, col(1.0, 0.95, 0.7), col(1.0, 0.72, 0.22))
    if lid == "lightleak09":
        # Green light through a gap in the cassette lip: a hot, yellow-white core at the edge, a
        # cloudy green glow spreading from it and a faint arc where the light bounced off the
        # film's curl.
        g = edge_glow(rng, 0.22, 0.8, (500, 250, 120))
        hot = spot(u, v, 0.0, 0.55, 0.22) * (0.85 + 0.15 * fbm(rng, h, w, (200, 100), 0.5))
        arc = np.exp(-((np.hypot(u + 0.3, v - 0.55) - 0.55) / 0.04) ** 2) * np.exp(-u / 0.3)
        return [(g * 0.75, col(0.3, 0.95, 0.35)), (hot ** 2 * 1.3, col(0.9, 1.0, 0.6)),
                (arc * 0.35 * g ** 0.3, col(0.45, 1.0, 0.5))]
    if lid == "lightleak10":
        fog = fbm(rng, h, w, (400, 200, 100), 0.5) * 0.25 + 0.75
        return [(fog * np.exp(-u / 0.6) * 0.7, col(1.0, 0.95, 0.88))]
    if lid == "lightleak11":
        return [(spot(u, v, 0.0, 0.0, 0.5) * 1.2, col(0.6, 0.2, 1.0))]
    if lid == "lightleak12":
        return [(edge_glow(rng, 0.7, 0.5, (400, 200)) * 0.75, col(0.55, 0.25, 0.9))]
    if lid == "lightleak13":
        return stripes(rng, 7, col(1.0, 0.1, 0.08), vertical=True, spread=0.25)
    if lid == "lightleak14":
        return cells(rng)
    if lid == "lightleak15":
        return fringe(rng, col(1.0, 0.1, 0.8), 0.04)
    raise KeyError(lid)


def make(lid, rng):
    """Returns the colour leak of lid as an sRGB-encoded RGB image and its
    white twin (the same light without colour) as an L image."""
    if lid == "lightleak06":
        _, lin = rainbow(rng)
    else:
        lin = paint(recipes(lid, rng))
    u, _ = uv()
    reach = (1.0, 1.5) if lid in ("lightleak10", "lightleak12", "lightleak05") else (0.45, 1.3)
    lin = lin * smoothstep(reach[1], reach[0], u)[..., None]
    lin = np.clip(lin - 0.004, 0.0, 1.0)  # far from the leak nothing is added
    white_lin = np.clip(0.8 * lin.max(-1) + 0.2 * lin.mean(-1), 0, 1)
    colour = Image.fromarray(np.rint(linear_to_srgb(lin) * 255).astype(np.uint8), "RGB").resize((W, H), Image.BICUBIC)
    white = Image.fromarray(np.rint(linear_to_srgb(white_lin) * 255).astype(np.uint8), "L").resize((W, H), Image.BICUBIC)
    return colour, white
