#!/usr/bin/env bash
# Fuzzes every reader of outside input with libFuzzer: builds the harnesses of fuzz/ with clang
# (build/fuzz), then runs each for MINUTES minutes, one after another, at low priority.
#   scripts/fuzz.sh [MINUTES] [HARNESS...]       (default: 1 minute, every harness)
# New inputs that reach new code go to build/fuzz/corpus/<harness> (the seeds in fuzz/corpus/<harness>
# are read, never written); a crash, leak, timeout or memory blow-up is kept in
# fuzz/findings/<harness>/. Prints the executions each harness reached; exits 1 on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-1}"
shift || true
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for d in fuzz/corpus/*/; do harnesses+=("$(basename "$d")"); done
fi

bash scripts/setup.sh --fuzz
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_FUZZ=ON -DDEMO_TESTS=OFF >/dev/null
targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
nice -n 10 cmake --build build/fuzz -j"$(nproc)" --target "${targets[@]}"

found=0
summary=()
for h in "${harnesses[@]}"; do
  work="build/fuzz/corpus/$h"
  findings="fuzz/findings/$h"
  log="build/fuzz/logs/$h.log"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  echo "fuzz: $h for $minutes min (log: $log)"
  status=0
  # Leaks count as findings (but those inside the libraries, fuzz/lsan.supp); the harness's own
  # output (the readers' messages) is closed.
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp" nice -n 10 "build/fuzz/fuzz/fuzz_$h" "$work" "fuzz/corpus/$h" \
    -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  line="$h: ${runs:-?} executions, ${speed:-?}/s, $(ls "$work" | wc -l) inputs in the working corpus"
  if [ "$status" -ne 0 ]; then
    found=1
    line="$line, FINDING (status $status): $(grep -m1 -E '^==[0-9]+==ERROR|^SUMMARY|deadly signal|timeout' "$log" || echo 'see the log')"
  fi
  echo "fuzz: $line"
  summary+=("$line")
  rmdir "$findings" 2>/dev/null || true
done
rmdir fuzz/findings 2>/dev/null || true
echo
echo "fuzz: summary ($minutes min each)"
printf '  %s\n' "${summary[@]}"
exit $found
