#!/usr/bin/env bash
# Takes screenshots (PNG) of the installer's pages, the uninstaller and the launcher as a person
# sees them: the programs run from the built installation medium in a private root on a virtual X
# server (Xvfb), with the printer simulator as the USB printer, and are clicked through with xdotool.
#   scripts/screenshot-installer.sh [BUILD_DIR] [OUT_DIR] [LANGUAGE]
# LANGUAGE is a language folder of the medium (English by default); Arabic is laid out mirrored.
# writes into OUT_DIR (default BUILD_DIR/screenshots):
#   setup-type.png, setup-language.png, setup-documents.png, setup-agreement.png,
#   setup-progress.png, setup-completion.png   the wizard's pages, installing onto the simulator
#   setup-hint.png                              the uninstall hint when it runs again
#   setup-usb.png                               the USB connection page, without a printer
#   uninstall.png, uninstall-progress.png, uninstall-restart.png   the uninstaller
#   autorun.png                                 the launcher
# Needs xvfb-run, xdotool and ImageMagick's import and identify.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
out=${2:-$build/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
for tool in xvfb-run xdotool import identify; do
  command -v "$tool" >/dev/null || { echo "screenshot-installer: $tool is missing" >&2; exit 1; }
done
[ -x "$build/medium/setup" ] || { echo "screenshot-installer: build the medium first (--target medium)" >&2; exit 1; }
# shellcheck source=lib/test-root.sh
source "$here/lib/test-root.sh"
new_test_root "$build"
# A medium of our own. CUPS's clients look for a scheduler where none answers: the machine's own
# is never given a queue.
medium="$MARVO_ROOT/medium"
cp -r "$build/medium" "$medium"
export MARVO_RUNTIME_DIR="$MARVO_ROOT/run" MARVO_BOOT_ID=screenshots CUPS_SERVER="$MARVO_ROOT/run/no-cupsd.sock"
mkdir -p "$MARVO_RUNTIME_DIR"

language=${3:-English}
[ -d "$medium/$language" ] || { echo "screenshot-installer: the medium has no language folder $language" >&2; exit 1; }

timeout 240 xvfb-run -a -s '-screen 0 1024x768x24' bash -s "$build" "$out" "$medium" "$language" <<'SESSION'
set -euo pipefail
build=$1 out=$2 medium=$3 language=$4
# A window's title in the language: the value of key $2 in the table $1 of the language folder.
title() {
  local value
  value=$(grep -m1 "^$2=" "$medium/$language/$1" | cut -d= -f2- | tr -d '\r' || true)
  echo "${value:-$3}"
}
rtl=0
[ "$language" = Arabic ] && rtl=1
# Clicks at a place of the newest window titled $1, given in dialog units (as the layouts are),
# from the right edge in a mirrored layout; then lets the page settle for $4 seconds (0.8).
click() {
  local window x width
  window=$(timeout 20 xdotool search --sync --name "$1" | tail -1)
  x=$(( ($2 * 6 + 2) / 4 ))
  if [ "$rtl" = 1 ]; then
    width=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')
    x=$(( width - x ))
  fi
  xdotool mousemove --window "$window" "$x" $(( ($3 * 13 + 4) / 8 )) click 1
  sleep "${4:-0.8}"
}
shoot() {
  local window
  window=$(timeout 60 xdotool search --sync --name "$1" | tail -1)
  sleep 0.8
  import -window "$window" "$out/$2"
  echo "$out/$2"
}
# Every page is a window of its own: the newest window titled $1 once it is another than $2.
next_window() {
  local window
  for _ in $(seq 600); do
    window=$(xdotool search --name "$1" 2>/dev/null | tail -1 || true)
    if [ -n "$window" ] && [ "$window" != "$2" ]; then echo "$window"; return; fi
    sleep 0.05
  done
  echo "screenshot-installer: no window after $2 titled $1" >&2
  return 1
}
# Shoots window $1 as soon as it is drawn (a picture of more than one colour): the progress page
# stands only while the files are copied.
shoot_drawn() {
  for _ in $(seq 100); do
    if import -window "$1" "$out/$2" 2>/dev/null && [ "$(identify -format %k "$out/$2")" -gt 1 ]; then
      echo "$out/$2"
      return
    fi
    sleep 0.02
  done
  echo "screenshot-installer: window $1 was gone before it was drawn ($2)" >&2
}
wizard=$(title SetupData/setup.dat IDC_STATIC_Top_ONE "Olvane Marvo setup wizard")
hint=$(title SetupData/setup.dat IDD_DIALOG_HINT "Driver refresh tips")
uninstaller=$(title UnSetupData/unsetup.dat IDD_DLG_UNSETUP_ONE "Uninstall the Olvane driver")
restart="^$(title UnSetupData/unsetup.dat IDD_COMPLETE Tips)\$"

"$build/bin/marvo-printer-sim" --unix "$MARVO_RUNTIME_DIR/sim.sock" --usb 2E1A:2363 --log /dev/null &
sim=$!
"$medium/setup" "$language" &
shoot "$wizard" setup-type.png
click "$wizard" 145 102                    # the family's button
shoot "$wizard" setup-language.png
click "$wizard" 224 91                     # Installation Information
shoot "$wizard" setup-documents.png
click "$wizard" 201 209                    # Back
click "$wizard" 201 209                    # Next on the language page
shoot "$wizard" setup-agreement.png
click "$wizard" 19 177                     # I agree
agreement=$(xdotool search --name "$wizard" | tail -1)
click "$wizard" 201 209 0                  # Next: the install worker runs
progress=$(next_window "$wizard" "$agreement")
shoot_drawn "$progress" setup-progress.png
completion=$(next_window "$wizard" "$progress")
sleep 0.8
shoot_drawn "$completion" setup-completion.png
click "$wizard" 257 209                    # Done
sleep 1

"$medium/setup" "$language" &
click "$wizard" 145 102
click "$wizard" 201 209
click "$wizard" 19 177
click "$wizard" 201 209
shoot "$hint" setup-hint.png
click "$hint" 151 87         # Exit
sleep 1

# The uninstaller and the launcher are laid out left to right in every language.
rtl=0
"$MARVO_ROOT/Windows/System32/Marvouis" &
shoot "$uninstaller" uninstall.png
click "$uninstaller" 95 103 # OK
shoot "$uninstaller" uninstall-progress.png
shoot "$restart" uninstall-restart.png      # once the removal has run
click "$restart" 165 83                      # No
kill "$sim"
sleep 1

# Without a printer on USB the wizard asks for the cable (after a simulated restart cleared the
# removed installation away).
export MARVO_BOOT_ID=screenshots-restarted
[ "$language" = Arabic ] && rtl=1
"$medium/setup" "$language" &
click "$wizard" 145 102
click "$wizard" 201 209
click "$wizard" 19 177
agreement=$(xdotool search --name "$wizard" | tail -1)
click "$wizard" 201 209 0
usb=$(next_window "$wizard" "$(next_window "$wizard" "$agreement")")
sleep 0.8
shoot_drawn "$usb" setup-usb.png
click "$wizard" 257 209                    # Exit, then Yes
xdotool key Return
sleep 1

"$medium/autorun" &
shoot "^AutoRun$" autorun.png
click "^AutoRun$" 165 133                  # Exit
SESSION
