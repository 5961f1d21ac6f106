"""Frame recipes. Each returns (RGBA image, slice insets (left, top, right,
bottom) in pixels, edge mode, can lie outside the picture, mono). The window
inside the insets is where the picture shows; it is transparent except for
shadows or marks that fall onto the picture."""

import numpy as np
from PIL import Image, ImageDraw

from imaging import (blur, draw_mask, fbm, font, grid, rect_sd, smoothstep, value_noise)


class Canvas:
    """RGBA painting in sRGB-encoded floats, kept premultiplied."""

    def __init__(self, w, h, rgb=(0, 0, 0), alpha=0.0):
        self.w, self.h = w, h
        self.a = np.full((h, w), alpha, np.float32)
        self.p = np.empty((h, w, 3), np.float32)
        self.p[:] = np.asarray(rgb, np.float32) * alpha

    def _box(self, m):
        rows = np.flatnonzero(m.any(1))
        cols = np.flatnonzero(m.any(0))
        if rows.size == 0:
            return None
        return slice(rows[0], rows[-1] + 1), slice(cols[0], cols[-1] + 1)

    def fill(self, mask, rgb, opacity=1.0):
        m = np.clip(np.asarray(mask, np.float32) * opacity, 0, 1)
        box = self._box(m > 0)
        if box is None:
            return
        m = m[box]
        rgb = np.asarray(rgb, np.float32)
        rgb = rgb[box] if rgb.ndim == 3 else rgb
        keep = 1.0 - m
        p = self.p[box]
        p *= keep[..., None]
        p += rgb * m[..., None]
        a = self.a[box]
        a *= keep
        a += m

    def shade(self, factor):
        """Multiplies the colour (keeps alpha), for textures and shading."""
        f = np.asarray(factor, np.float32)
        self.p *= f[..., None] if f.ndim == 2 else f
        np.minimum(self.p, self.a[..., None], out=self.p)
        np.maximum(self.p, 0, out=self.p)

    def cut(self, mask):
        """Makes the masked area transparent."""
        keep = 1.0 - np.clip(mask, 0, 1).astype(np.float32)
        self.a *= keep
        self.p *= keep[..., None]

    @property
    def rgb(self):
        return self.p / np.maximum(self.a, 1e-6)[..., None]

    def image(self):
        rgb = self.rgb
        out = np.dstack([rgb, self.a[..., None]])
        return Image.fromarray(np.clip(np.rint(out * 255), 0, 255).astype(np.uint8), "RGBA")


def border_mask(w, h, L, T, R, B, radius=0.0, soft=1.0):
    sd = rect_sd(h, w, L, T, w - R, h - B, radius)
    return np.clip(sd / soft + 0.5, 0, 1), sd


def text_mask(w, h, items):
    """items: (x, y, text, size, rotation or 0, mono)."""
    img = Image.new("L", (w, h), 0)
    for x, y, text, size, rot, mono in items:
        f = font(size, mono=mono)
        box = f.getbbox(text)
        tw, th = box[2] + 4, box[3] + 4
        t = Image.new("L", (tw, th), 0)
        ImageDraw.Draw(t).text((2, 0), text, fill=255, font=f)
        if rot:
            t = t.rotate(rot, expand=True)
        img.paste(255, (int(x), int(y)), t)
    return np.array(img, np.float32) / 255.0


def plain(colour, inset, line=None, line_width=0, line_gap=0):
    w, h = 2400, 1600
    c = Canvas(w, h)
    m, sd = border_mask(w, h, inset, inset, inset, inset)
    c.fill(m, colour)
    if line is not None:
        band = smoothstep(line_gap - 0.5, line_gap + 0.5, sd) * smoothstep(line_gap + line_width + 0.5, line_gap + line_width - 0.5, sd)
        c.fill(band, line)
    return c.image(), (inset, inset, inset, inset)


# -------------------------------------------------------------- 35 mm film
PX_MM = 52                      # design scale of the film frames
F35_T = int(5.5 * PX_MM)        # rebate above and below the picture
F35_L = 52                      # unexposed gap between frames (half)
F35_PITCH = 4.75 * PX_MM        # perforation pitch
F35_WIN_W = int(8 * F35_PITCH)  # one frame advance: 8 perforations
F35_WIN_H = 24 * PX_MM


