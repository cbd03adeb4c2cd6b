#!/usr/bin/env bash
# Compares what two builds print for a PDF at 600 dpi, page by page, through the decoder: how many
# pixels differ, and how many of those lie outside the document's grey areas (pixels that
# Ghostscript renders neither black nor white, widened by 3 pixels for the screens' edges), and
# the share of the page that is grey.
#   bench/compare_print.sh BUILD_A BUILD_B [PDF]     (PDF defaults to the common benchmark document)
# Paper 9 is A4 (by code, which every version of the command reads). The printable area's corner
# on the page is found by printing a black square at the paper's corner.
set -euo pipefail
cd "$(dirname "$0")/.."
a=$(realpath "$1")
b=$(realpath "$2")
pdf=$(realpath "${3:-/work/shared/bench/doc.pdf}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

print() {  # BUILD PDF NAME: the decoded pages in $work/NAME
  MARVO_ROOT="$work/root-$3" "$1/bin/marvo" print --paper 9 --resolution 600 "$2" -o "$work/$3.prn" 2>/dev/null
  mkdir -p "$work/$3"
  MARVO_ROOT="$work/root-$3" "$1/bin/marvo" decode "$work/$3.prn" --pages "$work/$3" >/dev/null
}

# A 100 pt black square at the paper's top-left corner: what of it is missing is the offset.
printf '%%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 595 842] >> endobj\n3 0 obj << /Type /Page /Parent 2 0 R /Contents 4 0 R >> endobj\n4 0 obj << /Length 22 >> stream\n0 g 0 742 100 100 re f\nendstream endobj\ntrailer << /Root 1 0 R >>\n%%%%EOF\n' >"$work/corner.pdf"
print "$b" "$work/corner.pdf" corner
read -r w h < <(convert "$work/corner/page-001.pbm" -negate -trim -format '%w %h\n' info:)
square=$((100 * 600 / 72))
dx=$((square - w)) dy=$((square - h))

print "$a" "$pdf" a
print "$b" "$pdf" b
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r600 -dTextAlphaBits=1 -dGraphicsAlphaBits=1 -dUseCropBox \
  -sOutputFile="$work/grey-%03d.pgm" "$pdf"

printf '%4s %12s %14s %12s\n' page differing "outside grey" "grey share"
for page in "$work"/a/page-*.pbm; do
  name=$(basename "$page" .pbm)
  n=${name#page-}
  size=$(identify -format '%wx%h' "$page")
  differing=$(compare -metric AE "$page" "$work/b/$name.pbm" null: 2>&1 || true)
  # White where the page is grey (widened), black elsewhere; a difference outside shows as white.
  convert "$work/grey-$n.pgm" -crop "$size+$dx+$dy" +repage \( -clone 0 -threshold 2% \) \
    \( -clone 0 -threshold 98% -negate \) -delete 0 -compose darken -composite -morphology Dilate Square:3 \
    "$work/mask.pbm"
  outside=$(convert "$page" "$work/b/$name.pbm" -compose difference -composite -negate \
    "$work/mask.pbm" -compose lighten -composite -negate -format '%[fx:round(mean*w*h)]' info:)
  share=$(convert "$work/mask.pbm" -format '%[fx:round(mean*1000)/10]%%' info:)
  printf '%4s %12s %14s %12s\n' "$n" "$differing" "$outside" "$share"
done
