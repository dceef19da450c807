#!/usr/bin/env bash
# Settings panel (behind the gate for grown-ups): drag the music slider to the middle, close, quit; the stored settings hold
# -12 dB for the music.
source "$(dirname "$0")/lib/common.bash" "$@"

{
cat <<'SCRIPT'
{"wait": 0.5}
{"tap": "/Canvas/SettingsButton"}
{"wait": 0.4}
{"expect_active": {"object": "/Canvas/Settings", "value": false}}
{"expect_active": {"object": "/Canvas/Dialogs/Gate", "value": true}}
SCRIPT
gate_pass_lines en
cat <<'SCRIPT'
{"wait": 0.4}
{"expect_active": {"object": "/Canvas/Settings", "value": true}}
{"tap": "/Canvas/Settings/MusicSlider"}
{"wait": 0.2}
{"tap": "/Canvas/Settings/CloseButton"}
{"wait": 0.4}
{"expect_active": {"object": "/Canvas/Settings", "value": false}}
{"expect_no_errors": true}
{"quit": true}
SCRIPT
} | run_script settings

# The preference file stores the settings as a JSON string: {"key":1,"value":-12} escaped inside it.
if ! grep -q '{\\"key\\":1,\\"value\\":-12}' "$PREFS/prefs.json"; then
  echo "e2e: the stored music volume is not -12 dB:"
  cat "$PREFS/prefs.json"
  exit 1
fi
echo "e2e: music volume stored as -12 dB"