def film35(rng, base, hole, text_rgb, edge_text, numbers, dirt=0.0, flare=False, marks=False, fade=0.0):
    w, h = F35_WIN_W + 2 * F35_L, F35_WIN_H + 2 * F35_T
    c = Canvas(w, h)
    m, sd = border_mask(w, h, F35_L, F35_T, F35_L, F35_T, radius=6)
    base_rgb = np.asarray(base, np.float32) * (1 + 0.06 * fbm(rng, h, w, (300, 80), 0.5))[..., None]
    c.fill(m, base_rgb)
    # perforations, periodic over the frame advance so the edges can tile
    hole_w, hole_h, r = int(1.98 * PX_MM), int(2.8 * PX_MM), int(0.5 * PX_MM)
    y_top, y_bottom = int(2.0 * PX_MM), h - int(2.0 * PX_MM) - hole_h

    def holes(d, s):
        for k in range(8):
            x0 = F35_L + (k + 0.5) * F35_PITCH - hole_w / 2
            for y0 in (y_top, y_bottom):
                d.rounded_rectangle((x0 * s, y0 * s, (x0 + hole_w) * s, (y0 + hole_h) * s), radius=r * s, fill=255)
    hm = draw_mask(h, w, holes, 2)
    c.fill(hm, hole)
    # edge print in the strip between the perforations and the film's edge
    size = int(1.1 * PX_MM)
    items = [(F35_L + 0.6 * F35_PITCH, int(0.35 * PX_MM), edge_text, size, 0, False),
             (F35_L + 5.1 * F35_PITCH, int(0.35 * PX_MM), numbers[0], size, 0, True),
             (F35_L + 1.3 * F35_PITCH, h - int(1.75 * PX_MM), numbers[1], size, 0, True),
             (F35_L + 4.6 * F35_PITCH, h - int(1.75 * PX_MM), "\u25b6" + numbers[1] + "A", size, 0, False)]
    tm = text_mask(w, h, items) * (1 - fade)
    c.fill(tm, text_rgb)
    if dirt:
        def specks(d, s):
            for _ in range(int(400 * dirt)):
                x, y, rr = rng.uniform(0, w), rng.uniform(0, h), rng.uniform(1, 4)
                d.ellipse((x - rr, y - rr, x + rr, y + rr), fill=255)
            for _ in range(int(14 * dirt)):
                x = rng.uniform(0, w)
                d.line([(x, 0), (x + rng.normal(0, 30), h)], fill=int(rng.uniform(80, 200)), width=2)
        dm = draw_mask(h, w, specks) * m
        c.fill(dm, (0.85, 0.82, 0.75), 0.8)
    if flare:
        y, x = grid(h, w)
        glow = np.exp(-((x - w) / (0.35 * w)) ** 2) * (0.7 + 0.3 * value_noise(rng, h, w, 200))
        c.fill(np.clip(glow, 0, 1) * m, (1.0, 0.45, 0.12), 0.85)
        inside = (1 - m) * np.exp(-((x - (w - F35_L)) / (0.08 * w)) ** 2)
        c.fill(inside, (1.0, 0.5, 0.15), 0.5)
    if marks:
        def grease(d, s):
            def wobbly(points):
                # a hand-drawn stroke: a smooth drift away from the straight path
                pts = []
                for (x0, y0), (x1, y1) in zip(points, points[1:]):
                    t = np.linspace(0, 1, 40)
                    walk = np.cumsum(rng.normal(0, 1.2, (40, 2)), axis=0)
                    walk -= np.outer(t, walk[-1])
                    pts += [(x0 + (x1 - x0) * ti + wx, y0 + (y1 - y0) * ti + wy) for ti, (wx, wy) in zip(t, walk)]
                d.line(pts, fill=255, width=14, joint="curve")
            inset = 40
            a, b = F35_L - inset, F35_T - inset
            wobbly([(a, b + 260), (a, b), (a + 380, b)])
            wobbly([(w - a - 380, h - b), (w - a, h - b), (w - a, h - b - 260)])
            cx, cy = F35_L + 7.4 * F35_PITCH, h - F35_T / 2 - 10
            d.ellipse((cx - 70, cy - 55, cx + 70, cy + 55), outline=255, width=12)
            d.line([(F35_L + 2.6 * F35_PITCH, 40), (F35_L + 3.3 * F35_PITCH, F35_T - 60)], fill=255, width=14)
            d.line([(F35_L + 3.3 * F35_PITCH, 40), (F35_L + 2.6 * F35_PITCH, F35_T - 60)], fill=255, width=14)
        gm = blur(draw_mask(h, w, grease), 1)
        c.fill(gm, (0.85, 0.1, 0.08), 0.9)
    return c.image(), (F35_L, F35_T, F35_L, F35_T)


