#!/usr/bin/env bash
# Every dialog a child meets speaks its question in the run's language: the video and share
# questions in the menu, the gate (its title, never its numbers), and the exit question of a play
# scene; the voice of the gate is the Spanish one in Spanish and the Japanese one in Japanese.
source "$(dirname "$0")/lib/common.bash" "$@"

questions_script() {  # $1 language
  cat <<SCRIPT
{"wait": 0.5}
{"tap": "/Canvas/VideoButton"}
{"wait": 0.3}
{"expect_played": "Audio/Voices/$1/watch_brindle_youtube_channel"}
{"tap": "/Canvas/Dialogs/Confirmation/No"}
{"wait": 0.5}
{"tap": "/Canvas/ShareButton"}
{"wait": 0.3}
{"expect_played": "Audio/Voices/$1/share_brindle_friends"}
{"tap": "/Canvas/Dialogs/Confirmation/No"}
{"wait": 0.5}
{"tap": "/Canvas/SettingsButton"}
{"wait": 0.3}
{"expect_played": "Audio/Voices/$1/parent_gate_title"}
{"press": "Cancel"}
{"wait": 0.5}
{"tap": "/Canvas/AnimalsButton"}
{"wait": 2.0}
{"expect_scene": "SCENE_ANIMALS"}
{"tap": "/Canvas/Exit"}
{"wait": 0.3}
{"expect_played": "Audio/Voices/$1/sure_to_Exit_text"}
{"tap": "/Canvas/Dialogs/Confirmation/No"}
{"wait": 0.3}
{"expect_no_errors": true}
{"quit": true}
SCRIPT
}

for lang in es ja; do
  questions_script "$lang" | run_script "questions_$lang" --lang "$lang"
done
echo "spoken_questions: ok"
