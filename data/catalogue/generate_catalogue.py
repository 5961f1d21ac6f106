#!/usr/bin/env python3
"""Builds the built-in film and preset catalogue from the readable sources.

Inputs (all beside this script):
  lists.toml        the product's film renderings, designer and historical rows
  parameters.toml   the parameters a preset may carry and how each is written
  presets/*.toml    the looks: base presets, film looks, designer, Time Machine
                    and our own presets

Outputs:
  default.xml          the catalogue, a Presets root with one Preset per entry
  presetNames_en.ts    the English names of the catalogue, as a Qt translation
                       file of the context "QObject" (sources are the ids or the
                       lists' translation sources)

Usage: generate_catalogue.py --out-xml FILE --out-ts FILE [--source-dir DIR]
Exits with status 1 and a message on bad source data.
"""

import argparse
import datetime
import pathlib
import sys
import tomllib
import xml.etree.ElementTree as ET

LANGUAGES = ("en", "fr", "de", "ja", "zh_CN")

# A group switch is written on whenever one of its member keys is present.
GROUP_SWITCHES = {
    "ColorRenderingActive": ("ColorRenderingType",),
    "GrainActive": ("GrainType",),
    "ToningActive": ("HighlightToningStyle", "LowlightToningStyle"),
    "ColorFilterActive": ("ColorModeFilter",),
    "TexturingActive": ("TextureID",),
    "EdgeTexturingActive": ("EdgeTextureID",),
    "FramingActive": ("FrameID",),
    "ArtisticVignettingActive": ("ArtisticVignettingCornerAttenuation",),
    "VignettedBlurActive": ("VignettedBlurRadius",),
    "ToneCurveActive": ("ToneCurveMasterPoints", "ToneCurveRedPoints", "ToneCurveGreenPoints",
                        "ToneCurveBluePoints"),
    "ChannelMixerActive": ("ChannelMixerRed", "ChannelMixerYellow", "ChannelMixerGreen",
                           "ChannelMixerCyan", "ChannelMixerBlue", "ChannelMixerMagenta"),
    "ExposureActive": ("ExposureBias",),
    "SelectiveTonalControlActive": ("LightingV3Highlights", "LightingV3MidTones",
                                    "LightingV3Shadows", "LightingV3BlackPoint"),
    "ContrastControlGroupActive": ("ColorModeContrast", "LightingV2LocalContrastAmount"),
    "ContrastEnhancementActive": ("ContrastEnhancementGlobalIntensity",
                                  "ContrastEnhancementHighlightIntensity",
                                  "ContrastEnhancementMidlightIntensity",
                                  "ContrastEnhancementLowlightIntensity"),
}


class SourceError(Exception):
    pass


def load(path):
    try:
        with open(path, "rb") as f:
            return tomllib.load(f)
    except (OSError, tomllib.TOMLDecodeError) as e:
        raise SourceError(f"{path}: {e}") from e


def date_ms(value):
    """Milliseconds since 1970-01-01 UTC of a TOML date (noon UTC) or datetime."""
    if isinstance(value, datetime.datetime):
        moment = value if value.tzinfo else value.replace(tzinfo=datetime.timezone.utc)
    elif isinstance(value, datetime.date):
        moment = datetime.datetime(value.year, value.month, value.day, 12,
                                   tzinfo=datetime.timezone.utc)
    else:
        raise SourceError(f"not a date: {value!r}")
    return str(int(moment.timestamp() * 1000))


def number_text(value):
    # At most six significant digits, as the program writes doubles.
    return f"{value:.6g}"


def value_text(key, value, rule):
    kind = rule["type"]
    if kind == "bool":
        if not isinstance(value, bool):
            raise SourceError(f"{key}: expected true or false, got {value!r}")
        return "true" if value else "false"
    if kind == "int":
        if isinstance(value, bool) or not isinstance(value, int):
            raise SourceError(f"{key}: expected an integer, got {value!r}")
        return str(value)
    if kind == "double":
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            raise SourceError(f"{key}: expected a number, got {value!r}")
        text = number_text(float(value))
        # A double keeps its decimal point so that it reads back as a double.
        if "." not in text and "e" not in text:
            text += ".0"
        return text
    if kind == "points":
        if (not isinstance(value, list) or len(value) < 4 or len(value) % 2
                or not all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in value)):
            raise SourceError(f"{key}: expected a list of x, y pairs, got {value!r}")
        return "value = {" + ", ".join(number_text(float(v)) for v in value) + "}"
    if kind == "string":
        if not isinstance(value, str):
            raise SourceError(f"{key}: expected a text, got {value!r}")
        return value
    raise SourceError(f"{key}: unknown parameter type {kind!r}")


