#!/usr/bin/env bash
# Fuzzes every reader of outside input with libFuzzer: builds the harnesses of fuzz/ with clang
# (build/fuzz), then runs each for MINUTES minutes, one after another, at low priority.
#   scripts/fuzz.sh [MINUTES] [HARNESS...]       (default: 1 minute, every harness)
#   scripts/fuzz.sh --smoke SECONDS HARNESS PROGRAM
#                                                (what CTest runs: one built harness from its
#                                                 seeds only, no set-up, no build)
# New inputs that reach new code go to build/fuzz/corpus/<harness> (the seeds in fuzz/corpus/<harness>
# are read, never written); a crash, leak, timeout or memory blow-up is kept in
# fuzz/findings/<harness>/. Prints the executions and edges each harness reached; exits 1 on any
# finding, and on a harness that is blind (reaches almost nothing from its seeds: it fuzzes
# nothing, whatever it would find).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

# Fewer edges than this from the seeds: the harness never reached its reader.
min_edges=20

# The longest input a harness is given (-max_len; a longer seed is cut to it). Most readers need
# no more than the default; those below get room for what their hostile cases are made of: deep
# nesting and long key lists in documents and scripts, large models.
default_max_len=65536
declare -A max_len=(
  [tracks]=2097152 [checker]=1048576 [script_header]=1048576 [objects2d]=1048576
  [model]=1048576 [model_answer]=1048576
)

# run_harness HARNESS PROGRAM SECONDS WORK ARTIFACTS LOG [EXTRA...]: runs one harness at low
# priority; every folder given absolute, as the harnesses enter folders of their own.
run_harness() {
  local h="$1" program="$2" seconds="$3" work="$4" artifacts="$5" log="$6"
  shift 6
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  # Leaks count as findings (but those inside the libraries, fuzz/lsan.supp); the harness's own
  # output (the readers' messages) is closed.
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp" nice -n 15 "$program" \
    "$work" "$root/fuzz/corpus/$h" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="${max_len[$h]:-$default_max_len}" \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" >"$log" 2>&1
}

# verdict HARNESS STATUS LOG: prints what the run came to: "FINDING ..." (a crash, leak, timeout
# or memory blow-up, on a seed too), "blind: ..." (the harness never reached its reader: it read
# none of its seeds, or they reach fewer than min_edges edges), or its edges; returns 1 unless it
# ran clean.
verdict() {
  local h="$1" status="$2" log="$3" edges seeds read fault
  edges=$(sed -n 's/^#[0-9]*[[:space:]]*INITED cov: \([0-9]*\).*/\1/p' "$log" | tail -1)
  seeds=$(find "$root/fuzz/corpus/$h" -type f | wc -l)
  read=$(awk -v d="$root/fuzz/corpus/$h" '$1 == "INFO:" && $3 == "files" && $NF == d { n = $2 } END { print n + 0 }' "$log")
  fault=$(grep -m1 -E '^==[0-9]+== ?ERROR|runtime error:' "$log" || true)
  if [ "$status" -ne 0 ] && [ -n "$fault" ]; then
    echo "FINDING (status $status): $fault"
    return 1
  fi
  if grep -q 'no interesting inputs were found' "$log" || [ "${edges:-0}" -lt "$min_edges" ] ||
     { [ "$seeds" -gt 0 ] && [ "$read" -eq 0 ]; }; then
    echo "blind: ${edges:-0} edges from its seeds ($read of $seeds read), the harness fuzzes nothing"
    return 1
  fi
  if [ "$status" -ne 0 ]; then
    echo "failed (status $status), see the log"
    return 1
  fi
  echo "edges $edges from its seeds, $(sed -n 's/^#[0-9]*[[:space:]]*DONE *cov: \([0-9]*\).*/\1/p' "$log" | tail -1) at the end"
}

if [ "${1:-}" = "--smoke" ]; then
  seconds="$2" h="$3" program="$4"
  out="$(dirname "$program")/smoke/$h"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  rm -rf "$out"
  status=0
  # The same run each time (-seed); a slower input timed out only well past a loaded machine's pace.
  run_harness "$h" "$program" "$seconds" "$work" "$out" "$out/log" -seed=1 -timeout=30 || status=$?
  if line=$(verdict "$h" "$status" "$out/log"); then
    echo "fuzz smoke: $h: $line"
    exit 0
  fi
  echo "fuzz smoke: $h: $line (log: $out/log)"
  tail -n 30 "$out/log"
  exit 1
fi

minutes="${1:-1}"
shift || true
# libFuzzer reads a total time of 0 as "for ever".
if ! [[ "$minutes" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [MINUTES] [HARNESS...]  (MINUTES a whole number from 1)" >&2
  exit 2
fi
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for d in fuzz/corpus/*/; do harnesses+=("$(basename "$d")"); done
fi

bash scripts/setup.sh --fuzz
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_FUZZ=ON -DDEMO_TESTS=OFF >/dev/null
targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
nice -n 10 cmake --build build/fuzz -j"$(nproc)" --target "${targets[@]}"

failed=0
summary=()
for h in "${harnesses[@]}"; do
  work="$root/build/fuzz/corpus/$h"
  findings="$root/fuzz/findings/$h"
  log="$root/build/fuzz/logs/$h.log"
  echo "fuzz: $h for $minutes min (log: $log)"
  status=0
  run_harness "$h" "$root/build/fuzz/fuzz/fuzz_$h" $((minutes * 60)) "$work" "$findings" "$log" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  result=$(verdict "$h" "$status" "$log") || failed=1
  line="$h: ${runs:-?} executions, ${speed:-?}/s, $(ls "$work" | wc -l) inputs in the working corpus, $result"
  echo "fuzz: $line"
  summary+=("$line")
  rmdir "$findings" 2>/dev/null || true
done
rmdir fuzz/findings 2>/dev/null || true
echo
echo "fuzz: summary ($minutes min each)"
printf '  %s\n' "${summary[@]}"
exit $failed
