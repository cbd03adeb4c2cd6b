#!/usr/bin/env bash
# The file chooser of the GTK front end, under Xvfb: on the Stamp page, Bitmap and Specify open
# it in the user's documents; the path typed into it (Ctrl+L) comes back to the page, which takes
# the bitmap, and OK writes it into the record. Each step waits for what it brings about (a window
# that opens or goes, the program's end), repeating the step a loaded machine may have let pass,
# within generous bounds.
#   gtk_file_open_test.sh BUILD_DIR
set -euo pipefail
build=$1
# shellcheck source=../../scripts/lib/test-root.sh
source "$(dirname "$0")/../../scripts/lib/test-root.sh"
new_test_root "$build"
out="$MARVO_ROOT/out.bin"
documents="$MARVO_ROOT/Users/Default/Documents"
mkdir -p "$documents"
# The shared data folder the printer's set-up makes, where the page keeps its bitmap list.
mkdir -p "$MARVO_ROOT/ProgramData/Olvane/Marvo"
convert -size 32x16 gradient:black-white -type TrueColor "BMP3:$documents/Logo.bmp"

timeout 300 xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
  set -euo pipefail
  fail() { echo "FAILED: $*" >&2; exit 1; }
  # Runs a command until it succeeds, checking every 0.1 s for at most $1 seconds.
  within() { local tenths=$(($1 * 10)); shift; for ((i = 0; i < tenths; ++i)); do "$@" && return 0; sleep 0.1; done; return 1; }
  shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
  gone() { ! shown "$1"; }
  ended() { ! kill -0 "$pid" 2>/dev/null; }

  "$0/bin/marvo" properties --out "$1" &
  pid=$!
  within 60 shown "Printing Preferences" || fail "the sheet did not open"
  sheet=$(xdotool search --onlyvisible --name "Printing Preferences" | head -1)
  click() { xdotool mousemove --window "$sheet" "$1" "$2" click 1; }
  # Places in pixels from the window corner: the Stamp tab, then the Bitmap radio button and the
  # Specify button of ui/stamp/stamp_layout.cpp. A window only just shown may not take a click yet.
  for _ in $(seq 10); do
    click 268 27; sleep 0.3; click 135 63; sleep 0.3; click 139 216
    within 6 shown "^Open$" && break
  done
  shown "^Open$" || fail "Specify did not open the file chooser"
  for _ in $(seq 10); do
    xdotool key ctrl+l; sleep 0.3; xdotool key ctrl+a
    xdotool type "$2/Logo.bmp"
    xdotool key Return
    within 6 gone "^Open$" && break
  done
  gone "^Open$" || fail "the file chooser did not take the typed path"
  # OK, the first of the four buttons (80 pixels wide, 6 apart) at the window'"'"'s bottom right.
  eval "$(xdotool getwindowgeometry --shell "$sheet")"
  for _ in $(seq 10); do
    ended && break
    click $((WIDTH - 306)) $((HEIGHT - 25))
    within 6 ended && break
  done
  ended || fail "OK did not close the sheet"
  wait $pid
' "$build" "$out" "$documents"

shown=$("$build/bin/marvo" settings show "$out")
grep -q "^bitmapWatermarkPath=.*Logo.bmp$" <<<"$shown" || { echo "the record holds no bitmap:"; echo "$shown"; exit 1; }
echo "the file chooser gave the page its bitmap"
