#!/usr/bin/env bash
# What printing through CUPS costs: the CUPS filter on a PDF against `marvo print -o` on the same
# PDF (the filter should cost no more than the command), and the raster road CUPS takes for images
# and PostScript (Ghostscript's CUPS raster piped into the filter) against gs piped into foo2zjs,
# another host-based JBIG driver. 600 dpi, A4, each document given.
#   bench/cups_filter.sh [BUILD_DIR] [PDF...]     (default: the shared benchmark document)
# Needs ghostscript, printer-driver-foo2zjs and hyperfine (scripts/install-deps.sh with
# MARVO_BENCH_DEPS=1).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
shift || true
docs=("$@")
[ ${#docs[@]} -gt 0 ] || docs=("$(dirname "$0")/../../shared/bench/doc.pdf")
for tool in gs foo2zjs hyperfine "$build/bin/marvo" "$build/bin/marvo-cups-filter"; do
  command -v "$tool" >/dev/null || { echo "cups_filter: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A root of its own, so the run neither needs nor changes an installed printer; the filter's print
# service root is set up below it by a first run.
export MARVO_ROOT="$work/root"
export PPD="$work/marvo.ppd"
"$build/bin/marvo" ppd -o "$PPD"
dpi=600 width=$(( 8268 * 600 / 1000 )) height=$(( 11693 * 600 / 1000 ))
filter="'$build/bin/marvo-cups-filter' 1 bench doc 1 'PageSize=A4 Resolution=${dpi}dpi'"
raster="gs -q -dBATCH -dSAFER -dNOPAUSE -sPAPERSIZE=a4 -sDEVICE=cups -dcupsColorSpace=0 -dcupsBitsPerColor=8 -r$dpi"

for doc in "${docs[@]}"; do
  doc=$(realpath "$doc")
  name=$(basename "$doc")
  bash -c "$filter '$doc' > /dev/null 2>&1"  # sets the service root up
  hyperfine --warmup 1 --runs "${RUNS:-5}" \
    --command-name "marvo print -o, $name" \
    "'$build/bin/marvo' print --paper A4 --resolution $dpi '$doc' -o '$work/print.prn' 2>/dev/null" \
    --command-name "CUPS filter (PDF), $name" \
    "$filter '$doc' > '$work/filter.prn' 2>/dev/null" \
    --command-name "gs CUPS raster | CUPS filter, $name" \
    "$raster -sOutputFile=- '$doc' 2>/dev/null | $filter > '$work/raster.prn' 2>/dev/null" \
    --command-name "gs | foo2zjs, $name" \
    "gs -q -dBATCH -dSAFER -dNOPAUSE -sPAPERSIZE=a4 -sDEVICE=pbmraw -r$dpi -sOutputFile=- '$doc' | foo2zjs -r${dpi}x${dpi} -g${width}x${height} -p9 > '$work/foo2zjs.zjs'"
  cmp -s "$work/print.prn" "$work/filter.prn" && echo "$name: the filter's stream is the same as marvo print's"
done
