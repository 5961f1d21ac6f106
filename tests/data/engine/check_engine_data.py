#!/usr/bin/env python3
"""Checks the generated engine data in a build's bin folder against the
catalogue the program offers: every film rendering has a look, every grain
film, grain format and colour filter has grain data, every texture, light
leak and frame has its image, preview and index entry.

Usage: check_engine_data.py SOURCE_DIR BIN_DIR
"""

import math
import os
import sys
import unittest

SOURCE_DIR, BIN_DIR = sys.argv[1], sys.argv[2]
sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, os.path.join(SOURCE_DIR, "data", "engine", "scripts"))
import asset_stats  # noqa: E402
import luadata  # noqa: E402
from PIL import Image  # noqa: E402

DIGITAL = """FujiProvia FujiVelviaVivid FujiAstiaSoft FujiClassicChrome FujiProNegativeHigh FujiProNegativeStd
FujiClassicNeg FujiEterna FujiEternaBleachBypass DigitalFujiAcros DigitalFujiAcrosYellowFilter
DigitalFujiAcrosRedFilter DigitalFujiAcrosGreenFilter DigitalFujiMonochrome DigitalFujiMonochromeYellowFilter
DigitalFujiMonochromeRedFilter DigitalFujiMonochromeGreenFilter DigitalFujiSepia FujiClassicChromePlus
Digital_NikonZ_Bleached Digital_NikonZ_Blue Digital_NikonZ_Denim Digital_NikonZ_Dream Digital_NikonZ_Melancholic
Digital_NikonZ_Dramatic Digital_NikonZ_Morning Digital_NikonZ_Pop Digital_NikonZ_Pink DigitalFujiNostalgicNeg
Digital_NikonZ_Pure Digital_NikonZ_Red Digital_NikonZ_Sepia Digital_NikonZ_Silence Digital_NikonZ_Somber
Digital_NikonZ_Sunday Digital_NikonZ_Toy""".split()
CINEMATIC = "CineDesaturatedGreen CineAutumn CinePastel CineTealAndPink CineMoodyDarkGreen CineTealAndOrange".split()
POSITIVE_GRAIN = """FujiAstia100 FujiProvia100 FujiProvia400XRXP FujiSuperia200E6 FujiVelvia50 FujiInstax210
KodakE100GXEktachrome100 KodakEkta100VS KodakKodachrome25 KodakKodachrome64 KodakKodachrome200 PolaroidPolachrome
ImpossiblePX600SilverShade FujiFP100c FujiProvia400F AgfaPrecisa100 FujiSensia100 LomoXProSlide200
KodakElitechrome200 KodakElitechrome400 KodakEliteExtraColour100 Polaroid669 Polaroid690 KodakEIR""".split()
POSITIVE = POSITIVE_GRAIN + "Astia Provia Velvia Ekta100VS Kod64 FujiProvia FujiVelviaVivid FujiEternaBleachBypass".split()
NEGATIVE = """AdoxColorImplosion AgfaUltraColor100 AgfaVista200 FujiSuperia200 FujiSuperiaXtra800 KodakElite100C41
KodakEktar100 KodakPortra160NC NegativeCineStillRedrum200 NegativeLomoChromeMetropolis100400
NegativeLomoGraphyRedScaleXR50200 FujiSuperiaReala100 FujiSuperiaHG1600 LomoRedScale100 KodakEliteColor200
KodakEliteColor400 KodakPortra160VC KodakPortra400 FujiPro400H FujiSuperiaXtra400""".split()
BW_GRAIN = """AgfaAPX25 AgfaScala200x AdoxCHS100II FujiNeopanAcros100 IllfordDelta400 IlfordDelta3200 IllfordHP5Plus400
IllfordXP2 IllfordPanFPlus50 KodakBW400CN KodakHIE KodakTmax100 KodakTmax400 KodakTMax3200 KodakTriX400 FomaPan100
FomaPan200Creative FomaPan400 IlfordPan100 NegativeLomoGraphyBerlinKino400BW NegativeLomoGraphyEarlGrey100
Polaroid664 FujiNeopan1600 IlfordDelta100 IlfordFP4Plus125 IllfordHPS800 KodakHIEFiltre Rollei100Tonal
RolleiRetro80S RolleiOrtho25 AgfaAPX100 Polaroid667 Polaroid672 AdoxCMS20 AdoxSilvermax21 BerggerBRF400Plus
FomaPan100R IlfordPan400 RolleiIR400 FujiNeopan400""".split()
BW = BW_GRAIN + """DigitalFujiMonochrome Digital_BW_NikonZ_Carbon Digital_BW_NikonZ_Charcoal Digital_BW_NikonZ_Graphite
DigitalFujiAcros DigitalFujiAcrosYellowFilter DigitalFujiAcrosRedFilter DigitalFujiAcrosGreenFilter
DigitalFujiMonochromeYellowFilter DigitalFujiMonochromeRedFilter DigitalFujiMonochromeGreenFilter""".split()
ALL_RENDERINGS = set(DIGITAL + CINEMATIC + POSITIVE + NEGATIVE + BW + ["DefaultBW"])
GRAIN_FILMS = set(POSITIVE_GRAIN + NEGATIVE + BW_GRAIN)
FILTERS = """CoolTone Blue Green Yellow Orange DarkOrange Red WarmTone BrightCyan BrightOrange Brown Cyan
LightOrange Magenta Mauve Pink Purple PurplishBlue""".split()

