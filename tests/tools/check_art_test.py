#!/usr/bin/env python3
"""tools/check-art with stand-in raster helpers over tiny SVGs in a temporary folder: a raster
like rsvg-convert's passes, one unlike it fails with the file marked, a refusal is listed by its
reason (and fails with --refusals fail), and colour under full transparency is no difference."""
import os
import shutil
import subprocess
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check-art")
PYTHON = "/usr/bin/python3"

# A stand-in for brindle_art_raster: fills HEIGHT x HEIGHT with one RGBA colour, or refuses.
FAKE = """#!/usr/bin/python3
import sys
from PIL import Image
mode = %r
if mode == "refuse":
    print("refused: clipPath (clip-path) is not drawn")
    sys.exit(3)
h = int(sys.argv[3])
Image.new("RGBA", (h, h), mode).save(sys.argv[2])
"""

RED = '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#f00"/></svg>'
EMPTY = '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"></svg>'


def usable():
    if not shutil.which("rsvg-convert") or not os.path.exists(PYTHON):
        return False
    return subprocess.run([PYTHON, "-c", "import PIL"], capture_output=True).returncode == 0


@unittest.skipUnless(usable(), "needs rsvg-convert and Debian's python3 with Pillow")
class CheckArt(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        os.makedirs(os.path.join(self.dir, "art"))

    def run_check(self, svg, mode, *options):
        with open(os.path.join(self.dir, "art", "pic.svg"), "w") as f:
            f.write(svg)
        fake = os.path.join(self.dir, "raster")
        with open(fake, "w") as f:
            f.write(FAKE % (mode,))
        os.chmod(fake, 0o755)
        return subprocess.run([PYTHON, SCRIPT, "--raster", fake, "--height", "16", *options,
                               os.path.join(self.dir, "art")], capture_output=True, text=True)

    def test_a_raster_like_the_other_renderers_passes(self):
        run = self.run_check(RED, (255, 0, 0, 255))
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("median 0.00", run.stdout)

    def test_a_raster_unlike_it_fails_and_is_marked(self):
        run = self.run_check(RED, (0, 0, 255, 255))
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("ABOVE 10.0", run.stdout)
        row = [line for line in run.stdout.splitlines() if "pic.svg" in line][0]
        self.assertAlmostEqual(float(row.split()[1]), 127.5, delta=1)  # two channels of four, all the way

    def test_a_refusal_is_listed_by_its_reason(self):
        run = self.run_check(RED, "refuse")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("pic.svg  refused: clipPath", run.stdout)
        self.assertIn("refused   1: clipPath (clip-path) is not drawn", run.stdout)
        self.assertEqual(self.run_check(RED, "refuse", "--refusals", "fail").returncode, 1)

    def test_colour_under_full_transparency_is_no_difference(self):
        run = self.run_check(EMPTY, (0, 0, 255, 0))
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("median 0.00", run.stdout)

    def test_a_median_above_the_bound_fails(self):
        run = self.run_check(RED, (255, 0, 0, 250), "--max-median", "1")
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("median", run.stdout.splitlines()[-1])


if __name__ == "__main__":
    unittest.main()
