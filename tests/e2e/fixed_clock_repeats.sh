#!/usr/bin/env bash
# A run on the fixed clock plays the same every time: two runs of one script, each with a fresh
# preference folder, show the same pixels on the menu (whose camera wanders at random) and in the
# Animals scene during a performance (whose caption is drawn from pictures rasterized beside the
# frames).
source "$(dirname "$0")/lib/common.bash" "$@"

for run in 1 2; do
  rm -rf "$PREFS" && mkdir -p "$PREFS"
  run_script "run$run" --sprite-cache "" --audio-cache "" <<SCRIPT
{"wait": 1.0}
{"expect_scene": "SCENE_MAIN"}
{"screenshot": "$WORK/run${run}_menu.png"}
{"tap": "/Canvas/AnimalsButton"}
{"wait": 2.0}
{"expect_scene": "SCENE_ANIMALS"}
{"wait": 0.5}
{"tap": "/Animals/Cow"}
{"wait": 2.45}
{"screenshot": "$WORK/run${run}_cow.png"}
{"quit": true}
SCRIPT
done

"$PYTHON_PIL" - "$WORK" <<'PY'
import sys
from PIL import Image, ImageChops

work, failed = sys.argv[1], False
for shot in ("menu", "cow"):
    a = Image.open(f"{work}/run1_{shot}.png").convert("RGBA")
    b = Image.open(f"{work}/run2_{shot}.png").convert("RGBA")
    if a.size != b.size or a.tobytes() != b.tobytes():
        diff = ImageChops.difference(a.convert("RGB"), b.convert("RGB"))
        print(f"e2e: the {shot} screenshots of two runs differ within {diff.getbbox()}")
        failed = True
    else:
        print(f"e2e: the {shot} screenshots of two runs are the same")
sys.exit(1 if failed else 0)
PY