TEXTURES = {
    "grain4b": "preview_texture_01_paper grain 1.png", "grain6": "preview_texture_02_paper grain 2.png",
    "plisBW": "preview_texture_03_creased paper.png", "rayures": "preview_texture_04_scratches.png",
    "taches": "preview_texture_05_stains 1.png", "tachesBW": "preview_texture_07_stains 3.png",
    "taches_2": "preview_texture_06_stains 2.png", "texture19": "preview_texture_26.png",
    **{f"texture{n:02d}": f"preview_texture_{p:02d}.png" for n, p in
       [(1, 8), (2, 9), (3, 10), (4, 11), (5, 12), (6, 13), (7, 14), (8, 15), (9, 16), (10, 17), (11, 18),
        (12, 19), (13, 20), (14, 21), (15, 22), (16, 23), (17, 24), (18, 25), (20, 27)]},
}
_COLOUR_LEAKS = ["fuitelum1", "fuitelum2", "fuitelum4d", "fuitelum5", "fuitelum6b", "fuitelum7a", "fuitelum1c",
                 "fuitelum2b"] + [f"lightleak{n:02d}" for n in range(1, 16)]
_COLOUR_PREVIEWS = [f"preview_defect_{n:02d}_color {n}.png" for n in range(1, 9)] + \
    [f"preview_defect_{14 + n:02d}_color {n}.png" for n in range(1, 15)] + ["preview_defect_29_color .png"]
_WHITE_PREVIEWS = [f"preview_defect_{8 + n:02d}_white {n}.png" for n in range(1, 7)] + \
    ["preview_defect_07_white 7.png", "preview_defect_08_white 8.png", "preview_defect_30_white 1 .png"] + \
    [f"preview_defect_{29 + n:02d}_white {n}.png" for n in range(2, 16)]
LEAKS = {**dict(zip(_COLOUR_LEAKS, _COLOUR_PREVIEWS)),
         **dict(zip([c + "BW" for c in _COLOUR_LEAKS], _WHITE_PREVIEWS))}
FRAMES = {**{str(n): f"preview_frame_{n}.png" for n in range(17, 32)},
          "1": "preview_frame_01_white.png", "2": "preview_frame_02_black.png",
          "3": "preview_frame_03_black on white.png", "4": "preview_frame_04_white on black.png",
          "5": "preview_frame_05_white line.png", "6": "preview_frame_06_black line.png",
          "7": "preview_frame_07_passepartout.png", "8": "preview_frame_08_darkroom 1.png",
          "9": "preview_frame_09_darkroom 2.png", "10": "preview_frame_10_slide 1.png",
          "10BW": "preview_frame_10bw_slide 1 bw.png", "11": "preview_frame_11_slide 2.png",
          "11BW": "preview_frame_11bw_slide 2 bw.png", "12": "preview_frame_12_instant.png",
          "12BW": "preview_frame_12bw_instant bw.png", "13": "preview_frame_13_film.png",
          "14": "preview_frame_14_glass.png", "14BW": "preview_frame_14bw_glass bw.png",
          "15": "preview_frame_15_old paper 1.png", "16": "preview_frame_16_old paper 2.png"}


