#!/usr/bin/env bash
# Speed of `marvo print` against ghostscript piped into foo2zjs (another host-based JBIG printer
# driver), side by side in one run, at 600 and 1200 dpi, on the shared benchmark document.
#   bench/print_vs_foo2zjs.sh [PDF] [BUILD_DIR]
# Needs ghostscript and printer-driver-foo2zjs (scripts/install-deps.sh with MARVO_BENCH_DEPS=1);
# uses hyperfine when it is installed, else times three runs of each with /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
# The shared benchmark document lives beside the repository, in ../shared/bench.
doc=$(realpath -m "${1:-$(dirname "$0")/../../shared/bench/doc.pdf}")
build=$(realpath "${2:-build}")
marvo="$build/bin/marvo"
for tool in gs foo2zjs "$marvo"; do
  command -v "$tool" >/dev/null || { echo "print_vs_foo2zjs: $tool is missing" >&2; exit 1; }
done
[ -f "$doc" ] || { echo "print_vs_foo2zjs: no document $doc" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A root of its own, so the run neither needs nor changes an installed printer.
export MARVO_ROOT="$work/root"

commands=()
names=()
for dpi in 600 1200; do
  # A4 in pixels at this resolution, as the page is rendered for both drivers.
  width=$(( 8268 * dpi / 1000 )) height=$(( 11693 * dpi / 1000 ))
  names+=("marvo print ${dpi} dpi")
  commands+=("'$marvo' print --paper A4 --resolution $dpi '$doc' -o '$work/marvo-$dpi.prn' 2>/dev/null")
  names+=("gs | foo2zjs ${dpi} dpi")
  commands+=("gs -q -dBATCH -dSAFER -dNOPAUSE -sPAPERSIZE=a4 -sDEVICE=pbmraw -r$dpi -sOutputFile=- '$doc' | foo2zjs -r${dpi}x${dpi} -g${width}x${height} -p9 > '$work/foo2zjs-$dpi.zjs'")
done

if command -v hyperfine >/dev/null; then
  args=()
  for i in "${!commands[@]}"; do args+=(--command-name "${names[$i]}" "${commands[$i]}"); done
  hyperfine --warmup 1 --runs "${RUNS:-5}" "${args[@]}"
else
  for i in "${!commands[@]}"; do
    for run in 1 2 3; do
      /usr/bin/time -f "${names[$i]}: %e s, %M KiB peak" bash -c "${commands[$i]}"
    done
  done
fi
ls -l "$work"/*.prn "$work"/*.zjs | awk '{print $5, $9}' | sed "s|$work/||"
