#!/usr/bin/env python3
"""Finds the signals of the program's libraries that nothing in program code
listens to.

The libraries are those of the build's layer map (written by
cmake/QovLayers.cmake) from the first program layer up; the headers file
names each library's headers, one "library<TAB>header" a line (a library
without headers stands alone on its line). A program library of the map
that the headers file leaves out fails the check: every one is read.

A signal counts as heard when program code outside the header that declares
it names it in a typed connection (`&Class::signal`, as connect's signal or
as a forwarded signal) or in a `.ui` file's connection. A string-named
connection (`SIGNAL(signal(`) does not count: the style guide forbids it,
and a typo in it fails only at run time. Tests do not count either: a
signal only a test hears is one the program never uses.

Usage: orphanSignals.py --layer-map <layerMap.json> --first-program-layer <layer>
                        --headers <file> --code <folder>... --allow <allow-list>
Exits 1 and lists the program libraries not read, the unheard signals that
the allow-list does not name, and the allow-list entries that name no
unheard signal (stale entries).
"""

import argparse
import json
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".ui")
CLASS_RE = re.compile(r"^\s*class\s+(?:\w+_EXPORT\s+)?(\w+)[^;]*$")
SECTION_RE = re.compile(r"^\s*(public|protected|private)?\s*(Q_SIGNALS|signals|slots|Q_SLOTS|public|protected|private)\s*(slots|Q_SLOTS)?\s*:")
SIGNAL_RE = re.compile(r"^\s*void\s+(\w+)\s*\(")


def declared_signals(header):
    """(class, signal) pairs declared in a header's signals: sections."""
    found = []
    current_class = None
    in_signals = False
    with open(header, encoding="utf-8", errors="replace") as f:
        for line in f:
            match = CLASS_RE.match(line)
            if match:
                current_class = match.group(1)
                in_signals = False
                continue
            section = SECTION_RE.match(line)
            if section:
                in_signals = section.group(2) in ("signals", "Q_SIGNALS")
                continue
            if line.strip().startswith("};"):
                in_signals = False
                continue
            if in_signals and current_class:
                sig = SIGNAL_RE.match(line)
                if sig:
                    found.append((current_class, sig.group(1)))
    return found


def program_libraries(layer_map_path, first_program_layer):
    """The names of the map's libraries from `first_program_layer` up."""
    with open(layer_map_path, encoding="utf-8") as f:
        layer_map = json.load(f)
    layers = layer_map["layers"]
    if first_program_layer not in layers:
        raise SystemExit(f"layer map has no layer {first_program_layer}")
    first = layers.index(first_program_layer)
    return [lib["name"] for lib in layer_map["libraries"] if layers.index(lib["layer"]) >= first]


def read_headers(path):
    """{library: [headers]} of the headers file."""
    by_library = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            library, _, header = line.rstrip("\n").partition("\t")
            if not library:
                continue
            headers = by_library.setdefault(library, [])
            if header.endswith(".h"):
                headers.append(header)
    return by_library


def program_files(folders):
    for folder in folders:
        for root, _dirs, files in os.walk(folder):
            for name in files:
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(root, name)


def read_allow_list(path):
    allowed = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            entry = line.split("#", 1)[0].strip()
            if entry:
                allowed.add(entry)
    return allowed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--layer-map", required=True)
    parser.add_argument("--first-program-layer", required=True)
    parser.add_argument("--headers", required=True)
    parser.add_argument("--code", nargs="+", required=True)
    parser.add_argument("--allow", required=True)
    args = parser.parse_args()

    libraries = program_libraries(args.layer_map, args.first_program_layer)
    by_library = read_headers(args.headers)
    left_out = [lib for lib in libraries if lib not in by_library]
    headers = sorted({h for lib in libraries for h in by_library.get(lib, [])})
    signals = {}
    for header in headers:
        for cls, name in declared_signals(header):
            signals.setdefault((cls, name), os.path.realpath(header))

    texts = {}
    for path in program_files(args.code):
        with open(path, encoding="utf-8", errors="replace") as f:
            texts[os.path.realpath(path)] = f.read()

    unheard = []
    for (cls, name), header in sorted(signals.items()):
        pointer = re.compile(r"&\s*(?:\w+::)*" + re.escape(cls) + r"::" + re.escape(name) + r"\b")
        # A pointer through a derived class or a using-declared alias.
        any_pointer = re.compile(r"&\s*(?:\w+::)*\w+::" + re.escape(name) + r"\b(?!\s*\()")
        in_form = re.compile(r"<signal>\s*" + re.escape(name) + r"\s*\(")
        heard = False
        for path, text in texts.items():
            if path == header:
                continue
            if pointer.search(text) or in_form.search(text) or ("connect" in text and any_pointer.search(text)):
                heard = True
                break
        if not heard:
            unheard.append(f"{cls}::{name}")

    allowed = read_allow_list(args.allow)
    declared = {f"{cls}::{name}" for cls, name in signals}
    orphans = [s for s in unheard if s not in allowed]
    stale = sorted(a for a in allowed if a not in declared or a not in unheard)
    print(f"{len(libraries) - len(left_out)} of {len(libraries)} program libraries read; "
          f"{len(signals)} signals in {len(headers)} headers; {len(unheard)} heard only from outside "
          f"(allowed: {len(unheard) - len(orphans)})")
    for library in left_out:
        print(f"program library of the layer map not read: {library}")
    for orphan in orphans:
        print(f"no receiver in program code: {orphan}")
    for entry in stale:
        print(f"allow-list entry names no unheard signal: {entry}")
    return 1 if left_out or orphans or stale else 0


if __name__ == "__main__":
    sys.exit(main())
