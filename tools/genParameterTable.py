#!/usr/bin/env python3
"""Turns the engine parameter table (a TSV file) into C++.

Usage: genParameterTable.py <table.tsv> <output.cpp>
       genParameterTable.py --key-list <table.tsv> <keyList.h.in> <keyList.h>

The first form defines the table declared in
platform/QovParameterTable/include/QovParameterTable/parameterTable.h, sorted
by key so that lookups can use a binary search.

The second form copies the program's key list, filling each ranged entry
written as QOV_CE_RANGED(id, @Key@) with the type, key text, range and default
of the table's row for Key, so a range is written only in the table; a key of
the table the list does not name is added at its end as QOV_CE_KEY(kKey, "Key").

Any malformed row stops the build with the file name, line number and reason.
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
LISTED_KEY = re.compile(r'^QOV_CE_(?:KEY|RANGED)\(\w+, (?:\w+, )?"(\w+)"', re.MULTILINE)
RANGED_ENTRY = re.compile(r"^(QOV_CE_RANGED\(\w+, )@([A-Za-z][A-Za-z0-9]*)@\)", re.MULTILINE)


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
    if len(fields) < 7 or len(fields) > 8:
        raise TableError(f"expected 7 or 8 tab-separated columns, found {len(fields)}")
    key, value_type, minimum, maximum, default, note, group = fields[:7]
    label = fields[7] if len(fields) == 8 else ""
    if not KEY_PATTERN.match(key):
        raise TableError(f"bad key: {key!r}")
    if not KEY_PATTERN.match(group):
        raise TableError(f"bad or missing group: {group!r}")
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
        "group": group,
        "label": label,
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
    out.append("constexpr CParameterRow kTable[] = {")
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
            f"{cxx_string(row['note'])}, {cxx_string(row['group'])}, {cxx_string(row['label'])}}},"
        )
    out += [
        "};",
        "",
        "} // namespace",
        "",
        "std::span<const CParameterRow> parameterTable()",
        "{",
        "    return kTable;",
        "}",
        "",
        "} // namespace Qov",
        "",
    ]
    write_if_changed("\n".join(out), path)


def write_if_changed(text, path):
    # An unchanged output keeps its time stamp, so nothing is rebuilt.
    try:
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as output:
        output.write(text)


def cxx_number(value, value_type):
    if value_type == "Int":
        return str(int(value))
    text = repr(float(value))
    return (text if "." in text or "e" in text else text + ".0") + "f"


def ranged_entry(rows_by_key, key):
    """The arguments of QOV_CE_RANGED after its id, from the table's row."""
    row = rows_by_key.get(key)
    if row is None:
        raise TableError(f"ranged entry {key} has no row in the table")
    if row["type"] not in ("Int", "Double"):
        raise TableError(f"ranged entry {key} is not an int or double in the table")
    if row["range"] != "Given":
        raise TableError(f"ranged entry {key} has no range in the table")
    cxx_type = "int" if row["type"] == "Int" else "float"
    default = cxx_number(row["default"], row["type"]) if row["default_kind"] == "number" else "std::nullopt"
    return (f'{cxx_type}, "{key}", {cxx_number(row["min"], row["type"])}, '
            f'{cxx_number(row["max"], row["type"])}, {default}')


def write_key_list(rows, template_path, path):
    rows_by_key = {row["key"]: row for row in rows}
    out = []
    with open(template_path, encoding="utf-8") as template:
        for number, line in enumerate(template, start=1):
            try:
                out.append(RANGED_ENTRY.sub(lambda m: m.group(1) + ranged_entry(rows_by_key, m.group(2)) + ")", line))
            except TableError as error:
                raise TableError(f"{template_path}:{number}: {error}")
    listed = set(LISTED_KEY.findall("".join(out)))
    unlisted = [row["key"] for row in rows if row["key"] not in listed]
    if unlisted:
        out.append("\n// keys of the parameter table not listed above\n")
        out += [f'QOV_CE_KEY(k{key}, "{key}")\n' for key in unlisted]
    header = (f"// Generated by tools/genParameterTable.py from {template_path.split('/')[-1]} and the\n"
              "// parameter table. Do not edit.\n")
    write_if_changed(header + "".join(out), path)


def main(argv):
    key_list = len(argv) == 5 and argv[1] == "--key-list"
    if len(argv) != 3 and not key_list:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        if key_list:
            write_key_list(read_table(argv[2]), argv[3], argv[4])
        else:
            write_cpp(read_table(argv[1]), argv[2])
    except (TableError, OSError) as error:
        print(f"error: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
