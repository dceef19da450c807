#!/usr/bin/env bash
# The Animals scene records itself: an animal performs 3.0 s after the start and every 10.0 s after
# that; each performance is heard as the voice when the camera has arrived (T = 1.2 s later) and
# the laugh after the scene's performance duration P. The frames show the zoom and its return.
source "$(dirname "$0")/lib/record.bash" "$@"

record_scene SCENE_ANIMALS
# The driver begins in the first frame (1/30 s); a performance starts 3.0 s after it.
onsets=$(python3 - "$ASSETS/scenes/SCENE_ANIMALS.json" "$RECORD_SECONDS" <<'PY'
import json, sys
def find(node):
    for c in node.get("components", []):
        if c.get("type") == "AnimalsController":
            return c
    for child in node.get("children", []) + node.get("objects", []):
        if (found := find(child)):
            return found
P = find(json.load(open(sys.argv[1]))).get("PerformanceDuration", 3.0)
T, length, times = 1.2, float(sys.argv[2]), []
start = 1 / 30 + 3.0
while start < length:
    times += [t for t in (start + T, start + T + P) if t < length - 0.5]
    start += 10.0
print(" ".join(f"{t:.2f}" for t in times))
PY
)
check_recording SCENE_ANIMALS "$onsets"
# Zoomed onto the first animal while it performs, back on the meadow before the next one.
frames_differ SCENE_ANIMALS 2.0 5.5 0.5 1.0
frames_differ SCENE_ANIMALS 2.0 12.5 0.0 0.25
echo "e2e: record_animals passed"
