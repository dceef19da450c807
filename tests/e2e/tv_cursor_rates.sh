#!/usr/bin/env bash
# On a television (--tv), the remote's cursor at 60 and at 144 frames a second: it starts at the
# screen's centre, holding Right for one second from the left edge moves it as far at either rate, and Submit on the
# information button opens the information panel. The cursor's points come from the log lines of
# expect_over.
source "$(dirname "$0")/lib/common.bash" "$@"

C=/AndroidTVCursor/Canvas/Cursor
rate_script() {
  cat <<SCRIPT
{"wait": 0.5}
{"expect_scene": "SCENE_MAIN"}
{"expect_over": {"object": "$C", "target": "/Canvas/Settings"}}
{"hold": "Left", "seconds": 1.5}
{"expect_over": {"object": "$C", "target": "/Canvas/Settings"}}
{"hold": "Right", "seconds": 1}
{"wait": 0.1}
{"expect_over": {"object": "$C", "target": "/Canvas/Settings"}}
{"hold": "Up", "seconds": 0.4}
{"hold": "Right", "seconds": 1, "until_over": {"object": "$C", "target": "/Canvas/InfoButton"}}
{"hold": "Right", "seconds": 0.02}
{"press": "Submit"}
{"wait": 0.8}
{"expect_active": {"object": "/Canvas/Info", "value": true}}
{"expect_no_errors": true}
{"quit": true}
SCRIPT
}

rate_script | E2E_FIXED_DT=0.0166667 run_script tv_60 --tv
rate_script | E2E_FIXED_DT=0.00694444 run_script tv_144 --tv

/usr/bin/python3 - "$WORK" "${E2E_WIDTH:-960}" "${E2E_HEIGHT:-540}" <<'PY' || { echo "e2e: tv cursor rates failed (kept $WORK)"; exit 1; }
import re
import sys

work, width, height = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
pattern = r"script: '/AndroidTVCursor/Canvas/Cursor' at screen point \(([-\d.e]+), ([-\d.e]+)\)"
failures, moved = [], {}
for run in ("tv_60", "tv_144"):
    points = [tuple(float(v) for v in m) for m in re.findall(pattern, open(f"{work}/{run}.log").read())]
    if len(points) != 3:
        sys.exit(f"e2e: {run}: expected 3 cursor points in the log, found {len(points)}")
    (xc, yc), (x0, y0), (x1, y1) = points
    if abs(xc - width / 2) > 1 or abs(yc - height / 2) > 1:
        failures.append(f"{run}: the cursor started at ({xc}, {yc}), not at the screen's centre")
    if x0 != 0:
        failures.append(f"{run}: holding Left did not take the cursor to the left edge: {x0}")
    if y1 != y0:
        failures.append(f"{run}: holding Right moved the cursor up or down: {y0} -> {y1}")
    moved[run] = x1 - x0
    print(f"e2e: {run}: Right held for 1 s moved the cursor {moved[run]:.1f} px")
if moved["tv_60"] <= 0:
    failures.append("holding Right did not move the cursor at 60 frames a second")
# Within one step's worth (10 ms) of the other rate.
elif abs(moved["tv_144"] - moved["tv_60"]) > 0.02 * moved["tv_60"]:
    failures.append(f"at 144 frames a second the cursor moved {moved['tv_144']:.1f} px, at 60 {moved['tv_60']:.1f} px")
for f in failures:
    print("e2e:", f)
sys.exit(1 if failures else 0)
PY
echo "e2e: tv cursor rates passed"
