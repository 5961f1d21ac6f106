#!/usr/bin/env python3
"""Checks the generated preset catalogue and its English names.

The paths come from the environment (set by CTest):
  QOV_CATALOGUE_XML      the generated default.xml
  QOV_CATALOGUE_TS       the generated presetNames_en.ts
  QOV_CATALOGUE_SOURCES  the folder of the catalogue sources (lists.toml, parameters.toml)
"""

import copy
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import tomllib
import unittest
import xml.etree.ElementTree as ET

BASE_IDS = ["default", "autoCorrection", "noCorrection"]
FILM_TAGS = ["Favorite", "Film", "Designer", "Custom", "Color", "B&W", "Negative", "Slide",
             "Digital", "Cinematic", "Toned", "Vignette", "Frame", "Grain", "TimeMachine"]
SECTION_TAGS = {"Negative", "Slide", "Designer", "Digital", "Cinematic", "TimeMachine"}
LANGUAGES = ["en", "fr", "de", "ja", "zh_CN"]
NUMBER = re.compile(r"^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$")

# Which film-strip section each list puts its presets in.
LIST_SECTIONS = {"digital": "Digital", "cinematic": "Cinematic", "positive": "Slide",
                 "negative": "Negative", "designer": "Designer", "historical": "TimeMachine"}


def load_toml(path):
    with open(path, "rb") as f:
        return tomllib.load(f)


class Vocabulary:
    """What the catalogue may contain, from the sources' lists and parameter table."""

    def __init__(self, source_dir):
        source_dir = pathlib.Path(source_dir)
        self.lists = load_toml(source_dir / "lists.toml")
        table = load_toml(source_dir / "parameters.toml")
        self.keys, values = table["keys"], table["values"]
        films = ("digital", "cinematic", "positive", "negative", "blackAndWhite")
        values = dict(values)
        values["renderings"] = values["renderings"] + [r["id"] for f in films for r in self.lists[f]]
        values["grainTypes"] = values["grainTypes"] + [
            r["id"] for f in ("positive", "negative", "blackAndWhite") for r in self.lists[f] if r.get("grain")]
        self.values = values

    def allowed(self, rule):
        allowed = rule.get("values")
        return self.values[allowed] if isinstance(allowed, str) else allowed


def check_value(vocab, key, text):
    """The problem with one parameter text, or None."""
    rule = vocab.keys.get(key)
    if rule is None:
        return f"unknown parameter {key}"
    kind = rule["type"]
    if kind == "bool":
        return None if text in ("true", "false") else f"{key}={text!r} is not a boolean"
    if kind == "string":
        # A text holding "true"/"false"/"value" would be read as something else.
        if re.search("true|false", text, re.I) or "value" in text:
            return f"{key}={text!r} would not read back as a text"
        allowed = vocab.allowed(rule)
        return None if allowed is None or text in allowed else f"{key}={text!r} is not an allowed value"
    if kind == "points":
        m = re.fullmatch(r"value = \{(.*)\}", text)
        if not m:
            return f"{key}={text!r} is not a point list"
        try:
            nums = [float(v) for v in m.group(1).split(",")]
        except ValueError:
            return f"{key}={text!r} holds something that is not a number"
        if len(nums) < 4 or len(nums) % 2:
            return f"{key}={text!r} does not hold x, y pairs"
        xs, ys = nums[0::2], nums[1::2]
        if xs[0] != 0 or xs[-1] != 1 or any(b <= a for a, b in zip(xs, xs[1:])):
            return f"{key}={text!r}: x must rise from 0 to 1"
        if any(not 0 <= v <= 1 for v in ys):
            return f"{key}={text!r}: y outside 0..1"
        return None
    if not NUMBER.match(text):
        return f"{key}={text!r} is not a number"
    if kind == "int" and ("." in text or "e" in text.lower()):
        return f"{key}={text!r} is not an integer"
    if kind == "double" and "." not in text:
        return f"{key}={text!r} would read back as an integer"
    value = float(text)
    if "values" in rule:
        return None if value in rule["values"] else f"{key}={text!r} is not an allowed value"
    if not rule["min"] <= value <= rule["max"]:
        return f"{key}={text!r} outside {rule['min']}..{rule['max']}"
    return None


