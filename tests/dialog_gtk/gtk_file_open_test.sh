#!/usr/bin/env bash
# The file chooser of the GTK front end, under Xvfb: on the Stamp page, Bitmap and Specify open
# it in the user's documents; the path typed into it (Ctrl+L) comes back to the page, which takes
# the bitmap, and OK writes it into the record.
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

timeout 90 xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
  set -euo pipefail
  "$0/bin/marvo" properties --out "$1" &
  pid=$!
  sheet=$(timeout 20 xdotool search --sync --name "Printing Preferences" | head -1)
  sleep 0.5
  click() { xdotool mousemove --window "$sheet" "$1" "$2" click 1; sleep 0.5; }
  # Places in pixels from the window corner: the Stamp tab, then the Bitmap radio button and the
  # Specify button of ui/stamp/stamp_layout.cpp.
  click 268 27
  click 135 63
  click 139 216
  timeout 20 xdotool search --sync --name "^Open$" >/dev/null
  sleep 0.5
  xdotool key ctrl+l
  xdotool type "$2/Logo.bmp"
  xdotool key Return
  sleep 1
  # OK, the first of the four buttons (80 pixels wide, 6 apart) at the window'"'"'s bottom right.
  eval "$(xdotool getwindowgeometry --shell "$sheet")"
  click $((WIDTH - 306)) $((HEIGHT - 25))
  wait $pid
' "$build" "$out" "$documents"

shown=$("$build/bin/marvo" settings show "$out")
grep -q "^bitmapWatermarkPath=.*Logo.bmp$" <<<"$shown" || { echo "the record holds no bitmap:"; echo "$shown"; exit 1; }
echo "the file chooser gave the page its bitmap"
