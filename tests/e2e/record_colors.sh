#!/usr/bin/env bash
# The Colors scene records itself: a colour bounces 3.0 s after the start, performs 1.0 s later,
# and the next colour follows 11.0 s after it. Each performance is heard as the colour's name once
# the camera has arrived at the stage (the scene's bounce wait W, then T = 1.2 s). The frames show
# the stage during a performance and the colours back before the next one.
source "$(dirname "$0")/lib/record.bash" "$@"

record_scene SCENE_COLORS
# The driver begins in the first frame (1/30 s); a colour starts 3.0 + 1.0 s after it.
onsets=$(python3 - "$ASSETS/scenes/SCENE_COLORS.json" "$RECORD_SECONDS" <<'PY'
import json, sys
def find(node):
    for c in node.get("components", []):
        if c.get("type") == "ColorsController":
            return c
    for child in node.get("children", []) + node.get("objects", []):
        if (found := find(child)):
            return found
W = find(json.load(open(sys.argv[1]))).get("WaitStartForColorBounce", 0.8)
T, length, times = 1.2, float(sys.argv[2]), []
start = 1 / 30 + 3.0 + 1.0
while start + W + T < length - 0.5:
    times.append(start + W + T)
    start += 11.0
print(" ".join(f"{t:.2f}" for t in times))
PY
)
check_recording SCENE_COLORS "$onsets"
frames_differ SCENE_COLORS 2.0 6.5 0.6 1.0
frames_differ SCENE_COLORS 2.0 13.5 0.0 0.25
echo "e2e: record_colors passed"
