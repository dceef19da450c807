#!/usr/bin/env python3
"""tools/subset-fonts over a small locale table written to a temporary folder: each language's
font is its region's bold face holding its column, the shared rows and ASCII; the -name fonts hold
the language's own name and credit line alone; the output is the same bytes on every run; and
--check finds a font that no longer matches the table (a new number word)."""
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

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "subset-fonts")

TABLE = "\n".join([
    "key\ten\tja\tzh\ttw",
    "Language_name\tEnglish\t日本語\t简体中文\t繁體中文",
    "Credits\tText\t翻訳\t翻译\t翻譯",
    "animal_cow\tCow!\tうし！\t奶牛！\t乳牛！",
    "number_8\tEight\tはち\t八\t八",
    "empty_in_ja\tOnly English\t\t鸭子\t鴨子",
    "",
])


def run(*args):
    return subprocess.run([sys.executable, TOOL] + list(args), capture_output=True, text=True)


def cmap(path):
    with TTFont(path, lazy=True) as font:
        return {chr(c) for c in font.getBestCmap()}


class SubsetFontsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.table = os.path.join(cls.tmp.name, "locales.tsv")
        with open(cls.table, "w", encoding="utf-8") as f:
            f.write(TABLE)
        cls.out = os.path.join(cls.tmp.name, "fonts")
        made = run("--table", cls.table, "--out", cls.out)
        assert made.returncode == 0, made.stderr

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_each_language_gets_its_regions_bold_face_with_its_column_and_the_shared_rows(self):
        shared = set("日本語简体中文繁體中文翻訳翻译翻譯")
        cases = [
            ("ja", "Noto Sans CJK JP", set("うし！はち"), set("奶牛鸭鴨乳八")),
            ("zh", "Noto Sans CJK SC", set("奶牛！八鸭子"), set("うし乳鴨")),
            ("tw", "Noto Sans CJK TC", set("乳牛！八鴨子"), set("うし奶鸭")),
        ]
        for language, family, own, others in cases:
            with self.subTest(language=language):
                path = os.path.join(self.out, f"brindle-{language}.otf")
                with TTFont(path, lazy=True) as font:
                    self.assertEqual(font["name"].getDebugName(1), family)
                    self.assertEqual(font["OS/2"].usWeightClass, 700)
                    self.assertIn("CFF ", font)
                have = cmap(path)
                self.assertLessEqual(own | shared | set("0123456789AZaz !?"), have)
                self.assertFalse(have & others, "another language's characters")

    def test_the_name_fonts_hold_the_own_name_and_credit_line_alone(self):
        self.assertEqual(cmap(os.path.join(self.out, "brindle-ja-name.otf")), set("日本語翻訳"))
        self.assertEqual(cmap(os.path.join(self.out, "brindle-tw-name.otf")), set("繁體中文翻譯"))

    def test_the_same_table_gives_the_same_bytes(self):
        again = os.path.join(self.tmp.name, "again")
        self.assertEqual(run("--table", self.table, "--out", again).returncode, 0)
        for name in run("--outputs").stdout.split():
            with open(os.path.join(self.out, name), "rb") as a, open(os.path.join(again, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)

    def test_check_passes_on_fresh_fonts_and_names_a_new_number_word_they_lack(self):
        self.assertEqual(run("--table", self.table, "--check", self.out).returncode, 0)
        changed = os.path.join(self.tmp.name, "changed.tsv")
        with open(changed, "w", encoding="utf-8") as f:
            f.write(TABLE + "number_9\tNine\tきゅう\t九\t九\n")
        checked = run("--table", changed, "--check", self.out)
        self.assertEqual(checked.returncode, 1)
        self.assertIn("brindle-ja.otf: lacks 'きゅ'", checked.stderr)
        self.assertIn("brindle-zh.otf: lacks '九'", checked.stderr)


if __name__ == "__main__":
    unittest.main()
