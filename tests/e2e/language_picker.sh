#!/usr/bin/env bash
# The language picker: choosing Español behind the gate makes the menu Spanish at once, stores
# the choice, and the next start is Spanish too; --lang still wins for one run without storing.
source "$(dirname "$0")/lib/common.bash" "$@"

{
cat <<'SCRIPT'
{"wait": 0.5}
{"expect_text": {"object": "/Canvas/AnimalsButton/Label", "equals": "Animals"}}
{"tap": "/Canvas/SettingsButton"}
{"wait": 0.3}
SCRIPT
gate_pass_lines en
cat <<'SCRIPT'
{"wait": 0.3}
{"tap": "/Canvas/Settings/LanguageButton"}
{"wait": 0.3}
{"expect_text": {"object": "/Canvas/Language/Grid/es/Label", "equals": "Español"}}
{"expect_text": {"object": "/Canvas/Language/Grid/en/Label", "contains": "English"}}
{"tap": "/Canvas/Language/Grid/es"}
{"wait": 2.0}
{"expect_scene": "SCENE_MAIN"}
{"expect_text": {"object": "/Canvas/AnimalsButton/Label", "equals": "Animales"}}
{"expect_no_errors": true}
{"quit": true}
SCRIPT
} | run_script choose_es

if ! grep -q '"LANGUAGE": *"es"' "$PREFS/prefs.json"; then
  echo "e2e: the chosen language is not stored:"
  cat "$PREFS/prefs.json"
  exit 1
fi

run_script restart_es <<'SCRIPT'
{"wait": 0.5}
{"expect_text": {"object": "/Canvas/AnimalsButton/Label", "equals": "Animales"}}
{"tap": "/Canvas/InfoButton"}
{"wait": 0.3}
{"expect_text": {"object": "/Canvas/Info/Title", "equals": "Acerca de Brindle"}}
{"quit": true}
SCRIPT

run_script lang_de_once --lang de <<'SCRIPT'
{"wait": 0.5}
{"expect_text": {"object": "/Canvas/AnimalsButton/Label", "equals": "Tiere"}}
{"quit": true}
SCRIPT
if ! grep -q '"LANGUAGE": *"es"' "$PREFS/prefs.json"; then
  echo "e2e: --lang replaced the stored choice:"
  cat "$PREFS/prefs.json"
  exit 1
fi
