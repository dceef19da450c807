#!/usr/bin/env bash
# Japanese, Chinese simplified and Chinese traditional each draw with their own Han font: the real
# binary finds the subsets beside it (no font is reported missing) and walks the screens with the
# most text: the menu, a dialog, the gate for grown-ups, the information panel, the settings and
# the language picker. The screenshots are kept in E2E_SHOTS when it names a folder (to look at).
source "$(dirname "$0")/lib/common.bash" "$@"
SHOTS=${E2E_SHOTS:-$WORK}
mkdir -p "$SHOTS"

for lang in ja zh tw; do
  rm -rf "$PREFS" && mkdir -p "$PREFS"
  {
  cat <<SCRIPT
{"wait": 0.5}
{"screenshot": "$SHOTS/${lang}_1_menu.png"}
{"tap": "/Canvas/ShareButton"}
{"wait": 0.4}
{"expect_active": {"object": "/Canvas/Dialogs/Confirmation", "value": true}}
{"screenshot": "$SHOTS/${lang}_2_dialog.png"}
{"tap": "/Canvas/Dialogs/Confirmation/Yes"}
{"wait": 0.4}
{"expect_active": {"object": "/Canvas/Dialogs/Gate", "value": true}}
{"screenshot": "$SHOTS/${lang}_3_gate.png"}
{"tap": "/Canvas/Dialogs/Gate/Back"}
{"wait": 0.4}
{"tap": "/Canvas/InfoButton"}
{"wait": 0.6}
{"screenshot": "$SHOTS/${lang}_4_info.png"}
{"tap": "/Canvas/Info/CloseButton"}
{"wait": 0.4}
{"tap": "/Canvas/SettingsButton"}
{"wait": 0.4}
SCRIPT
  gate_pass_lines "$lang"
  cat <<SCRIPT
{"wait": 0.6}
{"screenshot": "$SHOTS/${lang}_5_settings.png"}
{"tap": "/Canvas/Settings/LanguageButton"}
{"wait": 0.6}
{"expect_active": {"object": "/Canvas/Language", "value": true}}
{"screenshot": "$SHOTS/${lang}_6_picker.png"}
{"expect_no_errors": true}
{"quit": true}
SCRIPT
  } | run_script "han_$lang" --lang "$lang" --sprite-cache "" --audio-cache ""
  if grep -q "Font '" "$WORK/han_$lang.log"; then
    echo "e2e: a font is missing in $lang:"
    grep "Font '" "$WORK/han_$lang.log"
    exit 1
  fi
done
