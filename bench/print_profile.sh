#!/usr/bin/env bash
# Where the time of `marvo print` goes, by stage, from a CPU profile of all its threads:
#   bench/print_profile.sh [PDF] [DPI] [BUILD_DIR]
# Needs perf (linux-perf: scripts/install-deps.sh with MARVO_BENCH_DEPS=1). Prints the share of CPU
# samples per stage and the wall and CPU time of the run.
set -euo pipefail
cd "$(dirname "$0")/.."
# The shared benchmark document lives beside the repository, in ../shared/bench.
doc=$(realpath -m "${1:-$(dirname "$0")/../../shared/bench/doc.pdf}")
dpi=${2:-600}
build=$(realpath "${3:-build}")
command -v perf >/dev/null || { echo "print_profile: perf is missing" >&2; exit 1; }
[ -f "$doc" ] || { echo "print_profile: no document $doc" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MARVO_ROOT="$work/root"
/usr/bin/time -f "wall %e s, user %U s, system %S s, peak %M KiB" \
  perf record -q -F 2000 -o "$work/perf.data" -- \
  "$build/bin/marvo" print --paper A4 --resolution "$dpi" "$doc" -o "$work/job.prn" 2>&1 >/dev/null |
  grep -v '^marvo: ' || true

perf report -i "$work/perf.data" --stdio --no-children --sort dso,sym -g none --percent-limit 0 2>/dev/null |
  awk '
    /^ *[0-9.]+%/ {
      share = $1; sub(/%/, "", share)
      dso = $2
      sym = $0; sub(/^.*\] /, "", sym)
      if (dso ~ /libjbig/) stage = "JBIG encoding"
      else if (dso ~ /libgs/) stage = "PDF rendering (Ghostscript)"
      else if (dso ~ /gdi_engine/ && sym ~ /Stretch|SourceLevels|Screen|Halftone|halftone|Thresholded/) stage = "half-toning"
      else if (dso ~ /gdi_engine/) stage = "engine: other drawing"
      else if (dso ~ /Marvodr/ && sym ~ /Invert|Turn180|Mirror|Transpose|CountDots|CollectBand|Band/) stage = "band steps"
      else if (dso ~ /Marvodr/) stage = "driver: other"
      else if (dso ~ /spooler|marvo_platform/ || sym ~ /write|Write/) stage = "writing"
      else if (dso ~ /libc\./ && sym ~ /mem(move|cpy|set)/) stage = "memory copies and clears"
      else if (dso ~ /kernel/) stage = "kernel (page faults, files)"
      else stage = "other"
      total[stage] += share
    }
    END { for (s in total) printf "%6.1f %%  %s\n", total[s], s }' | sort -rn
