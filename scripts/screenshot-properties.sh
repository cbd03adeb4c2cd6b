#!/usr/bin/env bash
# Takes screenshots (PNG) of the settings windows as a person sees them, for looking at the GTK
# front end: the document sheets open in a private root on a virtual X server (Xvfb) and are
# clicked through with xdotool.
#   scripts/screenshot-properties.sh [BUILD_DIR] [OUT_DIR]
# writes into OUT_DIR (default BUILD_DIR/screenshots):
#   basic.png            the Basic page as it opens
#   basic-changed.png    after typing 3 copies and ticking Collate (Apply enabled, "Untitled")
#   about.png            the About dialog opened from the page's About button
#   warning.png          the message box for saving under the factory default's name
#   paper.png            the Paper page with A5 chosen (its feed edge turns to Long)
#   custom-paper.png     the custom paper dialog after saving a custom paper
#   paper-custom.png     the Paper page with that custom paper chosen
#   layout.png           the Layout page as it opens
#   layout-4up.png       after choosing 4 pages, a dashed border and Negative (the preview follows)
#   stamp.png            the Stamp page with the "Confidential" watermark chosen
#   editor.png           the watermark editor opened on it
#   file-open.png        the file chooser of the Stamp page's bitmap watermark (Specify)
#   stamp-bitmap.png     the Stamp page with the bitmap chosen there
#   device.png           the printer's own settings: the device page as it opens
#   device-30min.png     after choosing thirty minutes of sleep time (Apply enabled)
# Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
out=${2:-$build/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
for tool in xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshot-properties: $tool is missing" >&2; exit 1; }
done
# shellcheck source=lib/test-root.sh
source "$here/lib/test-root.sh"
new_test_root "$build"
# The watermark list a new printer gets.
list="$MARVO_ROOT/ProgramData/Olvane/Marvo/Marvowm.dat"
mkdir -p "$(dirname "$list")"
printf '[Watermarks]\nNumberOfItems=3\n[Item1]\nName=Watermark\nWatermark=|0|Watermark|25|Arial|72|0|0|0|0|3|45\n[Item2]\nName=Confidential\nWatermark=|0|Confidential|25|Arial|72|0|0|0|0|3|45\n' >"$list"

# A bitmap in the user's documents, where the file chooser opens.
documents="$MARVO_ROOT/Users/Default/Documents"
mkdir -p "$documents"
convert -size 120x60 gradient:black-white -type TrueColor "BMP3:$documents/Logo.bmp"

timeout 150 xvfb-run -a -s '-screen 0 1024x768x24' bash -s "$build" "$out" <<'SESSION'
set -euo pipefail
build=$1 out=$2
"$build/bin/marvo" properties --out "$MARVO_ROOT/out.bin" &
pid=$!
sheet=$(timeout 20 xdotool search --sync --name "Printing Preferences" | head -1)
sleep 1

# Clicks at a point of a window, in pixels from its top left corner.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.5; }
# Waits for a window whose title matches, and shoots it.
shoot() {
  local window
  window=$(timeout 20 xdotool search --sync --name "$1" | tail -1)
  sleep 0.7
  import -window "$window" "$out/$2"
  echo "$out/$2"
}

shoot "Printing Preferences" basic.png

# The pages sit 10 pixels right of and 46 below the window's corner; the places below are the
# Basic page's layout in dialog units (ui/basic/basic_layout.cpp) turned into pixels.
xdotool key --window "$sheet" alt+c ctrl+a
xdotool type --window "$sheet" 3
click "$sheet" 42 195                       # the Collate check box
shoot "Printing Preferences" basic-changed.png

click "$sheet" 292 238                      # the About button
shoot "^About$" about.png
xdotool key Return                          # its OK button
sleep 0.5

click "$sheet" 120 338                      # the name of the current settings
xdotool key ctrl+a
xdotool type "factory default"
click "$sheet" 317 338                      # Save
shoot "^Current settings$" warning.png
xdotool key Return
sleep 0.5

# Closing the box leaves no window focused on a bare X server: a click on an empty spot of the
# sheet gives it the keyboard again.
click "$sheet" 20 400

# A drop-down list is chosen from with the keys.
choose() { click "$sheet" "$1" "$2"; for ((i = 0; i < $3; ++i)); do xdotool key Down; done; xdotool key Return; sleep 0.5; }

# The Paper page (ui/paper/paper_layout.cpp) and its custom paper dialog.
click "$sheet" 118 27                       # its tab
choose 90 95 2                              # size: A5
shoot "Printing Preferences" paper.png
click "$sheet" 64 142                       # Self-defining
dialog=$(timeout 20 xdotool search --sync --name "^Custom paper$" | tail -1)
click "$dialog" 90 40                       # the name
xdotool key ctrl+a
xdotool type "Index card"
click "$dialog" 100 86                      # the width
xdotool key ctrl+a
xdotool type 1270
click "$dialog" 240 37                      # Save
shoot "^Custom paper$" custom-paper.png
click "$dialog" 240 128                     # OK
shoot "Printing Preferences" paper-custom.png

# The Layout page (ui/layout/layout_layout.cpp).
click "$sheet" 20 400
click "$sheet" 193 27                       # its tab
shoot "Printing Preferences" layout.png
choose 90 95 2                              # pages per sheet: 4 pages
choose 90 134 2                             # border: broken line
click "$sheet" 208 274                      # Negative: the border goes
shoot "Printing Preferences" layout-4up.png

# The Stamp page (ui/stamp/stamp_layout.cpp).
click "$sheet" 20 400
click "$sheet" 268 27                       # its tab
click "$sheet" 60 140                       # the third text watermark: Confidential
shoot "Printing Preferences" stamp.png
click "$sheet" 175 130                      # Edit
shoot "Editing a watermark" editor.png
xdotool key Escape
sleep 0.5

click "$sheet" 20 400
click "$sheet" 135 63                       # Bitmap
click "$sheet" 139 216                      # Specify
shoot "^Open$" file-open.png
xdotool key ctrl+l
xdotool type "$MARVO_ROOT/Users/Default/Documents/Logo.bmp"
xdotool key Return
sleep 1
shoot "Printing Preferences" stamp-bitmap.png

click "$sheet" 20 400
xdotool key Escape
wait $pid

# The printer's own settings (ui/device/device_layout.cpp): titled with the printer's name only.
"$build/bin/marvo" properties --device &
pid=$!
device=$(timeout 20 xdotool search --sync --name "^Olvane Marvo$" | head -1)
sleep 1
shoot "^Olvane Marvo$" device.png
choose() { click "$device" "$1" "$2"; for ((i = 0; i < $3; ++i)); do xdotool key Down; done; xdotool key Return; sleep 0.5; }
choose 100 91 4                             # the sleep time: thirty minutes
shoot "^Olvane Marvo$" device-30min.png
click "$device" 20 400
xdotool key Escape
wait $pid
SESSION