class Catalogue:
    def __init__(self, source_dir):
        self.dir = pathlib.Path(source_dir)
        self.lists = load(self.dir / "lists.toml")
        self.keys = load(self.dir / "parameters.toml")["keys"]
        self.entries = []       # dicts: id, name, attrs?, tags, params, base
        self.ids = set()
        self.translations = {}  # source -> English text, in first-seen order
        self.grain_films = {row["id"] for name in ("positive", "negative", "blackAndWhite")
                            for row in self.lists[name] if row.get("grain")}

    # -- building -----------------------------------------------------------------

    def add(self, pid, name, sections, params, *, date=None, bw=False, film=False,
            base=False, source=None):
        if pid in self.ids:
            raise SourceError(f"preset id {pid!r} appears twice")
        if not pid or not isinstance(pid, str):
            raise SourceError(f"bad preset id {pid!r}")
        for key in params:
            if key not in self.keys:
                raise SourceError(f"{pid}: unknown parameter {key!r}")
        params = dict(params)
        params["PresetType"] = "BWPreset" if bw else "ColorPreset"
        if bw:
            params["BlackAndWhiteActive"] = True
        elif not base:
            params.setdefault("BlackAndWhiteActive", False)
        for switch, members in GROUP_SWITCHES.items():
            if any(m in params for m in members) and not base:
                params.setdefault(switch, True)
        self.ids.add(pid)
        entry = {"id": pid, "name": name, "params": params, "base": base}
        if not base:
            if date is None:
                raise SourceError(f"{pid}: no date")
            entry["date"] = date_ms(date)
            entry["tags"] = self.tags(sections, params, bw, film)
            self.translate(source or pid, name)
        self.entries.append(entry)

    def tags(self, sections, params, bw, film):
        tags = list(sections)
        if film:
            tags.append("Film")
        tags.append("B&W" if bw else "Color")
        if params.get("HighlightToningStyle") or params.get("LowlightToningStyle"):
            tags.append("Toned")
        if params.get("ArtisticVignettingCornerAttenuation", 0) or params.get("VignettedBlurRadius", 0):
            tags.append("Vignette")
        if params.get("FrameID"):
            tags.append("Frame")
        if params.get("GrainType"):
            tags.append("Grain")
        return tags

    def translate(self, source, english):
        known = self.translations.get(source)
        if known is not None and known != english:
            raise SourceError(f"translation source {source!r} has two English texts: "
                              f"{known!r} and {english!r}")
        self.translations[source] = english

    # -- the sources ------------------------------------------------------------------

    def build(self):
        base = load(self.dir / "presets" / "base.toml")
        for row in base["preset"]:
            self.add(row["id"], row["id"], [], row.get("params", {}), base=True)

        films = load(self.dir / "presets" / "films.toml")
        looks = films.get("look", {})
        known = {row["id"] for name in ("digital", "cinematic", "positive", "negative", "blackAndWhite")
                 for row in self.lists[name]}
        for pid in looks:
            if pid not in known:
                raise SourceError(f"films.toml: look for unknown film {pid!r}")
        # The digital renderings that also stand in the slide list appear in both sections.
        positive_ids = {row["id"] for row in self.lists["positive"]}
        for family in ("digital", "cinematic", "positive", "negative", "blackAndWhite"):
            setup = films["family"][family]
            for row in self.lists[family]:
                pid = row["id"]
                if pid in self.ids:
                    continue
                bw = family == "blackAndWhite" or row.get("bw", False)
                sections = list(setup["sections"])
                if family == "blackAndWhite" and row.get("reversal"):
                    sections = ["Slide"]
                if family == "blackAndWhite" and row.get("digital"):
                    sections = ["Digital"]
                if family == "digital" and pid in positive_ids:
                    sections.append("Slide")
                params = dict(setup.get("params", {}))
                params["ColorRenderingType"] = pid
                if pid in self.grain_films:
                    params["GrainType"] = pid
                    params.update(setup.get("grain", {}))
                params.update(looks.get(pid, {}))
                # Digital renderings listed among the black-and-white films keep the
                # digital family's date and are no film stock.
                digital = row.get("digital", False)
                film = setup.get("film", True) and not digital
                date = films["family"]["digital"]["date"] if digital else setup["date"]
                self.add(pid, row["en"], sections, params, date=date, bw=bw,
                         film=film, source=row.get("source"))

        designer = load(self.dir / "presets" / "designer.toml")
        dlooks = designer["look"]
        for row in self.lists["designer"]:
            look = dict(dlooks.get(row["id"]) or {})
            if not look:
                raise SourceError(f"designer.toml: no look for {row['id']!r}")
            bw = look.pop("bw", False)
            self.add(row["id"], row["en"], ["Designer"], look, date=designer["date"], bw=bw,
                     source=row.get("source"))
        for pid in dlooks:
            if pid not in {row["id"] for row in self.lists["designer"]}:
                raise SourceError(f"designer.toml: look for unknown designer preset {pid!r}")

        machine = load(self.dir / "presets" / "timemachine.toml")
        rows, presets = self.lists["historical"], machine["preset"]
        if len(rows) != len(presets):
            raise SourceError(f"timemachine.toml: {len(presets)} presets for {len(rows)} rows")
        for row, preset in zip(rows, presets):
            pid = preset["id"]
            if "title" in row and pid != row["title"]:
                raise SourceError(f"timemachine.toml: {pid!r} stands where {row['title']!r} belongs")
            if "year" in row and not pid.startswith(f"{row['year']} - "):
                raise SourceError(f"timemachine.toml: {pid!r} stands where a title of "
                                  f"{row['year']} belongs")
            params = dict(preset["params"])
            self.add(pid, row.get("en", pid), ["TimeMachine"], params, date=machine["date"],
                     bw=preset.get("bw", False), source=preset.get("source"))

        own = load(self.dir / "presets" / "own.toml")
        for preset in own["preset"]:
            self.add(preset["id"], preset["name"], preset.get("sections", ["Designer"]),
                     preset["params"], date=preset.get("date", own["date"]),
                     bw=preset.get("bw", False))

    # -- writing ----------------------------------------------------------------------

    def ordered_keys(self, params):
        order = ["PresetType"] + [k for k in self.keys if k != "PresetType"]
        return [k for k in order if k in params]

    def xml(self):
        root = ET.Element("Presets")
        for entry in self.entries:
            attrs = {"id": entry["id"]}
            if not entry["base"]:
                attrs["name"] = entry["name"]
                attrs["type"] = "Buildin"
                for lang in LANGUAGES:
                    attrs[f"name_{lang}"] = entry["name"]
                attrs["expert"] = "false"
                attrs["version"] = "6"
                attrs["date"] = entry["date"]
            preset = ET.SubElement(root, "Preset", attrs)
            if not entry["base"]:
                tags = ET.SubElement(preset, "Tags")
                for tag in entry["tags"]:
                    ET.SubElement(tags, "Tag", {"name": tag})
            for key in self.ordered_keys(entry["params"]):
                text = value_text(key, entry["params"][key], self.keys[key])
                if text:
                    ET.SubElement(preset, "Param", {"name": key, "value": text})
        ET.indent(root, space=" ")
        return '<?xml version="1.0" encoding="UTF-8"?>\n' + ET.tostring(root, encoding="unicode") + "\n"

    def ts(self):
        return translation_file(self.translations)


