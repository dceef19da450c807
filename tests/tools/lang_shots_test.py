#!/usr/bin/env python3
"""tools/lang-shots with a stand-in binary that records how it was run: one headless run per
language and aspect, on a fixed clock, with no caches and a preference folder of its own that is
fresh and removed afterwards, its script answering the gate in that language and taking every
screenshot into the output folder; codes that are not languages of the table, and bad heights,
are refused before anything runs."""
import json
import os
import stat
import subprocess
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(ROOT, "tools", "lang-shots")

# Records its arguments and working folder, checks the preference folder is empty, and writes
# the screenshots its script asks for (as the real binary does, relative to its working folder).
STAND_IN = r"""#!/usr/bin/env python3
import json, os, sys
args = sys.argv[1:]
value = lambda name: args[args.index(name) + 1]
prefs = value("--prefs")
record = {"args": args, "cwd": os.getcwd(), "prefs_empty": os.path.isdir(prefs) and not os.listdir(prefs)}
with open(os.environ["RECORD"], "a") as out:
    out.write(json.dumps(record) + "\n")
for line in open(value("--script")):
    line = line.strip()
    if line.startswith("{"):
        step = json.loads(line)
        if "screenshot" in step:
            open(step["screenshot"], "wb").write(b"png")
sys.exit(int(os.environ.get("FAIL", "0")))
"""


class LangShots(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.bin = os.path.join(self.tmp.name, "brindle")
        with open(self.bin, "w") as f:
            f.write(STAND_IN)
        os.chmod(self.bin, os.stat(self.bin).st_mode | stat.S_IEXEC)
        self.record = os.path.join(self.tmp.name, "record.jsonl")
        self.out = os.path.join(self.tmp.name, "shots")

    def tearDown(self):
        self.tmp.cleanup()

    def run_tool(self, *args, fail=False):
        env = dict(os.environ, RECORD=self.record, FAIL="1" if fail else "0")
        return subprocess.run([SCRIPT, "-b", self.bin, *args], capture_output=True, text=True, env=env)

    def runs(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record) as f:
            return [json.loads(line) for line in f]

    def test_one_fixed_clock_run_per_language_and_aspect_into_the_folder(self):
        result = self.run_tool("-H", "412", self.out, "uk", "ja")
        self.assertEqual(result.returncode, 0, result.stderr)
        runs = self.runs()
        self.assertEqual(len(runs), 4)
        sizes = []
        for run in runs:
            args = run["args"]
            value = lambda name: args[args.index(name) + 1]
            self.assertIn("--headless", args)
            self.assertEqual(value("--fixed-dt"), "0.016666666")
            self.assertEqual(value("--sprite-cache"), "")
            self.assertEqual(value("--audio-cache"), "")
            self.assertTrue(run["prefs_empty"], "a fresh preference folder for every run")
            self.assertFalse(os.path.exists(value("--prefs")), "the preference folder is removed afterwards")
            self.assertEqual(os.path.realpath(run["cwd"]), os.path.realpath(self.out))
            sizes.append((value("--lang"), value("--width"), value("--height")))
        self.assertEqual(sizes, [("uk", "549", "412"), ("uk", "892", "412"), ("ja", "549", "412"),
                                 ("ja", "892", "412")])
        shots = sorted(f for f in os.listdir(self.out) if f.endswith(".png"))
        for prefix in ("uk-4x3", "uk-19.5x9", "ja-4x3", "ja-19.5x9"):
            for screen in ("01-menu", "02-gate", "03-settings", "04-picker", "05-info", "06-colors", "07-leave"):
                self.assertIn(f"{prefix}-{screen}.png", shots)
        # The gate is answered in the run's own language.
        with open(os.path.join(self.out, "uk-4x3.jsonl")) as f:
            script = f.read()
        self.assertIn("/Canvas/Dialogs/Gate/Key", script)
        self.assertIn("сорок", script)

    def test_the_default_languages(self):
        result = self.run_tool(self.out)
        self.assertEqual(result.returncode, 0, result.stderr)
        langs = [r["args"][r["args"].index("--lang") + 1] for r in self.runs()][::2]
        self.assertEqual(langs, ["ja", "zh", "tw", "ru", "uk", "vi", "de", "fr", "tr", "pl"])

    def test_a_failed_run_is_reported_and_the_others_still_run(self):
        result = self.run_tool(self.out, "de", fail=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("de-4x3 failed", result.stderr)
        self.assertEqual(len(self.runs()), 2)

    def test_what_is_not_a_language_or_a_height_is_refused_before_any_run(self):
        for args, message in [
            ((self.out, "xx"), "'xx' is not a language"),
            ((self.out, "../../etc"), "is not a language"),
            ((self.out, "de;rm"), "is not a language"),
            (("-H", "12px", self.out), "whole number"),
            (("-H", "50", self.out), "from 120 to 2160"),
        ]:
            with self.subTest(args=args):
                result = self.run_tool(*args)
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)
        self.assertEqual(self.runs(), [])
        self.assertFalse(os.path.exists(os.path.join(self.out, "xx-4x3.jsonl")))


if __name__ == "__main__":
    unittest.main()
