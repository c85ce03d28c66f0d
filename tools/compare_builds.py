#!/usr/bin/env python3
"""Before and after, from one interleaved run: the same editions of two builds, run by run in turn.

    tools/compare_builds.py [--runs N] [--vantrel PATH] [--preload LIB] [--pin CPUS] BEFORE_TWIN_DIR AFTER_TWIN_DIR
                            EDITION...

Each round presses every edition once in each build, the build that goes first alternating from round
to round, each press a fresh process through `vantrel bench EDITION --runs 1`. It prints, per edition
and phase, the medians of both builds and the median over the rounds of the per-round ratio after/before;
and so for the peak resident memory of the press's process, in KiB. --preload puts a library into
LD_PRELOAD of both builds' presses alike (tools/iso_c_rand.c, to set the C library's rand aside); --pin
runs every press of both builds on the same processors (`vantrel bench --pin`), so that neither build is
moved between processors more than the other.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

PHASES = ("construction", "find", "destruction", "total")
PEAK = "peak KiB"


def press(vantrel, twin_dir, edition, environment, pin):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([vantrel, "--twin-dir", twin_dir, "bench", edition, "--runs", "1", "--warmup", "0",
                        "--quiet", "--export-json", out.name] + (["--pin", pin] if pin else []), check=True,
                       stdout=subprocess.DEVNULL, env=environment)
        run = json.load(open(out.name))["runs"][0]
    if not run["ok"]:
        sys.exit(f"{edition} in {twin_dir}: {run.get('error')}")
    return {**run["report_ms"], PEAK: run["peak_rss_kib"]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--vantrel", default=os.path.join(os.path.dirname(__file__), "..", "build", "release",
                                                          "bin", "vantrel"))
    parser.add_argument("--preload", help="a shared library preloaded into every press of both builds")
    parser.add_argument("--pin", help="the processors every press of both builds runs on, e.g. 2 or 2-3")
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("editions", nargs="+")
    args = parser.parse_args()
    environment = dict(os.environ)
    if args.preload:
        if not os.path.isfile(args.preload):
            sys.exit(f"no such library: {args.preload}")
        environment["LD_PRELOAD"] = os.path.abspath(args.preload)

    load_at_start = os.getloadavg()
    samples = {(e, b): [] for e in args.editions for b in ("before", "after")}
    for round_ in range(args.runs + 1):  # the first round warms up
        order = ("before", "after") if round_ % 2 else ("after", "before")
        for edition in args.editions:
            for build in order:
                report = press(args.vantrel, getattr(args, build), edition, environment, args.pin)
                if round_ > 0:
                    samples[(edition, build)].append(report)

    print(f"{args.runs} interleaved runs per build and edition (medians in ms; ratio: median of per-run "
          "after/before)")
    loads = (load_at_start, os.getloadavg())
    print(f"load average (1, 5, 15 min) on {os.cpu_count()} processors: "
          + ", then ".join(" ".join(f"{x:.1f}" for x in load) for load in loads) + " at the end")
    print(f"{'edition':<16}{'phase':<14}{'before':>8}{'after':>8}{'ratio':>8}")
    for edition in args.editions:
        for phase in PHASES + (PEAK,):
            before = [r[phase] for r in samples[(edition, "before")]]
            after = [r[phase] for r in samples[(edition, "after")]]
            ratios = [a / b for a, b in zip(after, before) if b > 0]
            ratio = f"{statistics.median(ratios):.2f}" if ratios else "-"
            print(f"{edition:<16}{phase:<14}{statistics.median(before):>8.0f}{statistics.median(after):>8.0f}"
                  f"{ratio:>8}")


if __name__ == "__main__":
    main()
