#!/usr/bin/env bash
# The five editions benched with and without the trace of their clock readings in one interleaved run:
# beside each edition a row EDITION-untraced runs the same twin with libvantrel_clock_trace_off.so
# preloaded, whose functions record nothing, so that it writes no trace and is measured from its report.
# Prints, for each edition, the median total (from the trace, or the report's whole milliseconds) and
# wall time both ways, and the median of the per-round ratios traced / untraced.
#
# Usage: bench/clock_trace/untraced_bench.sh [BUILD_DIR [vantrel bench option...]]   (default
#        build/release; e.g. --runs 20)
set -euo pipefail

build=$(cd "${1:-build/release}" && pwd)
shift $(($# > 0 ? 1 : 0))
stub="$build/bench/libvantrel_clock_trace_off.so"
[ -f "$stub" ] || { echo "untraced_bench: no $stub (build the release preset)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
editions=(ostra-oop ostra-plain merrow-oop merrow-plain kestle-oop)
files=()
for edition in "${editions[@]}"; do
  file="$work/$edition-untraced.toml"
  sed -e "s/^name = .*/name = \"$edition-untraced\"/" -e '/^order = /d' \
    "$build/share/vantrel/editions/$edition.toml" >"$file"
  printf '\n[environment]\nLD_PRELOAD = "%s"\n' "$stub" >>"$file"
  files+=(--edition-file "$file")
done

"$build/bin/vantrel" bench "${editions[@]}" "${files[@]}" --export-json "$work/bench.json" "$@" >/dev/null
python3 - "$work/bench.json" "${editions[@]}" <<'PYTHON'
import json
import statistics
import sys

results = {result["command"]: result["phases"] for result in json.load(open(sys.argv[1]))["results"]}
print(f"{'edition':<14}{'metric':<7}{'traced ms':>11}{'untraced ms':>13}{'ratio':>9}")
for edition in sys.argv[2:]:
    for metric in ("total", "wall"):
        traced = results[edition][metric]["times"]
        untraced = results[edition + "-untraced"][metric]["times"]
        ratio = statistics.median(t / u for t, u in zip(traced, untraced))
        print(f"{edition:<14}{metric:<7}{statistics.median(traced) * 1000:>11.3f}"
              f"{statistics.median(untraced) * 1000:>13.3f}{ratio:>9.4f}")
PYTHON
