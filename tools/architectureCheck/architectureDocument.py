#!/usr/bin/env python3
"""Checks docs/ARCHITECTURE.md against the layer map the build writes.

The map (<build>/architecture/layerMap.json, written at configuration by
cmake/QovLayers.cmake) holds the layers, lowest first, every layered library
with its layer and its folders, and the names of all the build's targets. The document must show:

- in the first code block of its section "Layers", the diagram: one line per
  layer, highest first, starting with the layer's name and naming its
  libraries (longer lists go on on lines indented deeper); lines of dashes
  separate groups;
- in the first table of its section "Libraries, in layer order", one row per
  library, in layer order: | `layer` | `library` | its folders | ... |, the
  folders cell naming every folder of the library and no other;
- no program-side target (`ztnv7_...`) in backticks that the build does not
  make;
- no table row longer than MAX_ROW_CHARACTERS: a row is read across the
  screen, so its detail goes into the text below the table;
- no file or folder in backticks that does not exist ("…" and "*" match
  any characters, and such a name must match something). A path that starts
  with a folder of the source tree's top is looked up from the top; any
  other (`job/ThumbnailWorkers.h`, `<include>/name.h` forms) must be the end
  of an existing path; a bare file name must exist somewhere. Paths starting
  with build/ or bin/ name build outputs and are not looked up.

Usage: architectureDocument.py --map <layerMap.json> --document <md> --root <source tree>
Exits 1 and lists every fault.
"""

import argparse
import fnmatch
import json
import os
import re
import sys

LIBRARY_SECTION = "Libraries, in layer order"
LAYER_SECTION = "Layers"
# Names of our libraries as the build spells them; a name of this form that
# the build does not make is a stale name.
LIBRARY_NAME_RE = re.compile(r"\b(?:Qov[A-Z]\w*|ztnv7_\w+|Utils(?:Dll|Widgets)ztnv7)\b")
# Targets of the program side; any such name in backticks must be made.
PROGRAM_TARGET_RE = re.compile(r"ztnv7_\w+|Utils(?:Dll|Widgets)ztnv7")
SPAN_RE = re.compile(r"`([^`\n]+)`")
NOT_A_PATH_CHARACTERS = set(" <>()[]{}:=,;\"'$~%|!?@#&\\")
FILE_SUFFIXES = (
    ".h", ".cpp", ".ui", ".qss", ".md", ".py", ".tsv", ".cmake", ".json", ".toml", ".txt", ".in", ".sh",
    ".qrc", ".ts", ".lua", ".svg", ".allow", ".supp", ".xml", ".png", ".gpa",
)
BUILD_OUTPUT_PREFIXES = ("build/", "bin/")
MAX_ROW_CHARACTERS = 400


def sections(lines):
    """{heading: [(line number, text)]} of the '## ' sections."""
    found = {}
    current = None
    for number, line in enumerate(lines, 1):
        if line.startswith("## "):
            current = line[3:].strip()
            found[current] = []
        elif current is not None:
            found[current].append((number, line))
    return found


def first_code_block(body):
    block = []
    inside = False
    for number, line in body:
        if line.startswith("```"):
            if inside:
                return block
            inside = True
        elif inside:
            block.append((number, line))
    return block


def first_table(body):
    rows = []
    for number, line in body:
        if line.startswith("|"):
            rows.append((number, [cell.strip() for cell in line.strip().strip("|").split("|")]))
        elif rows:
            break
    # Header and its rule.
    return rows[2:]


def check_diagram(block, layers, libraries):
    errors = []
    layer_names = set(layers)
    library_layer = {lib["name"]: lib["layer"] for lib in libraries}
    shown_layers = []
    shown_libraries = {}
    indents = [len(line) - len(line.lstrip()) for _, line in block if line.strip()]
    base = min(indents) if indents else 0
    current = None
    for number, line in block:
        text = line.strip()
        if not text:
            continue
        if text.startswith("-"):
            current = None
            continue
        indent = len(line) - len(line.lstrip())
        if indent == base:
            word = text.split()[0]
            if word not in layer_names:
                errors.append(f"line {number}: the diagram's line does not start with a layer: {text}")
                current = None
                continue
            current = word
            shown_layers.append(word)
        elif current is None:
            errors.append(f"line {number}: the diagram's line belongs to no layer: {text}")
            continue
        for name in LIBRARY_NAME_RE.findall(text):
            if name not in library_layer:
                errors.append(f"line {number}: the diagram names {name}, which the build does not make")
            elif library_layer[name] != current:
                errors.append(f"line {number}: the diagram shows {name} in layer {current}; its layer is "
                              f"{library_layer[name]}")
            shown_libraries.setdefault(name, number)
    for layer in layers:
        if layer not in shown_layers:
            errors.append(f"the diagram misses layer {layer}")
    expected = [layer for layer in reversed(layers) if layer in shown_layers]
    if [layer for layer in shown_layers if layer in layer_names] != expected:
        errors.append("the diagram's layers are not in the order of cmake/QovLayers.cmake, highest first")
    for lib in libraries:
        if lib["name"] not in shown_libraries:
            errors.append(f"the diagram misses library {lib['name']} (layer {lib['layer']})")
    return errors


def spans(cell):
    return SPAN_RE.findall(cell)


