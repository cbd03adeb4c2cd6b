#!/usr/bin/env bash
# check-layers.sh [SOURCE_DIR]
# Checks the layers of the tree, bottom to top:
#   base      little-endian fields, UTF-16, file I/O, the last error and its texts, the entry guard
#   platform  the Windows stand-ins, knowing nothing of the product
#   common    the settings record and its tables, the install layout, the wire formats
#   product   driver pi ui lm relay statusmon setup unsetup autorun resources
#   tools     the Linux front ends
# A file may include headers of its own layer and of the layers below it; an include of a higher
# layer is reported with its file and line, and the check fails. Tests, benchmarks and fuzz targets
# stand outside the layers.
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

folders=()
for folder in base platform common driver pi ui lm relay statusmon setup unsetup autorun resources tools; do
  [ -d "$folder" ] && folders+=("$folder")
done

# Each include line as "file:line:text"; one pass of awk judges them all.
{ grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' --include='*.c' \
    "${folders[@]}" 2>/dev/null || true; } |
  awk '
    BEGIN {
      layer["base"] = 0; layer["platform"] = 1; layer["common"] = 2; layer["tools"] = 4
      n = split("driver pi ui lm relay statusmon setup unsetup autorun resources", product, " ")
      for (i = 1; i <= n; i++) layer[product[i]] = 3
      status = 0
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      included = rest; sub(/^[^"]*"/, "", included); sub(/".*/, "", included)
      if (index(included, "/") == 0) next  # a header beside the file
      from = file; sub(/\/.*/, "", from)
      to = included; sub(/\/.*/, "", to)
      if ((from in layer) && (to in layer) && layer[to] > layer[from]) {
        printf "%s:%s: includes %s, a higher layer\n", file, line, included > "/dev/stderr"
        status = 1
      }
    }
    END {
      if (status) print "layer check FAILED: a lower layer includes a higher one" > "/dev/stderr"
      else print "layers: every include goes to the same or a lower layer"
      exit status
    }'