# ------------------------------------------------------------- other frames
def rough_border(rng, w, h, L, T, R, B, rough, cells=(40, 12, 4)):
    sd = rect_sd(h, w, L, T, w - R, h - B)
    n = sum(value_noise(rng, h, w, cc) * (rough / (k + 1)) for k, cc in enumerate(cells))
    return np.clip((sd + n) / 1.5 + 0.5, 0, 1), sd


def darkroom1(rng):
    w, h = 2400, 1600
    c = Canvas(w, h)
    m, _ = rough_border(rng, w, h, 120, 120, 120, 120, 32, (72, 20, 5))
    c.fill(m, (0.02, 0.02, 0.02))
    return c.image(), (120, 120, 120, 120)


def darkroom2(rng):
    w, h = 2400, 1600
    c = Canvas(w, h)
    paper = 1 - smoothstep(-0.5, 0.5, -rect_sd(h, w, 90, 90, w - 90, h - 90))
    c.fill(paper, (0.96, 0.95, 0.93))
    band_out = rect_sd(h, w, 90, 90, w - 90, h - 90)
    n = value_noise(rng, h, w, 30) * 30 + value_noise(rng, h, w, 6) * 8
    black = smoothstep(0.5, -0.5, band_out + n * 0.3) * smoothstep(-0.5, 0.5, band_out + 56 + n)
    c.fill(black, (0.03, 0.03, 0.03))
    # filing notch on the long sides
    def notches(d, s):
        for x in (w * 0.3, w * 0.72):
            d.polygon([(x - 32, 90), (x + 32, 90), (x, 162)], fill=255)
    c.fill(draw_mask(h, w, notches) * (1 - paper), (0.03, 0.03, 0.03))
    return c.image(), (152, 152, 152, 152)


def slide_mount(rng, mono, plastic):
    w, h = 1700, 1700
    L, T = 240, 440
    c = Canvas(w, h)
    m, sd = border_mask(w, h, L, T, L, T, radius=28)
    outer = smoothstep(0.5, -0.5, rect_sd(h, w, 4, 4, w - 4, h - 4, 40))
    if plastic:
        base = (0.2, 0.2, 0.2) if mono else (0.16, 0.18, 0.22)
        ridge = smoothstep(0, 20, sd) * smoothstep(56, 36, sd)
        shade = 1 + 0.5 * ridge + 0.05 * fbm(rng, h, w, (200,), 0.5)
        c.fill(m * outer, base)
        c.shade(shade)
        label = smoothstep(0.5, -0.5, rect_sd(h, w, 480, 96, 1220, 304, 8)) * m
        c.fill(label, (0.9, 0.9, 0.88) if mono else (0.95, 0.93, 0.82))
        tm = text_mask(w, h, [(520, 140, "ROLL 7   No 23", 72, 0, True)])
        c.fill(tm * label, (0.15, 0.15, 0.15) if mono else (0.1, 0.15, 0.45))
    else:
        base = (0.86, 0.86, 0.86) if mono else (0.95, 0.94, 0.9)
        c.fill(m * outer, base)
        c.shade(1 + 0.03 * fbm(rng, h, w, (2, 4, 8), 0.6))
        emboss = smoothstep(14, 18, sd) * smoothstep(24, 20, sd)
        c.shade(1 - 0.12 * emboss)
        ink = (0.1, 0.1, 0.1) if mono else (0.75, 0.12, 0.1)
        ink2 = (0.3, 0.3, 0.3) if mono else (0.15, 0.25, 0.6)
        tm = text_mask(w, h, [(450, 168, "COLOR SLIDE", 104, 0, False), (704, 1344, "36", 160, 0, False)])
        tm2 = text_mask(w, h, [(450, 1536, "PROCESSED  MAR 84", 56, 0, True), (48, 1040, "FILM  100", 56, 90, True)])
        c.fill(tm, ink)
        c.fill(tm2, ink2)
    # the picture sits a hair behind the mount: a soft shadow on its edge
    shadow = smoothstep(-14, 0, sd) * (1 - m)
    c.fill(shadow, (0, 0, 0), 0.5)
    return c.image(), (L, T, L, T)


