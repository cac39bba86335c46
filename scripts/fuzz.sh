#!/usr/bin/env bash
# Fuzzes each target of tests/fuzz for [seconds] (default 60) one after the other,
# or only the targets named after the seconds. Each starts from its seed corpus
# (tests/fuzz/corpus/<target>, never written); new inputs and findings go to a
# scratch folder (build/fuzz/scratch/<target>, or $ZV_FUZZ_SCRATCH/<target>).
# Prints per target the executions run and the findings; exits 1 when any.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_EACH="${1:-60}"
shift || true

FUZZ_BUILD="$(bash "$ROOT/scripts/fuzz-build.sh")"
SCRATCH="${ZV_FUZZ_SCRATCH:-$FUZZ_BUILD/scratch}"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in "$ROOT"/tests/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

found=0
for target in "${targets[@]}"; do
  work="$SCRATCH/$target"
  mkdir -p "$work/corpus" "$work/findings"
  dict=()
  case "$target" in
    fuzz_mnb_rates | fuzz_soap_response | fuzz_ecb_*) dict=(-dict="$ROOT/tests/fuzz/xml.dict") ;;
    fuzz_sql_parser) dict=(-dict="$ROOT/tests/fuzz/sql.dict") ;;
  esac
  touch "$work/started"
  set +e
  (cd "$work" && "$FUZZ_BUILD/$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="$work/findings/" "${dict[@]}" \
     "$work/corpus" "$ROOT/tests/fuzz/corpus/$target") >"$work/last-run.log" 2>&1
  rc=$?
  set -e
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/last-run.log" | tail -1)"
  mapfile -t findings < <(find "$work/findings" -type f -newer "$work/started")
  echo "fuzz: $target: ${runs:-?} executions in ${SECONDS_EACH} s, ${#findings[@]} finding(s) (exit $rc)"
  for f in "${findings[@]}"; do echo "  $f"; done
  if ((rc != 0)) || ((${#findings[@]} > 0)); then
    found=1
    grep -m1 -E 'ERROR|SUMMARY|==[0-9]+==' "$work/last-run.log" | sed 's/^/  /' || true
    echo "  log: $work/last-run.log"
  fi
done
exit "$found"
