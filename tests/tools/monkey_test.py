#!/usr/bin/env python3
"""tools/monkey and tools/monkey-all over a stand-in for the game that records its command line:
--tv and --lang reach the game in every run, the replay line repeats them, and a bad --lang use
is refused."""
import os
import stat
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")

# Appends its arguments, one run a line, to $MONKEY_ARGS_LOG; says nothing and exits 0.
STAND_IN = """#!/bin/sh
echo "$@" >> "$MONKEY_ARGS_LOG"
exit 0
"""


class MonkeyOptions(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.binary = os.path.join(self.tmp.name, "game")
        with open(self.binary, "w") as f:
            f.write(STAND_IN)
        os.chmod(self.binary, os.stat(self.binary).st_mode | stat.S_IEXEC)
        self.log = os.path.join(self.tmp.name, "args.log")
        self.env = dict(os.environ, MONKEY_ARGS_LOG=self.log)

    def tearDown(self):
        self.tmp.cleanup()

    def runs(self):
        with open(self.log) as f:
            return [line.split() for line in f.read().splitlines()]

    def test_the_monkey_passes_tv_and_lang_to_the_game(self):
        cases = [([], [], []), (["--tv"], ["--tv"], []), (["--lang", "ja"], [], ["--lang", "ja"]),
                 (["--tv", "--lang", "pt-br"], ["--tv"], ["--lang", "pt-br"])]
        for options, tv, lang in cases:
            with self.subTest(options=options):
                if os.path.exists(self.log):
                    os.remove(self.log)
                out = subprocess.run([sys.executable, os.path.join(TOOLS, "monkey"), self.binary, "--events", "5"]
                                     + options, env=self.env, capture_output=True, text=True)
                self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
                [args] = self.runs()
                self.assertEqual("--tv" in args, bool(tv))
                if lang:
                    self.assertEqual(args[args.index("--lang") + 1], lang[1])
                else:
                    self.assertNotIn("--lang", args)
                for option in options:
                    self.assertIn(option, out.stdout, "the report line names the run's options")

    def test_monkey_all_passes_them_to_every_run(self):
        out = subprocess.run([os.path.join(TOOLS, "monkey-all"), "--tv", "--lang", "ja", self.binary, "5", "1", "2",
                              "3", "4"], env=self.env, capture_output=True, text=True)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        runs = self.runs()
        self.assertEqual(len(runs), 4)
        scenes = set()
        for args in runs:
            self.assertIn("--tv", args)
            self.assertEqual(args[args.index("--lang") + 1], "ja")
            scenes.add(args[args.index("--scene") + 1])
        self.assertEqual(scenes, {"SCENE_MAIN", "SCENE_ANIMALS", "SCENE_COLORS", "SCENE_NUMBERS"})

    def test_monkey_all_refuses_a_lang_without_a_code(self):
        out = subprocess.run([os.path.join(TOOLS, "monkey-all"), "--lang"], env=self.env, capture_output=True,
                             text=True)
        self.assertEqual(out.returncode, 2)
        self.assertIn("--lang", out.stderr)


if __name__ == "__main__":
    unittest.main()