def check_catalogue(root, vocab):
    """Every problem of a parsed catalogue (an ElementTree root), as texts."""
    errors = []
    if root.tag != "Presets":
        errors.append(f"root element is {root.tag}, not Presets")
    presets = list(root)
    seen, param_sets = {}, {}
    for index, preset in enumerate(presets):
        if preset.tag != "Preset":
            errors.append(f"element {preset.tag} under Presets")
            continue
        pid = preset.get("id")
        where = f"preset {pid!r}"
        if not pid:
            errors.append(f"preset #{index} has no id")
            continue
        if pid in seen:
            errors.append(f"{where} appears twice")
        seen[pid] = preset
        base = pid in BASE_IDS
        children = list(preset)
        tags_elements = [c for c in children if c.tag == "Tags"]
        for child in children:
            if child.tag not in ("Tags", "Param"):
                errors.append(f"{where}: unexpected element {child.tag}")
        params = {}
        for p in (c for c in children if c.tag == "Param"):
            name, value = p.get("name"), p.get("value")
            if not name or not value:
                errors.append(f"{where}: Param without name or value")
                continue
            if name in params:
                errors.append(f"{where}: parameter {name} twice")
            params[name] = value
            problem = check_value(vocab, name, value)
            if problem:
                errors.append(f"{where}: {problem}")
        if params.get("PresetType") not in ("ColorPreset", "BWPreset"):
            errors.append(f"{where}: no valid PresetType")
        if base:
            if set(preset.attrib) != {"id"} or tags_elements:
                errors.append(f"{where}: a base preset carries only an id and parameters")
            if index != BASE_IDS.index(pid):
                errors.append(f"{where}: base presets come first, in their order")
            continue
        expected = {"id", "name", "type", "expert", "version", "date"} | {f"name_{l}" for l in LANGUAGES}
        if set(preset.attrib) != expected:
            errors.append(f"{where}: attributes {sorted(preset.attrib)}")
        if preset.get("type") != "Buildin" or preset.get("expert") not in ("true", "false") \
                or preset.get("version") != "6" or not (preset.get("date") or "").isdigit():
            errors.append(f"{where}: bad type, expert, version or date")
        if any(not preset.get(f"name_{l}") for l in LANGUAGES) or not preset.get("name"):
            errors.append(f"{where}: empty name")
        if len(tags_elements) != 1 or (children and children[0].tag != "Tags"):
            errors.append(f"{where}: needs one Tags element before its parameters")
            continue
        tags = [t.get("name") for t in tags_elements[0]]
        errors += [f"{where}: tag {t!r} outside the vocabulary" for t in tags if t not in FILM_TAGS]
        if not SECTION_TAGS & set(tags):
            errors.append(f"{where}: in no film-strip section")
        bw = params.get("PresetType") == "BWPreset"
        if ("B&W" in tags) != bw or ("Color" in tags) == bw:
            errors.append(f"{where}: colour tag disagrees with PresetType")
        if params.get("BlackAndWhiteActive") != ("true" if bw else "false"):
            errors.append(f"{where}: BlackAndWhiteActive disagrees with PresetType")
        effects = {"Grain": bool(params.get("GrainType")), "Frame": bool(params.get("FrameID")),
                   "Toned": bool(params.get("HighlightToningStyle") or params.get("LowlightToningStyle")),
                   "Vignette": params.get("ArtisticVignettingCornerAttenuation", "0") != "0"
                   or params.get("VignettedBlurRadius", "0") != "0"}
        for tag, present in effects.items():
            if (tag in tags) != present:
                errors.append(f"{where}: tag {tag} disagrees with the parameters")
        key = tuple(sorted(params.items()))
        if key in param_sets:
            errors.append(f"{where} has the same parameters as {param_sets[key]!r}")
        param_sets[key] = pid
    for pid in BASE_IDS:
        if pid not in seen:
            errors.append(f"base preset {pid!r} missing")
    errors += check_lists(presets, seen, vocab)
    return errors


