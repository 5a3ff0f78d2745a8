#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build for SECONDS each, one after the other, starting from the
# committed corpus. Inputs the fuzzer finds worth keeping go to BUILD/corpus/<target>/ (not to
# the committed corpus); a crash, a hang, a leak or a sanitizer report stops that target with
# its input in BUILD/artifacts/ and makes the run fail.
#   usage: tests/fuzz/run.sh BUILD SECONDS [TARGET...]     (all targets when none is named)
set -uo pipefail
build=$1 seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/fuzz/fuzz_*; do targets+=("${program##*/fuzz_}"); done
fi
mkdir -p "$build/artifacts"
status=0
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  log="$build/fuzz-$t.log"
  mkdir -p "$work"
  dict=()
  [ -f "$here/dict/$t.dict" ] && dict=(-dict="$here/dict/$t.dict")
  if "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "${dict[@]}" \
      "$work" "$here/corpus/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "fuzz $t: ${runs:-?} runs in ${seconds} s (${rate:-?}/s), nothing found"
  else
    echo "fuzz $t: FAILED; the input is in $build/artifacts/, the report in $log"
    grep -E '^(==[0-9]+==|SUMMARY|fuzz check|.*runtime error)' "$log" | head -5
    status=1
  fi
done
exit $status
