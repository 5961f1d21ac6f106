#!/usr/bin/env python3
"""Checks the film-look and grain sources and writes the complete tables the
correction engine reads: FilmLooks.lua (every look with every field filled
in and its tone curves baked) and lsn.gpa (grain films, grain formats and
colour filters).

Usage: build_looks.py LOOKS.lua GRAIN.lua OUTPUT_DIR
"""

import copy
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import luadata  # noqa: E402

FAMILIES = ("digital", "cinematic", "slide", "negative", "instant", "bw")
SENSITIVITIES = ("orthochromatic", "orthopanchromatic", "panchromatic", "superpanchromatic", "infrared")
GRAIN_KINDS = ("color", "mono")
LUMA = (0.2126, 0.7152, 0.0722)
MID_GREY = 0.18
LUT_SIZE = 65
GRAIN_EV_PER_RMS = 0.012  # grain amplitude in EV at mid grey per unit of RMS granularity

LOOK_DEFAULTS = {
    "family": None,
    "mono": False,
    "curve": {"exposure": 0.0, "gamma": 1.0, "toe": 0.5, "shoulder": 0.5, "black": 0.003, "white": 0.98},
    "bias": [1.0, 1.0, 1.0],
    "matrix": [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0],
    "saturation": 1.0,
    "hueSat": [1.0] * 8,
    "hueShift": [0.0] * 8,
    "crossover": {"gamma": [1.0, 1.0, 1.0], "offset": [0.0, 0.0, 0.0]},
    "tone": {"shadows": [1.0, 1.0, 1.0], "highlights": [1.0, 1.0, 1.0]},
    "bw": {"weights": list(LUMA), "sensitivity": "panchromatic", "filter": ""},
    "halation": {"amount": 0.0, "radius": 0.004, "threshold": 2.0, "color": [1.0, 0.45, 0.25]},
    "grain": {},
}
SOURCE_ONLY = ("base", "filter")


class DataError(Exception):
    pass


def merge(base, over):
    out = copy.deepcopy(base)
    for k, v in over.items():
        if isinstance(v, dict) and isinstance(out.get(k), dict):
            out[k] = merge(out[k], v)
        else:
            out[k] = copy.deepcopy(v)
    return out


def resolve_bases(looks):
    resolved = {}

    def get(lid, chain):
        if lid in resolved:
            return resolved[lid]
        if lid not in looks:
            raise DataError(f"{chain[-1] if chain else lid}: base look {lid!r} does not exist")
        if lid in chain:
            raise DataError(f"{lid}: base looks form a cycle")
        src = looks[lid]
        if "base" in src:
            parent = {k: v for k, v in get(src["base"], chain + [lid]).items() if k != "filter"}
            own = {k: v for k, v in src.items() if k != "base"}
            resolved[lid] = merge(parent, own)
        else:
            resolved[lid] = copy.deepcopy(src)
        return resolved[lid]

    for lid in looks:
        get(lid, [])
    return resolved


def srgb_decode(v):
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def curve_value(c, curve, gamma_mul=1.0, offset=0.0):
    """The film's characteristic curve for one channel (linear in, linear
    out); see README.md, "Characteristic curve"."""
    black, white = curve["black"], curve["white"]
    g = curve["gamma"] * gamma_mul
    shift = curve["exposure"] + offset
    if c <= 0.0:
        return black
    x = math.log2(c / MID_GREY) + shift
    if x >= 0.0:
        yw = math.log2(white / MID_GREY)
        x1 = math.log2(1.0 / MID_GREY) + shift
        p = 1.0 + 5.0 * (1.0 - curve["shoulder"])
        gx = g * x
        if g * x1 > yw:
            h = g * x1 / (((g * x1 / yw) ** p - 1.0) ** (1.0 / p))
            y = gx / (1.0 + (gx / h) ** p) ** (1.0 / p)
        else:
            # too flat to reach white on its own: bend up so that white
            # input still prints as the film's white
            y = gx + (yw - g * x1) * (x / x1) ** 2
    else:
        gx = -g * x
        if black > 0.0:
            yb = math.log2(MID_GREY / black)
            q = 1.0 + 5.0 * (1.0 - curve["toe"])
            y = -gx / (1.0 + (gx / yb) ** q) ** (1.0 / q)
        else:
            y = -gx
    return roll_off(MID_GREY * 2.0 ** y, white)


