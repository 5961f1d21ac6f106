#!/usr/bin/env python3
"""Writes the time machine's decades file from decades.toml.

  generate_decades.py --source-dir DIR --catalogue-dir DIR --out-xml FILE [--out-pictures FILE]

A decade's films are the catalogue's historical presets whose title starts
with one of the decade's years, then the films decades.toml lists for it.
Every film must be a preset of the built-in catalogue, and every film of an
event one of its decade's films. Titles and descriptions are written for each
interface language, in English until translations exist. Pictures are named
by the event's number; --out-pictures writes one line per event:
"<picture name>\t<test photo>\t<film>" for the picture renderer.
Python 3.11, standard library only.
"""

import argparse
import re
import sys
import tomllib
import xml.etree.ElementTree as ET
from pathlib import Path

LANGUAGES = ["en", "de", "fr", "ja", "zh_CN"]

# Credit line of each test photo a picture is rendered from (origin and
# licence, tests/data/README.md), at most 69 characters.
CREDITS = {
    "canon_eos_6d_adobergb_small.jpg": "Photo: PhotoPrism example image (AGPL-3.0 repository)",
    "olympus_c7070wz_rgb8.tif": "Photo: libtiff test image, libtiff licence",
    "nasa_portrait_flag.tif": "Photo: NASA, public domain",
}


class SourceError(Exception):
    pass


def catalogue_ids(catalogue_dir: Path) -> tuple[set[str], list[str]]:
    """Ids of every built-in preset, and the historical ones in order."""
    lists = tomllib.loads((catalogue_dir / "lists.toml").read_text(encoding="utf-8"))
    ids: set[str] = set()
    for name, rows in lists.items():
        if isinstance(rows, list):
            ids.update(row["id"] for row in rows if isinstance(row, dict) and "id" in row)
    machine = tomllib.loads((catalogue_dir / "presets" / "timemachine.toml").read_text(encoding="utf-8"))
    historical = [preset["id"] for preset in machine["preset"]]
    ids.update(historical)
    for extra in ("designer.toml", "own.toml"):
        path = catalogue_dir / "presets" / extra
        if path.exists():
            for preset in tomllib.loads(path.read_text(encoding="utf-8")).get("preset", []):
                ids.add(preset["id"])
    return ids, historical


def decade_start(name: str) -> int:
    match = re.fullmatch(r"(\d{3})0's", name)
    if not match:
        raise SourceError(f"decade name {name!r} is not of the form 1920's")
    return int(match.group(1)) * 10


def build(source_dir: Path, catalogue_dir: Path) -> tuple[ET.Element, list[tuple[str, str, str]]]:
    source = tomllib.loads((source_dir / "decades.toml").read_text(encoding="utf-8"))
    known, historical = catalogue_ids(catalogue_dir)
    root = ET.Element("decades")
    pictures = []
    event_number = 0
    for decade_number, decade in enumerate(source["decade"], start=1):
        start = decade_start(decade["name"])
        years = range(start, start + 10)
        films = [pid for pid in historical if int(pid[:4]) in years]
        films += [film for film in decade.get("films", []) if film not in films]
        for film in films:
            if film not in known:
                raise SourceError(f"{decade['name']}: {film!r} is no preset of the built-in catalogue")
        if not films:
            raise SourceError(f"{decade['name']}: no films")
        events = decade.get("event", [])
        if not events:
            raise SourceError(f"{decade['name']}: no events")

        element = ET.SubElement(root, "decade", {"id": str(decade_number), "name": decade["name"]})
        for language in LANGUAGES[1:]:
            if f"name_{language}" in decade:
                element.set(f"name_{language}", decade[f"name_{language}"])
        film_list = ET.SubElement(element, "decade_films")
        for film in films:
            ET.SubElement(film_list, "film", {"name": film})
        event_list = ET.SubElement(element, "events")
        for event in events:
            event_number += 1
            for film in event["films"]:
                if film not in films:
                    raise SourceError(f"{event['title']!r}: {film!r} is not a film of {decade['name']}")
            if event["photo"] not in CREDITS:
                raise SourceError(f"{event['title']!r}: no credit line for {event['photo']!r}")
            picture = f"{event_number}.jpg"
            node = ET.SubElement(event_list, "event", {"id": str(event_number)})
            ET.SubElement(node, "image").text = picture
            ET.SubElement(node, "thumbnail").text = f"{event_number}-thumb.jpg"
            matching = ET.SubElement(node, "event_films")
            for film in event["films"]:
                ET.SubElement(matching, "film", {"name": film})
            ET.SubElement(node, "copyright").text = CREDITS[event["photo"]]
            for language in LANGUAGES:
                ET.SubElement(node, f"title_{language}").text = event["title"]
                ET.SubElement(node, f"description_{language}").text = event["description"]
            pictures.append((picture, event["photo"], event["films"][0]))
    return root, pictures


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", type=Path, required=True)
    parser.add_argument("--catalogue-dir", type=Path, required=True)
    parser.add_argument("--out-xml", type=Path, required=True)
    parser.add_argument("--out-pictures", type=Path)
    args = parser.parse_args()
    try:
        root, pictures = build(args.source_dir, args.catalogue_dir)
    except (SourceError, KeyError) as error:
        print(f"generate_decades.py: {error}", file=sys.stderr)
        return 1
    ET.indent(root)
    args.out_xml.parent.mkdir(parents=True, exist_ok=True)
    ET.ElementTree(root).write(args.out_xml, encoding="utf-8", xml_declaration=True)
    if args.out_pictures:
        args.out_pictures.write_text("".join(f"{name}\t{photo}\t{film}\n" for name, photo, film in pictures),
                                     encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