def instant(rng, mono):
    w, h = 1784, 2160
    L, T, R, B = 92, 120, 92, 440
    c = Canvas(w, h)
    m, sd = border_mask(w, h, L, T, R, B)
    if not mono:
        c.fill(m, (0.96, 0.955, 0.93))
        c.shade(1 + 0.025 * fbm(rng, h, w, (2, 4, 8, 60), 0.6))
        c.fill(smoothstep(-10, 0, sd) * (1 - m), (0, 0, 0), 0.35)
    else:
        c.fill(m, (0.95, 0.95, 0.94))
        c.shade(1 + 0.03 * fbm(rng, h, w, (2, 4, 8), 0.6))
        n = value_noise(rng, h, w, 40) * 40 + value_noise(rng, h, w, 8) * 10
        band = smoothstep(-0.5, 0.5, sd + 20) * smoothstep(0.5, -0.5, sd - 30 + n)
        c.fill(band, (0.05, 0.05, 0.05))
        y, x = grid(h, w)
        pod = smoothstep(0.5, -0.5, sd - 30 + n) * np.exp(-((y - (h - B)) / 60.0) ** 2) * smoothstep(0, 50, sd)
        c.fill(np.clip(pod * 1.5, 0, 1), (0.18, 0.17, 0.16))
    return c.image(), (L, T, R, B)


def film120(rng):
    w, h = 1760, 1840
    L, T = 80, 120
    c = Canvas(w, h)
    m, sd = border_mask(w, h, L, T, L, T, radius=4)
    c.fill(m, (0.05, 0.045, 0.04))
    c.shade(1 + 0.08 * fbm(rng, h, w, (300, 60), 0.5))
    tm = text_mask(w, h, [(240, 32, "ANALOG 120   SAFETY FILM", 56, 0, False), (1320, 32, "7", 56, 0, False),
                          (720, h - 88, "\u25b6 8", 56, 0, False)])
    c.fill(tm, (0.85, 0.8, 0.6), 0.85)
    edge = smoothstep(-0.5, 0.5, -rect_sd(h, w, 0, 8, w, h - 8)) * m
    c.fill(1 - edge, (0.3, 0.28, 0.25), 0)
    return c.image(), (L, T, L, T)


def glass(rng, mono):
    w, h = 2400, 1600
    c = Canvas(w, h)
    ins = 136
    sd = rect_sd(h, w, ins, ins, w - ins, h - ins)
    # the collodion was poured by hand: a flowing, soft-edged boundary
    n = fbm(rng, h, w, (260, 110, 45), 0.5) * 32 + value_noise(rng, h, w, 6) * 3
    m = np.clip((sd + n + 20) / 8 + 0.5, 0, 1)
    swirl = 0.5 + 0.5 * np.sin(sd / 9.0 + fbm(rng, h, w, (150,), 0.5) * 2.0)
    base = np.array((0.12, 0.12, 0.12) if mono else (0.22, 0.13, 0.05), np.float32)
    c.fill(m, base)
    c.shade(0.7 + 0.5 * swirl * smoothstep(60, 0, sd + n))
    outer_edge = smoothstep(30, 0, -rect_sd(h, w, 0, 0, w, h))
    c.fill(outer_edge * m, (0.55, 0.55, 0.52) if mono else (0.6, 0.5, 0.35), 0.5)
    return c.image(), (ins + 32, ins + 32, ins + 32, ins + 32)