def check_lists(presets, seen, vocab):
    """Every id of the product's lists is present once, in its section and order."""
    errors = []
    position = {p.get("id"): i for i, p in enumerate(presets)}

    def tags_of(pid):
        return [t.get("name") for t in seen[pid].iter("Tag")]

    earlier = set()
    for name in ("digital", "cinematic", "positive", "negative", "blackAndWhite", "designer"):
        rows = vocab.lists[name]
        previous = -1
        for row in rows:
            pid = row["id"]
            if pid not in seen:
                errors.append(f"{name}: {pid!r} missing")
                continue
            section = LIST_SECTIONS.get(name)
            if section and section not in tags_of(pid):
                errors.append(f"{name}: {pid!r} is not in section {section}")
            if name == "blackAndWhite" and seen[pid].find("Param[@name='PresetType']").get("value") != "BWPreset":
                errors.append(f"{name}: {pid!r} is not a black-and-white preset")
            if pid in earlier:
                continue
            if position[pid] < previous:
                errors.append(f"{name}: {pid!r} out of order")
            previous = position[pid]
        earlier |= {row["id"] for row in rows}
    machine = [p for p in presets if "TimeMachine" in [t.get("name") for t in p.iter("Tag")]]
    rows = vocab.lists["historical"]
    if len(machine) != len(rows):
        errors.append(f"historical: {len(machine)} presets for {len(rows)} rows")
    for row, preset in zip(rows, machine):
        pid = preset.get("id")
        if "title" in row and pid != row["title"]:
            errors.append(f"historical: {pid!r} where {row['title']!r} belongs")
        if "year" in row and not re.fullmatch(rf"{row['year']} - \S.*", pid):
            errors.append(f"historical: {pid!r} where a title of {row['year']} belongs")
    return errors


class CatalogueTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xml_path = os.environ["QOV_CATALOGUE_XML"]
        cls.ts_path = os.environ["QOV_CATALOGUE_TS"]
        cls.sources = os.environ["QOV_CATALOGUE_SOURCES"]
        cls.vocab = Vocabulary(cls.sources)
        cls.root = ET.parse(cls.xml_path).getroot()

    def test_catalogue_is_valid(self):
        # The generated catalogue breaks none of the format, list, range and uniqueness rules.
        errors = check_catalogue(self.root, self.vocab)
        self.assertEqual(errors, [], "\n".join(errors[:40]))

    def test_catalogue_size_and_prologue(self):
        # About 280 films and presets, and no document type declaration.
        films = [p for p in self.root if p.get("type") == "Buildin"]
        self.assertTrue(270 <= len(films) <= 300, len(films))
        text = pathlib.Path(self.xml_path).read_text(encoding="utf-8")
        self.assertNotIn("<!DOCTYPE", text)

    def test_checker_catches_faults(self):
        # Each kind of broken catalogue is reported, so a valid result means something.
        def mutate(fn):
            root = copy.deepcopy(self.root)
            fn(root)
            return check_catalogue(root, self.vocab)

        def renamed(preset, pid):
            twin = copy.deepcopy(preset)
            twin.set("id", pid)
            return twin

        def param(root, pid, name):
            return root.find(f"Preset[@id='{pid}']/Param[@name='{name}']")

        cases = {
            "outside": lambda r: param(r, "KodakTriX400", "GrainIntensity").set("value", "250"),
            "not an integer": lambda r: param(r, "KodakTriX400", "GrainIntensity").set("value", "25.5"),
            "not an allowed value": lambda r: param(r, "KodakTriX400", "ColorRenderingType").set("value", "Kodak"),
            "unknown parameter": lambda r: r.find("Preset[@id='Sepia']").append(
                ET.Element("Param", {"name": "GrainAmount", "value": "3"})),
            "appears twice": lambda r: r.append(copy.deepcopy(r.find("Preset[@id='Sepia']"))),
            "'FujiVelvia50' missing": lambda r: r.remove(r.find("Preset[@id='FujiVelvia50']")),
            "same parameters": lambda r: r.append(renamed(r.find("Preset[@id='FujiVelvia50']"), "Twin")),
            "colour tag disagrees": lambda r: param(r, "Sepia", "PresetType").set("value", "ColorPreset"),
            "tag Frame disagrees": lambda r: r.find("Preset[@id='Polaroid664']").remove(
                param(r, "Polaroid664", "FrameID")),
            "x must rise": lambda r: param(r, "Nostalgia", "ToneCurveMasterPoints").set(
                "value", "value = {0, 0.08, 0.6, 0.5, 0.5, 0.6, 1, 0.93}"),
            "base presets come first": lambda r: (r.remove(b := r.find("Preset[@id='noCorrection']")),
                                                  r.append(b)),
            "out of order": lambda r: (r.remove(v := r.find("Preset[@id='FujiVelvia50']")),
                                       r.insert(list(r).index(r.find("Preset[@id='FujiAstia100']")), v)),
            "where '1910 - NYC' belongs": lambda r: r.find("Preset[@id='1910 - NYC']").set("id", "1910 - LA"),
        }
        for expected, fn in cases.items():
            with self.subTest(expected):
                errors = mutate(fn)
                self.assertTrue(any(expected in e for e in errors), errors[:5])

    def test_translation_file(self):
        # Every list source and every preset id is translated into the English name the catalogue shows.
        root = ET.parse(self.ts_path).getroot()
        self.assertEqual(root.tag, "TS")
        contexts = root.findall("context")
        self.assertEqual([c.findtext("name") for c in contexts], ["QObject"])
        messages = {}
        for m in contexts[0].findall("message"):
            source = m.findtext("source")
            self.assertNotIn(source, messages, "a source appears twice")
            messages[source] = m.findtext("translation")
        for name, rows in self.vocab.lists.items():
            for row in rows:
                if name == "historical":
                    continue
                with self.subTest(row=row["id"]):
                    self.assertEqual(messages.get(row.get("source", row["id"])), row["en"])
        self.assertEqual(messages.get("1995 - Fuji Astia HS"), "1995 - Fujifilm Astia HS")
        for preset in self.root:
            if preset.get("type") == "Buildin":
                self.assertIn(preset.get("name_en"), messages.values(), preset.get("id"))


