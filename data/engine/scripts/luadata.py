"""Reader and writer for the data-only Lua subset used by our data files.

A file is a sequence of assignments `Name = value`; a value is a table, a
string, a number or a boolean literal. Tables hold positional values and
`key = value` / `["key"] = value` fields. Comments start with `--`.
Nothing else (no expressions, no functions, no nil) is accepted.
"""

import math
import re

MAX_DEPTH = 32


class LuaDataError(ValueError):
    pass


_TOKEN = re.compile(r"""
    (?P<ws>\s+|--\[\[.*?\]\]|--[^\n]*)
  | (?P<num>-?(?:0[xX][0-9a-fA-F]+|(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))
  | (?P<str>"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*')
  | (?P<name>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<punct>[{}\[\]=,;])
""", re.VERBOSE | re.DOTALL)

_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "\n": "\n", "0": "\0"}


def _unescape(body, pos):
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c == "\\":
            i += 1
            e = body[i]
            if e in _ESCAPES:
                out.append(_ESCAPES[e])
            elif e.isdigit():
                j = i
                while j < len(body) and j < i + 3 and body[j].isdigit():
                    j += 1
                out.append(chr(int(body[i:j])))
                i = j - 1
            else:
                raise LuaDataError(f"bad escape \\{e} at offset {pos}")
        else:
            out.append(c)
        i += 1
    return "".join(out)


def _tokens(text):
    pos = 0
    while pos < len(text):
        m = _TOKEN.match(text, pos)
        if not m:
            raise LuaDataError(f"unexpected character {text[pos]!r} at offset {pos}")
        kind = m.lastgroup
        if kind != "ws":
            yield kind, m.group(kind), pos
        pos = m.end()
    yield "eof", None, pos


class _Parser:
    def __init__(self, text):
        self.toks = list(_tokens(text))
        self.i = 0

    def peek(self, k=0):
        return self.toks[self.i + k]

    def take(self, kind=None, value=None):
        t = self.toks[self.i]
        if (kind and t[0] != kind) or (value is not None and t[1] != value):
            raise LuaDataError(f"expected {value or kind} at offset {t[2]}, found {t[1]!r}")
        self.i += 1
        return t

    def value(self, depth):
        if depth > MAX_DEPTH:
            raise LuaDataError("tables nested too deeply")
        kind, text, pos = self.peek()
        if kind == "num":
            self.i += 1
            if re.fullmatch(r"-?0[xX][0-9a-fA-F]+", text):
                return int(text, 16)
            if re.fullmatch(r"-?\d+", text):
                return int(text)
            return float(text)
        if kind == "str":
            self.i += 1
            return _unescape(text[1:-1], pos)
        if kind == "name" and text in ("true", "false"):
            self.i += 1
            return text == "true"
        if kind == "punct" and text == "{":
            return self.table(depth + 1)
        raise LuaDataError(f"expected a literal at offset {pos}, found {text!r}")

    def table(self, depth):
        self.take("punct", "{")
        fields = {}
        items = []
        while not (self.peek()[0] == "punct" and self.peek()[1] == "}"):
            kind, text, pos = self.peek()
            if kind == "punct" and text == "[":
                self.i += 1
                key = self.value(depth)
                if isinstance(key, (dict, list)):
                    raise LuaDataError(f"table key at offset {pos}")
                self.take("punct", "]")
                self.take("punct", "=")
                self._set(fields, key, self.value(depth), pos)
            elif kind == "name" and self.peek(1)[1] == "=" and text not in ("true", "false"):
                self.i += 2
                self._set(fields, text, self.value(depth), pos)
            else:
                items.append(self.value(depth))
            if self.peek()[0] == "punct" and self.peek()[1] in (",", ";"):
                self.i += 1
            elif not (self.peek()[0] == "punct" and self.peek()[1] == "}"):
                raise LuaDataError(f"expected , or }} at offset {self.peek()[2]}")
        self.take("punct", "}")
        if fields and items:
            raise LuaDataError("a table mixes positional values and fields")
        return items if not fields else fields

    @staticmethod
    def _set(fields, key, value, pos):
        if key in fields:
            raise LuaDataError(f"duplicate key {key!r} at offset {pos}")
        fields[key] = value

    def chunk(self):
        out = {}
        while self.peek()[0] != "eof":
            _, name, pos = self.take("name")
            self.take("punct", "=")
            self._set(out, name, self.value(0), pos)
            if self.peek()[1] == ";":
                self.i += 1
        return out


def loads(text):
    """Parses a chunk of assignments; returns {name: value}. Tables with
    fields become dicts (in file order), positional tables become lists."""
    return _Parser(text).chunk()


def load(path):
    with open(path, encoding="utf-8") as f:
        try:
            return loads(f.read())
        except LuaDataError as e:
            raise LuaDataError(f"{path}: {e}") from None


_PLAIN_NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")
_KEYWORDS = {"and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto", "if",
             "in", "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"}


def _num(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, int):
        return str(v)
    if not math.isfinite(v):
        raise LuaDataError("non-finite number")
    s = f"{v:.6g}"
    if s == "-0":
        s = "0"
    return s


def _str(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def _key(k):
    if isinstance(k, str) and _PLAIN_NAME.match(k) and k not in _KEYWORDS:
        return k
    return "[" + (_str(k) if isinstance(k, str) else _num(k)) + "]"


def _inline(v):
    """Short form for flat lists of numbers and small flat records."""
    if isinstance(v, list) and all(isinstance(x, (int, float, str, bool)) for x in v) and len(v) <= 16:
        return "{ " + ", ".join(_scalar(x) for x in v) + " }"
    if isinstance(v, dict) and len(v) <= 8 and all(
            isinstance(x, (int, float, str, bool)) or (isinstance(x, list) and len(x) <= 4 and
                                                       all(isinstance(y, (int, float)) for y in x))
            for x in v.values()):
        s = "{ " + ", ".join(f"{_key(k)} = {_inline(x) if isinstance(x, list) else _scalar(x)}"
                             for k, x in v.items()) + " }"
        if len(s) <= 110:
            return s
    return None


def _scalar(v):
    if isinstance(v, str):
        return _str(v)
    return _num(v)


def _dump(v, indent):
    if isinstance(v, (str, int, float, bool)):
        return _scalar(v)
    short = _inline(v)
    if short is not None:
        return short
    pad = "    " * (indent + 1)
    if isinstance(v, list) and all(isinstance(x, (int, float)) and not isinstance(x, bool) for x in v):
        rows = [", ".join(_num(x) for x in v[i:i + 10]) + "," for i in range(0, len(v), 10)]
        return "{\n" + "\n".join(pad + r for r in rows) + "\n" + "    " * indent + "}"
    if isinstance(v, list):
        body = [pad + _dump(x, indent + 1) + "," for x in v]
    else:
        body = [f"{pad}{_key(k)} = {_dump(x, indent + 1)}," for k, x in v.items()]
    return "{\n" + "\n".join(body) + "\n" + "    " * indent + "}"


def dumps(assignments, header=""):
    """Writes {name: value} as a chunk of assignments, keys in insertion order."""
    out = []
    if header:
        out.extend("-- " + line if line else "--" for line in header.splitlines())
        out.append("")
    for name, value in assignments.items():
        out.append(f"{name} = {_dump(value, 0)}")
        out.append("")
    return "\n".join(out)


def write_if_changed(path, text):
    """Writes the file only when its content changes, so the build does not
    see a fresh time stamp for identical output."""
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return False
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    import os
    os.replace(tmp, path)
    return True
