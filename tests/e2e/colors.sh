#!/usr/bin/env bash
# From the main menu into the Colors scene: a tapped red balloon sends the camera to the stage,
# where the caption shows its name in the run's language, its voice in that language plays and
# red confetti bursts; after W + 2T + P + 0.5 s (W = 0.9 s bounce, T = 1.2 s camera glide, P = the
# scene's 3 s performance) a second colour works, in blue; the exit returns to the menu; no error
# line. The screenshots are checked with pixel probes.
source "$(dirname "$0")/lib/common.bash" "$@"

colors_script() {  # $1 language, $2 red's name, $3 blue's name
  cat <<SCRIPT
{"wait": 0.5}
{"expect_scene": "SCENE_MAIN"}
{"tap": "/Canvas/ColorsButton"}
{"wait": 3.0}
{"expect_scene": "SCENE_COLORS"}
{"wait": 0.5}
{"screenshot": "$WORK/$1_0_rest.png"}
{"tap": "/Colors/Red"}
{"wait": 2.3}
{"expect_played": "Audio/Voices/$1/color_red"}
{"wait": 0.6}
{"screenshot": "$WORK/$1_1_red.png"}
{"expect_text": {"object": "/Canvas/Caption/Label", "equals": "$2"}}
{"wait": 3.95}
{"screenshot": "$WORK/$1_2_back.png"}
{"tap": "/Colors/Blue"}
{"wait": 2.3}
{"expect_played": "Audio/Voices/$1/color_blue"}
{"wait": 0.6}
{"screenshot": "$WORK/$1_3_blue.png"}
{"expect_text": {"object": "/Canvas/Caption/Label", "equals": "$3"}}
{"wait": 4.0}
{"tap": "/Canvas/Exit"}
{"wait": 0.3}
{"tap": "/Canvas/Dialogs/Confirmation/Yes"}
{"wait": 3.0}
{"expect_scene": "SCENE_MAIN"}
{"expect_no_errors": true}
{"quit": true}
SCRIPT
}

# The system's own Python carries Pillow (python3-pil); another python3 on PATH may not.
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3

# probe LANG: the stage with the caption and red confetti, the return to the balloons, and blue
# confetti (and no red) for the second colour.
probe() {
  "$PY" - "$WORK/$1" <<'PY'
import sys
from PIL import Image

base = sys.argv[1]
rest, red, back, blue = (Image.open(f"{base}_{n}.png").convert("RGB") for n in ("0_rest", "1_red", "2_back", "3_blue"))
w, h = rest.size

def pixels(img):
    return list(img.resize((w // 4, h // 4), Image.NEAREST).getdata())

def share(img, test):
    px = pixels(img)
    return sum(1 for p in px if test(p)) / len(px)

def is_red(p):  # the red confetti's shades; not the cat's orange nor its pink ears
    r, g, b = p
    return r > 170 and g < 100 and b < 100

def is_blue(p):  # the blue confetti's shades; not the curtains' deep blue nor the sky
    r, g, b = p
    return r < 120 and g > 120 and b > 200

def is_curtain(p):
    r, g, b = p
    return abs(r - 0x35) < 30 and abs(g - 0x59) < 30 and abs(b - 0xC7) < 30

def differing(a, b):
    pa, pb = pixels(a), pixels(b)
    return sum(1 for p, q in zip(pa, pb) if sum(abs(x - y) for x, y in zip(p, q)) > 60) / len(pa)

def whitish(img, fx, fy):
    return min(img.getpixel((int(w * fx), int(h * fy)))) > 225

failures = []
# On the stage: the curtains at both sides, the name caption's card, red confetti in the air.
for fx in (0.04, 0.96):
    if not is_curtain(red.getpixel((int(w * fx), int(h * 0.5)))): failures.append(f"no stage curtain at x={fx}: the camera is not on the stage")
if not whitish(red, 0.3, 0.79): failures.append("no name caption on the stage")
if share(red, is_red) < 0.004: failures.append(f"too little red confetti: {share(red, is_red):.4f}")
if share(red, is_blue) > 0.001: failures.append("blue confetti for a red balloon")
# Back at the balloons after the performance, caption gone.
if differing(rest, back) > 0.1: failures.append(f"not back at the balloons: {differing(rest, back):.3f} differs")
if whitish(back, 0.3, 0.79): failures.append("the caption still shows after the performance")
# The second colour: blue confetti, and none of the first colour's.
if share(blue, is_blue) < 0.004: failures.append(f"too little blue confetti: {share(blue, is_blue):.4f}")
if share(blue, is_red) > 0.001: failures.append("red confetti for the blue balloon")
for f in failures: print("probe:", f)
sys.exit(1 if failures else 0)
PY
}

colors_script en Red Blue | run_script en --lang en
probe en || exit 1
colors_script es Rojo Azul | run_script es --lang es
probe es || exit 1
echo "e2e: colors probes passed"
