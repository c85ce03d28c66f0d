#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang 14 with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, starting from the small corpus in
# tests/fuzz/corpus/. New inputs go to a scratch folder, so the committed corpus stays small; a crash
# leaves its input in build/fuzz/crashes/. Prints each target's runs and time.
#
# Usage: tools/fuzz.sh [SECONDS_PER_TARGET]   (default 60; make fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-6}" >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p build/fuzz/crashes
failed=0
for target in headless_protocol runner_report runner_protocol baseline_reader runner_text edition_file; do
  mkdir -p "$scratch/$target"
  cp tests/fuzz/corpus/$target/* "$scratch/$target/" 2>/dev/null || true
  status=0
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build/fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=262144 -artifact_prefix="build/fuzz/crashes/${target}-" "$scratch/$target" \
    >"$scratch/$target.log" 2>&1 || status=$?
  runs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$scratch/$target.log" | tail -n 1 || true)
  corpus=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$scratch/$target.log" | tail -n 1 || true)
  if [ "$status" -eq 0 ]; then
    echo "$target: ${runs:-no summary}s, no crash, no leak; $corpus"
  else
    echo "$target: FAILED (status $status)"
    grep -E 'ERROR|SUMMARY|artifact' "$scratch/$target.log" | head -n 20
    failed=1
  fi
done
exit $failed
