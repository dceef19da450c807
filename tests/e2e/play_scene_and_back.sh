#!/usr/bin/env bash
# A play button shows the loading overlay, the play scene opens, and its exit button with "yes"
# brings the main menu back.
source "$(dirname "$0")/lib/common.bash" "$@"

run_script play_and_back <<'SCRIPT'
{"wait": 0.5}
{"expect_scene": "SCENE_MAIN"}
{"tap": "/Canvas/AnimalsButton"}
{"expect_active": {"object": "/GUI_Loading/Overlay", "value": true}}
{"wait": 0.2}
{"expect_scene": "SCENE_MAIN"}
{"wait": 1.5}
{"expect_scene": "SCENE_ANIMALS"}
{"expect_active": {"object": "/GUI_Loading/Overlay", "value": false}}
{"tap": "/Canvas/Exit"}
{"wait": 0.3}
{"expect_active": {"object": "/Canvas/Dialogs/Confirmation", "value": true}}
{"tap": "/Canvas/Dialogs/Confirmation/Yes"}
{"wait": 2.0}
{"expect_scene": "SCENE_MAIN"}
{"expect_active": {"object": "/GUI_Loading/Overlay", "value": false}}
{"expect_no_errors": true}
{"quit": true}
SCRIPT
