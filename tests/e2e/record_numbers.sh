#!/usr/bin/env bash
# The Numbers scene records itself. It counts by itself first: ten numbers, each speaking about
# P + R after the one before (its waits end on frames, so a little later). At the end of that
# count the rule takes over: every number bounces and speaks again, 5.0 s apart, the first at
# once. The take is 45 s long, as the scene's own count alone lasts 31 s.
RECORD_SECONDS=45
source "$(dirname "$0")/lib/record.bash" "$@"

record_scene SCENE_NUMBERS
check_recording SCENE_NUMBERS -
python3 - "$WORK/SCENE_NUMBERS/audio.wav" "$(dirname "$0")/lib" "$ASSETS/settings/NumberShowValues.json" <<'PY' || exit 1
import json, sys
sys.path.insert(0, sys.argv[2])
from wav_onsets import onsets
_, found = onsets(sys.argv[1])
values = json.load(open(sys.argv[3]))
step = values["PerformanceDuration"] + values["RetireNumberDuration"]  # one number of the count
tail = step - values["NumbervoiceDelay"]  # from the last number's voice to the end of the count
gaps = [round(b - a, 2) for a, b in zip(found, found[1:])]
print("gaps between the onsets:", " ".join(f"{g:.2f}" for g in gaps))
failures = []
count, rule = found[:10], found[10:]
if len(found) < 13:
    failures.append(f"{len(found)} onsets: expected the count's ten and at least three of the rule's")
elif not all(step - 0.1 <= g <= step + 0.3 for g in gaps[:9]):
    failures.append(f"the count's numbers do not speak about {step} s apart")
elif not tail - 0.1 <= rule[0] - count[-1] <= tail + 0.3:
    failures.append("the rule does not take over at the end of the count")
elif not all(abs(g - 5.0) <= 0.1 for g in gaps[10:]):
    failures.append("the rule's bounces are not 5.0 s apart")
for f in failures:
    print("probe:", f)
sys.exit(1 if failures else 0)
PY
# A number in front during the count, all of them in their places once it has ended.
frames_differ SCENE_NUMBERS 0.5 33.0 0.04 1.0
echo "e2e: record_numbers passed"