def old_paper(rng, dark):
    w, h = 2400, 1600
    c = Canvas(w, h)
    ins = 160
    inner, sd = border_mask(w, h, ins, ins, ins, ins)
    edge_n = value_noise(rng, h, w, 25 if not dark else 60) * (25 if not dark else 70) + value_noise(rng, h, w, 5) * 8
    outer = smoothstep(0, 12, -rect_sd(h, w, 0, 0, w, h) + edge_n - (18 if not dark else 40))
    col = np.array((0.9, 0.85, 0.72) if not dark else (0.8, 0.7, 0.54), np.float32)
    tone = 1 + (0.05 if not dark else 0.1) * fbm(rng, h, w, (400, 150, 40, 4), 0.6)
    c.fill(inner * outer, col)
    c.shade(tone)
    # foxing and age stains
    def spots(d, s):
        for _ in range(60 if not dark else 140):
            x, y = rng.uniform(0, w), rng.uniform(0, h)
            r = rng.uniform(3, 18 if not dark else 45)
            d.ellipse((x - r, y - r, x + r, y + r), fill=int(rng.uniform(60, 200)))
    sp = blur(draw_mask(h, w, spots), 3)
    c.shade(1 - 0.35 * sp[..., None].repeat(3, -1) * np.array([0.5, 0.75, 1.0]))
    edge_dark = smoothstep(80, 0, -rect_sd(h, w, 0, 0, w, h) - edge_n)
    c.shade(1 - (0.15 if not dark else 0.3) * edge_dark[..., None] * np.array([0.6, 0.8, 1.0]))
    c.fill(smoothstep(-8, 0, sd) * (1 - inner), (0.2, 0.15, 0.1), 0.3)
    return c.image(), (ins, ins, ins, ins)


def corners(rng, which, style):
    w, h = 2400, 1600
    leg = 208
    c = Canvas(w, h)

    def tri(d, s):
        for cx, cy in which:
            x0 = 0 if cx == 0 else w
            y0 = 0 if cy == 0 else h
            sx = 1 if cx == 0 else -1
            sy = 1 if cy == 0 else -1
            d.polygon([((x0 + sx * 30) * s, (y0 + sy * 30) * s), ((x0 + sx * leg) * s, (y0 + sy * 30) * s),
                       ((x0 + sx * 30) * s, (y0 + sy * leg) * s)], fill=255)
    m = draw_mask(h, w, tri, 2)
    shadow = blur(m, 6)
    c.fill(shadow, (0, 0, 0), 0.45)
    c.fill(m, (0.06, 0.06, 0.06) if style == 0 else (0.12, 0.1, 0.09))
    if style == 1:
        def edge(d, s):
            for cx, cy in which:
                x0 = 0 if cx == 0 else w
                y0 = 0 if cy == 0 else h
                sx = 1 if cx == 0 else -1
                sy = 1 if cy == 0 else -1
                d.line([(x0 + sx * (leg - 40), y0 + sy * 50), (x0 + sx * 50, y0 + sy * (leg - 40))], fill=255, width=5)
        c.fill(draw_mask(h, w, edge), (0.55, 0.5, 0.42), 0.8)
    c.shade(1 + 0.04 * fbm(rng, h, w, (3, 6), 0.6))
    return c.image(), (leg + 10, leg + 10, leg + 10, leg + 10)


def wood_frame(rng):
    w, h = 2400, 1600
    ins = 176
    c = Canvas(w, h)
    m, sd = border_mask(w, h, ins, ins, ins, ins)
    y, x = grid(h, w)
    warp = fbm(rng, h, w, (600, 200), 0.5, aspect=5.0) * 12
    horiz = 0.5 + 0.5 * np.sin((y + warp) * 2 * np.pi / 22.0)
    vert = 0.5 + 0.5 * np.sin((x + warp) * 2 * np.pi / 22.0)
    # mitred corners: top and bottom run across, the sides run down
    dx = np.minimum(x, w - 1 - x)
    dy = np.minimum(y, h - 1 - y)
    side = dx < dy
    grain = np.where(side, vert, horiz)
    fine = fbm(rng, h, w, (2, 4), 0.6, aspect=1.0)
    base = np.array((0.45, 0.29, 0.16), np.float32)
    c.fill(m, base)
    c.shade((0.8 + 0.25 * grain + 0.05 * fine)[..., None] * np.ones(3))
    depth = -rect_sd(h, w, 0, 0, w, h)
    bevel = 1 + 0.25 * smoothstep(25, 0, depth) - 0.25 * smoothstep(0, 30, sd) * smoothstep(60, 30, sd)
    seam = np.exp(-((dx - dy) / 1.5) ** 2) * (depth < ins + 5)
    c.shade((bevel - 0.35 * seam)[..., None] * np.ones(3))
    c.fill(smoothstep(-25, 0, sd) * (1 - m), (0, 0, 0), 0.55)
    return c.image(), (ins, ins, ins, ins)


