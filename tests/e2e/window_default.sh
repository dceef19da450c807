#!/usr/bin/env bash
# A window on a display without a GPU (Xvfb): OpenGL there is Mesa's software rasterizer, which
# costs ten times the CPU of SDL's software renderer for the same frames, so without a renderer
# asked for (SDL_RENDER_DRIVER) the game draws with the software one.
source "$(dirname "$0")/lib/common.bash" "$@"

if ! command -v xvfb-run >/dev/null; then
  echo "e2e: window_default needs xvfb-run (tools/install-deps installs it)"
  exit 1
fi
# Trying OpenGL loads Mesa's driver, which keeps 128 bytes past its own unloading, where the leak
# checker can no longer name whose they are (so no suppression can name them): leaks are not
# checked in this one run.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset SDL_RENDER_DRIVER
if ! xvfb-run -a -s "-screen 0 1280x720x24" "$BRINDLE" --frames 30 --stats --width 960 --height 540 \
    --assets "$ASSETS" --prefs "$PREFS" --sprite-cache "" > "$WORK/default.log" 2>&1; then
  echo "e2e: the windowed run failed"
  tail -20 "$WORK/default.log"
  exit 1
fi
if ! grep -q "^stats: renderer software$" "$WORK/default.log"; then
  echo "e2e: without a GPU the window was not drawn by the software renderer:"
  grep -E "^stats: renderer|drawn on the CPU" "$WORK/default.log"
  exit 1
fi
echo "e2e: window_default passed"
