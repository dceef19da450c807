#!/usr/bin/env bash
# On a television (--tv): the remote's cursor over every scene. From the menu the Left key is
# held until the cursor is over the Animals button and Submit opens the Animals scene, where the
# same cursor is still shown; moved onto the duck, Submit makes it perform; moved onto the exit
# button, Submit opens the exit dialog and the cursor is put on its "Yes"; with the dialog open
# (game time stopped) holding a direction leaves the cursor where it is, and Submit on "Yes"
# returns to the menu, cursor and all. No error line. The screenshots are probed: the cursor is
# drawn where it points, and nothing moves while the dialog is open.
source "$(dirname "$0")/lib/common.bash" "$@"

C=/AndroidTVCursor/Canvas/Cursor
run_script tv --tv <<SCRIPT
{"wait": 0.5}
{"expect_scene": "SCENE_MAIN"}
{"expect_active": {"object": "$C", "value": true}}
{"hold": "Left", "seconds": 2, "until_over": {"object": "$C", "target": "/Canvas/AnimalsButton"}}
{"hold": "Left", "seconds": 0.2}
{"expect_over": {"object": "$C", "target": "/Canvas/AnimalsButton"}}
{"screenshot": "$WORK/tv_0_menu.png"}
{"press": "Submit"}
{"wait": 2.0}
{"expect_scene": "SCENE_ANIMALS"}
{"expect_active": {"object": "$C", "value": true}}
{"wait": 0.5}
{"screenshot": "$WORK/tv_1_meadow.png"}
{"hold": "Down", "seconds": 0.3}
{"hold": "Right", "seconds": 2, "until_over": {"object": "$C", "target": "/Animals/Duck"}}
{"hold": "Right", "seconds": 0.1}
{"expect_over": {"object": "$C", "target": "/Animals/Duck"}}
{"press": "Submit"}
{"wait": 1.5}
{"expect_text": {"object": "/Canvas/Caption/Label", "equals": "Duck"}}
{"screenshot": "$WORK/tv_2_duck.png"}
{"wait": 3.6}
# Up to the top edge, a little down into the exit button's height, left onto it: Submit opens the
# exit dialog, and the cursor is put on its "Yes".
{"hold": "Up", "seconds": 1.5}
{"hold": "Down", "seconds": 0.1}
{"hold": "Left", "seconds": 2, "until_over": {"object": "$C", "target": "/Canvas/Exit"}}
{"hold": "Left", "seconds": 0.05}
{"press": "Submit"}
# Long enough for the dialog to open and its pictures, at rest, to be drawn at their exact size.
{"wait": 1.2}
{"expect_active": {"object": "/Canvas/Dialogs/Confirmation", "value": true}}
{"expect_over": {"object": "$C", "target": "/Canvas/Dialogs/Confirmation/Yes"}}
{"screenshot": "$WORK/tv_3_dialog.png"}
{"hold": "Right", "seconds": 0.5}
{"hold": "Down", "seconds": 0.5}
{"screenshot": "$WORK/tv_4_held.png"}
{"expect_over": {"object": "$C", "target": "/Canvas/Dialogs/Confirmation/Yes"}}
{"press": "Submit"}
{"wait": 2.0}
{"expect_scene": "SCENE_MAIN"}
{"expect_active": {"object": "$C", "value": true}}
{"wait": 0.5}
{"screenshot": "$WORK/tv_5_menu_again.png"}
{"expect_no_errors": true}
{"quit": true}
SCRIPT

# Pillow from Debian's python3-pil (tools/install-deps); the system interpreter has it.
/usr/bin/python3 - "$WORK" <<'PY' || { echo "e2e: tv screenshot probes failed (kept $WORK)"; exit 1; }
import re
import sys
from PIL import Image, ImageChops

work = sys.argv[1]
shot = lambda name: Image.open(f"{work}/{name}.png").convert("RGB")
YELLOW, INK = (0xFF, 0xD2, 0x3F), (0x2B, 0x23, 0x40)

def near(c, ref, tol=40):
    return all(abs(a - b) <= tol for a, b in zip(c, ref))

# The cursor's fingertip at each expect_over, in screen pixels from the lower-left corner: 1 the
# Animals button, 2 the duck, 3 and 4 "Yes" before and after the held directions.
points = [tuple(float(v) for v in m) for m in
          re.findall(r"script: '/AndroidTVCursor/Canvas/Cursor' at screen point \(([-\d.e]+), ([-\d.e]+)\)",
                     open(f"{work}/tv.log").read())]
if len(points) != 4:
    sys.exit(f"e2e: expected 4 cursor points in the log, found {len(points)}")

failures = []
# Where the cursor stood in each shot: the hand lies below and to the right of its fingertip.
for name, (x, y) in [("tv_0_menu", points[0]), ("tv_1_meadow", points[0]), ("tv_3_dialog", points[2]),
                     ("tv_5_menu_again", points[3])]:
    img = shot(name)
    px = img.load()
    w, h = img.size
    tip = (int(x), int(h - y))
    region = [(i, j) for j in range(tip[1] - 8, min(h, tip[1] + int(0.14 * h)))
              for i in range(max(0, tip[0] - int(0.06 * h)), min(w, tip[0] + int(0.1 * h)))]
    yellow = [p for p in region if near(px[p], YELLOW, 18)]
    ink = [p for p in region if near(px[p], INK, 30)]
    if not yellow:
        failures.append(f"{name}: no cursor drawn at {tip}")
        continue
    height = max(p[1] for p in yellow) - min(p[1] for p in yellow)
    if height < 0.06 * h:
        failures.append(f"{name}: the cursor is {height} px tall, under 6% of the screen")
    if len(ink) < 0.2 * len(yellow):
        failures.append(f"{name}: no dark outline around the cursor")
    # The fingertip sits at the top of the drawn hand.
    if abs(min(p[1] for p in yellow) - tip[1]) > 0.03 * h:
        failures.append(f"{name}: the hand is not drawn at its fingertip {tip}")

if points[2] != points[3]:
    failures.append(f"the cursor moved while the dialog was open: {points[2]} -> {points[3]}")
# Nothing moved while the dialog was open and a direction was held: game time stands still.
diff = ImageChops.difference(shot("tv_3_dialog"), shot("tv_4_held")).getbbox()
if diff:
    failures.append(f"the picture changed while the dialog was open, in {diff}")
# The performing duck is zoomed in: the frame differs from the meadow.
if not ImageChops.difference(shot("tv_1_meadow"), shot("tv_2_duck")).getbbox():
    failures.append("the duck's press changed nothing on the screen")
for f in failures:
    print("e2e:", f)
sys.exit(1 if failures else 0)
PY
echo "e2e: tv screenshot probes passed"
