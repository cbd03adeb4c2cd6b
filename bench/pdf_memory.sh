#!/usr/bin/env bash
# Peak memory of `marvo print` against the page count of a PDF, for both ways a document gives its
# pages their size: each page its own media box, or all of them inheriting it from the page tree.
#   bench/pdf_memory.sh [DPI] [BUILD_DIR] [PAGE COUNTS...]     (defaults: 600 build 1 100 300)
# Prints one line per document: structure, pages, wall time and peak resident memory.
set -euo pipefail
cd "$(dirname "$0")/.."
dpi=${1:-600}
build=$(realpath "${2:-build}")
shift $(($# < 2 ? $# : 2))
counts=("${@:-1 100 300}")
[ -x "$build/bin/marvo" ] || { echo "pdf_memory: no $build/bin/marvo (build the marvo target)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-10s %6s %9s %12s\n' structure pages "wall s" "peak MiB"
for structure in own inherited; do
  for pages in ${counts[*]}; do
    pdf="$work/$structure-$pages.pdf"
    python3 bench/make_text_pdf.py "$pages" "$structure" "$pdf"
    MARVO_ROOT="$work/root" /usr/bin/time -o "$work/time" -f "%e %M" \
      "$build/bin/marvo" print --paper A4 --resolution "$dpi" "$pdf" -o "$work/job.prn" 2>/dev/null
    read -r wall peak <"$work/time"
    printf '%-10s %6d %9.1f %12.1f\n' "$structure" "$pages" "$wall" "$(awk "BEGIN { print $peak / 1024 }")"
    rm -f "$pdf" "$work/job.prn"
  done
done
