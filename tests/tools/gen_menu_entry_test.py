#!/usr/bin/env python3
"""tools/gen-menu-entry over the shipped locale table and packaging templates: every language of the
table gets its name, generic name, comment and keywords in the desktop entry and its name and
summary in the metainfo, both files pass their validators, and a broken table is refused with a
line that says what is wrong."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(ROOT, "tools", "gen-menu-entry")
TABLE = os.path.join(ROOT, "assets", "locales", "locales.tsv")
APP_ID = "org.brindle.Brindle"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"

# The head of a 1280x720 PNG: what the screenshot list reads a size from.
PNG_HEAD = (b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR" + (1280).to_bytes(4, "big") + (720).to_bytes(4, "big")
                + b"\x08\x06\x00\x00\x00" + b"\x00" * 4)


def run(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)


def table_languages():
    with open(TABLE, encoding="utf-8") as f:
        return f.readline().rstrip("\n").split("\t")[1:]


class GenMenuEntry(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)

    def test_every_language_of_the_table_is_in_both_files_and_they_validate(self):
        shots = os.path.join(self.dir, "shots")
        os.makedirs(shots)
        for name in ("animals.png", "menu.png"):
            with open(os.path.join(shots, name), "wb") as f:
                f.write(PNG_HEAD)
        out = os.path.join(self.dir, "out")
        result = run(out, "--screenshots", shots, "--homepage", "https://games.example/brindle")
        self.assertEqual(result.returncode, 0, result.stderr)
        languages = table_languages()
        self.assertEqual(len(languages), 16)
        others = len(languages) - 1  # English is the untranslated text

        with open(os.path.join(out, f"{APP_ID}.desktop"), encoding="utf-8") as f:
            desktop = f.read()
        for key in ("Name", "GenericName", "Comment", "Keywords"):
            self.assertEqual(len(re.findall(rf"^{key}=.+$", desktop, re.M)), 1, key)
            translated = re.findall(rf"^{key}\[([A-Za-z_]+)\]=.+$", desktop, re.M)
            self.assertEqual(len(set(translated)), others, key)
        for locale in ("pt_BR", "zh_TW", "zh_CN", "ja", "uk"):
            self.assertIn(f"Name[{locale}]=", desktop)
        self.assertIn("Keywords[de]=Kinder;", desktop)
        self.assertIn("StartupWMClass=brindle", desktop)

        root = ET.parse(os.path.join(out, f"{APP_ID}.metainfo.xml")).getroot()
        for tag in ("name", "summary"):
            langs = [e.get(XML_LANG) for e in root.findall(tag) if e.get(XML_LANG)]
            self.assertEqual(len(set(langs)), others, tag)
        images = [e.text for e in root.iter("image")]
        self.assertEqual(images, ["https://games.example/brindle/screenshots/menu.png",
                                  "https://games.example/brindle/screenshots/animals.png"])
        self.assertEqual(root.find("screenshots/screenshot/image").get("width"), "1280")
        self.assertEqual(root.find("url").text, "https://games.example/brindle/")
        ratings = root.findall("content_rating/content_attribute")
        self.assertTrue(ratings)
        self.assertEqual({e.text for e in ratings}, {"none"})

        for tool, args in (("desktop-file-validate", [os.path.join(out, f"{APP_ID}.desktop")]),
                           ("appstreamcli", ["validate", "--pedantic", "--no-net",
                                             os.path.join(out, f"{APP_ID}.metainfo.xml")])):
            if shutil.which(tool) is None:
                self.fail(f"{tool} is missing: tools/install-deps installs it")
            check = subprocess.run([tool, *args], capture_output=True, text=True)
            self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
            self.assertNotRegex(check.stdout, r"(?m)^(E|W): |error:|warning:", check.stdout)

    def test_a_broken_table_is_refused_with_what_is_wrong(self):
        with open(TABLE, encoding="utf-8") as f:
            lines = f.read().splitlines()
        cases = [
            ("a row cut short", lines[:3] + [lines[3].rsplit("\t", 2)[0]] + lines[4:], "cells, the header has"),
            ("a key missing", [l for l in lines if not l.startswith("app_summary\t")], "no key app_summary"),
            ("no English comment", [re.sub(r"^app_comment\t[^\t]*", "app_comment\t", l) for l in lines],
             "app_comment has no English text"),
        ]
        for what, table, message in cases:
            with self.subTest(what):
                path = os.path.join(self.dir, "table.tsv")
                with open(path, "w", encoding="utf-8") as f:
                    f.write("\n".join(table) + "\n")
                result = run(os.path.join(self.dir, "out"), "--table", path)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