def grunge(rng):
    w, h = 2400, 1600
    ins = 184
    c = Canvas(w, h)
    depth = -rect_sd(h, w, 0, 0, w, h)  # distance from the outer edge
    n = fbm(rng, h, w, (120, 40, 12, 4), 0.65)
    reach = smoothstep(ins, 0, depth + 40 * n)

    def splat(d, s):
        for _ in range(700):
            side = rng.integers(4)
            t = rng.uniform(0, 1)
            off = rng.exponential(60)
            x, y = [(t * w, off), (t * w, h - off), (off, t * h), (w - off, t * h)][side]
            r = rng.uniform(1, 9)
            d.ellipse((x - r, y - r, x + r, y + r), fill=255)
    sp = draw_mask(h, w, splat)
    m = np.clip(smoothstep(0.35, 0.6, reach + 0.15 * n) + sp, 0, 1)
    c.fill(m, (0.03, 0.03, 0.03))
    return c.image(), (ins, ins, ins, ins)


def classic_border(rng):
    w, h = 2400, 1600
    c = Canvas(w, h)
    paper = 36
    ins = paper + 120
    c.fill(np.ones((h, w), np.float32), (0.96, 0.95, 0.93))
    film_sd = rect_sd(h, w, paper, paper, w - paper, h - paper, 10)
    film = smoothstep(0.5, -0.5, film_sd)
    n = value_noise(rng, h, w, 35) * 25 + value_noise(rng, h, w, 6) * 6
    win = rect_sd(h, w, ins, ins, w - ins, h - ins)
    c.fill(film * smoothstep(-0.5, 0.5, win + n), (0.03, 0.03, 0.03))
    # code notches cut into the sheet film's edge
    def notch(d, s):
        x = w - paper - 140
        d.polygon([(x, paper), (x + 40, paper + 45), (x + 80, paper)], fill=255)
        d.rectangle((x - 90, paper, x - 60, paper + 40), fill=255)
        d.ellipse((x - 170, paper - 20, x - 120, paper + 30), fill=255)
    c.fill(draw_mask(h, w, notch, 2), (0.96, 0.95, 0.93))
    inside = smoothstep(0.5, -0.5, win + n)
    c.cut(inside)
    return c.image(), (ins + 20, ins + 20, ins + 20, ins + 20)


def rounded(rng):
    w, h = 2400, 1600
    c = Canvas(w, h)
    m, sd = border_mask(w, h, 112, 112, 112, 112, radius=56, soft=2.5)
    c.fill(m, (0.03, 0.03, 0.03))
    c.shade(1 + 0.1 * fbm(rng, h, w, (200,), 0.5))
    return c.image(), (112 + 56, 112 + 56, 112 + 56, 112 + 56)


def thin_white_interior():
    w, h = 2400, 1600
    c = Canvas(w, h)
    m, sd = border_mask(w, h, 120, 120, 120, 120)
    c.fill(m, (0.02, 0.02, 0.02))
    line = smoothstep(29.5, 30.5, sd) * smoothstep(35.5, 34.5, sd)
    c.fill(line, (0.97, 0.97, 0.97))
    return c.image(), (120, 120, 120, 120)


def inner_frame():
    w, h = 2400, 1600
    c = Canvas(w, h)
    sd = rect_sd(h, w, 72, 72, w - 72, h - 72)
    line = smoothstep(-0.5, 0.5, sd) * smoothstep(8.5, 7.5, sd)
    c.fill(line, (0.97, 0.97, 0.97))
    return c.image(), (112, 112, 112, 112)


def large_white_interior():
    w, h = 2400, 1600
    c = Canvas(w, h)
    m, sd = border_mask(w, h, 176, 176, 176, 176)
    c.fill(m, (0.97, 0.97, 0.96))
    outer = smoothstep(-0.5, 0.5, sd - 136)
    c.fill(outer, (0.03, 0.03, 0.03))
    return c.image(), (176, 176, 176, 176)


def light_gray():
    w, h = 2400, 1600
    c = Canvas(w, h)
    m, sd = border_mask(w, h, 104, 104, 104, 104)
    c.fill(m, (0.8, 0.8, 0.8))
    c.fill(smoothstep(-0.5, 0.5, sd) * smoothstep(5.5, 4.5, sd), (0.55, 0.55, 0.55))
    return c.image(), (104, 104, 104, 104)