class GeneratorTest(unittest.TestCase):
    """The generator refuses bad source data with a message instead of writing a catalogue."""

    def run_generator(self, edit):
        sources = pathlib.Path(os.environ["QOV_CATALOGUE_SOURCES"])
        with tempfile.TemporaryDirectory() as tmp:
            copy_dir = pathlib.Path(tmp) / "src"
            shutil.copytree(sources, copy_dir, ignore=shutil.ignore_patterns("*.py", "*.md", "*.txt"))
            edit(copy_dir)
            out = pathlib.Path(tmp) / "out"
            result = subprocess.run(
                [sys.executable, str(sources / "generate_catalogue.py"), "--source-dir", str(copy_dir),
                 "--out-xml", str(out / "default.xml"), "--out-ts", str(out / "names.ts")],
                capture_output=True, text=True)
            return result, (out / "default.xml").exists()

    def test_bad_sources_are_refused(self):
        # Unknown keys, looks for unknown films, misplaced historical titles and broken TOML fail the build.
        def append(name, text):
            def edit(d):
                with (d / "presets" / name).open("a", encoding="utf-8") as f:
                    f.write(text)
            return edit

        def replace(name, old, new):
            def edit(d):
                path = d / "presets" / name
                path.write_text(path.read_text(encoding="utf-8").replace(old, new, 1), encoding="utf-8")
            return edit

        cases = {
            "unknown parameter": append("films.toml", 'FujiSuperia200 = { GrainAmount = 3 }\n'),
            "unknown film": append("films.toml", 'KodakGold200 = { GrainIntensity = 3 }\n'),
            "belongs": replace("timemachine.toml", 'id = "1910 - NYC"', 'id = "1910 - LA"'),
            "appears twice": replace("own.toml", 'id = "Matte"', 'id = "Sepia"'),
            "Expected": append("own.toml", "[[preset]\n"),
            "lacks 'params'": append("own.toml", '[[preset]]\nid = "Lonely"\nname = "Lonely"\n'),
        }
        for message, edit in cases.items():
            with self.subTest(message):
                result, written = self.run_generator(edit)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertFalse(written)


if __name__ == "__main__":
    unittest.main()
