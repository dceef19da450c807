#!/usr/bin/env bash
# The review prompt appears on the launch that makes the scene-launch counter 12.
source "$(dirname "$0")/lib/common.bash" "$@"

# Stored counter 11 (key 4 is SceneExecutions): the next play-scene launch makes it 12.
printf '%s\n' '{"user-save-values": "[{\"key\":4,\"value\":11}]"}' > "$PREFS/prefs.json"

run_script review --store-review <<'SCRIPT'
{"wait": 0.5}
{"expect_active": {"object": "/Canvas/Dialogs/Confirmation", "value": false}}
{"tap": "/Canvas/ColorsButton"}
{"wait": 1.7}
{"expect_scene": "SCENE_COLORS"}
{"tap": "/Canvas/Exit"}
{"wait": 0.3}
{"tap": "/Canvas/Dialogs/Confirmation/Yes"}
{"wait": 2.0}
{"expect_scene": "SCENE_MAIN"}
{"expect_active": {"object": "/Canvas/Dialogs/Confirmation", "value": true}}
{"expect_text": {"object": "/Canvas/Dialogs/Confirmation/Text", "contains": "Please rate us"}}
{"tap": "/Canvas/Dialogs/Confirmation/No"}
{"wait": 0.3}
{"expect_active": {"object": "/Canvas/Dialogs/Confirmation", "value": false}}
{"expect_no_errors": true}
{"quit": true}
SCRIPT

# 11 + the launch + the prompt itself: 13.
if ! grep -q '{\\"key\\":4,\\"value\\":13}' "$PREFS/prefs.json"; then
  echo "e2e: the launch counter is not 13 after the prompt:"
  cat "$PREFS/prefs.json"
  exit 1
fi

# Without a store to review in (the desktop's default) the prompt never appears, due or not.
printf '%s\n' '{"user-save-values": "[{\"key\":4,\"value\":11}]"}' > "$PREFS/prefs.json"
run_script no_store <<'SCRIPT'
{"wait": 0.5}
{"tap": "/Canvas/ColorsButton"}
{"wait": 1.7}
{"tap": "/Canvas/Exit"}
{"wait": 0.3}
{"tap": "/Canvas/Dialogs/Confirmation/Yes"}
{"wait": 2.0}
{"expect_scene": "SCENE_MAIN"}
{"expect_active": {"object": "/Canvas/Dialogs/Confirmation", "value": false}}
{"expect_no_errors": true}
{"quit": true}
SCRIPT