def passe_partout(rng):
    w, h = 2400, 1600
    ins = 224
    c = Canvas(w, h)
    m, sd = border_mask(w, h, ins, ins, ins, ins)
    c.fill(m, (0.93, 0.91, 0.86))
    c.shade(1 + 0.02 * fbm(rng, h, w, (2, 4, 8), 0.6))
    bevel = smoothstep(-0.5, 0.5, sd) * smoothstep(22.5, 21.5, sd)
    c.fill(bevel * (0.6 + 0.4 * sd / 22.0), (0.99, 0.985, 0.97))
    c.fill(smoothstep(-14, 0, sd) * (1 - m), (0, 0, 0), 0.35)
    return c.image(), (ins, ins, ins, ins)


# identifier -> (maker, edges, can be outside, mono)
RECIPES = {
    "17": (lambda r: film35(r, (0.04, 0.04, 0.04), (0.97, 0.97, 0.96), (0.85, 0.85, 0.82), "ANALOG 400  5063", ("12", "12")), "tile", True, False),
    "18": (lambda r: film35(r, (0.05, 0.04, 0.04), (0.97, 0.96, 0.94), (0.85, 0.8, 0.7), "ANALOG 400  5063", ("21", "21"), flare=True), "stretch", True, False),
    "19": (lambda r: film35(r, (0.13, 0.1, 0.08), (0.96, 0.94, 0.9), (0.95, 0.72, 0.3), "SAFETY FILM  125", ("7", "7")), "tile", True, False),
    "20": (lambda r: light_gray(), "stretch", True, False),
    "21": (rounded, "stretch", True, False),
    "22": (classic_border, "stretch", True, False),
    "23": (lambda r: corners(r, [(0, 0), (1, 1)], 0), "stretch", False, False),
    "24": (lambda r: corners(r, [(0, 0), (1, 0), (0, 1), (1, 1)], 1), "stretch", False, False),
    "25": (lambda r: large_white_interior(), "stretch", True, False),
    "26": (lambda r: inner_frame(), "stretch", False, False),
    "27": (lambda r: thin_white_interior(), "stretch", True, False),
    "28": (wood_frame, "stretch", True, False),
    "29": (lambda r: film35(r, (0.04, 0.04, 0.04), (0.97, 0.97, 0.96), (0.85, 0.85, 0.82), "ANALOG 400  5063", ("4", "4"), marks=True), "stretch", True, False),
    "30": (lambda r: film35(r, (0.17, 0.12, 0.08), (0.9, 0.86, 0.78), (0.8, 0.65, 0.4), "SAFETY FILM  64", ("31", "31"), dirt=1.0, fade=0.4), "stretch", True, False),
    "31": (grunge, "stretch", False, False),
    "1": (lambda r: plain((0.98, 0.98, 0.98), 96), "stretch", True, False),
    "2": (lambda r: plain((0.02, 0.02, 0.02), 96), "stretch", True, False),
    "3": (lambda r: plain((0.98, 0.98, 0.98), 96, (0.02, 0.02, 0.02), 12, 0), "stretch", True, False),
    "4": (lambda r: plain((0.02, 0.02, 0.02), 96, (0.98, 0.98, 0.98), 12, 0), "stretch", True, False),
    "5": (lambda r: plain((0.98, 0.98, 0.98), 20), "stretch", True, False),
    "6": (lambda r: plain((0.02, 0.02, 0.02), 20), "stretch", True, False),
    "7": (passe_partout, "stretch", True, False),
    "8": (darkroom1, "stretch", True, False),
    "9": (darkroom2, "stretch", True, False),
    "10": (lambda r: slide_mount(r, False, False), "stretch", True, False),
    "10BW": (lambda r: slide_mount(r, True, False), "stretch", True, True),
    "11": (lambda r: slide_mount(r, False, True), "stretch", True, False),
    "11BW": (lambda r: slide_mount(r, True, True), "stretch", True, True),
    "12": (lambda r: instant(r, False), "stretch", True, False),
    "12BW": (lambda r: instant(r, True), "stretch", True, True),
    "13": (film120, "stretch", True, False),
    "14": (lambda r: glass(r, False), "stretch", True, False),
    "14BW": (lambda r: glass(r, True), "stretch", True, True),
    "15": (lambda r: old_paper(r, False), "stretch", True, False),
    "16": (lambda r: old_paper(r, True), "stretch", True, False),
}


def make(fid, rng):
    maker, edges, outside, mono = RECIPES[fid]
    img, slice_px = maker(rng)
    return img, slice_px, edges, outside, mono
