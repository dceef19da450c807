#!/usr/bin/env bash
# The back key: nothing in the main menu, the exit confirmation in a play scene, a second press
# answers it no; a panel closes with it.
source "$(dirname "$0")/lib/common.bash" "$@"

run_script back_key <<'SCRIPT'
{"wait": 0.5}
{"press": "Cancel"}
{"wait": 0.3}
{"expect_scene": "SCENE_MAIN"}
{"expect_active": {"object": "/Canvas/Dialogs/Confirmation", "value": false}}
{"tap": "/Canvas/InfoButton"}
{"wait": 0.3}
{"expect_active": {"object": "/Canvas/Info", "value": true}}
{"press": "Cancel"}
{"wait": 0.3}
{"expect_active": {"object": "/Canvas/Info", "value": false}}
{"tap": "/Canvas/AnimalsButton"}
{"wait": 1.7}
{"expect_scene": "SCENE_ANIMALS"}
{"press": "Cancel"}
{"wait": 0.3}
{"expect_active": {"object": "/Canvas/Dialogs/Confirmation", "value": true}}
{"expect_text": {"object": "/Canvas/Dialogs/Confirmation/Text", "equals": "Go back to the menu?"}}
{"press": "Cancel"}
{"wait": 0.3}
{"expect_active": {"object": "/Canvas/Dialogs/Confirmation", "value": false}}
{"expect_scene": "SCENE_ANIMALS"}
{"press": "Cancel"}
{"wait": 0.3}
{"tap": "/Canvas/Dialogs/Confirmation/Yes"}
{"wait": 2.0}
{"expect_scene": "SCENE_MAIN"}
{"expect_no_errors": true}
{"quit": true}
SCRIPT