def load(*parts):
    return luadata.load(os.path.join(BIN_DIR, *parts))


def srgb_decode(v):
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


class FilmLooks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.looks = load("FilmLooks.lua")["FilmLooks"]
        cls.grain = load("lsn.gpa")

    def test_every_rendering_has_a_complete_look(self):
        # every film rendering the program offers resolves to a full record
        self.assertEqual(ALL_RENDERINGS - set(self.looks), set())
        for lid, look in self.looks.items():
            with self.subTest(look=lid):
                for field in ("curve", "bias", "matrix", "saturation", "hueSat", "hueShift", "crossover", "tone",
                              "bw", "halation", "grain", "curveLut"):
                    self.assertIn(field, look)
                self.assertEqual(len(look["curveLut"]), 1 if look["mono"] else 3)
                for lut in look["curveLut"]:
                    self.assertEqual(len(lut), 65)
                    self.assertTrue(all(b >= a for a, b in zip(lut, lut[1:])), "tone curve must not fall")
                self.assertIn(look["grain"]["film"], self.grain["GrainFilms"])
                if look["mono"]:
                    self.assertAlmostEqual(sum(look["bw"]["weights"]), 1.0, delta=0.011)

    def test_no_two_films_render_alike(self):
        # different films never share the parameters that change pixels
        seen = {}
        for lid, look in self.looks.items():
            key = repr({k: v for k, v in look.items() if k not in ("name", "family", "grain")})
            self.assertNotIn(key, seen, f"{lid} renders like {seen.get(key)}")
            seen[key] = lid

    def test_black_and_white_families(self):
        # B&W lists are mono; the neutral B&W keeps the tones of the picture
        for lid in BW + ["DefaultBW"]:
            self.assertTrue(self.looks[lid]["mono"], lid)
        for lid in NEGATIVE + CINEMATIC:
            self.assertFalse(self.looks[lid]["mono"], lid)
        lut = self.looks["DefaultBW"]["curveLut"][0]
        for i, out in enumerate(lut):
            self.assertTrue(math.isclose(out, srgb_decode(i / 64), rel_tol=0.01, abs_tol=1e-4), (i, out))

    def test_filter_variants_shift_the_spectral_weights(self):
        # a red filter raises the red weight, green the green, yellow cuts blue
        for base in ("DigitalFujiAcros", "DigitalFujiMonochrome"):
            w0 = self.looks[base]["bw"]["weights"]
            self.assertGreater(self.looks[base + "RedFilter"]["bw"]["weights"][0], w0[0] + 0.2)
            self.assertGreater(self.looks[base + "GreenFilter"]["bw"]["weights"][1], w0[1])
            self.assertLess(self.looks[base + "YellowFilter"]["bw"]["weights"][2], w0[2])

    def test_slides_are_steeper_than_negatives(self):
        # reversal films carry more contrast than colour negatives on average
        def mean_gamma(ids):
            return sum(self.looks[i]["curve"]["gamma"] for i in ids) / len(ids)
        self.assertGreater(mean_gamma(POSITIVE_GRAIN), mean_gamma(NEGATIVE))


