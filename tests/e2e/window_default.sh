#!/usr/bin/env bash
# A window on a display without a GPU (Xvfb): OpenGL there is Mesa's software rasterizer, which
# costs ten times the CPU of SDL's software renderer for the same frames, so without a renderer
# asked for (SDL_RENDER_DRIVER) the game draws with the software one. Only the first start on a
# display finds that out by loading OpenGL: the answer is kept in the renderer cache, and the
# second start on the same display does not map Mesa's LLVM at all.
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
# Both starts on one display; the second one's mappings are read while it runs.
cat > "$WORK/starts.sh" <<'EOF'
"$BRINDLE" --frames 30 --stats --width 960 --height 540 --assets "$ASSETS" --prefs "$PREFS" \
  --sprite-cache "" --renderer-cache "$WORK/renderer" > "$WORK/default.log" 2>&1 || exit 1
"$BRINDLE" --seconds 3 --stats --width 960 --height 540 --assets "$ASSETS" --prefs "$PREFS" \
  --sprite-cache "" --renderer-cache "$WORK/renderer" > "$WORK/second.log" 2>&1 &
pid=$!
sleep 1.5
cp "/proc/$pid/maps" "$WORK/second.maps" 2>/dev/null
wait "$pid" || exit 2
EOF
export BRINDLE ASSETS PREFS WORK
xvfb-run -a -s "-screen 0 1280x720x24" bash "$WORK/starts.sh"
case $? in
  0) ;;
  1) echo "e2e: the windowed run failed"; tail -20 "$WORK/default.log"; exit 1 ;;
  *) echo "e2e: the second windowed run failed"; tail -20 "$WORK/second.log"; exit 1 ;;
esac
if ! grep -q "^stats: renderer software$" "$WORK/default.log"; then
  echo "e2e: without a GPU the window was not drawn by the software renderer:"
  grep -E "^stats: renderer|drawn on the CPU" "$WORK/default.log"
  exit 1
fi
if ! grep -q "^stats: renderer software$" "$WORK/second.log" || ! grep -q "found at an earlier start" "$WORK/second.log"; then
  echo "e2e: the second start did not take the kept answer:"
  grep -E "^stats: renderer|drawn on the CPU" "$WORK/second.log"
  exit 1
fi
if [ ! -s "$WORK/second.maps" ]; then
  echo "e2e: the second start's mappings could not be read"
  exit 1
fi
if grep -q "libLLVM" "$WORK/second.maps"; then
  echo "e2e: the second start mapped libLLVM:"
  grep libLLVM "$WORK/second.maps" | head -3
  exit 1
fi
echo "e2e: window_default passed"
