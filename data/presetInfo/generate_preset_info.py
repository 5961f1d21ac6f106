#!/usr/bin/env python3
"""Writes the preset information file from readable sources.

Inputs: descriptions.toml (beside this script) and ../catalogue/lists.toml.
Output: --out FILE, the XML the preset information store reads: one "preset"
element per film rendering and base preset, with title_<lang> and
description_<lang> children (descriptions as Base64 of UTF-8 HTML). Only the
English texts are written; the other languages are empty and fall back to
English.
"""

import argparse
import base64
import html
import pathlib
import re
import sys
import tomllib
import xml.etree.ElementTree as ET

LANGUAGES = ("en", "fr", "ja", "de", "zh_CN")
MAKERS = ("Fujifilm", "Kodak", "Agfa", "Ilford", "Polaroid", "Impossible", "Lomography", "LomoChrome", "Adox",
          "Foma", "Rollei", "Bergger", "Cinestill")
INSTANT = ("Polaroid", "Impossible", "Instax", "FP 100C")


def load(path):
    with open(path, "rb") as f:
        return tomllib.load(f)


def maker_of(name):
    for maker in MAKERS:
        if maker in name:
            return "Lomography" if maker == "LomoChrome" else maker
    return ""


def kind_of(family, row):
    name = row["en"]
    if family == "digital":
        return "digitalBW" if row.get("bw") else "digital"
    if family == "cinematic":
        return "cinematic"
    if "Cross processed" in name:
        return "crossProcessed"
    if "Infrared" in name or row["id"] in ("RolleiIR400",):
        return "infrared"
    if family == "positive":
        return "instant" if any(word in name for word in INSTANT) else "positive"
    if family == "negative":
        return "negative"
    if row.get("digital") or row["id"].startswith("Digital"):
        return "digitalBW"
    return "blackAndWhiteReversal" if row.get("reversal") else "blackAndWhite"


def speed_of(name):
    numbers = [int(n) for n in re.findall(r"\b(\d{2,4})\b", name) if 6 <= int(n) <= 3200 and int(n) < 1900]
    return numbers[-1] if numbers else None


def description(texts, family, row):
    kind = texts["kinds"][kind_of(family, row)]
    maker = maker_of(row["en"])
    lines = []
    if maker:
        lines.append(f"<b>Creator:</b> {html.escape(maker)}<br/>")
    lines.append(f"<b>Type:</b> {html.escape(kind['type'])}<br/>")
    paragraph = [kind["text"]]
    speed = speed_of(row["en"]) if family in ("positive", "negative", "blackAndWhite") else None
    if speed:
        paragraph.append(texts["speed"]["slow" if speed <= 100 else "medium" if speed <= 400 else "fast"])
    if row.get("grain"):
        paragraph.append(texts["grain"]["own"])
    note = texts["notes"].get(row["id"])
    if note:
        paragraph.append(note)
    return "".join(lines) + "<p>" + html.escape(" ".join(paragraph)) + "</p>"


def preset_element(root, pid, name, title, html_text):
    preset = ET.SubElement(root, "preset", {"id": pid, "name": name})
    for lang in LANGUAGES:
        ET.SubElement(preset, f"title_{lang}").text = title if lang == "en" else ""
    for lang in LANGUAGES:
        encoded = base64.b64encode(html_text.encode("utf-8")).decode("ascii") if lang == "en" else ""
        ET.SubElement(preset, f"description_{lang}").text = encoded


def build(source_dir, lists_path):
    texts = load(source_dir / "descriptions.toml")
    lists = load(lists_path)
    root = ET.Element("presets")
    for pid, base in texts["base"].items():
        preset_element(root, pid, "", base["title"], base["description"])
    seen = set()
    for family in ("digital", "cinematic", "positive", "negative", "blackAndWhite"):
        for row in lists[family]:
            if row["id"] in seen:
                continue
            seen.add(row["id"])
            preset_element(root, row["id"], row["en"], row["en"].strip(), description(texts, family, row))
    unknown = set(texts["notes"]) - seen
    if unknown:
        raise KeyError(f"notes for unknown films: {sorted(unknown)}")
    ET.indent(root, space=" ")
    return ET.tostring(root, encoding="unicode") + "\n"


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir", default=pathlib.Path(__file__).resolve().parent, type=pathlib.Path)
    parser.add_argument("--lists", required=True, type=pathlib.Path)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    args = parser.parse_args(argv)
    try:
        text = build(args.source_dir, args.lists)
    except (OSError, KeyError, tomllib.TOMLDecodeError) as e:
        print(f"generate_preset_info: {e}", file=sys.stderr)
        return 1
    args.out.parent.mkdir(parents=True, exist_ok=True)
    if not args.out.exists() or args.out.read_text(encoding="utf-8") != text:
        args.out.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
