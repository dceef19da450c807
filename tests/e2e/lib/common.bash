# Shared by the end-to-end tests: run the real binary headless on a script.
#   source "$(dirname "$0")/lib/common.bash" "$@"     # $1 = brindle binary, $2 = assets folder
#   run_script name <<'EOF' ... EOF                     # fails the test when the run fails
set -u
BRINDLE=${1:?brindle binary}
ASSETS=${2:?assets folder}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/brindle-e2e.XXXXXX")
PREFS="$WORK/prefs"
mkdir -p "$PREFS"
trap 'status=$?; if [ $status -ne 0 ]; then echo "e2e: kept $WORK for inspection"; else rm -rf "$WORK"; fi' EXIT

# run_script NAME [extra options...] < script   (window size: E2E_WIDTH x E2E_HEIGHT, 960 x 540;
# frame step: E2E_FIXED_DT seconds, 1/60)
# Runs one scripted session with the test's own preference folder; prints the log on failure.
run_script() {
  local name=$1
  shift
  local script="$WORK/$name.jsonl" log="$WORK/$name.log"
  cat > "$script"
  # A small window keeps software rendering quick; taps aim at element centres, whatever the size.
  # E2E_WIDTH and E2E_HEIGHT change it for a run (other aspects).
  if ! "$BRINDLE" --headless --fixed-dt "${E2E_FIXED_DT:-0.0166667}" --width "${E2E_WIDTH:-960}" --height "${E2E_HEIGHT:-540}" \
      --assets "$ASSETS" --prefs "$PREFS" \
      --script "$script" "$@" \
      > "$log" 2>&1; then
    echo "e2e: $name failed"
    cat "$log"
    exit 1
  fi
  echo "e2e: $name passed"
}

# stored_setting KEY: the value of a settings key in the stored preference file ("" when absent).
stored_prefs() { cat "$PREFS/prefs.json" 2>/dev/null; }

# gate_pass_lines [LANG]: script lines that answer the gate for grown-ups right, whatever it asks
# (tools/gate-pass-lines, in LANG, default en).
gate_pass_lines() { "$(dirname "${BASH_SOURCE[0]}")/../../../tools/gate-pass-lines" "${1:-en}" "$ASSETS"; }

# A Python that reads PNG files with Pillow (python3-pil): the system's, when another python3 comes
# first on PATH.
PYTHON_PIL=python3
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import PIL' 2>/dev/null; then PYTHON_PIL=$candidate; break; fi
done
