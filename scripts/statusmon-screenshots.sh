#!/usr/bin/env bash
# Screenshots of the status monitor's window under Xvfb, one PNG for each of the rows a user most
# needs to read: ready, out of paper and the manual-duplex turn-over, with the hint its close
# button gives.
#   scripts/statusmon-screenshots.sh [OUTPUT_FOLDER]     (default: build/screenshots)
# Runs the built Marvosm in a private root with the default printer; the program's test mode (the
# exchange file's [Job Information] "TestFlag") makes it show the chosen status.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${MARVO_BIN:-build/bin}
out=${1:-build/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [ -z "${DISPLAY:-}" ] || [ "${MARVO_UNDER_XVFB:-0}" != 1 ]; then
  exec env MARVO_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 640x480x24" "$0" "$out"
fi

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
export MARVO_ROOT=$root MARVO_RUNTIME_DIR=$root/run

# The default printer of a fresh install (printing to a file adds it).
printf 'P1\n1 1\n0\n' > "$root/probe.pbm"
"$bin/marvo" print -o "$root/probe.prn" "$root/probe.pbm" 2>/dev/null
exchange=$root/ProgramData/Olvane/Marvo/Marvosm.dat
mkdir -p "$(dirname "$exchange")"

# shot NAME STATUS VALUECODE [hint]: the window showing that status (and the close button's hint).
shot() {
  cat > "$exchange" <<INI
[Job Information]
TestFlag=$([ "$2" = 64 ] && echo 0 || echo 1)
TONERREMAIN=80
[Auto Test]
ErrorStatus=$2
ValueCode=$3
INI
  "$bin/Marvosm" & monitor=$!
  sleep "${MARVO_SHOT_WAIT:-4}"
  import -window root -crop 515x423+0+0 +repage "$out/$1.png"
  echo "$out/$1.png"
  if [ "${4:-}" = hint ]; then
    # The title bar's close button: on the turn-over it only tells the user to click Continue.
    xdotool mousemove 490 17 click 1
    sleep 2
    import -window root "$out/$1-hint.png"
    echo "$out/$1-hint.png"
  fi
  kill "$monitor"
  wait "$monitor" 2>/dev/null || true
  monitor=
}

shot ready 64 131
shot paper-out 32 128
shot turn-over 125 0 hint
