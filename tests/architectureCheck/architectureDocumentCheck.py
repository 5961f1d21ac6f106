#!/usr/bin/env python3
"""The architecture document's check on a fixture (fixture/: a map, a
document that matches it, and the folders it names): the matching document
passes, and each fault a drifted document or a grown build can have is
reported."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixture")
TOOL_DIR = os.path.join(HERE, "..", "..", "tools", "architectureCheck")
TOOL = os.path.join(TOOL_DIR, "architectureDocument.py")

sys.dont_write_bytecode = True
sys.path.insert(0, TOOL_DIR)
import architectureDocument  # noqa: E402

LOW_ROW = "| `base` | `ztnv7_low` | `low` | the lowest, its notes in `low/low.txt` |\n"

# (what is wrong, text replaced in the document, its replacement, a fault the check must report)
DOCUMENT_FAULTS = [
    ("a layer's line is missing", "  middle     ztnv7_middle\n", "",
     "the diagram misses layer middle"),
    ("a library is missing from the diagram", "ztnv7_high      the top", "the top",
     "the diagram misses library ztnv7_high (layer top)"),
    ("the layers are out of order", "  top        ztnv7_high      the top, built from two folders\n  middle     ztnv7_middle\n",
     "  middle     ztnv7_middle\n  top        ztnv7_high      the top, built from two folders\n",
     "the diagram's layers are not in the order of cmake/QovLayers.cmake, highest first"),
    ("a library stands on another layer's line", "  middle     ztnv7_middle\n", "  middle     ztnv7_middle ztnv7_low\n",
     "the diagram shows ztnv7_low in layer middle; its layer is base"),
    ("a line starts with no layer", "  base       ztnv7_low", "  bottom     ztnv7_low",
     "the diagram's line does not start with a layer: bottom     ztnv7_low"),
    ("the diagram names a library the build does not make", "  middle     ztnv7_middle\n",
     "  middle     ztnv7_middle ztnv7_gone\n", "the diagram names ztnv7_gone, which the build does not make"),
    ("a library has no row", "| `middle` | `ztnv7_middle` | `middle` | in between (`middle.txt`) |\n", "",
     "library ztnv7_middle (layer middle) has no row in the library table"),
    ("a library has two rows", LOW_ROW, LOW_ROW + LOW_ROW, "ztnv7_low has a second row"),
    ("a row misses a folder", "`high`, `side/`", "`high`",
     "the row of ztnv7_high misses its folder side"),
    ("a row names a folder not its own", "| `middle` | in between", "| `middle`, `low` | in between",
     "the row of ztnv7_middle names low, which is not one of its folders"),
    ("a row gives the wrong layer", "| `middle` | `ztnv7_middle`", "| `base` | `ztnv7_middle`",
     "the row of ztnv7_middle gives layer base; its layer is middle"),
    ("the rows are out of layer order", LOW_ROW + "| `middle` | `ztnv7_middle` | `middle` | in between (`middle.txt`) |\n",
     "| `middle` | `ztnv7_middle` | `middle` | in between (`middle.txt`) |\n" + LOW_ROW,
     "the row of ztnv7_low (layer base) stands below a higher layer's row"),
    ("a row names a library the build does not make", "| `base` | `ztnv7_low` |", "| `base` | `ztnv7_lower` |",
     "the library table names ztnv7_lower, which the build does not make"),
    ("a file that does not exist", "`low/low.txt`", "`low/gone.txt`",
     "names `low/gone.txt`, which does not exist"),
    ("a folder that does not exist", "built from `high/`", "built from `gone/`",
     "names `gone/`, which does not exist"),
    ("a file named from the top where it is not", "`high/high.txt`", "`high/side.txt`",
     "names `high/side.txt`, which does not exist"),
    ("a bare file name found nowhere", "(`middle.txt`)", "(`muddle.txt`)",
     "names `muddle.txt`, which does not exist"),
    ("a name ending in … that matches nothing", "`side/s…`", "`side/x…`", "names `side/x…`, which does not exist"),
    ("a table row too long to read", LOW_ROW, LOW_ROW.replace("the lowest", "the lowest" + ", and more" * 40),
     "a table row of 473 characters; keep rows to 400"),
    ("a program the build does not make", "The program `ztnv7_program`", "The program `ztnv7_programs`",
     "names `ztnv7_programs`, which the build does not make"),
]


def grown_by_layer(layer_map):
    layer_map["layers"].insert(1, "extra")


def grown_by_library(layer_map):
    layer_map["libraries"].insert(2, {"name": "ztnv7_new", "layer": "middle", "kind": "STATIC_LIBRARY",
                                      "folders": ["middle"]})
    layer_map["targets"].append("ztnv7_new")


def grown_by_folder(layer_map):
    layer_map["libraries"][0]["folders"].append("low2")


# (what the build gained, the change to the map, faults the check must report)
MAP_FAULTS = [
    ("a layer", grown_by_layer, ["the diagram misses layer extra"]),
    ("a library", grown_by_library, ["the diagram misses library ztnv7_new (layer middle)",
                                     "library ztnv7_new (layer middle) has no row in the library table"]),
    ("a folder of a library", grown_by_folder, ["the row of ztnv7_low misses its folder low2"]),
]


def read_fixture():
    with open(os.path.join(FIXTURE, "layerMap.json"), encoding="utf-8") as f:
        layer_map = json.load(f)
    with open(os.path.join(FIXTURE, "ARCHITECTURE.md"), encoding="utf-8") as f:
        document = f.read()
    return layer_map, document


class ArchitectureDocumentCheck(unittest.TestCase):
    def setUp(self):
        self.tree = architectureDocument.SourceTree(FIXTURE)

    def faults(self, layer_map, document):
        return architectureDocument.check(layer_map, document, self.tree)

    def test_the_matching_document_passes(self):
        self.assertEqual(self.faults(*read_fixture()), [])

    def test_each_fault_of_the_document_is_reported(self):
        for what, old, new, expected in DOCUMENT_FAULTS:
            with self.subTest(what):
                layer_map, document = read_fixture()
                self.assertIn(old, document)
                faults = self.faults(layer_map, document.replace(old, new, 1))
                self.assertTrue(any(expected in fault for fault in faults), f"{expected!r} not in {faults}")

    def test_what_the_build_gains_is_reported_until_the_document_shows_it(self):
        for what, grow, expected in MAP_FAULTS:
            with self.subTest(what):
                layer_map, document = read_fixture()
                grow(layer_map)
                faults = self.faults(layer_map, document)
                for fault in expected:
                    self.assertTrue(any(fault in found for found in faults), f"{fault!r} not in {faults}")

    def test_the_command_fails_on_a_fault_and_names_it(self):
        layer_map, document = read_fixture()
        with tempfile.TemporaryDirectory() as folder:
            broken = os.path.join(folder, "ARCHITECTURE.md")
            with open(broken, "w", encoding="utf-8") as f:
                f.write(document.replace("`low/low.txt`", "`low/gone.txt`"))
            arguments = [sys.executable, TOOL, "--map", os.path.join(FIXTURE, "layerMap.json"), "--root", FIXTURE]
            good = subprocess.run(arguments + ["--document", os.path.join(FIXTURE, "ARCHITECTURE.md")],
                                  capture_output=True, text=True, check=False)
            bad = subprocess.run(arguments + ["--document", broken], capture_output=True, text=True, check=False)
        self.assertEqual(good.returncode, 0, good.stdout)
        self.assertEqual(bad.returncode, 1, bad.stdout)
        self.assertIn("names `low/gone.txt`, which does not exist", bad.stdout)


if __name__ == "__main__":
    unittest.main()
