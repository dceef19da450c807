#!/usr/bin/env bash
# `make play` on a machine without a display: the headless tour visits the menu, the gate and the
# settings behind it, the information, every play scene and the way back, without an error line,
# and names the screenshots it wrote.
source "$(dirname "$0")/lib/common.bash" "$@"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$(dirname "$0")/../../tools/play" "$BRINDLE" "$WORK/shots" 2>&1) || {
  echo "e2e: the tour failed"
  echo "$out"
  exit 1
}
for shot in 01-menu 02-gate 03-settings 04-info 06-animals 08-colors 09-colors-red 10-numbers 11-menu-again; do
  [ -s "$WORK/shots/$shot.png" ] || { echo "e2e: the tour wrote no $shot.png"; echo "$out"; exit 1; }
done
echo "$out" | grep -q "screenshots of the tour written to $WORK/shots" || { echo "e2e: the tour did not say where"; exit 1; }
echo "e2e: play_tour passed"
