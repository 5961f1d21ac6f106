"""Small image helpers shared by the asset generator: seeded noise, masks,
sRGB conversion, and the reference compositing of textures, light leaks and
frames (the same arithmetic data/engine/README.md asks of the engine; the
previews are made with it)."""

import math
import os
import zlib

import numpy as np
from PIL import Image, ImageDraw, ImageFont


def rng_for(name):
    return np.random.default_rng(zlib.crc32(name.encode("utf-8")))


# ---------------------------------------------------------------- sRGB
def srgb_to_linear(v):
    v = np.asarray(v, np.float32)
    return np.where(v <= 0.04045, v / 12.92, ((v + 0.055) / 1.055) ** 2.4).astype(np.float32)


def linear_to_srgb(c):
    c = np.clip(np.asarray(c, np.float32), 0.0, 1.0)
    return np.where(c <= 0.0031308, c * 12.92, 1.055 * np.power(c, 1 / 2.4) - 0.055).astype(np.float32)


def to_u8(v):
    return np.clip(np.rint(np.asarray(v) * 255.0), 0, 255).astype(np.uint8)


# --------------------------------------------------------------- noise
def resize_f(a, w, h, resample=Image.BICUBIC):
    return np.array(Image.fromarray(np.ascontiguousarray(a, np.float32), "F").resize((w, h), resample))


def value_noise(rng, h, w, cell_y, cell_x=None):
    """Smooth noise in -0.5..0.5 with features of about cell pixels."""
    cell_x = cell_x or cell_y
    gh, gw = max(2, int(h / cell_y) + 2), max(2, int(w / cell_x) + 2)
    return resize_f(rng.random((gh, gw), dtype=np.float32), w, h) - 0.5


def fbm(rng, h, w, cells, persistence=0.6, aspect=1.0):
    out = np.zeros((h, w), np.float32)
    amp = 1.0
    for c in cells:
        out += amp * value_noise(rng, h, w, c, c * aspect)
        amp *= persistence
    return out / (out.std() + 1e-6)


