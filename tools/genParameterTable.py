#!/usr/bin/env python3
"""Turns the engine parameter table (a TSV file) into C++.

Usage: genParameterTable.py <table.tsv> <output.cpp>

The output defines the table declared in
platform/QovParameterTable/include/QovParameterTable/parameterTable.h, sorted
by key so that lookups can use a binary search. Any malformed row stops the
build with the file name, line number and reason.
"""

import json
import math
import re
import sys

TYPES = {
    "bool": "Bool",
    "int": "Int",
    "double": "Double",
    "string": "String",
    "array": "Array",
    "dict": "Dictionary",
    "dictlist": "DictionaryList",
    "none": "Unknown",
}
RANGED_TYPES = {"int", "double", "none"}
KEY_PATTERN = re.compile(r"^[A-Za-z][A-Za-z0-9]*$")


class TableError(Exception):
    pass


def parse_number(text, what):
    try:
        value = float(text)
    except ValueError:
        raise TableError(f"{what} is not a number: {text!r}")
    if not math.isfinite(value):
        raise TableError(f"{what} is not finite: {text!r}")
    return value


def parse_default(text, value_type):
    """Returns (kind, value): kind is none, bool, number, string or array."""
    if text == "none":
        return ("none", None)
    if value_type == "bool":
        if text not in ("true", "false"):
            raise TableError(f"bool default must be true, false or none: {text!r}")
        return ("bool", text == "true")
    if value_type in ("int", "double"):
        value = parse_number(text, "default")
        if value_type == "int" and value != int(value):
            raise TableError(f"int default is not whole: {text!r}")
        return ("number", value)
    if value_type == "string":
        if len(text) < 2 or text[0] != '"' or text[-1] != '"' or '"' in text[1:-1] or "\\" in text:
            raise TableError(f'string default must be "quoted" plain text: {text!r}')
        if not text[1:-1].isascii():
            raise TableError(f"string default must be ASCII: {text!r}")
        return ("string", text[1:-1])
    if value_type == "array":
        if not (text.startswith("[") and text.endswith("]")):
            raise TableError(f"array default must be [n, n, ...]: {text!r}")
        inner = text[1:-1].strip()
        items = [] if not inner else [parse_number(item.strip(), "array item") for item in inner.split(",")]
        return ("array", items)
    raise TableError(f"a {value_type} parameter cannot have a default: {text!r}")


def parse_row(fields):
    if len(fields) < 5 or len(fields) > 6:
        raise TableError(f"expected 5 or 6 tab-separated columns, found {len(fields)}")
    key, value_type, minimum, maximum, default = fields[:5]
    note = fields[5] if len(fields) == 6 else ""
    if not KEY_PATTERN.match(key):
        raise TableError(f"bad key: {key!r}")
    if value_type not in TYPES:
        raise TableError(f"unknown type {value_type!r} (one of {', '.join(TYPES)})")
    if value_type in RANGED_TYPES:
        if (minimum == "none") != (maximum == "none"):
            raise TableError("minimum and maximum must both be given or both be none")
        if minimum == "none":
            range_kind, lo, hi = "NotGiven", 0.0, 0.0
        else:
            if value_type == "none":
                raise TableError("a range needs a numeric type")
            lo = parse_number(minimum, "minimum")
            hi = parse_number(maximum, "maximum")
            if not lo < hi:
                raise TableError(f"minimum {minimum} is not below maximum {maximum}")
            range_kind = "Given"
    else:
        if minimum != "-" or maximum != "-":
            raise TableError(f"a {value_type} parameter has no range: write - and -")
        range_kind, lo, hi = "NotApplicable", 0.0, 0.0
    default_kind, default_value = parse_default(default, value_type)
    if default_kind == "number" and range_kind == "Given" and not lo <= default_value <= hi:
        raise TableError(f"default {default} lies outside [{minimum}, {maximum}]")
    return {
        "key": key,
        "type": TYPES[value_type],
        "range": range_kind,
        "min": lo,
        "max": hi,
        "default_kind": default_kind,
        "default": default_value,
        "note": note,
    }


def read_table(path):
    rows = {}
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, start=1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            try:
                row = parse_row(line.split("\t"))
            except TableError as error:
                raise TableError(f"{path}:{number}: {error}")
            if row["key"] in rows:
                raise TableError(f"{path}:{number}: key {row['key']} appears twice")
            rows[row["key"]] = row
    if not rows:
        raise TableError(f"{path}: no parameters")
    return [rows[key] for key in sorted(rows)]


def cxx_string(text):
    # json.dumps gives a double-quoted literal with C-compatible escapes for ASCII.
    return json.dumps(text, ensure_ascii=True)


def cxx_double(value):
    return repr(float(value))


def write_cpp(rows, path):
    out = [
        "// Generated by tools/genParameterTable.py from parameterTable.tsv. Do not edit.",
        "#include <QovParameterTable/parameterTable.h>",
        "",
        "namespace Qov {",
        "namespace {",
        "",
    ]
    for index, row in enumerate(rows):
        if row["default_kind"] == "array":
            items = ", ".join(cxx_double(v) for v in row["default"]) or "0.0"
            out.append(f"constexpr double kArrayDefault{index}[] = {{{items}}};")
    out.append("")
    out.append("constexpr CParameterSpec kTable[] = {")
    for index, row in enumerate(rows):
        kind = {
            "none": "NotGiven",
            "bool": "Bool",
            "number": "Number",
            "string": "String",
            "array": "Array",
        }[row["default_kind"]]
        bool_value = "true" if row["default_kind"] == "bool" and row["default"] else "false"
        number_value = cxx_double(row["default"]) if row["default_kind"] == "number" else "0.0"
        string_value = cxx_string(row["default"]) if row["default_kind"] == "string" else '""'
        if row["default_kind"] == "array":
            size = len(row["default"])
            array_value = f"std::span<const double>(kArrayDefault{index}, {size})"
        else:
            array_value = "std::span<const double>()"
        out.append(
            f"    {{{cxx_string(row['key'])}, EParameterType::{row['type']}, "
            f"ERangeKind::{row['range']}, {cxx_double(row['min'])}, {cxx_double(row['max'])}, "
            f"EDefaultKind::{kind}, {bool_value}, {number_value}, {string_value}, {array_value}, "
            f"{cxx_string(row['note'])}}},"
        )
    out += [
        "};",
        "",
        "} // namespace",
        "",
        "std::span<const CParameterSpec> parameterTable()",
        "{",
        "    return kTable;",
        "}",
        "",
        "} // namespace Qov",
        "",
    ]
    text = "\n".join(out)
    try:
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as output:
        output.write(text)


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        rows = read_table(argv[1])
    except (TableError, OSError) as error:
        print(f"error: {error}", file=sys.stderr)
        return 1
    write_cpp(rows, argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
