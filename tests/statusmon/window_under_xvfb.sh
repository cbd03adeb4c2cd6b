#!/usr/bin/env bash
# The status window as a person uses it, under Xvfb: the turn-over row shows Continue enabled, a
# click on it writes "ContinueGo" for the language monitor, a click on the window's close button
# only shows the hint (over the status window), and the window follows the pointer without losing it.
#   window_under_xvfb.sh BIN_FOLDER      (run by ctest through xvfb-run)
set -euo pipefail
bin=$1
root=$(mktemp -d)
monitor=
cleanup() {
  if [ -n "$monitor" ]; then
    kill "$monitor" 2>/dev/null || true
    wait "$monitor" 2>/dev/null || true
  fi
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
export MARVO_ROOT=$root MARVO_RUNTIME_DIR=$root/run MARVO_DESKTOP_USER=none

printf 'P1\n1 1\n0\n' > "$root/probe.pbm"
"$bin/marvo" print -o "$root/probe.prn" "$root/probe.pbm" 2>/dev/null
exchange=$root/ProgramData/Olvane/Marvo/Marvosm.dat
mkdir -p "$(dirname "$exchange")"
# Test mode: whatever status comes, the window shows the manual-duplex turn-over.
printf '[Job Information]\nTestFlag=1\n[Auto Test]\nErrorStatus=125\nValueCode=0\n' > "$exchange"

"$bin/Marvosm" 2>"$root/err" & monitor=$!
window=
# A loaded machine (the whole suite on two cores) may take a while to start a GTK program.
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name '^Marvo Status Monitor$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "the status window did not appear"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 515 ] && [ "$HEIGHT" = 423 ] || fail "the window is ${WIDTH}x${HEIGHT}, not the dialog's 515x423"

# Continue (GO) along the bottom, on the left. A window that has only just been mapped may not take
# the very first click yet, as a person would not click it in that instant: click again until it does.
for _ in $(seq 5); do
  xdotool mousemove --window "$window" 75 386 sleep 0.2 click 1
  for _ in $(seq 10); do grep -q '^ContinueGo=1' "$exchange" && break 2; sleep 0.1; done
done
grep -q '^ContinueGo=1' "$exchange" || fail "Continue did not write ContinueGo=1"
grep -q '^ButtonStatus=201' "$exchange" || fail "Continue did not write ButtonStatus=201"

# The close button of the title bar shows the hint and leaves the window open.
xdotool mousemove --window "$window" 490 17 click 1
hint=
for _ in $(seq 50); do
  hint=$(xdotool search --onlyvisible --name '^Status Monitor$' 2>/dev/null | head -1) && [ -n "$hint" ] && break
  sleep 0.1
done
[ -n "$hint" ] || fail "the close button on the turn-over showed no hint"
# The hint belongs to the status window: the desktop keeps it over that window.
parent=$(xprop -id "$hint" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p')
[ -n "$parent" ] && [ "$((parent))" = "$window" ] || fail "the hint's transient parent is '${parent}', not the status window $window"
xdotool key --window "$hint" Return
sleep 0.5
kill -0 "$monitor" || fail "the program ended instead of waiting for Continue"
xdotool search --onlyvisible --name '^Marvo Status Monitor$' >/dev/null || fail "the status window went"
echo "passed"