def roll_off(v, white):
    """The print's shoulder: from 90 % of a white below 1 the value bends
    towards that white and never passes it; see README.md."""
    knee = 0.9 * white
    if v <= knee or white >= 1.0:
        return v
    return knee + (white - knee) * (1.0 - math.exp(-(v - knee) / (white - knee)))


def bake_lut(curve, gamma_mul=1.0, offset=0.0):
    return [round(curve_value(srgb_decode(i / (LUT_SIZE - 1)), curve, gamma_mul, offset), 6)
            for i in range(LUT_SIZE)]


def need(cond, where, what):
    if not cond:
        raise DataError(f"{where}: {what}")


def check_numbers(where, values, n, lo, hi):
    need(isinstance(values, list) and len(values) == n, where, f"needs {n} numbers")
    for v in values:
        need(isinstance(v, (int, float)) and not isinstance(v, bool) and lo <= v <= hi,
             where, f"value {v!r} outside {lo}..{hi}")


def expand_grain(src):
    shapes = src.get("GrainResponses", {})
    films = src.get("GrainFilms")
    need(isinstance(films, dict) and "Original" in films, "GrainFilms", "missing or without Original")
    out_films = {}
    for gid, f in films.items():
        w = f"grain film {gid}"
        need(f.get("kind") in GRAIN_KINDS, w, "kind must be color or mono")
        check_numbers(w + " rms", [f.get("rms")], 1, 1, 60)
        check_numbers(w + " size", [f.get("size")], 1, 1, 60)
        check_numbers(w + " roughness", [f.get("roughness")], 1, 0, 1)
        resp = f.get("response")
        if isinstance(resp, str):
            need(resp in shapes, w, f"unknown response {resp!r}")
            resp = shapes[resp]
        check_numbers(w + " response", resp, 9, 0, 2)
        mono = f["kind"] == "mono"
        chroma = 0.0 if mono else f.get("chroma", 0.3)
        channels = [1.0, 1.0, 1.0] if mono else f.get("channels", [1.0, 1.0, 1.0])
        check_numbers(w + " chroma", [chroma], 1, 0, 1)
        check_numbers(w + " channels", channels, 3, 0.2, 3)
        out_films[gid] = {
            "name": f.get("name", gid), "kind": f["kind"], "rms": f["rms"],
            "amount": round(f["rms"] * GRAIN_EV_PER_RMS, 4), "size": f["size"],
            "roughness": f["roughness"], "response": list(resp), "chroma": chroma, "channels": list(channels),
        }
    formats = src.get("GrainFormats", {})
    for fid, f in formats.items():
        check_numbers(f"grain format {fid}", [f.get("longSideMm"), f.get("shortSideMm")], 2, 5, 500)
        f.setdefault("custom", False)
    filters = src.get("ColorFilters", {})
    for fid, f in filters.items():
        check_numbers(f"colour filter {fid}", f.get("transmission"), 3, 0, 1)
    return {"GrainDataVersion": 1, "GrainFilms": out_films, "GrainFormats": formats, "ColorFilters": filters}


