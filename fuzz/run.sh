#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while each:
#   fuzz/run.sh <build folder> <seconds per target> [target names...]
# Each target starts from a copy of its seed corpus (new inputs go to the
# copy, under <build>/fuzz-work/<target>) plus its saved findings; an input
# that faults is written to fuzz/findings/<target>/. Prints a line per
# target with its executions and whether it found a fault; exits non-zero
# when one did.
set -uo pipefail
build="$1"
seconds="$2"
shift 2
root="$(cd "$(dirname "$0")/.." && pwd)"
targets=("$@")
if ((${#targets[@]} == 0)); then
  for exe in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
fi
status=0
summary=""
for name in "${targets[@]}"; do
  exe="$build/fuzz/fuzz_$name"
  work="$build/fuzz-work/$name"
  log="$build/fuzz-logs/$name.log"
  mkdir -p "$work" "$(dirname "$log")" "$root/fuzz/findings/$name"
  cp -n "$root/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s (log: $log)"
  "$exe" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$root/fuzz/findings/$name/" "$work" "$root/fuzz/findings/$name" \
    >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  if ((rc == 0)); then verdict="no finding"; else verdict="FINDING (exit $rc, see the log)"; status=1; fi
  summary+="$(printf '%-22s %8ss %12s executions  %s' "$name" "$seconds" "${runs:-?}" "$verdict")"$'\n'
done
printf '\n%s' "$summary"
exit $status
