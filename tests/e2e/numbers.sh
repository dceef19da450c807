#!/usr/bin/env bash
# From the main menu into the Numbers scene, in two languages and at the three screen shapes:
# the count runs by itself (the third number presented at the start place, the first two in their
# places, the rest not yet there); a tap on the background hurries the third number, so the fourth
# comes forward at once instead of two seconds later; at the end all ten stand in their places;
# a tap on the number 3 makes it speak its name in the run's language and bounce; the exit returns
# to the menu; no error line. The screenshots are checked with pixel probes.
source "$(dirname "$0")/lib/common.bash" "$@"

# The scene starts about 0.55 s after the menu's tap; number k comes forward 1.0 + 3 (k - 1) s
# later (P 2.0 + R 1.0 each), so the third is presented from 7.55 s to 9.55 s after the tap.
numbers_script() {  # $1 run name, $2 language code
  cat <<SCRIPT
{"wait": 0.5}
{"expect_scene": "SCENE_MAIN"}
{"tap": "/Canvas/NumbersButton"}
{"wait": 1.0}
{"expect_scene": "SCENE_NUMBERS"}
{"wait": 7.3}
{"expect_active": {"object": "/Numbers/Number3", "value": true}}
{"expect_active": {"object": "/Numbers/Number4", "value": false}}
{"expect_played": "Audio/Voices/$2/number_3"}
{"screenshot": "$WORK/$1_mid.png"}
# A tap on the meadow, away from every number and the animal: the fourth comes at once.
{"tap_at": [$(( ${E2E_WIDTH:-960} - 20 )), 20]}
{"wait_frames": 1}
{"expect_active": {"object": "/Numbers/Number4", "value": true}}
{"expect_active": {"object": "/Numbers/Number5", "value": false}}
{"wait": 22.5}
{"screenshot": "$WORK/$1_end.png"}
{"tap": "/Numbers/Number3"}
{"wait_frames": 1}
{"expect_playing": {"object": "/Numbers/Number3/Voice", "clip": "Audio/Voices/$2/number_3"}}
{"wait": 0.2}
{"screenshot": "$WORK/$1_bounce.png"}
{"wait": 0.5}
{"tap": "/Canvas/Exit"}
{"wait": 0.3}
{"tap": "/Canvas/Dialogs/Confirmation/Yes"}
{"wait": 2.0}
{"expect_scene": "SCENE_MAIN"}
{"expect_no_errors": true}
{"quit": true}
SCRIPT
}

# The probes read PNG with Pillow (Debian's python3-pil, for Debian's own interpreter).
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3

# probe RUN WIDTH HEIGHT: each number's own colour where it should be, and nowhere it should not.
probe() {
  "$PYTHON" - "$WORK/$1" "$2" "$3" <<'PY'
import sys
from PIL import Image

base, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
# The scene's camera shows 12 world units of height at every aspect from 4:3 to 19.5:9.
scale = height / 12.0
places = [(-5.76, -2.93), (-6.29, -0.58), (-5.4, 1.68), (-3.53, 3.24), (-1.22, 4.01),
          (1.22, 4.01), (3.53, 3.24), (5.4, 1.68), (6.29, -0.58), (5.76, -2.93)]
start = (0.0, 0.4)
colours = ["#FF4B4B", "#FF9A1F", "#FFD21F", "#3FCB4F", "#1FC8C8",
           "#3B82F6", "#9D5CF0", "#FF8FCB", "#A8D81E", "#D81B77"]

def rgb(hex_):
    return tuple(int(hex_[i:i + 2], 16) for i in (1, 3, 5))

def hits(img, colour, centre, half):
    """Pixels close to the colour in a square of `half` world units round the numeral."""
    cx = width / 2 + centre[0] * scale
    cy = height / 2 - (centre[1] + 0.24) * scale
    r = int(half * scale)
    target = rgb(colour)
    n, top = 0, None
    for y in range(max(0, int(cy) - r), min(height, int(cy) + r)):
        for x in range(max(0, int(cx) - r), min(width, int(cx) + r)):
            p = img.getpixel((x, y))[:3]
            if sum(abs(a - b) for a, b in zip(p, target)) < 60:
                n += 1
                top = y if top is None else min(top, y)
    return n, top

mid, end, bounce = (Image.open(f"{base}_{n}.png").convert("RGB") for n in ("mid", "end", "bounce"))
need = max(8, int(scale * scale * 0.05))  # a small part of a figure's numeral
failures = []
for i in (0, 1):
    if hits(mid, colours[i], places[i], 0.6)[0] < need:
        failures.append(f"mid-count: number {i + 1} is not in its place")
if hits(mid, colours[2], start, 1.2)[0] < need:
    failures.append("mid-count: number 3 is not presented at the start place")
for i in range(3, 10):
    if hits(mid, colours[i], places[i], 0.6)[0] > need // 4:
        failures.append(f"mid-count: number {i + 1} is already in its place")
for i in range(10):
    if hits(end, colours[i], places[i], 0.6)[0] < need:
        failures.append(f"end: number {i + 1} is not in its place")
# The bounce lifts the number 3 (its highest pixels move up) while it speaks.
_, rest_top = hits(end, colours[2], places[2], 1.0)
_, bounce_top = hits(bounce, colours[2], places[2], 1.0)
if rest_top is None or bounce_top is None or rest_top - bounce_top < 0.15 * scale:
    failures.append(f"the number 3 did not bounce (top at rest {rest_top}, while bouncing {bounce_top})")
for f in failures:
    print("probe:", base, f)
sys.exit(1 if failures else 0)
PY
}

# English at 16:9, Spanish at 19.5:9 and at 4:3.
for run in "en 640 360" "es 780 360" "es 480 360"; do
  set -- $run
  E2E_WIDTH=$2 E2E_HEIGHT=$3 numbers_script "$1_$2" "$1" | E2E_WIDTH=$2 E2E_HEIGHT=$3 run_script "$1_$2" --lang "$1"
  probe "$1_$2" "$2" "$3" || exit 1
done
echo "e2e: numbers probes passed"
