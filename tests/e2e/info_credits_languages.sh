#!/usr/bin/env bash
# The information panel shows the credits in the language of the run.
source "$(dirname "$0")/lib/common.bash" "$@"

info_script() {
  cat <<SCRIPT
{"wait": 0.5}
{"tap": "/Canvas/InfoButton"}
{"wait": 0.5}
{"expect_active": {"object": "/Canvas/Info", "value": true}}
{"expect_text": {"object": "/Canvas/Info/Card/Credits", "contains": "$1"}}
{"screenshot": "$WORK/info_$2.png"}
{"expect_no_errors": true}
{"quit": true}
SCRIPT
}

info_script "Un juego del equipo de Brindle" es | run_script info_es --lang es
info_script "Brindleチームの ゲーム" ja | run_script info_ja --lang ja
# --lang is for the run only: no language choice was stored.
if grep -q '"LANGUAGE"' "$PREFS/prefs.json" 2>/dev/null; then
  echo "e2e: --lang was stored:"
  cat "$PREFS/prefs.json"
  exit 1
fi
