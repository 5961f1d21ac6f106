#!/usr/bin/env python3
"""Writes the settings panel's catalogue lists as C++ tables, and their English names.

Inputs:
  lists.toml, parameters.toml, modelTexts.toml, presets/timemachine.toml (beside this script)
  the engine data's index of textures, light leaks and frames (data/engine/scripts/catalogue.py)
  and its grain data (data/engine/grain/Grain.lua: English names of colour filters and formats)

Outputs:
  --out-cpp FILE   the tables declared by modules/vqStandalone/dataModels/catalogueTables.h
  --out-ts FILE    a Qt translation file, context "QObject": every translation source of the
                   tables and its English text

Usage: generate_model_lists.py --engine-dir DIR --out-cpp FILE --out-ts FILE [--source-dir DIR]
Exits with status 1 and a message on bad source data.
"""

import argparse
import importlib.machinery
import pathlib
import sys
import types

sys.dont_write_bytecode = True  # the imports below are source files of the repository

from generate_catalogue import SourceError, translation_file, write_atomically
from generate_catalogue import load as load_toml


def load_module(name, path):
    """Runs the Python source file at path as the module name (the engine's scripts are no package)."""
    if not pathlib.Path(path).is_file():
        raise SourceError(f"cannot load {path}")
    loader = importlib.machinery.SourceFileLoader(name, str(path))
    module = types.ModuleType(name)
    module.__file__ = str(path)
    sys.modules[name] = module
    loader.exec_module(module)
    return module


def c_string(text):
    """A C++ string literal of the UTF-8 bytes of text (octal escapes, which never run on)."""
    out = []
    for byte in text.encode("utf-8"):
        char = chr(byte)
        if char in '"\\':
            out.append("\\" + char)
        elif 32 <= byte < 127:
            out.append(char)
        else:
            out.append(f"\\{byte:03o}")
    return '"' + "".join(out) + '"'