def expand_looks(src, grain):
    looks = src.get("FilmLooks")
    need(isinstance(looks, dict) and looks, "FilmLooks", "missing or empty")
    films = grain["GrainFilms"]
    filters = grain["ColorFilters"]
    out = {}
    for lid, look in resolve_bases(looks).items():
        w = f"look {lid}"
        unknown = set(look) - set(LOOK_DEFAULTS) - {"name"} - set(SOURCE_ONLY)
        need(not unknown, w, f"unknown fields {sorted(unknown)}")
        full = merge(LOOK_DEFAULTS, {k: v for k, v in look.items() if k not in SOURCE_ONLY})
        full = {"name": look.get("name", lid), **full}
        need(full["family"] in FAMILIES, w, f"family must be one of {FAMILIES}")
        c = full["curve"]
        need(set(c) == set(LOOK_DEFAULTS["curve"]), w, "unknown curve fields")
        check_numbers(w + " curve.exposure", [c["exposure"]], 1, -1.5, 1.5)
        check_numbers(w + " curve.gamma", [c["gamma"]], 1, 0.3, 3)
        check_numbers(w + " curve.toe/shoulder", [c["toe"], c["shoulder"]], 2, 0, 1)
        check_numbers(w + " curve.black", [c["black"]], 1, 0, 0.1)
        check_numbers(w + " curve.white", [c["white"]], 1, 0.5, 1)
        check_numbers(w + " bias", full["bias"], 3, 0.5, 1.5)
        check_numbers(w + " matrix", full["matrix"], 9, -2, 2)
        check_numbers(w + " saturation", [full["saturation"]], 1, 0, 3)
        check_numbers(w + " hueSat", full["hueSat"], 8, 0, 3)
        check_numbers(w + " hueShift", full["hueShift"], 8, -60, 60)
        check_numbers(w + " crossover.gamma", full["crossover"]["gamma"], 3, 0.5, 1.5)
        check_numbers(w + " crossover.offset", full["crossover"]["offset"], 3, -1, 1)
        check_numbers(w + " tone.shadows", full["tone"]["shadows"], 3, 0.5, 1.5)
        check_numbers(w + " tone.highlights", full["tone"]["highlights"], 3, 0.5, 1.5)
        h = full["halation"]
        check_numbers(w + " halation", [h["amount"], h["radius"], h["threshold"]], 3, 0, 4)
        check_numbers(w + " halation.color", h["color"], 3, 0, 1)
        bw = full["bw"]
        need(bw["sensitivity"] in SENSITIVITIES, w, f"sensitivity must be one of {SENSITIVITIES}")
        check_numbers(w + " bw.weights", bw["weights"], 3, -1, 1.5)
        fname = look.get("filter", "")
        if fname:
            need(full["mono"], w, "a colour filter needs a black-and-white look")
            need(fname in filters, w, f"unknown colour filter {fname!r}")
            t = filters[fname]["transmission"]
            raw = [wi * ti for wi, ti in zip(bw["weights"], t)]
            s = sum(raw)
            need(s > 0.05, w, "filter leaves no light")
            bw["weights"] = [round(x / s, 5) for x in raw]
            bw["filter"] = fname
        need(abs(sum(bw["weights"]) - 1.0) < 0.011, w, "bw.weights must add up to 1")
        g = full["grain"]
        gfilm = g.get("film", lid if lid in films else "Original")
        need(gfilm in films, w, f"grain film {gfilm!r} is not in the grain data")
        full["grain"] = {"film": gfilm, "size": g.get("size", films[gfilm]["size"]),
                         "roughness": g.get("roughness", films[gfilm]["roughness"])}
        check_numbers(w + " grain", [full["grain"]["size"]], 1, 1, 60)
        check_numbers(w + " grain", [full["grain"]["roughness"]], 1, 0, 1)
        if full["mono"]:
            full["curveLut"] = [bake_lut(c)]
        else:
            xo = full["crossover"]
            full["curveLut"] = [bake_lut(c, xo["gamma"][i], xo["offset"][i]) for i in range(3)]
        for lut in full["curveLut"]:
            need(all(b >= a for a, b in zip(lut, lut[1:])), w, "curve is not monotonic")
        out[lid] = full
    # Two films never render alike: compare everything that changes pixels.
    seen = {}
    for lid, look in out.items():
        key = repr({k: v for k, v in look.items() if k not in ("name", "family", "grain", "curveLut")})
        need(key not in seen, f"look {lid}", f"renders exactly like {seen.get(key)}")
        seen[key] = lid
    return {"FilmLooksVersion": 1, "FilmLooks": out}


HEADER_LOOKS = """Film renderings, generated from data/engine/looks/FilmLooks.lua by
data/engine/scripts/build_looks.py. Do not edit: change the source and rebuild.
Format: data/engine/README.md."""
HEADER_GRAIN = """Grain films, grain formats and colour filters, generated from
data/engine/grain/Grain.lua by data/engine/scripts/build_looks.py. Do not edit.
Format: data/engine/README.md."""


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    looks_src, grain_src, out_dir = argv[1:]
    try:
        grain = expand_grain(luadata.load(grain_src))
        looks = expand_looks(luadata.load(looks_src), grain)
    except (DataError, luadata.LuaDataError) as e:
        print(f"build_looks: {e}", file=sys.stderr)
        return 1
    os.makedirs(out_dir, exist_ok=True)
    for name, data, header in (("lsn.gpa", grain, HEADER_GRAIN), ("FilmLooks.lua", looks, HEADER_LOOKS)):
        path = os.path.join(out_dir, name)
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            f.write(luadata.dumps(data, header))
        os.replace(path + ".tmp", path)
    print(f"build_looks: {len(looks['FilmLooks'])} looks, {len(grain['GrainFilms'])} grain films")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
