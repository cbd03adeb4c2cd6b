#!/usr/bin/env bash
# check-exports.sh LIBRARY SYMBOL...
# Passes when the shared library LIBRARY defines exactly the dynamic symbols named, its entry points:
# anything else it exports is internal code that leaked out, and a missing one cannot be called.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: check-exports.sh LIBRARY SYMBOL..." >&2
  exit 2
fi
library=$1
shift
exported=$(nm -D --defined-only "$library" | awk 'NF >= 3 { print $3 }' | sort -u)
wanted=$(printf '%s\n' "$@" | sort -u)
extra=$(comm -23 <(printf '%s\n' "$exported") <(printf '%s\n' "$wanted") | sed '/^$/d')
missing=$(comm -13 <(printf '%s\n' "$exported") <(printf '%s\n' "$wanted") | sed '/^$/d')
status=0
if [ -n "$extra" ]; then
  echo "$library exports symbols that are not its entry points:" >&2
  printf '  %s\n' $extra >&2
  status=1
fi
if [ -n "$missing" ]; then
  echo "$library does not export its entry points:" >&2
  printf '  %s\n' $missing >&2
  status=1
fi
[ $status -eq 0 ] && echo "$library exports exactly: $*"
exit $status
