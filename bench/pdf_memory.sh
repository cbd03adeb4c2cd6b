#!/usr/bin/env bash
# Peak memory of `marvo print` against the page count of PDFs of several producers and structures
# (see bench/make_pdf.py), and of the common benchmark document repeated to the page count:
#   bench/pdf_memory.sh [DPI] [BUILD_DIR] [PAGE COUNTS...]     (defaults: 600 build 1 100 300)
# STRUCTURES (environment) picks the kinds, e.g. STRUCTURES="inherited doc".
# Prints one line per document: structure, pages, wall time, the peak resident memory of the largest
# process (pages render in a child process) and the peak of the resident memory of the print
# command and its render child together (proportional set size: a shared page counted once),
# sampled every 0.1 s.
set -euo pipefail
cd "$(dirname "$0")/.."
dpi=${1:-600}
build=$(realpath "${2:-build}")
shift $(($# < 2 ? $# : 2))
counts=("${@:-1 100 300}")
structures=(${STRUCTURES:-own inherited streams shared images ps cairo doc})
doc=${DOC:-/work/shared/bench/doc.pdf}
[ -x "$build/bin/marvo" ] || { echo "pdf_memory: no $build/bin/marvo (build the marvo target)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The benchmark document's pages repeated up to `pages` pages.
repeat_doc() {
  local pages=$1 out=$2 have copies=()
  have=$(pdfinfo "$doc" | awk '/^Pages:/ { print $2 }')
  for ((n = 0; n < pages; n += have)); do copies+=("$doc"); done
  if ((${#copies[@]} == 1)); then cp "$doc" "$work/unite.pdf"; else pdfunite "${copies[@]}" "$work/unite.pdf"; fi
  mv "$work/unite.pdf" "$out"  # printed with --pages 1-PAGES
}

# Samples the proportional set size of process $1 and its children together until it ends; prints the
# highest sum in KiB.
sample_rss() {
  local top=0 sum pid
  while kill -0 "$1" 2>/dev/null; do
    sum=0
    for pid in "$1" $(pgrep -P "$1"); do
      sum=$((sum + $(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)))
    done
    ((sum > top)) && top=$sum
    sleep 0.1
  done
  echo "$top"
}

printf '%-10s %6s %9s %12s %12s\n' structure pages "wall s" "peak MiB" "sum MiB"
for structure in "${structures[@]}"; do
  for pages in ${counts[*]}; do
    pdf="$work/$structure-$pages.pdf"
    range=()
    if [ "$structure" = doc ]; then
      repeat_doc "$pages" "$pdf"
      range=(--pages "1-$pages")
    else
      python3 bench/make_pdf.py "$pages" "$structure" "$pdf"
    fi
    MARVO_ROOT="$work/root" /usr/bin/time -o "$work/time" -f "%e %M" \
      "$build/bin/marvo" print --paper A4 --resolution "$dpi" "${range[@]}" "$pdf" -o "$work/job.prn" 2>/dev/null &
    timer=$!
    sleep 0.05
    sum=$(sample_rss "$(pgrep -P "$timer" || echo "$timer")")
    wait "$timer"
    read -r wall peak <"$work/time"
    printf '%-10s %6d %9.1f %12.1f %12.1f\n' "$structure" "$pages" "$wall" "$(awk "BEGIN { print $peak / 1024 }")" \
      "$(awk "BEGIN { print $sum / 1024 }")"
    rm -f "$pdf" "$work/job.prn"
  done
done