def check_library_table(rows, layers, libraries):
    errors = []
    rank = {layer: index for index, layer in enumerate(layers)}
    by_name = {lib["name"]: lib for lib in libraries}
    seen = {}
    highest = -1
    for number, cells in rows:
        if len(cells) < 3:
            errors.append(f"line {number}: a row of the library table needs layer, library and folders")
            continue
        named = [name for name in spans(cells[1]) if LIBRARY_NAME_RE.fullmatch(name)]
        if len(named) != 1:
            errors.append(f"line {number}: a row of the library table names one library, not {named or 'none'}")
            continue
        name = named[0]
        lib = by_name.get(name)
        if lib is None:
            errors.append(f"line {number}: the library table names {name}, which the build does not make")
            continue
        if name in seen:
            errors.append(f"line {number}: {name} has a second row (first on line {seen[name]})")
            continue
        seen[name] = number
        layer_cell = spans(cells[0])
        if layer_cell != [lib["layer"]]:
            errors.append(f"line {number}: the row of {name} gives layer {' '.join(layer_cell) or 'none'}; "
                          f"its layer is {lib['layer']}")
        if rank[lib["layer"]] < highest:
            errors.append(f"line {number}: the row of {name} (layer {lib['layer']}) stands below a higher "
                          "layer's row")
        highest = max(highest, rank[lib["layer"]])
        named_folders = [folder.rstrip("/") for folder in spans(cells[2])]
        for folder in lib["folders"]:
            if folder not in named_folders:
                errors.append(f"line {number}: the row of {name} misses its folder {folder}")
        for folder in named_folders:
            if folder not in lib["folders"]:
                errors.append(f"line {number}: the row of {name} names {folder}, which is not one of its folders")
    for lib in libraries:
        if lib["name"] not in seen:
            errors.append(f"library {lib['name']} (layer {lib['layer']}) has no row in the library table")
    return errors


class SourceTree:
    """Every file and folder below the root, but build trees and .git."""

    def __init__(self, root):
        self.top = set()
        self.paths = set()
        self.tails = set()
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if d != ".git" and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt"))]
            relative = os.path.relpath(folder, root)
            for name in dirs + files:
                path = name if relative == "." else f"{relative}/{name}"
                if relative == ".":
                    self.top.add(name)
                self.add(path)
                if name in files:
                    stem, suffix = os.path.splitext(path)
                    if suffix and "/" in stem:
                        self.add(stem)

    def add(self, path):
        self.paths.add(path)
        parts = path.split("/")
        for start in range(1, len(parts)):
            self.tails.add("/".join(parts[start:]))
        self.tails.add(path)

    def has(self, token):
        # "…" stands for any ending: `modules/vq…`.
        token = token.rstrip("/").replace("…", "*")
        if any(c in token for c in "*?"):
            return any(fnmatch.fnmatchcase(path, token) or fnmatch.fnmatchcase(path, "*/" + token)
                       for path in self.paths)
        if token.split("/")[0] in self.top:
            return token in self.paths
        return token in self.tails


def path_like(span):
    if any(c in NOT_A_PATH_CHARACTERS for c in span) or span.startswith(("/", ".", "-", "*")):
        return False
    if "/" in span:
        return True
    return span.endswith(FILE_SUFFIXES) and span[0].isalnum()


def check_program_names(lines, targets):
    """Every `ztnv7_...` name in backticks is a target of the build."""
    errors = []
    for number, line in enumerate(lines, 1):
        for span in SPAN_RE.findall(line):
            if PROGRAM_TARGET_RE.fullmatch(span) and span not in targets:
                errors.append(f"line {number}: names `{span}`, which the build does not make")
    return errors


def check_row_lengths(lines):
    errors = []
    for number, line in enumerate(lines, 1):
        if line.startswith("|") and len(line) > MAX_ROW_CHARACTERS:
            errors.append(f"line {number}: a table row of {len(line)} characters; keep rows to "
                          f"{MAX_ROW_CHARACTERS} and put the detail in the text below the table")
    return errors


def check_paths(lines, tree):
    errors = []
    inside_code = False
    for number, line in enumerate(lines, 1):
        if line.startswith("```"):
            inside_code = not inside_code
            continue
        if inside_code:
            continue
        for span in SPAN_RE.findall(line):
            if not path_like(span) or span.startswith(BUILD_OUTPUT_PREFIXES):
                continue
            if not tree.has(span):
                errors.append(f"line {number}: names `{span}`, which does not exist")
    return errors


def check(layer_map, document, tree):
    lines = document.splitlines()
    found = sections(lines)
    layers = layer_map["layers"]
    libraries = layer_map["libraries"]
    errors = []
    if LAYER_SECTION not in found:
        errors.append(f"the document has no section \"{LAYER_SECTION}\"")
    else:
        errors += check_diagram(first_code_block(found[LAYER_SECTION]), layers, libraries)
    if LIBRARY_SECTION not in found:
        errors.append(f"the document has no section \"{LIBRARY_SECTION}\"")
    else:
        errors += check_library_table(first_table(found[LIBRARY_SECTION]), layers, libraries)
    errors += check_program_names(lines, set(layer_map["targets"]))
    errors += check_row_lengths(lines)
    errors += check_paths(lines, tree)
    return errors


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--map", required=True)
    parser.add_argument("--document", required=True)
    parser.add_argument("--root", required=True)
    args = parser.parse_args(argv)
    with open(args.map, encoding="utf-8") as f:
        layer_map = json.load(f)
    with open(args.document, encoding="utf-8") as f:
        document = f.read()
    errors = check(layer_map, document, SourceTree(args.root))
    for error in errors:
        print(f"{args.document}: {error}")
    if errors:
        count = f"{len(errors)} fault" + ("s" if len(errors) > 1 else "")
        print(f"{count}: the document does not match the build's layers and folders")
        return 1
    print(f"{len(layer_map['layers'])} layers and {len(layer_map['libraries'])} libraries shown; every path exists")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
