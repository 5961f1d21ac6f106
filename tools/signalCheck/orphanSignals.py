#!/usr/bin/env python3
"""Finds the signals of the interface libraries that nothing in program code
listens to.

A signal counts as heard when program code outside the header that declares
it names it in a connection: `&Class::signal` (as connect's signal or as a
forwarded signal), `SIGNAL(signal(`, or a `.ui` file's connection. Tests do
not count: a signal only a test hears is one the program never uses.

Usage: orphanSignals.py --headers <file listing headers> --code <folder>...
                        --allow <allow-list> [--exclude <folder part>...]
Exits 1 and lists the unheard signals that the allow-list does not name, and
the allow-list entries that name no declared signal (stale entries).
"""

import argparse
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


def program_files(folders, excluded):
    for folder in folders:
        for root, _dirs, files in os.walk(folder):
            if any(part in root for part in excluded):
                continue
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
    parser.add_argument("--headers", required=True)
    parser.add_argument("--code", nargs="+", required=True)
    parser.add_argument("--allow", required=True)
    parser.add_argument("--exclude", nargs="*", default=[])
    args = parser.parse_args()

    with open(args.headers, encoding="utf-8") as f:
        headers = sorted({line.strip() for line in f if line.strip().endswith(".h")})
    signals = {}
    for header in headers:
        for cls, name in declared_signals(header):
            signals.setdefault((cls, name), os.path.realpath(header))

    texts = {}
    for path in program_files(args.code, args.exclude):
        with open(path, encoding="utf-8", errors="replace") as f:
            texts[os.path.realpath(path)] = f.read()

    unheard = []
    for (cls, name), header in sorted(signals.items()):
        pointer = re.compile(r"&\s*(?:\w+::)*" + re.escape(cls) + r"::" + re.escape(name) + r"\b")
        # A pointer through a derived class or a using-declared alias.
        any_pointer = re.compile(r"&\s*(?:\w+::)*\w+::" + re.escape(name) + r"\b(?!\s*\()")
        by_name = re.compile(r"SIGNAL\(\s*" + re.escape(name) + r"\s*\(|<signal>\s*" + re.escape(name) + r"\s*\(")
        heard = False
        for path, text in texts.items():
            if path == header:
                continue
            if pointer.search(text) or by_name.search(text) or ("connect" in text and any_pointer.search(text)):
                heard = True
                break
        if not heard:
            unheard.append(f"{cls}::{name}")

    allowed = read_allow_list(args.allow)
    declared = {f"{cls}::{name}" for cls, name in signals}
    orphans = [s for s in unheard if s not in allowed]
    stale = sorted(a for a in allowed if a not in declared or a not in unheard)
    print(f"{len(signals)} signals in {len(headers)} headers; {len(unheard)} heard only from outside "
          f"(allowed: {len(unheard) - len(orphans)})")
    for orphan in orphans:
        print(f"no receiver in program code: {orphan}")
    for entry in stale:
        print(f"allow-list entry names no unheard signal: {entry}")
    return 1 if orphans or stale else 0


if __name__ == "__main__":
    sys.exit(main())