class Tables:
    def __init__(self, source_dir, engine_dir):
        self.dir = pathlib.Path(source_dir)
        self.engine = pathlib.Path(engine_dir)
        self.translations = {}
        self.lists = {}      # name -> [(source, id)]
        self.previews = {}   # name -> [(name, id, file)]
        self.titles = {}     # key -> source

    def translate(self, source, english):
        if not source.isascii():
            raise SourceError(f"translation source {source!r} is not ASCII")
        known = self.translations.get(source)
        if known is not None and known != english:
            raise SourceError(f"translation source {source!r} has two English texts: {known!r} and {english!r}")
        self.translations[source] = english

    def rows(self, rows):
        out = []
        for row in rows:
            source = row.get("source", row["id"])
            self.translate(source, row["en"])
            out.append((source, row["id"]))
        return out

    def build(self):
        lists = load_toml(self.dir / "lists.toml")
        texts = load_toml(self.dir / "modelTexts.toml")
        parameters = load_toml(self.dir / "parameters.toml")
        machine = load_toml(self.dir / "presets" / "timemachine.toml")
        scripts = self.engine / "scripts"
        sys.path.insert(0, str(scripts))
        catalogue = load_module("qov_engine_catalogue", scripts / "catalogue.py")
        luadata = load_module("luadata", scripts / "luadata.py")
        grain = luadata.load(self.engine / "grain" / "Grain.lua")

        for key, title in texts["sections"].items():
            self.translate(title["source"], title["en"])
            self.titles[key] = title["source"]
        for source, en in texts["whiteBalance"].items():
            self.translate(source, en)

        self.lists["digitalFilms"] = self.rows(lists["digital"])
        self.lists["cinematicFilms"] = self.rows(lists["cinematic"])
        positive = lists["positive"]
        self.lists["positiveGrainFilms"] = self.rows([r for r in positive if r.get("grain")])
        self.lists["positiveMoreFilms"] = self.rows([r for r in positive if not r.get("grain")])
        self.lists["negativeFilms"] = self.rows(lists["negative"])
        bw = lists["blackAndWhite"]
        self.lists["blackAndWhiteGrainFilms"] = self.rows([r for r in bw if r.get("grain")])
        self.lists["blackAndWhiteMoreFilms"] = self.rows([r for r in bw if not r.get("grain")])
        self.lists["creativePresets"] = self.rows(lists["designer"])

        rows, presets = lists["historical"], machine["preset"]
        if len(rows) != len(presets):
            raise SourceError(f"timemachine.toml: {len(presets)} presets for {len(rows)} rows")
        historical = []
        for row, preset in zip(rows, presets):
            pid = preset["id"]
            if "title" in row and pid != row["title"]:
                raise SourceError(f"timemachine.toml: {pid!r} stands where {row['title']!r} belongs")
            historical.append({"id": pid, "source": preset.get("source", pid), "en": row.get("en", pid)})
        self.lists["historicalPresets"] = self.rows(historical)

        english = texts["english"]
        no_choice = texts["noChoice"]

        def preview_list(key, entries):
            first = no_choice[key]
            self.translate(first["source"], first["en"])
            out = [(first["source"], "", catalogue.NO_PREVIEW)]
            for name, pid, file, en in entries:
                self.translate(name, en)
                out.append((name, pid, file))
            return out

        self.previews["textures"] = preview_list(
            "textures", [(name, pid, file, english.get(name, name)) for pid, name, file in catalogue.TEXTURES])
        self.previews["frames"] = preview_list(
            "frames", [(name, pid, file, english.get(name, name)) for pid, name, file in catalogue.FRAMES])
        leaks = texts["leaks"]
        descriptions, first = leaks["descriptions"], leaks["firstDescribed"]
        leak_entries = []
        for pid, name, file, white in catalogue.LEAKS:
            en = name.replace(" leak ", " Leak ")
            number = int(name.rsplit(" ", 1)[1])
            if not white and number >= first:
                if number - first >= len(descriptions):
                    raise SourceError(f"modelTexts.toml: no description for {name!r}")
                en += " - " + descriptions[number - first]
            leak_entries.append((name, pid, file, en))
        self.previews["lightLeaks"] = preview_list("lightLeaks", leak_entries)

        values = parameters["values"]
        filters = grain["ColorFilters"]
        first_filter = no_choice["colorFilters"]
        self.translate(first_filter["source"], first_filter["en"])
        filter_rows = [(first_filter["source"], "")]
        for fid in values["colorFilters"]:
            if fid not in filters:
                raise SourceError(f"Grain.lua: no colour filter {fid!r}")
            en = filters[fid]["name"]
            source = texts["colorFilterSources"].get(fid, en)
            self.translate(source, en)
            filter_rows.append((source, fid))
        self.lists["colorFilters"] = filter_rows

        formats = grain["GrainFormats"]
        format_rows = []
        for fid in parameters["keys"]["GrainFilmFormat"]["values"]:
            if fid not in formats:
                raise SourceError(f"Grain.lua: no grain format {fid!r}")
            en = formats[fid]["name"]
            source = texts["grainFormatSources"].get(fid, en)
            self.translate(source, en)
            format_rows.append((source, fid))
        self.lists["grainFilmFormats"] = format_rows

        for name, rows in list(self.lists.items()) + [(k, [(n, i) for n, i, _ in v]) for k, v in self.previews.items()]:
            ids = [pid for _, pid in rows]
            if len(set(ids)) != len(ids):
                raise SourceError(f"{name}: an identifier stands twice")

    def cpp(self):
        lines = ["// Generated by data/catalogue/generate_model_lists.py from the catalogue's sources. Do not edit.",
                 '#include "catalogueTables.h"', "", "namespace CTintoraModels::Tables {", "", "namespace {", ""]
        for name, rows in self.lists.items():
            lines.append(f"constexpr SListRow {name}Rows[] = {{")
            lines += [f"    {{{c_string(s)}, {c_string(i)}}}," for s, i in rows]
            lines += ["};", ""]
        for name, rows in self.previews.items():
            lines.append(f"constexpr SPreviewRow {name}Rows[] = {{")
            lines += [f"    {{{c_string(n)}, {c_string(i)}, {c_string(f)}}}," for n, i, f in rows]
            lines += ["};", ""]
        lines += ["} // namespace", ""]
        for name in self.lists:
            lines.append(f"const std::span<const SListRow> {name}{{{name}Rows}};")
        for name in self.previews:
            lines.append(f"const std::span<const SPreviewRow> {name}{{{name}Rows}};")
        lines += ["", "namespace Titles {"]
        for key, source in self.titles.items():
            lines.append(f"const char* const {key} = {c_string(source)};")
        lines += ["} // namespace Titles", "", "} // namespace CTintoraModels::Tables", ""]
        return "\n".join(lines)

    def ts(self):
        return translation_file(self.translations)


def write_if_changed(path, text):
    path = pathlib.Path(path)
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        write_atomically(path, text)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir", default=pathlib.Path(__file__).resolve().parent)
    parser.add_argument("--engine-dir", required=True)
    parser.add_argument("--out-cpp", required=True)
    parser.add_argument("--out-ts", required=True)
    args = parser.parse_args(argv)
    try:
        tables = Tables(args.source_dir, args.engine_dir)
        tables.build()
    except (SourceError, KeyError, ValueError) as e:
        print(f"generate_model_lists: {e}", file=sys.stderr)
        return 1
    write_if_changed(args.out_cpp, tables.cpp())
    write_if_changed(args.out_ts, tables.ts())
    return 0


if __name__ == "__main__":
    sys.exit(main())
