#!/usr/bin/env bash
# The review page, the video channel and the share link open only behind the gate for grown-ups:
# a yes alone, or the gate's back button, opens no address; the right number opens it.
source "$(dirname "$0")/lib/common.bash" "$@"

# Stored counter 11 (key 4 is SceneExecutions): the next play-scene launch brings the review prompt.
printf '%s\n' '{"user-save-values": "[{\"key\":4,\"value\":11}]"}' > "$PREFS/prefs.json"

{
cat <<'SCRIPT'
{"wait": 0.5}
{"tap": "/Canvas/VideoButton"}
{"wait": 0.3}
{"tap": "/Canvas/Dialogs/Confirmation/Yes"}
{"wait": 0.3}
{"expect_active": {"object": "/Canvas/Dialogs/Gate", "value": true}}
{"expect_text": {"object": "/Canvas/Dialogs/Gate/Text", "contains": "Tap the number"}}
{"tap": "/Canvas/Dialogs/Gate/Back"}
{"wait": 0.3}
{"tap": "/Canvas/ShareButton"}
{"wait": 0.3}
{"tap": "/Canvas/Dialogs/Confirmation/Yes"}
{"wait": 0.3}
{"press": "Cancel"}
{"wait": 0.3}
{"expect_active": {"object": "/Canvas/Dialogs/Gate", "value": false}}
{"expect_no_log": "OpenURL"}
{"tap": "/Canvas/ColorsButton"}
{"wait": 1.7}
{"tap": "/Canvas/Exit"}
{"wait": 0.3}
{"tap": "/Canvas/Dialogs/Confirmation/Yes"}
{"wait": 2.0}
{"expect_text": {"object": "/Canvas/Dialogs/Confirmation/Text", "contains": "Please rate us"}}
{"tap": "/Canvas/Dialogs/Confirmation/Yes"}
{"wait": 0.3}
{"tap": "/Canvas/Dialogs/Gate/Back"}
{"wait": 0.3}
{"expect_no_log": "OpenURL"}
{"tap": "/Canvas/VideoButton"}
{"wait": 0.3}
{"tap": "/Canvas/Dialogs/Confirmation/Yes"}
{"wait": 0.3}
SCRIPT
gate_pass_lines en
cat <<'SCRIPT'
{"wait": 0.3}
{"expect_active": {"object": "/Canvas/Dialogs/Gate", "value": false}}
{"expect_log": "OpenURL (not launched in this run): https://www.youtube.com/@brindle-kids"}
{"tap": "/Canvas/ShareButton"}
{"wait": 0.3}
{"tap": "/Canvas/Dialogs/Confirmation/Yes"}
{"wait": 0.3}
SCRIPT
gate_pass_lines en
cat <<'SCRIPT'
{"wait": 0.3}
{"expect_log": "OpenURL (not launched in this run): whatsapp://send?text="}
{"expect_no_log": "play.google.com"}
{"expect_no_errors": true}
{"quit": true}
SCRIPT
} | run_script gate --store-review

# Declined at the gate: not rated, so the prompt comes back later.
if grep -q '{\\"key\\":3,\\"value\\":1}' "$PREFS/prefs.json"; then
  echo "e2e: the game counts as rated although the gate was not passed:"
  cat "$PREFS/prefs.json"
  exit 1
fi

# Passed at the gate: the review page opens and the game counts as rated.
printf '%s\n' '{"user-save-values": "[{\"key\":4,\"value\":11}]"}' > "$PREFS/prefs.json"
{
cat <<'SCRIPT'
{"wait": 0.5}
{"tap": "/Canvas/ColorsButton"}
{"wait": 1.7}
{"tap": "/Canvas/Exit"}
{"wait": 0.3}
{"tap": "/Canvas/Dialogs/Confirmation/Yes"}
{"wait": 2.0}
{"tap": "/Canvas/Dialogs/Confirmation/Yes"}
{"wait": 0.3}
{"expect_no_log": "OpenURL"}
SCRIPT
gate_pass_lines en
cat <<'SCRIPT'
{"wait": 0.3}
{"expect_log": "OpenURL (not launched in this run): https://play.google.com/store/apps/details?id=com.brindle.kids"}
{"expect_no_errors": true}
{"quit": true}
SCRIPT
} | run_script review_gate --store-review
if ! grep -q '{\\"key\\":3,\\"value\\":1}' "$PREFS/prefs.json"; then
  echo "e2e: the game does not count as rated after the review page opened:"
  cat "$PREFS/prefs.json"
  exit 1
fi
