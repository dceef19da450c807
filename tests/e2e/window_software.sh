#!/usr/bin/env bash
# The game in a real window (Xvfb) with SDL's software renderer: the meadow is drawn there as it
# is headless, and the window's surface reaches the X server by itself, without OpenGL (through a
# GL texture, Mesa's software GL loads LLVM, about 100 MiB resident, and costs more than drawing).
source "$(dirname "$0")/lib/common.bash" "$@"

if ! command -v xvfb-run >/dev/null; then
  echo "e2e: window_software needs xvfb-run (tools/install-deps installs it)"
  exit 1
fi

script="$WORK/meadow.jsonl"
cat > "$script" <<SCRIPT
{"wait": 1.0}
{"expect_scene": "SCENE_ANIMALS"}
{"screenshot": "$WORK/SHOT.png"}
{"expect_no_errors": true}
{"quit": true}
SCRIPT

common=(--scene SCENE_ANIMALS --fixed-dt 0.0166667 --width 960 --height 540 --assets "$ASSETS" --prefs "$PREFS"
        --sprite-cache "")
sed "s/SHOT/window/" "$script" > "$WORK/window.jsonl"
sed "s/SHOT/headless/" "$script" > "$WORK/headless.jsonl"

# LD_DEBUG=files names every library the dynamic loader opens, those SDL opens itself included.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lib/window-lsan.supp:print_suppressions=0"
if ! SDL_RENDER_DRIVER=software LD_DEBUG=files xvfb-run -a -s "-screen 0 1280x720x24" \
    "$BRINDLE" "${common[@]}" --script "$WORK/window.jsonl" > "$WORK/window.log" 2>&1; then
  echo "e2e: the windowed run failed"
  grep -v "^ *[0-9]*:" "$WORK/window.log" | tail -20
  exit 1
fi
if grep -E "file=[^ ]*(libLLVM|_dri\.so)" "$WORK/window.log" | head -3 | grep .; then
  echo "e2e: the software renderer's window loaded OpenGL's software rasterizer"
  exit 1
fi
if ! "$BRINDLE" --headless "${common[@]}" --script "$WORK/headless.jsonl" > "$WORK/headless.log" 2>&1; then
  echo "e2e: the headless run failed"
  cat "$WORK/headless.log"
  exit 1
fi

"$PYTHON_PIL" - "$WORK/window.png" "$WORK/headless.png" <<'PY' || exit 1
import sys
from PIL import Image, ImageChops, ImageStat
window, headless = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
failures = []
if window.size != headless.size:
    failures.append(f"window shot {window.size}, headless {headless.size}")
else:
    colours = len(window.getcolors(1 << 20) or [])
    if colours < 500:
        failures.append(f"the window shows {colours} colours: not the meadow")
    # The same scene at the same frame: the animals wander at random, the rest is the same.
    diff = ImageStat.Stat(ImageChops.difference(window, headless)).mean
    if max(diff) > 12:
        failures.append(f"window and headless differ by {diff} on average per channel")
if failures:
    print("e2e: window_software: " + "; ".join(failures))
    sys.exit(1)
print("e2e: window_software passed")
PY