def translation_file(translations):
    """A Qt translation file of the context "QObject" from {source: English text}."""
    root = ET.Element("TS", {"version": "2.1", "language": "en_US"})
    context = ET.SubElement(root, "context")
    ET.SubElement(context, "name").text = "QObject"
    for source, english in translations.items():
        message = ET.SubElement(context, "message")
        ET.SubElement(message, "source").text = source
        ET.SubElement(message, "translation").text = english
    ET.indent(root, space="    ")
    return ('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n'
            + ET.tostring(root, encoding="unicode") + "\n")


def write_atomically(path, text):
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    tmp = path.with_name(path.name + ".tmp")
    tmp.write_text(text, encoding="utf-8")
    tmp.replace(path)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir", default=pathlib.Path(__file__).resolve().parent)
    parser.add_argument("--out-xml", required=True)
    parser.add_argument("--out-ts", required=True)
    args = parser.parse_args(argv)
    try:
        catalogue = Catalogue(args.source_dir)
        catalogue.build()
        xml_text, ts_text = catalogue.xml(), catalogue.ts()
    except SourceError as e:
        print(f"generate_catalogue: {e}", file=sys.stderr)
        return 1
    except KeyError as e:
        print(f"generate_catalogue: a source entry lacks {e}", file=sys.stderr)
        return 1
    write_atomically(args.out_xml, xml_text)
    write_atomically(args.out_ts, ts_text)
    films = sum(1 for e in catalogue.entries if not e["base"])
    print(f"generate_catalogue: {films} presets and {len(catalogue.entries) - films} base presets")
    return 0


if __name__ == "__main__":
    sys.exit(main())
