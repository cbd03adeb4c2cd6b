#!/bin/sh
# Runs every libFuzzer target for SECONDS each and prints a table of executions and findings.
#
#   scripts/fuzz-all.sh SECONDS [TARGET...]     e.g. scripts/fuzz-all.sh 600, scripts/fuzz-all.sh 60 jobstream
#
# Builds the targets with clang, ASan and UBSan in build-fuzz/ (FUZZ_BUILD overrides) first. Each
# target starts from its saved corpus in fuzz/corpus/<target> and runs on one core; targets run one
# after another (FUZZ_PARALLEL=2 runs two at a time). New inputs are merged back into the saved
# corpus only with FUZZ_MERGE=1; a crashing input is kept in build-fuzz/findings/<target>/ and the
# script exits non-zero.
set -eu
if [ $# -lt 1 ]; then
  echo "usage: $0 SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
parallel=${FUZZ_PARALLEL:-1}

targets="$*"
if [ -z "$targets" ]; then
  # The one list of targets, as the fuzz build reads it.
  targets=$(sed -n 's/^set(MARVO_FUZZ_TARGETS \(.*\))$/\1/p' "$root/fuzz/FuzzTargets.cmake")
fi

cmake -S "$root" -B "$build" -DMARVO_BUILD_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
for target in $targets; do
  cmake --build "$build" -j2 --target "${target}_fuzz" >/dev/null
done

run() {
  target=$1
  work=$build/fuzz-work/$target
  findings=$build/findings/$target
  mkdir -p "$work" "$findings"
  log=$build/fuzz-work/$target.log
  set +e
  "$build/bin/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/" \
    "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1
  status=$?
  set -e
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then result=clean; else result="FOUND (see $findings, $log)"; fi
  printf '%-16s %6ss %12s executions  %s\n' "$target" "$seconds" "${executions:-?}" "$result" >>"$build/fuzz-work/table"
  if [ "${FUZZ_MERGE:-0}" = 1 ]; then
    "$build/bin/${target}_fuzz" -merge=1 "$root/fuzz/corpus/$target" "$work" >/dev/null 2>&1 || true
  fi
  [ "$status" -eq 0 ]
}

mkdir -p "$build/fuzz-work"
: >"$build/fuzz-work/table"
failed=0
running=0
pids=""
for target in $targets; do
  run "$target" &
  pids="$pids $!"
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    for pid in $pids; do wait "$pid" || failed=1; done
    pids=""
    running=0
  fi
done
for pid in $pids; do wait "$pid" || failed=1; done
sort "$build/fuzz-work/table"
exit $failed
