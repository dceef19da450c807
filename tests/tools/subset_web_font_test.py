#!/usr/bin/env python3
"""tools/subset-web-font over the real source font and this repository's texts: every character
of the locale table and of a small tree's files that the source font has is kept, with the same
outline, advance and hinting program; the metrics and hinting tables are the source's; characters
no text holds are left out; the output is the same bytes on every run."""
import os
import subprocess
import sys
import tempfile
import unittest

try:
    from fontTools.ttLib import TTFont
except ImportError:
    # fontTools is Debian's (python3-fonttools), installed for Debian's python.
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "..", "tools", "subset-web-font")
REPO = os.path.join(HERE, "..", "..")
SOURCE = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"


def run(*args):
    return subprocess.run([sys.executable, TOOL] + list(args), capture_output=True, text=True)


def glyph(font, char):
    """What FreeType draws a character from: outline (points, flags, ends, or the components by
    name and offset), the hinting program, and the horizontal metrics."""
    name = font.getBestCmap()[ord(char)]
    g = font["glyf"][name]
    if g.isComposite():
        shape = [(c.glyphName, c.x, c.y, c.flags, getattr(c, "transform", None)) for c in g.components]
    else:
        coordinates, ends, flags = g.getCoordinates(font["glyf"])
        shape = (list(coordinates), list(ends), list(flags))
    program = g.program.getBytecode() if hasattr(g, "program") else b""
    return shape, program, font["hmtx"][name]


@unittest.skipUnless(os.path.exists(SOURCE), "no " + SOURCE)
class SubsetWebFontTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        # A tree of its own: the real table, and one source file with a character only it writes.
        cls.root = os.path.join(cls.tmp.name, "root")
        os.makedirs(os.path.join(cls.root, "assets", "locales"))
        os.makedirs(os.path.join(cls.root, "src", "gui"))
        with open(os.path.join(REPO, "assets", "locales", "locales.tsv"), encoding="utf-8") as f:
            cls.table = f.read()
        with open(os.path.join(cls.root, "assets", "locales", "locales.tsv"), "w", encoding="utf-8") as f:
            f.write(cls.table)
        with open(os.path.join(cls.root, "src", "gui", "Label.cpp"), "w", encoding="utf-8") as f:
            f.write('const char* kDone = "\u2116 ready";\n')  # NUMERO SIGN, in no table cell
        cls.out = os.path.join(cls.tmp.name, "font.ttf")
        made = run("--out", cls.out, "--root", cls.root)
        assert made.returncode == 0, made.stderr
        cls.source = TTFont(SOURCE)
        cls.subset = TTFont(cls.out)

    @classmethod
    def tearDownClass(cls):
        cls.source.close()
        cls.subset.close()
        cls.tmp.cleanup()

    def test_keeps_every_character_the_texts_hold_and_leaves_the_rest(self):
        source, kept = self.source.getBestCmap(), self.subset.getBestCmap()
        wanted = {ord(c) for c in self.table + "\u2116"} | set(range(0x20, 0x7F))
        self.assertEqual({c for c in wanted if c in source} - set(kept), set())
        self.assertIn(0x2116, kept)
        # Characters the source has that no text holds stay out (Cyrillic capital ZHE WITH DESCENDER).
        unused = [c for c in source if c not in wanted and c > 0xFF]
        self.assertTrue(unused)
        self.assertEqual(set(unused) & set(kept), set())
        self.assertLess(os.path.getsize(self.out), os.path.getsize(SOURCE))

    def test_each_kept_glyph_draws_as_in_the_source(self):
        for code in self.subset.getBestCmap():
            with self.subTest(char=hex(code)):
                self.assertEqual(glyph(self.subset, chr(code)), glyph(self.source, chr(code)))

    def test_metrics_and_hinting_tables_are_the_sources(self):
        for table in ("fpgm", "prep", "cvt ", "gasp"):
            self.assertEqual(self.subset[table].compile(self.subset), self.source[table].compile(self.source), table)
        for table, fields in (("head", ("unitsPerEm", "xMin", "yMin", "xMax", "yMax")),
                              ("hhea", ("ascent", "descent", "lineGap")),
                              ("OS/2", ("sTypoAscender", "sTypoDescender", "sTypoLineGap", "usWinAscent",
                                        "usWinDescent", "fsSelection", "usWeightClass"))):
            for field in fields:
                self.assertEqual(getattr(self.subset[table], field), getattr(self.source[table], field), field)
        self.assertEqual(self.subset["name"].getDebugName(1), self.source["name"].getDebugName(1))

    def test_same_inputs_give_the_same_bytes(self):
        again = os.path.join(self.tmp.name, "again.ttf")
        self.assertEqual(run("--out", again, "--root", self.root).returncode, 0)
        with open(self.out, "rb") as a, open(again, "rb") as b:
            self.assertEqual(a.read(), b.read())


if __name__ == "__main__":
    unittest.main()