def blur(a, radius):
    """Cheap blur: box down-sampling, bicubic up-sampling."""
    if radius < 1:
        return a
    if a.ndim == 3:
        return np.stack([blur(a[..., i], radius) for i in range(a.shape[2])], axis=-1)
    h, w = a.shape
    f = int(radius)
    small = resize_f(a, max(1, w // f), max(1, h // f), Image.BOX)
    return resize_f(small, w, h, Image.BICUBIC)


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


_GRIDS = {}


def grid(h, w):
    """Pixel row and column coordinates (shared, read-only)."""
    if (h, w) not in _GRIDS:
        y = np.broadcast_to(np.arange(h, dtype=np.float32)[:, None], (h, w))
        x = np.broadcast_to(np.arange(w, dtype=np.float32)[None, :], (h, w))
        _GRIDS[(h, w)] = (y, x)
    return _GRIDS[(h, w)]


def draw_mask(h, w, fn, scale=1):
    """Draws with PIL on an L mask (optionally supersampled); returns 0..1."""
    img = Image.new("L", (w * scale, h * scale), 0)
    fn(ImageDraw.Draw(img), scale)
    if scale > 1:
        img = img.resize((w, h), Image.BOX)
    return np.array(img, np.float32) / 255.0


_FONT_DIRS = ("/usr/share/fonts/truetype/dejavu",)


def font(size, mono=False, bold=True):
    name = ("DejaVuSansMono" if mono else "DejaVuSans") + ("-Bold" if bold else "") + ".ttf"
    for d in _FONT_DIRS:
        p = os.path.join(d, name)
        if os.path.exists(p):
            return ImageFont.truetype(p, size)
    return ImageFont.load_default()


def rect_sd(h, w, x0, y0, x1, y1, radius=0.0):
    """Signed distance to a (rounded) rectangle: negative inside; outside a
    square rectangle the distance is the larger axis distance, so bands around
    it keep square corners."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius
    qx = (np.abs(np.arange(w, dtype=np.float32) - cx) - hx)[None, :]
    qy = (np.abs(np.arange(h, dtype=np.float32) - cy) - hy)[:, None]
    if radius > 0:
        outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    else:  # square corners also for the bands drawn around a rectangle
        outside = np.maximum(np.maximum(qx, qy), 0)
    inside = np.minimum(np.maximum(qx, qy), 0)
    return (outside + inside - radius).astype(np.float32)


# ---------------------------------------------------------- compositing
def cover(img, w, h):
    """Scales a PIL image to cover w x h keeping its aspect, centre crop."""
    s = max(w / img.width, h / img.height)
    nw, nh = max(w, round(img.width * s)), max(h, round(img.height * s))
    img = img.resize((nw, nh), Image.BICUBIC)
    left, top = (nw - w) // 2, (nh - h) // 2
    return img.crop((left, top, left + w, top + h))


def apply_texture(picture, texture, strength, opacity):
    """picture: linear float (h, w, 3); texture: PIL L or RGB image whose
    value 128 is neutral. out = in * 2^(strength * opacity * m)."""
    h, w = picture.shape[:2]
    t = np.asarray(cover(texture, w, h), np.float32)
    m = np.clip((t - 128.0) / 127.0, -1.0, 1.0)
    if m.ndim == 2:
        m = m[..., None]
    return picture * np.exp2(strength * opacity * m)


def apply_leak(picture, leak, opacity):
    """Screens the leak (PIL L or RGB, sRGB-encoded) over the picture."""
    h, w = picture.shape[:2]
    lk = srgb_to_linear(np.asarray(leak.resize((w, h), Image.BICUBIC), np.float32) / 255.0)
    if lk.ndim == 2:
        lk = lk[..., None]
    return 1.0 - (1.0 - np.clip(picture, 0, 1)) * (1.0 - opacity * lk)


def nine_slice(frame, slice_px, edges, out_w, out_h, s):
    """Lays the frame image (PIL RGBA) over an out_w x out_h area with its
    borders scaled by s; returns the RGBA layer as a PIL image."""
    L, T, R, B = slice_px
    fw, fh = frame.size
    # keep at least a tenth of each dimension for the window, shrinking the whole
    # frame (one factor for both axes) so its corners keep their shape
    across = max((L + R) * s / out_w, (T + B) * s / out_h)
    if across > 0.9:
        s *= 0.9 / across
    dl, dt, dr, db = (max(1, round(v * s)) for v in (L, T, R, B))
    cw, ch = out_w - dl - dr, out_h - dt - db
    out = Image.new("RGBA", (out_w, out_h), (0, 0, 0, 0))
    xs = [(0, L, 0, dl), (L, fw - R, dl, cw), (fw - R, fw, dl + cw, dr)]
    ys = [(0, T, 0, dt), (T, fh - B, dt, ch), (fh - B, fh, dt + ch, db)]
    for j, (sy0, sy1, ty, th) in enumerate(ys):
        for i, (sx0, sx1, tx, tw) in enumerate(xs):
            if tw <= 0 or th <= 0:
                continue
            part = frame.crop((sx0, sy0, sx1, sy1))
            edge_h = (j != 1 and i == 1)
            edge_v = (i != 1 and j == 1)
            if edges == "tile" and (edge_h or edge_v):
                seg = (sx1 - sx0) * s if edge_h else (sy1 - sy0) * s
                length = tw if edge_h else th
                n = max(1, round(length / seg))
                if edge_h:
                    unit = part.resize((max(1, round(tw / n)), th), Image.LANCZOS)
                    strip = Image.new("RGBA", (unit.width * n, th))
                    for k in range(n):
                        strip.paste(unit, (k * unit.width, 0))
                else:
                    unit = part.resize((tw, max(1, round(th / n))), Image.LANCZOS)
                    strip = Image.new("RGBA", (tw, unit.height * n))
                    for k in range(n):
                        strip.paste(unit, (0, k * unit.height))
                part = strip.resize((tw, th), Image.LANCZOS)
            else:
                part = part.resize((tw, th), Image.LANCZOS)
            out.paste(part, (tx, ty))
    return out


def transform_variant(img, seed):
    """FramingSeed: bits 0-1 = clockwise quarter turns, bit 2 = mirror."""
    v = seed % 8
    if v & 4:
        img = img.transpose(Image.FLIP_LEFT_RIGHT)
    for _ in range(v & 3):
        img = img.transpose(Image.ROTATE_270)
    return img


def apply_frame(picture, frame, slice_px, edges, scale=0.25, outside=False, seed=0):
    h, w = picture.shape[:2]
    frame = transform_variant(frame, seed)
    L, T, R, B = slice_px
    v = seed % 8
    if v & 4:
        L, R = R, L
    for _ in range(v & 3):
        L, T, R, B = B, L, T, R
    if outside:
        # the frame's window takes the picture's short side
        win_short = min(frame.width - L - R, frame.height - T - B)
        s = min(w, h) / win_short * (scale / 0.25)
        dl, dt, dr, db = (round(x * s) for x in (L, T, R, B))
        canvas = np.zeros((h + dt + db, w + dl + dr, 3), np.float32)
        canvas[dt:dt + h, dl:dl + w] = picture
        picture, (h, w) = canvas, canvas.shape[:2]
    else:
        # over the picture, the whole frame fits it
        s = min(w / frame.width, h / frame.height) * (scale / 0.25)
    layer = np.asarray(nine_slice(frame, (L, T, R, B), edges, w, h, s), np.float32) / 255.0
    a = layer[..., 3:4]
    return a * srgb_to_linear(layer[..., :3]) + (1 - a) * picture


_SCENE = {}


def scene(w, h):
    """A small synthetic landscape used as the background of previews
    (linear RGB)."""
    key = (w, h)
    if key in _SCENE:
        return _SCENE[key].copy()
    y, x = grid(h, w)
    u, v = x / w, y / h
    sky = np.stack([0.35 + 0.4 * v, 0.55 + 0.3 * v, 0.85 + 0.1 * v], -1)
    sun = np.exp(-(((u - 0.72) ** 2) + ((v - 0.22) * 1.5) ** 2) / 0.004)[..., None]
    sky = sky + sun * np.array([0.6, 0.5, 0.3])
    hill = 0.55 + 0.08 * np.sin(u * 7.0) + 0.05 * np.sin(u * 17 + 1)
    img = np.where((v > hill)[..., None], np.stack([0.25 + 0.0 * u, 0.42 - 0.1 * v, 0.18 + 0 * u], -1), sky)
    field = v > 0.8 + 0.03 * np.sin(u * 11)
    img = np.where(field[..., None], np.stack([0.55 + 0 * u, 0.45 + 0 * u, 0.2 + 0 * u], -1), img)
    house = (np.abs(u - 0.3) < 0.06) & (v > 0.58) & (v < 0.72)
    img = np.where(house[..., None], np.array([0.75, 0.2, 0.15]), img)
    _SCENE[key] = srgb_to_linear(np.clip(img, 0, 1)).astype(np.float32)
    return _SCENE[key].copy()


def save_png(path, array_or_image, compress=3):
    img = array_or_image if isinstance(array_or_image, Image.Image) else Image.fromarray(array_or_image)
    tmp = path + ".tmp.png"
    img.save(tmp, optimize=False, compress_level=compress)
    os.replace(tmp, path)


def clamp01(a):
    return np.clip(a, 0.0, 1.0)


def lerp(a, b, t):
    return a + (b - a) * t


__all__ = [n for n in dir() if not n.startswith("_")] + ["math"]
