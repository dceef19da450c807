#!/usr/bin/env bash
# The photo renderer laid over the Animals scene (--photo): a name typed into the panel's field and
# a tap on save write a PNG whose pixels are the capture camera's view of the meadow (the screen
# without its buttons); the same name again is refused with the error line and the first picture
# stays; a subfolder is made; a name reaching outside the folder is refused. With --gizmos the
# capture bounds show on the screen but never in a picture.
source "$(dirname "$0")/lib/common.bash" "$@"
PHOTOS="$WORK/photos"

run_script photo --scene SCENE_ANIMALS --photo "$PHOTOS" --gizmos <<SCRIPT
{"wait": 1.0}
{"tap": "/PhotoPanel/Panel/NameField"}
{"type": "meadow"}
{"screenshot": "$WORK/screen.png"}
{"tap": "/PhotoPanel/Panel/Save"}
{"wait_frames": 2}
{"expect_log": "Saved to $PHOTOS/meadow.png"}
{"expect_no_errors": true}
{"tap": "/PhotoPanel/Panel/Save"}
{"wait_frames": 2}
{"expect_log": "PhotoRenderer: Image name Already exists"}
{"tap": "/PhotoPanel/Panel/NameField"}
{"type": "/day 1"}
{"tap": "/PhotoPanel/Panel/Save"}
{"wait_frames": 2}
{"expect_log": "Saved to $PHOTOS/meadow/day 1.png"}
{"tap": "/PhotoPanel/Panel/NameField"}
{"type": "/../../../escaped"}
{"tap": "/PhotoPanel/Panel/Save"}
{"wait_frames": 2}
{"expect_log": "PhotoRenderer: refused the image name 'meadow/day 1/../../../escaped'"}
{"quit": true}
SCRIPT

found=$(cd "$PHOTOS" && find . -type f | sort | tr '\n' ' ')
if [ "$found" != "./meadow.png ./meadow/day 1.png " ]; then
  echo "e2e: unexpected pictures: $found"
  exit 1
fi
if [ -e "$WORK/escaped.png" ] || [ -e "$(dirname "$WORK")/escaped.png" ]; then
  echo "e2e: a refused name was written"
  exit 1
fi

"$PYTHON_PIL" - "$PHOTOS/meadow.png" "$WORK/screen.png" <<'PY' || exit 1
import sys
from PIL import Image
photo, screen = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
failures = []
if photo.size != screen.size:
    failures.append(f"the picture is {photo.size}, the screen's display area {screen.size}")
w, h = photo.size
def near(a, b):
    return sum(abs(p - q) for p, q in zip(a, b)) <= 30
# Below the buttons and the panel the picture is the screen one frame later (the animals breathe).
points = [(x, y) for y in range(h // 4, h, 6) for x in range(0, w, 6)]
# The gizmo outline is on the screen only: its two visible sides are 6 world units (of a 12-unit
# high view) left and right of the centre.
side = [round(w / 2 - h / 2), round(w / 2 + h / 2)]
points = [p for p in points if min(abs(p[0] - s) for s in side) > 4]
same = sum(near(photo.getpixel(p), screen.getpixel(p)) for p in points) / len(points)
print(f"picture and screen agree at {same:.1%} of {len(points)} points")
if same < 0.97:
    failures.append("the picture is not the capture camera's view of the scene")
def yellow(c):
    return c[0] > 200 and c[1] > 180 and c[2] < 90
rows = range(h // 4, h - h // 4, 10)
on_screen = sum(any(yellow(screen.getpixel((x, y))) for x in range(s - 2, s + 3)) for s in side for y in rows)
in_photo = sum(any(yellow(photo.getpixel((x, y))) for x in range(s - 2, s + 3)) for s in side for y in rows)
print(f"outline rows on the screen: {on_screen} of {2 * len(rows)}, in the picture: {in_photo}")
if on_screen < 2 * len(rows) * 0.9:
    failures.append("no capture-bounds outline on the screen with --gizmos")
if in_photo > 0:
    failures.append("the outline is in the picture")
for f in failures:
    print("probe:", f)
sys.exit(1 if failures else 0)
PY
echo "e2e: photo_renderer passed"
