#!/usr/bin/env bash
# The document sheets in a real GTK window under Xvfb: the copies field is reached by its access
# key (Alt+C), typed into, and Enter presses OK; the output record then holds the copies.
#   gtk_sheet_test.sh BUILD_DIR
set -euo pipefail
build=$1
# shellcheck source=../../scripts/lib/test-root.sh
source "$(dirname "$0")/../../scripts/lib/test-root.sh"
new_test_root "$build"
out="$MARVO_ROOT/out.bin"

timeout 60 xvfb-run -a -s '-screen 0 800x600x24' bash -c '
  set -euo pipefail
  "$0/bin/marvo" properties --out "$1" &
  pid=$!
  timeout 20 xdotool search --sync --name "Printing Preferences" >/dev/null
  sleep 0.5
  xdotool key alt+c ctrl+a
  xdotool type 42
  xdotool key Return
  wait $pid
' "$build" "$out"

shown=$("$build/bin/marvo" settings show "$out")
grep -qx 'dmCopies=42' <<<"$shown" || { echo "the record does not hold 42 copies:"; echo "$shown"; exit 1; }
echo "the window wrote 42 copies"
