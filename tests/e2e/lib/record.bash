# Shared by the recording tests: record a play scene playing itself and check what came out.
#   source "$(dirname "$0")/lib/record.bash" "$@"
#   record_scene SCENE_ANIMALS         # 30 s at 30 fps into $WORK/SCENE_ANIMALS, music muted
#   check_recording SCENE_ANIMALS "4.2 6.7 14.2"   # the seconds at which sound sets in
#   RECORD_SECONDS=45 record_scene ...               # a longer take
source "$(dirname "${BASH_SOURCE[0]}")/common.bash" "$@"

RECORD_SECONDS=${RECORD_SECONDS:-30}
RECORD_FPS=30
WAV_ONSETS="$(dirname "${BASH_SOURCE[0]}")/wav_onsets.py"

# record_scene SCENE: the music is muted in the stored settings, so what sounds is the scene's
# performances alone; a small window keeps the software rendering and the encoding quick.
record_scene() {
  local scene=$1 out="$WORK/$1" log="$WORK/$1.log"
  printf '%s\n' '{"user-save-values": "[{\"key\":1,\"value\":-80}]"}' > "$PREFS/prefs.json"
  if ! "$BRINDLE" --headless --assets "$ASSETS" --prefs "$PREFS" --width 320 --height 180 \
      --scene "$scene" --record "$out" --seconds "$RECORD_SECONDS" --fps "$RECORD_FPS" > "$log" 2>&1; then
    echo "e2e: recording $scene failed"
    cat "$log"
    exit 1
  fi
  grep '^record:' "$log"
}

# check_recording SCENE "ONSETS": 900 frames, a 30 s WAV whose sound sets in at the given seconds
# (and nowhere else; "-" checks only its length), an MP4 of 30 s with a video and an audio stream,
# no error line in the log.
check_recording() {
  local scene=$1 onsets=$2 out="$WORK/$1"
  local frames
  frames=$(find "$out/frames" -name '*.png' | wc -l)
  if [ "$frames" -ne $((RECORD_SECONDS * RECORD_FPS)) ]; then
    echo "e2e: $scene: $frames frames, expected $((RECORD_SECONDS * RECORD_FPS))"
    exit 1
  fi
  if grep -q '^\[error\]' "$WORK/$scene.log"; then
    echo "e2e: $scene: error lines in the log"
    grep '^\[error\]' "$WORK/$scene.log"
    exit 1
  fi
  if [ "$onsets" = "-" ]; then
    python3 "$WAV_ONSETS" "$out/audio.wav" "$RECORD_SECONDS" || exit 1
  else
    python3 "$WAV_ONSETS" "$out/audio.wav" "$RECORD_SECONDS" "$onsets" || exit 1
  fi
  local probe
  probe=$(ffprobe -v error -show_entries format=duration:stream=codec_type -of default=noprint_wrappers=1 "$out/video.mp4")
  local duration
  duration=$(echo "$probe" | sed -n 's/^duration=//p')
  if ! echo "$probe" | grep -q '^codec_type=video$' || ! echo "$probe" | grep -q '^codec_type=audio$' ||
      ! python3 -c "import sys; sys.exit(0 if abs(float('$duration') - $RECORD_SECONDS) < 0.05 else 1)"; then
    echo "e2e: $scene: the MP4 is not $RECORD_SECONDS s with a video and an audio stream:"
    echo "$probe"
    exit 1
  fi
  echo "e2e: $scene recording checked ($frames frames, MP4 of $duration s)"
}

# frames_differ SCENE A B MIN MAX: the share of sampled pixels that differ clearly between the
# frames at A and B seconds lies within [MIN, MAX].
frames_differ() {
  local scene=$1
  "$PYTHON_PIL" - "$WORK/$scene/frames" "$2" "$3" "$4" "$5" "$RECORD_FPS" <<'PY' || exit 1
import sys
from PIL import Image
folder, a, b, lo, hi, fps = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), int(sys.argv[6])
def frame(t):
    return Image.open(f"{folder}/{round(t * fps):06d}.png").convert("RGB")
fa, fb = frame(a), frame(b)
w, h = fa.size
points = [(x, y) for y in range(0, h, 4) for x in range(0, w, 4)]
share = sum(sum(abs(p - q) for p, q in zip(fa.getpixel(pt), fb.getpixel(pt))) > 60 for pt in points) / len(points)
print(f"frames at {a} s and {b} s differ in {share:.0%} of the picture")
sys.exit(0 if lo <= share <= hi else 1)
PY
}
