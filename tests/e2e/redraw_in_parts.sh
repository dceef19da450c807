#!/usr/bin/env bash
# Drawing only what changed shows what drawing every frame whole shows: the tour of every scene
# (the menu's wandering camera and clouds, the gate and settings, info, an animal's performance,
# a colour's, the counting, the way back), played twice on the fixed clock, once drawing only the
# changed parts and once whole, gives the same pixels in the window frame for frame, to the bit.
# The run in parts must also have left frames out and drawn some in parts, or it proves nothing.
source "$(dirname "$0")/lib/common.bash" "$@"
tools="$(dirname "$0")/../../tools"

gate=$("$tools/gate-pass-lines" en "$ASSETS")
awk -v gate="$gate" '
  $0 == "# answer the gate" { print gate; next }
  /^#/ { next }
  { print }
  /06-animals.png/ { print "{\"tap\": \"/Animals/Cow\"}"; print "{\"wait\": 5.0}" }
' "$tools/tour.jsonl" > "$WORK/tour.jsonl"

play() {  # play NAME [options...]: the tour, its frame hashes in $WORK/NAME.hashes
  local name=$1
  shift
  mkdir -p "$WORK/$name" "$WORK/$name-prefs"
  if ! (cd "$WORK/$name" && "$BRINDLE" --headless --fixed-dt 0.0166667 --width 960 --height 540 --lang en \
      --assets "$ASSETS" --prefs "$WORK/$name-prefs" --sprite-cache "" --audio-cache "" --stats \
      --script "$WORK/tour.jsonl" --frame-hashes "$WORK/$name.hashes" "$@" > "$WORK/$name.log" 2>&1); then
    echo "e2e: the $name tour failed"
    cat "$WORK/$name.log"
    exit 1
  fi
}
play parts
play whole --full-redraw

frames=$(wc -l < "$WORK/whole.hashes")
[ "$frames" -gt 1000 ] || { echo "e2e: the tour drew only $frames frames"; exit 1; }
if ! cmp -s "$WORK/parts.hashes" "$WORK/whole.hashes"; then
  first=$(diff <(cat -n "$WORK/parts.hashes") <(cat -n "$WORK/whole.hashes") | awk '/^</ { print $2; exit }')
  echo "e2e: drawn in parts, frame $first of $frames differs from the whole frame"
  exit 1
fi
counts=$(grep -o 'frames unchanged [0-9]*, drawn in parts [0-9]*' "$WORK/parts.log")
unchanged=$(echo "$counts" | awk '{ print $3 }' | tr -d ,)
parts=$(echo "$counts" | awk '{ print $7 }')
[ "${unchanged:-0}" -gt 0 ] && [ "${parts:-0}" -gt 0 ] || {
  echo "e2e: the run in parts left out ${unchanged:-no} frames and drew ${parts:-no} in parts"
  exit 1
}
grep -q 'frames unchanged 0, drawn in parts 0,' "$WORK/whole.log" || { echo "e2e: --full-redraw left frames out"; exit 1; }
echo "e2e: redraw_in_parts passed ($frames frames alike; $unchanged left out, $parts drawn in parts)"
