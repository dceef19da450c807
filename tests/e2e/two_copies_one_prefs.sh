#!/usr/bin/env bash
# Two copies of the game on one preference folder at once: each turns one volume down in the
# settings; the music copy quits, and a moment after it the sound copy is asked to quit (SIGTERM,
# as a system ending a program does). Neither logs an error (neither breaks the other's saves),
# and the file is whole JSON holding the save of the sound copy, which quit last: it writes its
# values at its exit even where they equal what it wrote before, since the other copy replaced
# the file in between.
source "$(dirname "$0")/lib/common.bash" "$@"

# settings_script SLIDER SECONDS: open the settings through the gate, tap SLIDER (to -12 dB),
# close, take a screenshot (SLIDER.png: the test's sign that the change is made), wait SECONDS of
# game time, quit.
settings_script() {
  cat <<'SCRIPT'
{"wait": 0.5}
{"tap": "/Canvas/SettingsButton"}
{"wait": 0.4}
SCRIPT
  gate_pass_lines en
  cat <<SCRIPT
{"wait": 0.4}
{"expect_active": {"object": "/Canvas/Settings", "value": true}}
{"tap": "/Canvas/Settings/$1"}
{"wait": 0.2}
{"tap": "/Canvas/Settings/CloseButton"}
{"wait_frames": 2}
{"screenshot": "$WORK/$1.png"}
{"wait": $2}
{"expect_no_errors": true}
{"quit": true}
SCRIPT
}
settings_script MusicSlider 0.5 > "$WORK/music.jsonl"
# The sound copy stays until the test asks it to quit.
settings_script SoundSlider 600 > "$WORK/sound.jsonl"

start_copy() {
  "$BRINDLE" --headless --fixed-dt 0.0166667 --width 480 --height 270 --assets "$ASSETS" --prefs "$PREFS" \
    --script "$WORK/$1.jsonl" > "$WORK/$1.log" 2>&1 &
}
declare -A status_of
start_copy music
music_pid=$!
start_copy sound
sound_pid=$!
wait "$music_pid"
status_of[music]=$?
# Once the sound copy has changed its volume, it is asked to quit.
for _ in $(seq 1 1200); do
  [ -f "$WORK/SoundSlider.png" ] && break
  sleep 0.05
done
kill -TERM "$sound_pid"
wait "$sound_pid"
status_of[sound]=$?
last=sound

failed=0
for copy in music sound; do
  if [ "${status_of[$copy]}" -ne 0 ] || grep -q '^\[error\]' "$WORK/$copy.log"; then
    echo "e2e: the $copy copy failed or logged an error (exit ${status_of[$copy]}):"
    cat "$WORK/$copy.log"
    failed=1
  fi
done
[ $failed -eq 0 ] || exit 1

# The file is the whole save of the copy that quit last: its own volume at -12 dB, the other's as
# it found it at its start (both started from an empty folder).
if ! python3 - "$PREFS/prefs.json" "$last" <<'PY'; then
import json, sys
with open(sys.argv[1], encoding="utf-8") as f:
    prefs = json.load(f)
settings = {pair["key"]: pair["value"] for pair in json.loads(prefs["user-save-values"])}
music, sound = settings.get(1), settings.get(2)
want = (-12, 0) if sys.argv[2] == "music" else (0, -12)
if (music, sound) != want:
    sys.exit(f"the file is not the save of the {sys.argv[2]} copy, which quit last: {settings}")
PY
  echo "e2e: the preference file is not the whole save of the copy that quit last:"
  cat "$PREFS/prefs.json"
  exit 1
fi
echo "e2e: two copies on one folder ($last quit last), its whole save kept, no errors"
