#!/usr/bin/env bash
# In the Numbers scene a press on the exit button, or on the leave dialog's No, does not hurry the
# count: the number being presented keeps its time while the dialog stands and after it closes.
source "$(dirname "$0")/lib/common.bash" "$@"

run_script numbers_dialog <<'SCRIPT'
{"wait": 0.5}
{"tap": "/Canvas/NumbersButton"}
{"wait": 1.0}
{"expect_scene": "SCENE_NUMBERS"}
{"wait": 7.3}
{"expect_active": {"object": "/Numbers/Number3", "value": true}}
{"expect_active": {"object": "/Numbers/Number4", "value": false}}
{"tap": "/Canvas/Exit"}
{"wait_frames": 1}
{"expect_active": {"object": "/Numbers/Number4", "value": false}}
{"wait": 0.3}
{"expect_active": {"object": "/Canvas/Dialogs/Confirmation", "value": true}}
{"tap": "/Canvas/Dialogs/Confirmation/No"}
{"wait_frames": 1}
{"expect_active": {"object": "/Numbers/Number4", "value": false}}
{"expect_no_errors": true}
{"quit": true}
SCRIPT