class GrainData(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.grain = load("lsn.gpa")

    def test_grain_films_formats_and_filters(self):
        # every grain film, format and filter of the catalogue has its entry
        films = self.grain["GrainFilms"]
        self.assertEqual(GRAIN_FILMS - set(films), set())
        self.assertIn("Original", films)
        self.assertEqual(set(self.grain["GrainFormats"]), {"24x36", "Medium", "Large", "Custom"})
        self.assertEqual(set(self.grain["ColorFilters"]), set(FILTERS))
        for gid, f in films.items():
            with self.subTest(film=gid):
                self.assertEqual(len(f["response"]), 9)
                self.assertGreater(f["size"], 0)
                self.assertTrue(0 <= f["roughness"] <= 1)
                if f["kind"] == "mono":
                    self.assertEqual(f["chroma"], 0)
        for fid in BW_GRAIN:
            self.assertEqual(films[fid]["kind"], "mono", fid)

    def test_faster_films_are_grainier(self):
        # a film's grain grows with its speed within a maker's range
        films = self.grain["GrainFilms"]
        for slow, fast in (("KodakTmax100", "KodakTMax3200"), ("IlfordDelta100", "IlfordDelta3200"),
                           ("KodakEktar100", "KodakPortra400"), ("FujiProvia100", "FujiProvia400XRXP")):
            self.assertLess(films[slow]["amount"], films[fast]["amount"])
            self.assertLessEqual(films[slow]["size"], films[fast]["size"])


class Packs(unittest.TestCase):
    def check_pack(self, index, table, folder, expected, mode=None):
        pack = load("Resources", index)[table]
        self.assertEqual(set(pack), set(expected))
        res = os.path.join(BIN_DIR, "Resources")
        self.assertTrue(os.path.isfile(os.path.join(res, folder, "Previews", "no-preview.png")))
        for eid, entry in pack.items():
            with self.subTest(entry=eid):
                self.assertEqual(entry["preview"], f"{folder}/Previews/{expected[eid]}")
                with Image.open(os.path.join(res, entry["file"])) as img:
                    self.assertEqual(img.size, (entry["width"], entry["height"]))
                    self.assertGreaterEqual(max(img.size), 1600)
                    if mode:
                        self.assertEqual(img.mode, mode)
                with Image.open(os.path.join(res, entry["preview"])) as pv:
                    self.assertLessEqual(max(pv.size), 256)
        return pack

    def test_textures(self):
        # each texture has its modulation image and its preview
        pack = self.check_pack("Textures.lua", "Textures", "Textures", TEXTURES)
        for entry in pack.values():
            self.assertGreater(entry["strength"], 0)

    def test_light_leaks(self):
        # each leak has its image and preview; white leaks are grey
        pack = self.check_pack("Defects.lua", "Defects", "Defects", LEAKS)
        for eid, entry in pack.items():
            self.assertEqual(entry["white"], eid.endswith("BW"))
            with Image.open(os.path.join(BIN_DIR, "Resources", entry["file"])) as img:
                self.assertEqual(img.mode, "L" if entry["white"] else "RGB")

    def test_light_leaks_are_soft_light(self):
        # a leak is soft light coming in at its edge, never a flat shape (statistics of asset_stats.py)
        pack = load("Resources", "Defects.lua")["Defects"]
        for eid, entry in pack.items():
            with self.subTest(leak=eid):
                grey = asset_stats.grey_of(os.path.join(BIN_DIR, "Resources", entry["file"]), "leak")
                stats = asset_stats.stats(grey, "leak")
                self.assertLess(stats["plateau"], 0.35)
                self.assertGreater(stats["levels"], 100)

    def test_frames(self):
        # each frame has an RGBA image with a see-through window
        pack = self.check_pack("Frames.lua", "Frames", "Framing", FRAMES, mode="RGBA")
        for fid, entry in pack.items():
            with self.subTest(frame=fid):
                left, top, right, bottom = entry["slice"]
                self.assertLess(left + right, entry["width"])
                self.assertLess(top + bottom, entry["height"])
                self.assertIn(entry["edges"], ("stretch", "tile"))
                with Image.open(os.path.join(BIN_DIR, "Resources", entry["file"])) as img:
                    alpha = img.getchannel("A")
                    cx, cy = (left + entry["width"] - right) // 2, (top + entry["height"] - bottom) // 2
                    self.assertEqual(alpha.getpixel((cx, cy)), 0)
        self.assertFalse(pack["23"]["canBeOutside"])
        self.assertTrue(pack["1"]["canBeOutside"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=1)
