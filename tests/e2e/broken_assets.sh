#!/usr/bin/env bash
# Broken files of every asset kind (tools/broken-assets): none crashes, hangs or trips a
# sanitizer, each is met with a line (at most three), and the menu stays usable through the gate.
source "$(dirname "$0")/lib/common.bash" "$@"
if ! "$(dirname "$0")/../../tools/broken-assets" "$BRINDLE" --assets "$ASSETS" --jobs 1 > "$WORK/table.txt" 2>&1; then
  echo "e2e: broken assets: a case failed"
  cat "$WORK/table.txt"
  exit 1
fi
tail -1 "$WORK/table.txt"
echo "e2e: broken assets passed"
