#!/usr/bin/env bash
# The Animals scene records itself: an animal performs 3.0 s after the start and every 10.0 s after
# that; each performance is heard as the voice when the camera has arrived (T = 1.2 s later) and
# the laugh after the scene's 2.5 s performance. The frames show the zoom and no exit button.
source "$(dirname "$0")/lib/record.bash" "$@"

record_scene SCENE_ANIMALS
# The driver begins in the first frame (1/30 s); a performance starts 3.0 s after it.
check_recording SCENE_ANIMALS "4.23 6.73 14.23 16.73 24.23 26.73"
# Zoomed onto the first animal while it performs, back on the meadow before the next one.
frames_differ SCENE_ANIMALS 2.0 5.5 0.5 1.0
frames_differ SCENE_ANIMALS 2.0 12.0 0.0 0.25
echo "e2e: record_animals passed"
